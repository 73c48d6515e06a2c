/*
 * Opens installed LV2 plug-ins through lilv so that the benchmark can run them next to its own
 * effects. A PeerHost owns one World that loads every installed bundle once. For each peer, load
 * finds the plug-in by URI, rejects unsupported port layouts, builds the control values from the
 * defaults and the description's settings, and instantiates one activated instance per stereo peer
 * or two per mono one, with each instance wired to the caller's buffers. The returned LilvPeer
 * runs those instances in order and deactivates and frees them on destruction. Without
 * ZELTA_BENCH_WITH_LILV, load only returns null with a reason.
 */
#include "tools/bench/PeerEffects.h"

#if defined(ZELTA_BENCH_WITH_LILV)
#include <lilv/lilv.h>
#endif

#include <cstring>

namespace zelta::bench {

#if defined(ZELTA_BENCH_WITH_LILV)

namespace {

// A node freed with its owner.
struct Node {
    // Copying is deleted so that each node is freed exactly once.
    explicit Node(LilvNode* node_) : node(node_) {}
    ~Node() { lilv_node_free(node); }
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    LilvNode* node;
};

}  // namespace

struct PeerHost::World {
    // Every installed bundle is loaded once per host, however many peers are loaded from it.
    World() : world(lilv_world_new()) {
        if (world) lilv_world_load_all(world);
    }
    ~World() {
        if (world) lilv_world_free(world);
    }
    LilvWorld* world;
};

namespace {

// running and controls are filled in step, with one control block per instance.
class LilvPeer : public PeerEffect {
public:
    ~LilvPeer() override {
        for (LilvInstance* instance : running) {
            lilv_instance_deactivate(instance);
            lilv_instance_free(instance);
        }
    }
    // A mono peer's first instance processes the left channel and its second the right.
    void run(uint32_t frames) override {
        for (LilvInstance* instance : running) lilv_instance_run(instance, frames);
    }
    int32_t instances() const override { return static_cast<int32_t>(running.size()); }

    // The floats live behind unique_ptr, so growing the vector moves pointers but not the values
    // the ports point at.
    std::vector<LilvInstance*> running;
    // Control values, one block per instance, whose addresses the ports hold.
    std::vector<std::unique_ptr<float[]>> controls;
};

}  // namespace

PeerHost::PeerHost() : world(std::make_unique<World>()) {}
PeerHost::~PeerHost() = default;

std::unique_ptr<PeerEffect> PeerHost::load(const PeerDescription& description, double sampleRate,
                                           float* const inputs[2], float* const outputs[2], std::string& why) {
    LilvWorld* lv = world->world;
    if (!lv) {
        why = "lilv could not start";
        return nullptr;
    }
    const Node uri(lilv_new_uri(lv, description.uri));
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(lv), uri.node);
    if (!plugin) {
        why = std::string("not installed (Debian package ") + description.package + ")";
        return nullptr;
    }
    const Node audioClass(lilv_new_uri(lv, LILV_URI_AUDIO_PORT));
    const Node controlClass(lilv_new_uri(lv, LILV_URI_CONTROL_PORT));
    const Node inputClass(lilv_new_uri(lv, LILV_URI_INPUT_PORT));
    const Node outputClass(lilv_new_uri(lv, LILV_URI_OUTPUT_PORT));

    const uint32_t portCount = lilv_plugin_get_num_ports(plugin);
    std::vector<float> minimum(portCount), maximum(portCount), defaults(portCount);
    // Ports with no declared value come back as NaN, which the check below detects.
    lilv_plugin_get_port_ranges_float(plugin, minimum.data(), maximum.data(), defaults.data());
    std::vector<uint32_t> audioIn, audioOut;
    // Audio ports are sorted by direction. Any port that is neither audio nor control rejects the
    // plug-in, because nothing would be connected to it.
    for (uint32_t i = 0; i < portCount; ++i) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
        if (lilv_port_is_a(plugin, port, audioClass.node)) {
            if (lilv_port_is_a(plugin, port, inputClass.node)) audioIn.push_back(i);
            if (lilv_port_is_a(plugin, port, outputClass.node)) audioOut.push_back(i);
        } else if (!lilv_port_is_a(plugin, port, controlClass.node)) {
            why = "has a port of a kind this benchmark does not feed";
            return nullptr;
        }
    }
    // For example, two inputs and two outputs make a stereo peer, one of each makes a mono peer,
    // and two inputs with one output is rejected.
    const bool stereo = audioIn.size() == 2 && audioOut.size() == 2;
    const bool mono = audioIn.size() == 1 && audioOut.size() == 1;
    if (!stereo && !mono) {
        why = "is neither mono nor stereo";
        return nullptr;
    }
    // The test x != x holds only for NaN.
    for (uint32_t i = 0; i < portCount; ++i) {
        // Ports without a default start at their minimum, or at 0.
        if (defaults[i] != defaults[i]) defaults[i] = minimum[i] == minimum[i] ? minimum[i] : 0.0f;
    }
    // Settings override defaults by port symbol; one unknown symbol fails the whole load.
    for (const PeerSetting& setting : description.settings) {
        const Node symbol(lilv_new_string(lv, setting.symbol));
        const LilvPort* port = lilv_plugin_get_port_by_symbol(plugin, symbol.node);
        if (!port) {
            why = std::string("has no control port ") + setting.symbol;
            return nullptr;
        }
        defaults[lilv_port_get_index(plugin, port)] = setting.value;
    }

    auto peer = std::make_unique<LilvPeer>();
    // This empty, null-terminated list means the host offers no features.
    const LV2_Feature* const features[] = {nullptr};
    // This is the number of instances: one for a stereo plug-in, two for a mono one.
    const int channels = stereo ? 1 : 2;
    for (int c = 0; c < channels; ++c) {
        LilvInstance* instance = lilv_plugin_instantiate(plugin, sampleRate, features);
        // Returning here destroys peer, which deactivates and frees the instances it already
        // holds.
        if (!instance) {
            why = "could not be instantiated";
            return nullptr;
        }
        // Each instance gets its own copy, so instances do not share control memory.
        auto values = std::make_unique<float[]>(portCount);
        std::memcpy(values.get(), defaults.data(), portCount * sizeof(float));
        // Every port first points at its control value; the audio ports are then pointed at the
        // caller's buffers below.
        for (uint32_t i = 0; i < portCount; ++i) lilv_instance_connect_port(instance, i, &values[i]);
        if (stereo) {
            for (int side = 0; side < 2; ++side) {
                lilv_instance_connect_port(instance, audioIn[static_cast<size_t>(side)], inputs[side]);
                lilv_instance_connect_port(instance, audioOut[static_cast<size_t>(side)], outputs[side]);
            }
        } else {
            // Mono instance c reads and writes channel c.
            lilv_instance_connect_port(instance, audioIn[0], inputs[c]);
            lilv_instance_connect_port(instance, audioOut[0], outputs[c]);
        }
        lilv_instance_activate(instance);
        peer->running.push_back(instance);
        peer->controls.push_back(std::move(values));
    }
    return peer;
}

#else

// Without lilv there is no world to hold, and load below returns null with a reason every time.
struct PeerHost::World {};
PeerHost::PeerHost() = default;
PeerHost::~PeerHost() = default;

std::unique_ptr<PeerEffect> PeerHost::load(const PeerDescription&, double, float* const[2], float* const[2],
                                           std::string& why) {
    why = "this benchmark was built without lilv (Debian package liblilv-dev)";
    return nullptr;
}

#endif

}  // namespace zelta::bench
