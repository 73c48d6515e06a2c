// Nanoseconds per stereo frame of the LV2 builds' run next to the VST
// builds' audio entry, both loaded from the built binaries as a host loads
// them (the LV2 bundles through lilv, the VST libraries through our host),
// with default parameters at two block sizes. The LV2 figure includes the
// adapter's check of every control port per block.
//   zelta-lv2-bench [benchmark options]

#include <benchmark/benchmark.h>
#include <lilv/lilv.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "host/PluginHost.h"
#include "plugins/lv2/Lv2Ports.h"

namespace {

using namespace zelta;

// Two detuned sines at amplitude 0.4 (at 0.031 and 0.029 radians per frame) feed the inputs, and
// the plug-in writes the two outputs. The vectors are never resized after construction, so the
// element addresses handed to the ports stay valid for the whole run.
struct Block {
    explicit Block(int frames) : left(frames), right(frames), outLeft(frames), outRight(frames) {
        for (int i = 0; i < frames; ++i) {
            left[i] = 0.4f * std::sin(0.031f * static_cast<float>(i));
            right[i] = 0.4f * std::sin(0.029f * static_cast<float>(i));
        }
    }
    std::vector<float> left, right, outLeft, outRight;
};

// kIsIterationInvariantRate multiplies the value by the iteration count and divides by the elapsed
// seconds; kInvert then takes the reciprocal. For 512 frames and 1000 iterations in 1 ms, that is
// 1000 × 512e-9 / 0.001 = 0.512 frames per ns, which reports as about 1.95 ns per frame.
void setFrameCounter(benchmark::State& state, int frames) {
    state.counters["ns_per_frame"] = benchmark::Counter(
        static_cast<double>(frames) * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Only this one bundle is loaded into a fresh world, so installed copies of other plug-ins play no
// part; the path names the bundle directory with its trailing slash.
void runLv2(benchmark::State& state, const lv2::BundleInfo& bundle) {
    const int frames = static_cast<int>(state.range(0));
    LilvWorld* world = lilv_world_new();
    const std::string path = std::string(ZELTA_LV2_DIR) + "/" + bundle.name + ".lv2/";
    LilvNode* bundleUri = lilv_new_file_uri(world, nullptr, path.c_str());
    lilv_world_load_bundle(world, bundleUri);
    LilvNode* uri = lilv_new_uri(world, bundle.uri);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
    // With no plugin found, instantiation is not tried and the case is skipped; the nodes and
    // world below are freed on both paths.
    LilvInstance* instance = plugin ? lilv_plugin_instantiate(plugin, 44100.0, nullptr) : nullptr;
    if (!instance) {
        state.SkipWithError("the LV2 bundle could not be instantiated");
    } else {
        const uint32_t ports = lilv_plugin_get_num_ports(plugin);
        // There is one slot per port, so each control port can point at its own element; the slots
        // below kFirstControlPort stay unused. The vector must not grow after the connections
        // below.
        std::vector<float> controls(ports, 0.0f);
        for (uint32_t i = lv2::kFirstControlPort; i < ports; ++i) {
            LilvNode* def = nullptr;
            lilv_port_get_range(plugin, lilv_plugin_get_port_by_index(plugin, i), &def, nullptr, nullptr);
            // A port whose range gives no default starts at 0.
            controls[i] = def ? lilv_node_as_float(def) : 0.0f;
            lilv_node_free(def);
            lilv_instance_connect_port(instance, i, &controls[i]);
        }
        Block block(frames);
        lilv_instance_connect_port(instance, lv2::kInputLeft, block.left.data());
        lilv_instance_connect_port(instance, lv2::kInputRight, block.right.data());
        lilv_instance_connect_port(instance, lv2::kOutputLeft, block.outLeft.data());
        lilv_instance_connect_port(instance, lv2::kOutputRight, block.outRight.data());
        // Activation comes after every port is connected and before the first run; deactivation
        // comes before the instance is freed.
        lilv_instance_activate(instance);
        for (auto _ : state) {
            lilv_instance_run(instance, static_cast<uint32_t>(frames));
            benchmark::DoNotOptimize(block.outLeft.data());
            benchmark::DoNotOptimize(block.outRight.data());
            benchmark::ClobberMemory();
        }
        setFrameCounter(state, frames);
        lilv_instance_deactivate(instance);
        lilv_instance_free(instance);
    }
    lilv_node_free(uri);
    lilv_node_free(bundleUri);
    lilv_world_free(world);
}

// The VST build through its record: the replacing entry where announced,
// the accumulating one otherwise (Wobbel).
void runVst(benchmark::State& state, const char* name) {
    const int frames = static_cast<int>(state.range(0));
    std::string error;
    // If the library does not load, no effect is created and the skip message is the error that
    // load set.
    auto library = host::PluginLibrary::load(std::string(ZELTA_PLUGIN_DIR) + "/" + name + ".so", error);
    auto effect = library ? host::HostedEffect::create(library->entry(), error) : nullptr;
    if (!effect) {
        state.SkipWithError(error.c_str());
        return;
    }
    effect->recordCalls = false;
    // Value 1 switches the effect on before any audio, as a host resumes a plug-in.
    effect->dispatch(effMainsChanged, 0, 1);
    Block block(frames);
    float* in[2] = {block.left.data(), block.right.data()};
    float* out[2] = {block.outLeft.data(), block.outRight.data()};
    // The entry is chosen once, so the timed loop does not query the record.
    const bool replacing = effect->canReplace();
    for (auto _ : state) {
        if (replacing)
            effect->processReplacing(in, out, frames);
        else
            effect->process(in, out, frames);
        benchmark::DoNotOptimize(block.outLeft.data());
        benchmark::DoNotOptimize(block.outRight.data());
        benchmark::ClobberMemory();
    }
    setFrameCounter(state, frames);
    // The effect is released while the library whose entry created it is still loaded.
    effect.reset();
}

// Each effect gets one case per format, so the VST and LV2 figures sit side by side.
void GlidraVst(benchmark::State& state) { runVst(state, "Glidra"); }
void GlidraLv2(benchmark::State& state) { runLv2(state, lv2::kGlidraBundle); }
void VarnixVst(benchmark::State& state) { runVst(state, "Varnix"); }
void VarnixLv2(benchmark::State& state) { runLv2(state, lv2::kVarnixBundle); }
void WobbelVst(benchmark::State& state) { runVst(state, "Wobbel"); }
void WobbelLv2(benchmark::State& state) { runLv2(state, lv2::kWobbelBundle); }

}  // namespace

// Each Arg becomes state.range(0), the frame count per block.
BENCHMARK(GlidraVst)->Arg(64)->Arg(512);
BENCHMARK(GlidraLv2)->Arg(64)->Arg(512);
BENCHMARK(VarnixVst)->Arg(64)->Arg(512);
BENCHMARK(VarnixLv2)->Arg(64)->Arg(512);
BENCHMARK(WobbelVst)->Arg(64)->Arg(512);
BENCHMARK(WobbelLv2)->Arg(64)->Arg(512);
