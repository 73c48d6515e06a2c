// What a host sees of each built plug-in through its record alone: identity,
// parameters and their texts, programs and capability answers. One table row
// per plug-in; every test runs against all three libraries.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/LoadedPlugin.h"
#include "tests/support/StereoBlock.h"

namespace zelta {
namespace {

using testing::LoadedPlugin;

// One parameter as the table expects it: the exact name text, spaces included, and the value it
// must start at.
struct ParameterRow {
    const char* name;
    float defaultValue;
};

// Everything the tests check for one plug-in library. library both loads the plug-in and names the
// instantiation.
struct PluginRow {
    const char* library;
    const char* effectName;
    int32_t uniqueId;
    int32_t flags;  // without the editor bit, which the plug-in classes add
    int32_t numPrograms;
    std::vector<ParameterRow> parameters;
    int32_t powerIndex;
    const char* powerTextAtZero;
    const char* powerTextOtherwise;
    const char* programName;
    std::vector<std::string> bankNames;  // empty: no indexed program names
    std::vector<std::string> capabilities;
};

// Capability strings shared by the table and the canDo test; in the table, Glidra answers yes to
// all of them.
const std::vector<std::string> kAllCapabilities = {
    "receiveVstTimeInfo", "plugAsChannelInsert", "plugAsSend", "mixDryWet", "1in1out", "1in2out", "2in2out"};

// One row per library. powerIndex points into parameters, and the two power texts are what the
// display shows at exactly 0 and at any other value.
const PluginRow kPlugins[] = {
    {"Glidra",
     "Zelta Sweeper",
     0x5A4C7377,  // 'ZLsw'
     effFlagsCanMono | effFlagsCanReplacing,
     1,
     {{" LFO Speed  ", 0.65f}, {" Depth  ", 0.8f}, {" Frequency  ", 0.3f}, {" Mix  ", 0.7f}, {" Power  ", 0.0f}},
     4,
     "On",
     "Off",
     "Basic Sweeper",
     {},
     kAllCapabilities},
    {"Varnix",
     "Zelta Phaser",
     0x5A4C7068,  // 'ZLph'
     effFlagsCanMono | effFlagsCanReplacing,
     10,
     {{" LFO Speed  ", 0.04f},
      {" Depth  ", 0.7f},
      {" Feedback  ", 0.7f},
      {" Color  ", 0.5f},
      {" Mix  ", 0.5f},
      {" Power  ", 0.0f}},
     5,
     "On",
     "Off",
     "Basic Phaser",
     {"Basic Phaser", "Medium Phaser", "Xtreme Phaser", "User Preset", "User Preset", "User Preset", "User Preset",
      "User Preset", "User Preset", "User Preset"},
     {"1in1out", "1in2out", "2in2out"}},
    {"Wobbel",
     "Zelta Tremolo",
     0x5A4C7472,  // 'ZLtr'
     effFlagsCanMono,
     1,
     {{" LFO Speed  ", 0.8f}, {" Depth  ", 0.7f}, {" Color  ", 0.5f}, {" Volume  ", 0.8f}, {" Power  ", 1.0f}},
     4,
     "Off",
     "On",
     "Basic Tremolo",
     {},
     {"1in1out", "1in2out", "2in2out"}},
};

// Each test gets a freshly loaded instance of its row's library, so no state carries over between
// tests.
class EffectRecord : public ::testing::TestWithParam<PluginRow> {
protected:
    void SetUp() override {
        plugin = std::make_unique<LoadedPlugin>(GetParam().library);
        // An ASSERT in SetUp stops the test before its body runs when the library gives no effect
        // record.
        ASSERT_NE(plugin->effect, nullptr);
    }
    // Dereferences twice: first the unique_ptr, then LoadedPlugin's own operator*.
    host::HostedEffect& effect() { return **plugin; }
    // The count comes from the table row. Identity checks that it matches the record's numParams.
    int32_t numParams() const { return static_cast<int32_t>(GetParam().parameters.size()); }

    // Sends a text opcode into a buffer full of a marker and answers the
    // buffer, so that untouched bytes show.
    std::string textAfter(int32_t opcode, int32_t index, bool& untouched, intptr_t value = 0) {
        char buffer[64];
        std::memset(buffer, '#', sizeof buffer);
        effect().dispatch(opcode, index, value, buffer);
        untouched = true;
        // untouched stays true only if all 64 bytes still hold the marker after the dispatch.
        for (char c : buffer) untouched = untouched && c == '#';
        // Terminates the buffer, so a text without a terminator is read as at most 63 characters.
        buffer[sizeof buffer - 1] = '\0';
        return untouched ? std::string() : std::string(buffer);
    }

    std::unique_ptr<LoadedPlugin> plugin;
};

TEST_P(EffectRecord, Identity) {
    const PluginRow& row = GetParam();
    const AEffect& record = *effect().record();
    EXPECT_EQ(effect().effectName(), row.effectName);
    EXPECT_EQ(effect().productString(), row.effectName);
    EXPECT_EQ(effect().vendorString(), "Zeltavox");
    // The effect-name opcode answers 1 when it fills a 64-byte buffer.
    EXPECT_EQ(effect().dispatch(effGetEffectName, 0, 0, std::string(64, ' ').data()), 1);
    EXPECT_EQ(record.uniqueID, row.uniqueId);
    // The editor bit is masked off, because the table rows leave it out.
    EXPECT_EQ(record.flags & ~effFlagsHasEditor, row.flags);
    EXPECT_EQ(record.numInputs, 2);
    EXPECT_EQ(record.numOutputs, 2);
    EXPECT_EQ(record.numParams, numParams());
    EXPECT_EQ(record.numPrograms, row.numPrograms);
    EXPECT_EQ(record.version, 1);
    EXPECT_EQ(record.initialDelay, 0);
    EXPECT_EQ(record.ioRatio, 1.0f);
    EXPECT_EQ(effect().dispatch(effGetVstVersion), 2100);
    EXPECT_EQ(effect().dispatch(effGetPlugCategory), 0);
}

TEST_P(EffectRecord, ParametersStartAtTheirDefaultsAndKeepWhatWasSent) {
    const PluginRow& row = GetParam();
    for (int32_t i = 0; i < numParams(); ++i) {
        EXPECT_EQ(effect().parameterName(i), row.parameters[i].name) << i;
        // Exact float comparison: defaults must be stored as the literal values in the table.
        EXPECT_EQ(effect().getParameter(i), row.parameters[i].defaultValue) << i;
        // Values outside 0..1 too are stored as received.
        for (float value : {0.25f, 0.7f, 1.0f, 1.5f}) {
            effect().setParameter(i, value);
            EXPECT_EQ(effect().getParameter(i), value) << i;
        }
    }
}

TEST_P(EffectRecord, DisplaysShowTheStoredValue) {
    const PluginRow& row = GetParam();
    // The texts show six decimals, cut rather than rounded. 0.7f is stored as 0.69999998..., so it
    // displays as 0.699999.
    const std::pair<float, const char*> numbers[] = {{0.25f, "0.250000"}, {0.7f, "0.699999"}, {1.0f, "1.000000"}};
    for (int32_t i = 0; i < numParams(); ++i) {
        // Power is skipped here because it shows words, which are checked below.
        if (i == row.powerIndex) continue;
        for (const auto& [value, text] : numbers) {
            effect().setParameter(i, value);
            EXPECT_EQ(effect().parameterDisplay(i), text) << i;
        }
    }
    // The power display before any set depends on the default: Wobbel starts at 1.0 and shows its
    // other-than-zero text.
    EXPECT_EQ(effect().parameterDisplay(row.powerIndex),
              row.parameters[row.powerIndex].defaultValue == 0.0f ? row.powerTextAtZero : row.powerTextOtherwise);
    // Only exactly 0 gives the zero text; even 0.0001 already shows the other.
    const std::pair<float, const char*> power[] = {{0.0f, row.powerTextAtZero},
                                                   {0.0001f, row.powerTextOtherwise},
                                                   {0.5f, row.powerTextOtherwise},
                                                   {1.0f, row.powerTextOtherwise}};
    for (const auto& [value, text] : power) {
        effect().setParameter(row.powerIndex, value);
        EXPECT_EQ(effect().parameterDisplay(row.powerIndex), text) << value;
    }
}

TEST_P(EffectRecord, IndicesOutsideTheTableChangeAndWriteNothing) {
    // Just below the table, just past its end and well past it. None may store a value or write a
    // text.
    for (int32_t index : {-1, numParams(), numParams() + 7}) {
        effect().setParameter(index, 0.3f);
        EXPECT_EQ(effect().getParameter(index), 0.0f) << index;
        bool untouched = false;
        textAfter(effGetParamName, index, untouched);
        EXPECT_TRUE(untouched) << "name " << index;
        textAfter(effGetParamDisplay, index, untouched);
        EXPECT_TRUE(untouched) << "display " << index;
    }
    // The out-of-range sets above must have changed none of the real parameters.
    for (int32_t i = 0; i < numParams(); ++i) EXPECT_EQ(effect().getParameter(i), GetParam().parameters[i].defaultValue);
}

TEST_P(EffectRecord, LabelsAreNeverWritten) {
    // Runs from -1 through numParams inclusive, covering both out-of-range ends and every valid
    // index.
    for (int32_t index = -1; index <= numParams(); ++index) {
        bool untouched = false;
        textAfter(effGetParamLabel, index, untouched);
        EXPECT_TRUE(untouched) << index;
    }
}

TEST_P(EffectRecord, Programs) {
    const PluginRow& row = GetParam();
    EXPECT_EQ(effect().dispatch(effGetProgram), 0);
    EXPECT_EQ(effect().programName(), row.programName);

    bool untouched = false;
    for (int32_t index = 0; index < static_cast<int32_t>(row.bankNames.size()); ++index) {
        // Each valid index fills the buffer with that program's name. For Glidra and Wobbel the
        // bank is empty, so this loop does not run.
        EXPECT_EQ(textAfter(effGetProgramNameIndexed, index, untouched, -1), row.bankNames[index]) << index;
        EXPECT_EQ(effect().dispatch(effGetProgramNameIndexed, index, 0, std::string(64, ' ').data()), 1);
    }
    for (int32_t index : {-1, static_cast<int32_t>(row.bankNames.size()), 10}) {
        // An out-of-range index answers 0. For an empty bank, index 0 is already out of range.
        EXPECT_EQ(effect().dispatch(effGetProgramNameIndexed, index, 0, std::string(64, '#').data()), 0) << index;
        textAfter(effGetProgramNameIndexed, index, untouched);
        EXPECT_TRUE(untouched) << index;
    }

    // An array, not a literal, so the plug-in receives a writable buffer.
    char name[] = "Night Drive";
    effect().dispatch(effSetProgramName, 0, 0, name);
    EXPECT_EQ(effect().programName(), "Night Drive");
    // A host that ignores the length limit gets its name cut to 31 characters.
    std::string longName = "A name far longer than any program name may be";
    effect().dispatch(effSetProgramName, 0, 0, longName.data());
    // A name longer than the limit is stored as its first 31 characters only.
    EXPECT_EQ(effect().programName(), longName.substr(0, 31));

    // Program numbers at or beyond the count never arrive.
    effect().setProgram(row.numPrograms);
    EXPECT_EQ(effect().dispatch(effGetProgram), 0);
}

TEST_P(EffectRecord, CapabilitiesAreAnsweredYesOrNo) {
    const PluginRow& row = GetParam();
    std::vector<std::string> texts = kAllCapabilities;
    // Near misses, an empty string and unlisted capabilities: a yes needs an exact match.
    for (const char* other : {"1in1ou", "1in1outx", "2in2ou", "", "offline", "receiveVstEvents"}) texts.push_back(other);
    for (const std::string& text : texts) {
        bool supported = false;
        for (const std::string& capability : row.capabilities) supported = supported || capability == text;
        // A supported capability answers 1 and anything else -1; 0 would fail both cases.
        EXPECT_EQ(effect().canDo(text.c_str()), supported ? 1 : -1) << '"' << text << '"';
    }
}

TEST_P(EffectRecord, BothAudioEntriesWorkWhateverTheFlagsSay) {
    // A second instance gets the same input through the other entry; on
    // silent output buffers adding must give exactly what replacing writes.
    LoadedPlugin other(GetParam().library);
    ASSERT_NE(other.effect, nullptr);
    testing::StereoBlock replaced(512), added(512);
    // Both blocks use seed 29, so the two instances get identical input.
    replaced.fillNoise(29);
    added.fillNoise(29);
    effect().processReplacing(replaced.inputs(), replaced.outputs(), replaced.frames());
    // The accumulating entry, on the second instance. Its output starts silent, so adding must
    // equal replacing bit for bit.
    other->process(added.inputs(), added.outputs(), added.frames());
    bool changed = false;
    for (int i = 0; i < replaced.frames(); ++i) {
        ASSERT_EQ(testing::bitsOf(added.outLeft[i]), testing::bitsOf(replaced.outLeft[i])) << i;
        ASSERT_EQ(testing::bitsOf(added.outRight[i]), testing::bitsOf(replaced.outRight[i])) << i;
        // Any sample where output differs from input shows the effect actually processed the
        // block.
        changed = changed || replaced.outLeft[i] != replaced.inLeft[i];
    }
    EXPECT_TRUE(changed);  // the effect is running, not bypassed

    testing::StereoBlock untouched(8, 0.5f, 0.75f);
    // Frame counts of 0 and -1 must write nothing through either entry, so outLeft keeps its 0.75.
    for (int32_t frames : {0, -1}) {
        effect().processReplacing(untouched.inputs(), untouched.outputs(), frames);
        effect().process(untouched.inputs(), untouched.outputs(), frames);
    }
    for (float sample : untouched.outLeft) EXPECT_EQ(sample, 0.75f);
}

// Renders `blocks` blocks of 256 frames, of program material or of a burst
// of constant (or sign-alternating) input, and answers the index of the last
// frame, counted from the first of these blocks, whose output is not finite,
// or -1.
int lastNonFiniteFrame(host::HostedEffect& effect, int blocks, float burst = 0.0f, bool alternate = false) {
    testing::StereoBlock block(256);
    int last = -1;
    for (int b = 0; b < blocks; ++b) {
        // The seed is b+1, so each block has different noise but every run repeats it exactly.
        block.fillNoise(static_cast<uint32_t>(b) + 1u);
        // The loop condition includes burst != 0, so program material stays as filled when there
        // is no burst.
        for (int i = 0; i < block.frames() && burst != 0.0f; ++i)
            block.inLeft[i] = block.inRight[i] = alternate && i % 2 == 1 ? -burst : burst;
        effect.processReplacing(block.inputs(), block.outputs(), block.frames());
        for (int i = 0; i < block.frames(); ++i)
            if (!std::isfinite(block.outLeft[i]) || !std::isfinite(block.outRight[i])) last = b * block.frames() + i;
    }
    return last;
}

// One bad value, or a burst of enormous input, may spoil the output while it
// lasts; once the value is back at its default, or the input is sane again,
// the effect must recover by itself: from 300 frames on, every sample is
// finite. One instance takes every case in turn, as a session would.
TEST_P(EffectRecord, NoValueOrInputBurstLeavesTheEffectBroken) {
    constexpr float kMax = std::numeric_limits<float>::max();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const float badValues[] = {std::numeric_limits<float>::quiet_NaN(), kInf, -kInf, -kMax, -1e6f, -10.0f, -1.0f,
                               1.125f, 2.0f, 10.0f, 1e6f, kMax};
    // While a bad value or burst is held, the output may be anything, so the result of those
    // blocks is ignored.
    constexpr int kHeldBlocks = 16;  // 4096 frames
    constexpr int kAfterBlocks = 8;
    constexpr int kGrace = 300;
    for (int32_t index = 0; index < numParams(); ++index) {
        const ParameterRow& parameter = GetParam().parameters[index];
        for (float bad : badValues) {
            effect().setParameter(index, bad);
            lastNonFiniteFrame(effect(), kHeldBlocks);
            effect().setParameter(index, parameter.defaultValue);
            // After the default is restored, the 8 following blocks (2048 frames) may be
            // non-finite only up to frame 299.
            EXPECT_LT(lastNonFiniteFrame(effect(), kAfterBlocks), kGrace) << parameter.name << "= " << bad;
        }
    }
    for (float burst : {1e10f, 1e20f, 1e30f, 1e38f, kMax}) {
        for (bool alternate : {false, true}) {
            // Each burst is held for 16 blocks, both constant and alternating, before sane program
            // material is checked again.
            lastNonFiniteFrame(effect(), kHeldBlocks, burst, alternate);
            EXPECT_LT(lastNonFiniteFrame(effect(), kAfterBlocks), kGrace)
                << "burst " << burst << (alternate ? " alternating" : "");
        }
    }
}

// Each instantiation is named after its library, so a failure names the plug-in it came from.
INSTANTIATE_TEST_SUITE_P(AllPlugins, EffectRecord, ::testing::ValuesIn(kPlugins),
                         [](const ::testing::TestParamInfo<PluginRow>& info) { return info.param.library; });

}  // namespace
}  // namespace zelta
