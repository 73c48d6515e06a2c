/*
 * Checks parseCommandLine, which turns zelta-render's arguments into RenderOptions or a one-line
 * error. The first test walks command lines that must parse and compares every option, including
 * each --set entry's index, name and value; the second feeds bad ones and looks for a phrase
 * naming the problem. Together they pin down the defaults (block 512, no program, no settings),
 * the spellings -o, --output and --option=value, and that --help overrides every other argument.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "tools/render/RenderOptions.h"

namespace zelta::render {
namespace {

// One parsed --set: an index only when the name is a number, the trimmed name as text, and the
// value.
struct ExpectedSetting {
    std::optional<int32_t> index;
    std::string name;
    float value;
};

// Field order matches the aggregate initializers in the cases below: arguments, the three paths,
// block size, the three flags, program and settings.
struct GoodCommandLine {
    std::vector<std::string> arguments;
    std::string plugin, input, output;
    int32_t blockSize;
    bool accumulate, info, help;
    std::optional<int32_t> program;
    std::vector<ExpectedSetting> settings;
};

TEST(RenderOptions, AcceptsUsableCommandLines) {
    // Options and files may come in any order: the first free argument is the plug-in, the second
    // the input, and a missing input is allowed. In "--set= LFO Speed = 1" the part after --set=
    // is split at its first '=' and both sides are trimmed.
    const GoodCommandLine cases[] = {
        {{"G.so", "-o", "out.wav"}, "G.so", "", "out.wav", 512, false, false, false, {}, {}},
        {{"G.so", "in.wav", "-o", "out.wav", "--block", "64", "--accumulate"},
         "G.so", "in.wav", "out.wav", 64, true, false, false, {}, {}},
        {{"G.so", "--info"}, "G.so", "", "", 512, false, true, false, {}, {}},
        {{"--output=out.wav", "G.so", "--block=1", "in.wav"}, "G.so", "in.wav", "out.wav", 1, false, false, false, {}, {}},
        {{"G.so", "--output", "o.wav", "--block", "65536", "--info"}, "G.so", "", "o.wav", 65536, false, true, false, {}, {}},
        {{"G.so", "-o", "o.wav", "--program", "2", "--set", "Mix=0.5", "--set", "3=0.25", "--set= LFO Speed = 1"},
         "G.so", "", "o.wav", 512, false, false, false, 2,
         {{std::nullopt, "Mix", 0.5f}, {3, "3", 0.25f}, {std::nullopt, "LFO Speed", 1.0f}}},
        {{"G.so", "--info", "--set", "Power=-0", "--set", "Power=1e-3"}, "G.so", "", "", 512, false, true, false, {},
         {{std::nullopt, "Power", 0.0f}, {std::nullopt, "Power", 0.001f}}},
        // Any text that rounds to a float in range: the tiniest values are 0.
        {{"G.so", "--info", "--set", "Mix=1e-50", "--set", "0=1e-40", "--set", "Mix=-1e-50"}, "G.so", "", "", 512,
         false, true, false, {},
         {{std::nullopt, "Mix", 0.0f}, {0, "0", 1e-40f}, {std::nullopt, "Mix", 0.0f}}},
        {{"--help"}, "", "", "", 512, false, false, true, {}, {}},
        {{"G.so", "-h", "--not-an-option", "extra.wav", "more.wav"}, "", "", "", 512, false, false, true, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const ParsedCommandLine parsed = parseCommandLine(c.arguments);
        ASSERT_TRUE(parsed.ok()) << parsed.error;
        const RenderOptions& o = parsed.options;
        EXPECT_EQ(o.help, c.help);
        // Help skips the other checks; the last case still parses although it carries an unknown
        // option and surplus files.
        if (c.help) continue;
        EXPECT_EQ(o.pluginPath, c.plugin);
        EXPECT_EQ(o.inputPath, c.input);
        EXPECT_EQ(o.outputPath, c.output);
        EXPECT_EQ(o.blockSize, c.blockSize);
        EXPECT_EQ(o.accumulate, c.accumulate);
        EXPECT_EQ(o.info, c.info);
        EXPECT_EQ(o.program, c.program);
        ASSERT_EQ(o.settings.size(), c.settings.size());
        for (std::size_t i = 0; i < c.settings.size(); ++i) {
            EXPECT_EQ(o.settings[i].index, c.settings[i].index);
            EXPECT_EQ(o.settings[i].name, c.settings[i].name);
            EXPECT_EQ(o.settings[i].value, c.settings[i].value);
            // Equality treats 0 and -0 alike, so the sign bit is compared too: "Power=-0" and
            // "Mix=-1e-50" must both come out as +0.
            EXPECT_EQ(std::signbit(o.settings[i].value), std::signbit(c.settings[i].value));
        }
    }
}

struct BadCommandLine {
    std::vector<std::string> arguments;
    std::string error;  // a part of the message that names the problem
};

TEST(RenderOptions, RefusesBadCommandLinesWithAReason) {
    // Cases cover missing and surplus files, options without values, repeated options, values that
    // are not finite numbers or carry trailing text, setting values outside 0 to 1 including ones
    // too large for a float, indices too large or negative, bad program and block numbers, and
    // unknown options or values given to flags.
    const BadCommandLine cases[] = {
        {{}, "no plug-in given"},
        {{"G.so"}, "no output file"},
        {{"G.so", "in.wav"}, "no output file"},
        {{"G.so", "in.wav", "extra.wav", "-o", "o.wav"}, "too many files: \"extra.wav\""},
        {{"G.so", "-o"}, "-o needs a value"},
        {{"G.so", "-o", ""}, "needs a file name"},
        {{"G.so", "-o", "a.wav", "--output", "b.wav"}, "output file is given twice"},
        {{"G.so", "--info", "--set"}, "--set needs a value"},
        {{"G.so", "--info", "--set", "Mix"}, "NAME=VALUE"},
        {{"G.so", "--info", "--set", "Mix=abc"}, "\"abc\" is not a number"},
        {{"G.so", "--info", "--set", "Mix="}, "\"\" is not a number"},
        {{"G.so", "--info", "--set", "Mix=0.5x"}, "\"0.5x\" is not a number"},
        {{"G.so", "--info", "--set", "Mix=nan"}, "is not a number"},
        {{"G.so", "--info", "--set", "Mix=inf"}, "is not a number"},
        {{"G.so", "--info", "--set", "=0.5"}, "names no parameter"},
        {{"G.so", "--info", "--set", "Mix=1.5"}, "from 0 to 1"},
        {{"G.so", "--info", "--set", "Mix=-0.1"}, "from 0 to 1"},
        {{"G.so", "--info", "--set", "Mix=1e50"}, "from 0 to 1"},
        {{"G.so", "--info", "--set", "Mix=-1e50"}, "from 0 to 1"},
        {{"G.so", "--info", "--set", "99999999999=0.5"}, "out of range"},
        {{"G.so", "--info", "--set", "-1=0.5"}, "parameter index -1 is out of range"},
        {{"G.so", "--info", "--program", "-1"}, "--program needs a program number"},
        {{"G.so", "--info", "--program", "one"}, "--program needs a program number"},
        {{"G.so", "--info", "--program", "1", "--program", "2"}, "--program is given twice"},
        {{"G.so", "--info", "--block", "0"}, "--block needs a frame count from 1 to 65536"},
        {{"G.so", "--info", "--block", "65537"}, "--block needs a frame count"},
        {{"G.so", "--info", "--block", "12abc"}, "--block needs a frame count"},
        {{"G.so", "--info", "--fast"}, "unknown option --fast"},
        {{"G.so", "--info=yes"}, "--info takes no value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const ParsedCommandLine parsed = parseCommandLine(c.arguments);
        ASSERT_FALSE(parsed.ok());
        EXPECT_NE(parsed.error.find(c.error), std::string::npos) << parsed.error;
        // Every error must fit on one line, as runCommandLine prints it after its prefix.
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << "errors are one line";
    }
}

}  // namespace
}  // namespace zelta::render
