// The LV2 bundles as lilv sees them, against the VST builds of the same
// plug-ins loaded as a host loads them: the same parameters under the same
// names and defaults, the same programs, and the same output bit for bit.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tests/plugins/lv2/LilvHost.h"
#include "tests/support/LoadedPlugin.h"
#include "tests/support/StereoBlock.h"

namespace zelta::testing {
namespace {

// One parametrized case: the bundle's metadata, the name LoadedPlugin loads the VST build by, and
// the expected LV2 port symbols in parameter order, so symbols[i] belongs to VST parameter i and
// to control port lv2::controlPort(i).
struct BundleCase {
    const lv2::BundleInfo* bundle;
    const char* vst;
    // Pinned: hosts store these in sessions and presets.
    std::vector<std::string> symbols;
};

// The three bundles LilvHost loads. Each symbol list's length must equal its VST build's
// numParameters, which the ports test asserts before comparing symbols.
const BundleCase kBundles[] = {
    {&lv2::kGlidraBundle, "Glidra", {"lfo_speed", "depth", "frequency", "mix", "power"}},
    {&lv2::kVarnixBundle, "Varnix", {"lfo_speed", "depth", "feedback", "color", "mix", "power"}},
    {&lv2::kWobbelBundle, "Wobbel", {"lfo_speed", "depth", "color", "volume", "power"}},
};

std::string asString(const LilvNode* node) { return node ? lilv_node_as_string(node) : std::string("<none>"); }

// The LilvHost is a fixture member, so every test builds its own world and loads the bundles
// again.
class Lv2Bundle : public ::testing::TestWithParam<BundleCase> {
protected:
    const lv2::BundleInfo& bundle() const { return *GetParam().bundle; }
    // Null when the bundle did not load or declares a URI other than bundle().uri; each test
    // asserts on that first.
    const LilvPlugin* plugin() { return lilv.plugin(bundle().uri); }

    LilvHost lilv;
};

TEST_P(Lv2Bundle, PortsCarryTheVstParametersNamesDefaultsAndSwitchTexts) {
    const LilvPlugin* p = plugin();
    ASSERT_NE(p, nullptr) << bundle().uri << " not found in " << bundleDirectory(bundle());
    LoadedPlugin vst(GetParam().vst);
    ASSERT_TRUE(vst.effect);
    const int32_t count = vst->numParameters();
    ASSERT_EQ(static_cast<int32_t>(GetParam().symbols.size()), count);
    // The audio ports take the indices below kFirstControlPort, followed by exactly one control
    // port per VST parameter and nothing else.
    ASSERT_EQ(lilv_plugin_get_num_ports(p), lv2::kFirstControlPort + static_cast<uint32_t>(count));

    Node audio(lilv.uri(LV2_CORE__AudioPort));
    Node control(lilv.uri(LV2_CORE__ControlPort));
    Node input(lilv.uri(LV2_CORE__InputPort));
    Node output(lilv.uri(LV2_CORE__OutputPort));
    Node toggled(lilv.uri(LV2_CORE__toggled));
    for (uint32_t i = 0; i < lv2::kFirstControlPort; ++i) {
        const LilvPort* port = lilv_plugin_get_port_by_index(p, i);
        EXPECT_TRUE(lilv_port_is_a(p, port, audio)) << i;
        // Indices below kOutputLeft must be inputs and the rest up to kFirstControlPort outputs,
        // so the audio inputs have to be numbered before the outputs.
        EXPECT_TRUE(lilv_port_is_a(p, port, i < lv2::kOutputLeft ? input : output)) << i;
    }

    for (int32_t i = 0; i < count; ++i) {
        SCOPED_TRACE(vst->parameterName(i));
        const LilvPort* port = lilv_plugin_get_port_by_index(p, lv2::controlPort(i));
        ASSERT_NE(port, nullptr);
        EXPECT_TRUE(lilv_port_is_a(p, port, control));
        EXPECT_TRUE(lilv_port_is_a(p, port, input));
        EXPECT_EQ(asString(lilv_port_get_symbol(p, port)), GetParam().symbols[static_cast<size_t>(i)]);
        Node name(lilv_port_get_name(p, port));
        // The port name must match the VST parameter name as host::trimmed returns it.
        EXPECT_EQ(asString(name), host::trimmed(vst->parameterName(i)));

        LilvNode* def = nullptr;
        LilvNode* min = nullptr;
        LilvNode* max = nullptr;
        // Each node lilv returns here is newly allocated and is freed after the checks.
        lilv_port_get_range(p, port, &def, &min, &max);
        ASSERT_TRUE(def && min && max);
        EXPECT_EQ(lilv_node_as_float(min), 0.0f);
        EXPECT_EQ(lilv_node_as_float(max), 1.0f);
        // Exact float equality: the default written in the bundle must equal, bit for bit in
        // value, what the freshly loaded VST build reports.
        EXPECT_EQ(lilv_node_as_float(def), vst->getParameter(i)) << "the VST build's value after loading";
        lilv_node_free(def);
        lilv_node_free(min);
        lilv_node_free(max);

        // Power is a switch whose two values read as the VST build shows them.
        const bool isSwitch = lilv_port_has_property(p, port, toggled);
        // Only the parameter named Power may be toggled: another toggled port, or a Power without
        // the property, fails here.
        EXPECT_EQ(isSwitch, host::trimmed(vst->parameterName(i)) == "Power");
        if (!isSwitch) continue;
        LilvScalePoints* points = lilv_port_get_scale_points(p, port);
        ASSERT_EQ(lilv_scale_points_size(points), 2u);
        // For each scale point the VST build is set to that point's value, and its display text
        // for that value must equal the point's label. This changes the VST's Power, which is fine
        // because this VST instance is not used afterwards.
        LILV_FOREACH(scale_points, it, points) {
            const LilvScalePoint* point = lilv_scale_points_get(points, it);
            const float value = lilv_node_as_float(lilv_scale_point_get_value(point));
            vst->setParameter(i, value);
            EXPECT_EQ(asString(lilv_scale_point_get_label(point)), vst->parameterDisplay(i)) << value;
        }
        lilv_scale_points_free(points);
    }

    // One panel, embedded in an X11 window, in its own binary.
    LilvUIs* uis = lilv_plugin_get_uis(p);
    // Exactly one UI; lilv_uis_begin then gives that UI.
    ASSERT_EQ(lilv_uis_size(uis), 1u);
    const LilvUI* ui = lilv_uis_get(uis, lilv_uis_begin(uis));
    EXPECT_EQ(asString(lilv_ui_get_uri(ui)), bundle().uiUri);
    Node x11(lilv.uri(LV2_UI__X11UI));
    EXPECT_TRUE(lilv_ui_is_a(ui, x11));
    const std::string uiBinary = asString(lilv_ui_get_binary_uri(ui));
    const std::string dspBinary = asString(lilv_plugin_get_library_uri(p));
    lilv_uis_free(uis);
    // The UI must live in a library separate from the DSP. The "/" prefix makes the file name
    // match whole, so a longer name that merely ends the same way fails.
    EXPECT_NE(uiBinary, dspBinary);
    EXPECT_TRUE(uiBinary.ends_with(std::string("/") + bundle().uiBinary)) << uiBinary;
}

// Parameter settings by name; a plug-in without a parameter of that name
// skips it. `later` is applied halfway through, between two blocks.
struct Setting {
    // Shows in the trace of the bit-for-bit test. `first` is applied before the first block.
    // `later` is applied at the halfway block, and togglePowerLater flips Power at that same
    // boundary.
    const char* label;
    std::vector<std::pair<const char*, float>> first;
    std::vector<std::pair<const char*, float>> later;
    bool togglePowerLater = false;
};

// Names are VST parameter names looked up with findParameter; a name the plug-in lacks returns a
// negative index and is skipped, so one list serves all three bundles.
const Setting kSettings[] = {
    {"defaults", {}, {}},
    {"fast and deep",
     {{"LFO Speed", 0.95f}, {"Depth", 1.0f}, {"Frequency", 0.6f}, {"Feedback", 0.9f}, {"Color", 0.2f},
      {"Mix", 0.4f}, {"Volume", 0.55f}},
     {}},
    {"power switched halfway", {{"Depth", 0.35f}}, {}, true},
    {"automation halfway",
     {{"Depth", 0.3f}, {"Color", 0.75f}},
     {{"Depth", 0.9f}, {"LFO Speed", 0.1f}, {"Color", 0.15f}, {"Mix", 0.9f}, {"Frequency", 0.05f}}},
};

// 3000 is no multiple of 37, 256 or 1024, so the last block is short: 3000 = 2*1024 + 952 = 11*256
// + 184 = 81*37 + 3.
constexpr int kFrames = 3000;

// One LV2 instance through lilv, with its control ports on values the test
// holds, as a host holds them.
class Lv2Run {
public:
    // Instantiated with no features. controls covers every port index, but only entries from
    // kFirstControlPort up are used. It is never resized after this, so the pointers connected
    // here stay valid for the instance's life.
    Lv2Run(const LilvPlugin* plugin, double rate) : plugin(plugin) {
        instance = lilv_plugin_instantiate(plugin, rate, nullptr);
        const uint32_t ports = lilv_plugin_get_num_ports(plugin);
        controls.assign(ports, 0.0f);
        for (uint32_t i = lv2::kFirstControlPort; i < ports; ++i) {
            LilvNode* def = nullptr;
            lilv_port_get_range(plugin, lilv_plugin_get_port_by_index(plugin, i), &def, nullptr, nullptr);
            // A port without a default starts at 0.
            controls[i] = def ? lilv_node_as_float(def) : 0.0f;
            lilv_node_free(def);
            if (instance) lilv_instance_connect_port(instance, i, &controls[i]);
        }
        // Activated only when instantiation succeeded; callers assert that instance is non-null
        // before running.
        if (instance) lilv_instance_activate(instance);
    }
    // Deactivate comes before free, and both are skipped when instantiation failed.
    ~Lv2Run() {
        if (!instance) return;
        lilv_instance_deactivate(instance);
        lilv_instance_free(instance);
    }
    // A copy would share the instance, which would be freed twice, and its ports would point into
    // the original's controls.
    Lv2Run(const Lv2Run&) = delete;
    Lv2Run& operator=(const Lv2Run&) = delete;

    // Writing through this reference changes what the control port reads at the next run, as a
    // host changes a control.
    float& control(int32_t parameter) { return controls[lv2::controlPort(parameter)]; }
    // The audio ports are reconnected on every call because callers pass pointers that move
    // forward by block offset. connect_port takes a non-const pointer, hence the const_cast on the
    // inputs.
    void run(const float* inLeft, const float* inRight, float* outLeft, float* outRight, int frames) {
        lilv_instance_connect_port(instance, lv2::kInputLeft, const_cast<float*>(inLeft));
        lilv_instance_connect_port(instance, lv2::kInputRight, const_cast<float*>(inRight));
        lilv_instance_connect_port(instance, lv2::kOutputLeft, outLeft);
        lilv_instance_connect_port(instance, lv2::kOutputRight, outRight);
        lilv_instance_run(instance, static_cast<uint32_t>(frames));
    }

    const LilvPlugin* plugin;
    LilvInstance* instance = nullptr;
    std::vector<float> controls;
};

// The VST build's output as a host gets it: the replacing entry where the
// record announces one, else the accumulating entry on zeroed outputs.
void runVst(host::HostedEffect& vst, StereoBlock& block, int offset, int frames) {
    float* in[2] = {block.inLeft.data() + offset, block.inRight.data() + offset};
    float* out[2] = {block.outLeft.data() + offset, block.outRight.data() + offset};
    // The accumulating entry adds to what is already in the outputs, so the outputs are zeroed
    // before it runs; the replacing entry overwrites them.
    if (vst.canReplace()) {
        vst.processReplacing(in, out, frames);
        return;
    }
    std::fill(out[0], out[0] + frames, 0.0f);
    std::fill(out[1], out[1] + frames, 0.0f);
    vst.process(in, out, frames);
}

// Compares bit patterns through bitsOf, so 0.0 and -0.0 differ and identical NaNs match. Returns
// a.size() when nothing differs, which is what the tests expect; b must be at least as long as a.
size_t firstDifference(const std::vector<float>& a, const std::vector<float>& b) {
    for (size_t i = 0; i < a.size(); ++i)
        if (bitsOf(a[i]) != bitsOf(b[i])) return i;
    return a.size();
}

// 4 settings x 2 rates x 4 block sizes = 32 runs. Each run uses a fresh VST and LV2 instance, so
// no state carries from one run to the next.
TEST_P(Lv2Bundle, SoundsLikeTheVstBuildBitForBit) {
    const LilvPlugin* p = plugin();
    ASSERT_NE(p, nullptr);
    for (const Setting& setting : kSettings) {
        for (const double rate : {44100.0, 96000.0}) {
            for (const int blockSize : {1, 37, 256, 1024}) {
                SCOPED_TRACE(::testing::Message() << setting.label << ", " << rate << " Hz, blocks of " << blockSize);
                LoadedPlugin vst(GetParam().vst);
                ASSERT_TRUE(vst.effect);
                vst->recordCalls = false;
                // The VST build gets its rate before being switched on, as a host does; the LV2
                // instance receives its rate at instantiation.
                vst->dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(rate));
                vst->dispatch(effMainsChanged, 0, 1);
                Lv2Run lv2(p, rate);
                ASSERT_NE(lv2.instance, nullptr);

                StereoBlock vstBlock(kFrames);
                // Both sides get the same input: the noise is generated once and copied into
                // lv2Block.
                vstBlock.fillNoise(20261213u);
                StereoBlock lv2Block(kFrames);
                lv2Block.inLeft = vstBlock.inLeft;
                lv2Block.inRight = vstBlock.inRight;

                // One VST index drives both sides, which relies on control ports following VST
                // parameter order; the ports test checks that order.
                auto apply = [&](const std::vector<std::pair<const char*, float>>& values) {
                    for (const auto& [name, value] : values) {
                        const int32_t index = vst->findParameter(name);
                        if (index < 0) continue;
                        vst->setParameter(index, value);
                        lv2.control(index) = value;
                    }
                };
                apply(setting.first);
                for (int offset = 0; offset < kFrames; offset += blockSize) {
                    // True only for the first block starting at or past 1500. With blocks of 256,
                    // that is offset 1536, since 1536 >= 1500 and 1280 < 1500. With blocks of 1 it
                    // is offset 1500 itself.
                    if (offset >= kFrames / 2 && offset - blockSize < kFrames / 2) {
                        apply(setting.later);
                        if (setting.togglePowerLater) {
                            const int32_t power = vst->findParameter("Power");
                            // Flips whatever value Power holds at this point.
                            const float toggled = vst->getParameter(power) == 0.0f ? 1.0f : 0.0f;
                            vst->setParameter(power, toggled);
                            lv2.control(power) = toggled;
                        }
                    }
                    const int frames = std::min(blockSize, kFrames - offset);
                    runVst(*vst, vstBlock, offset, frames);
                    lv2.run(lv2Block.inLeft.data() + offset, lv2Block.inRight.data() + offset,
                            lv2Block.outLeft.data() + offset, lv2Block.outRight.data() + offset, frames);
                }
                // Equal to size means no sample differs; otherwise the failure shows the first
                // differing frame.
                EXPECT_EQ(firstDifference(vstBlock.outLeft, lv2Block.outLeft), vstBlock.outLeft.size());
                EXPECT_EQ(firstDifference(vstBlock.outRight, lv2Block.outRight), vstBlock.outRight.size());
            }
        }
    }
}

// Hosts may hand the same buffer as input and output.
TEST_P(Lv2Bundle, ProcessesInPlaceAsWithSeparateBuffers) {
    const LilvPlugin* p = plugin();
    ASSERT_NE(p, nullptr);
    // Both instances start from the same defaults. `separate` reads block.in and writes block.out,
    // while `inPlace` reads and writes left and right, which start as copies of the input.
    Lv2Run separate(p, 44100.0);
    Lv2Run inPlace(p, 44100.0);
    ASSERT_TRUE(separate.instance && inPlace.instance);
    StereoBlock block(kFrames);
    block.fillNoise(7u);
    std::vector<float> left = block.inLeft;
    std::vector<float> right = block.inRight;
    for (int offset = 0; offset < kFrames; offset += 256) {
        const int frames = std::min(256, kFrames - offset);
        separate.run(block.inLeft.data() + offset, block.inRight.data() + offset, block.outLeft.data() + offset,
                     block.outRight.data() + offset, frames);
        inPlace.run(left.data() + offset, right.data() + offset, left.data() + offset, right.data() + offset, frames);
    }
    EXPECT_EQ(firstDifference(block.outLeft, left), left.size());
    EXPECT_EQ(firstDifference(block.outRight, right), right.size());
}

// Names each instance after its VST build, for example
// Plugins/Lv2Bundle.SoundsLikeTheVstBuildBitForBit/Varnix.
INSTANTIATE_TEST_SUITE_P(Plugins, Lv2Bundle, ::testing::ValuesIn(kBundles),
                         [](const ::testing::TestParamInfo<BundleCase>& info) { return info.param.vst; });

// Varnix's program bank as presets: every program under its name with its
// values, and a preset restored into an instance sounds like the VST build
// after the same program change.
TEST(Lv2Presets, VarnixOffersItsProgramsAsPresetsThatLoadTheirValues) {
    LilvHost lilv;
    const LilvPlugin* p = lilv.plugin(lv2::kVarnixBundle.uri);
    ASSERT_NE(p, nullptr);
    LoadedPlugin vst("Varnix");
    ASSERT_TRUE(vst.effect);
    const int32_t count = vst->numParameters();
    // The states built below map their URIs through urids, so it must outlive them.
    UridMap urids;

    Node presetClass(lilv.uri(LV2_PRESETS__Preset));
    // The resources related to the plugin that are of class Preset; there must be one per VST
    // program.
    LilvNodes* presets = lilv_plugin_get_related(p, presetClass);
    ASSERT_EQ(static_cast<int32_t>(lilv_nodes_size(presets)), vst->numPrograms());
    // Holds pointers into presets, which stay valid until lilv_nodes_free at the end.
    std::map<std::string, const LilvNode*> byUri;
    LILV_FOREACH(nodes, it, presets) {
        const LilvNode* preset = lilv_nodes_get(presets, it);
        byUri[lilv_node_as_uri(preset)] = preset;
    }

    for (int32_t program = 0; program < vst->numPrograms(); ++program) {
        const std::string uri = lv2::presetUri(lv2::kVarnixBundle, program);
        SCOPED_TRACE(uri);
        ASSERT_EQ(byUri.count(uri), 1u);
        // Brings the preset's own statements into the world before a state is built from it.
        lilv_world_load_resource(lilv.world, byUri[uri]);
        LilvState* state = lilv_state_new_from_world(lilv.world, &urids.map, byUri[uri]);
        ASSERT_NE(state, nullptr);

        vst->setProgram(program);
        // The preset's label must equal the VST program name.
        EXPECT_EQ(lilv_state_get_label(state), vst->programNameIndexed(program));

        // The preset's values, by port symbol.
        std::map<std::string, float> values;
        // The callback is a captureless lambda, so it converts to the C function pointer lilv
        // expects. A value that is not float-sized is recorded as 0, and the type argument is
        // ignored.
        lilv_state_emit_port_values(
            state,
            [](const char* symbol, void* data, const void* value, uint32_t size, uint32_t) {
                float number = 0.0f;
                if (size == sizeof number) std::memcpy(&number, value, sizeof number);
                (*static_cast<std::map<std::string, float>*>(data))[symbol] = number;
            },
            &values);
        // One value per parameter, no more.
        ASSERT_EQ(static_cast<int32_t>(values.size()), count);

        // Loaded into an instance and played: as the VST build after the
        // program change.
        Lv2Run lv2(p, 44100.0);
        ASSERT_NE(lv2.instance, nullptr);
        for (int32_t i = 0; i < count; ++i) {
            const std::string symbol =
                lilv_node_as_string(lilv_port_get_symbol(p, lilv_plugin_get_port_by_index(p, lv2::controlPort(i))));
            ASSERT_EQ(values.count(symbol), 1u) << symbol;
            // Compared with the VST build's value after setProgram, exactly; the same value then
            // goes into the LV2 control, as a host restoring the preset would do.
            EXPECT_EQ(values[symbol], vst->getParameter(i)) << symbol;
            lv2.control(i) = values[symbol];
        }
        // Freed only after every value has been copied out of the state.
        lilv_state_free(state);

        StereoBlock vstBlock(2048);
        // A different seed for each program.
        vstBlock.fillNoise(99u + static_cast<uint32_t>(program));
        StereoBlock lv2Block(2048);
        lv2Block.inLeft = vstBlock.inLeft;
        lv2Block.inRight = vstBlock.inRight;
        // A separate VST instance that has only had the program change, so the comparison does not
        // depend on anything the parameter checks above did to `vst`.
        LoadedPlugin fresh("Varnix");
        ASSERT_TRUE(fresh.effect);
        fresh->setProgram(program);
        // 2048 is exactly four blocks of 512, so runVst never gets a short block.
        for (int offset = 0; offset < 2048; offset += 512) {
            runVst(*fresh, vstBlock, offset, 512);
            lv2.run(lv2Block.inLeft.data() + offset, lv2Block.inRight.data() + offset,
                    lv2Block.outLeft.data() + offset, lv2Block.outRight.data() + offset, 512);
        }
        EXPECT_EQ(firstDifference(vstBlock.outLeft, lv2Block.outLeft), vstBlock.outLeft.size());
        EXPECT_EQ(firstDifference(vstBlock.outRight, lv2Block.outRight), vstBlock.outRight.size());
    }
    // The byUri pointers are invalid after this.
    lilv_nodes_free(presets);
}

}  // namespace
}  // namespace zelta::testing
