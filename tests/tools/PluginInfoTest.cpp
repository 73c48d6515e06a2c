/*
 * Checks what the info report learns from a plug-in: describePlugin reads names, ids, channel
 * counts, flags and parameters from a loaded instance, listPrograms reads program names, and
 * formatInfo lays them out as aligned text. One test uses the built Glidra sweeper, another the
 * logging probe, whose program names can only be read by selecting each program, and a third
 * checks the code and flag helpers alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/LoadedPlugin.h"
#include "tests/tools/ProbeSupport.h"
#include "tools/render/PluginInfo.h"

namespace zelta::render {
namespace {

TEST(PluginInfo, DescribesTheSweeperAsAHostSeesIt) {
    testing::LoadedPlugin glidra("Glidra");
    ASSERT_TRUE(glidra.effect);
    // Parameters are changed before describing, so the report must carry current values and their
    // display text rather than defaults.
    glidra->setParameter(3, 0.25f);
    glidra->setParameter(4, 1.0f);
    PluginInfo info = describePlugin(*glidra, "Glidra.so");
    // Programs are listed by a separate call and stored into the info so that formatInfo can print
    // them.
    info.programs = listPrograms(*glidra);

    EXPECT_EQ(info.effectName, "Zelta Sweeper");
    EXPECT_EQ(info.vendor, "Zeltavox");
    EXPECT_EQ(info.product, "Zelta Sweeper");
    EXPECT_EQ(fourCharacters(info.uniqueId), "ZLsw");
    EXPECT_EQ(info.inputs, 2);
    EXPECT_EQ(info.outputs, 2);
    EXPECT_EQ(flagNames(info.flags), "editor, can-mono, can-replace");
    EXPECT_EQ(info.interfaceVersion, 2100);

    const std::vector<std::string> names = {"LFO Speed", "Depth", "Frequency", "Mix", "Power"};
    ASSERT_EQ(info.parameters.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(info.parameters[i].name, names[i]);
    EXPECT_EQ(info.parameters[3].value, 0.25f);
    EXPECT_EQ(info.parameters[4].display, "Off");
    EXPECT_EQ(info.parameters[2].label, "") << "the sweeper writes no labels";

    ASSERT_EQ(info.programs.size(), 1u);
    EXPECT_EQ(info.programs[0].name, "Basic Sweeper");
    EXPECT_EQ(info.currentProgramName, "Basic Sweeper");

    // Each expected line is searched for as a substring of the whole report, so column widths and
    // the trailing newline are part of what is checked.
    const std::string text = formatInfo(info);
    for (const char* line : {"Unique id       ZLsw (0x5A4C7377)\n", "Flags           0x19 (editor, can-mono, can-replace)\n",
                             "    3  Mix        0.250000    0.250000\n", "    4  Power      1.000000    Off\n",
                             "  *  0  Basic Sweeper\n", "Current program 0 (Basic Sweeper)\n"})
        EXPECT_NE(text.find(line), std::string::npos) << "missing: " << line << "in:\n" << text;
}

TEST(PluginInfo, ReadsUnindexedProgramNamesBySelectingEachAndRestoresTheCurrentOne) {
    // Two inputs, two outputs, replacing only; the probe logs every call into the loaded library.
    testing::Probe probe(2, 2, effFlagsCanReplacing);
    std::string error;
    auto effect = host::HostedEffect::create(probe.library->entry(), error);
    ASSERT_TRUE(effect) << error;
    // Starting on program 1 shows whether listPrograms puts the original program back after
    // selecting each of the three in turn.
    effect->setProgram(1);

    const std::vector<ProgramEntry> programs = listPrograms(*effect);
    ASSERT_EQ(programs.size(), 3u);
    for (std::size_t i = 0; i < programs.size(); ++i) {
        EXPECT_EQ(programs[i].index, static_cast<int32_t>(i));
        EXPECT_EQ(programs[i].name, testing::kProbeProgramNames[i]);
    }
    // Both the probe's own program number and its last state-changing call must show program 1, so
    // the restore goes through effSetProgram after the listing.
    EXPECT_EQ(effect->dispatch(effGetProgram), 1);
    EXPECT_EQ(probe.lifecycle().back(), "program 1");
}

TEST(PluginInfo, NamesCodesAndFlags) {
    const struct {
        int32_t code;
        const char* text;
    } codes[] = {{fourCharCode("ZLsw"), "ZLsw"}, {0x00414243, "?ABC"}, {-1, "????"}, {0x7F202020, "?   "}};
    for (const auto& c : codes) EXPECT_EQ(fourCharacters(c.code), c.text);

    // Known bits are named in a fixed order, zero gives "none", and bits with no name are shown in
    // hex after the named ones.
    const struct {
        int32_t flags;
        const char* text;
    } flags[] = {{0, "none"},
                 {25, "editor, can-mono, can-replace"},
                 {effFlagsProgramChunks | effFlagsIsSynth, "program-chunks, synth"},
                 {0x10000 | effFlagsCanMono, "can-mono, unknown 0x10000"},
                 {0x40, "unknown 0x40"}};
    for (const auto& f : flags) EXPECT_EQ(flagNames(f.flags), f.text);
}

}  // namespace
}  // namespace zelta::render
