/*
 * Runs the whole zelta-render command through runCommandLine with string streams in place of the
 * console and checks exit status and text. Failures must give one prefixed line on the error
 * stream and create no output file; --info must reflect the selected program and the settings
 * applied after it; a render must drive the probe plug-in through the expected sequence of host
 * calls; and --help goes to the output stream.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/LoadedPlugin.h"
#include "tests/tools/ProbeSupport.h"
#include "tests/tools/RenderFixtures.h"
#include "tools/render/RenderSession.h"

namespace zelta::render {
namespace {

using testing::pluginPath;
using testing::scratchPath;

struct SessionRun {
    int status;
    std::string out;
    std::string err;
};

SessionRun runSession(const std::vector<std::string>& arguments) {
    std::ostringstream out;
    std::ostringstream err;
    // Both streams are captured so each test can tell which messages went where.
    const int status = runCommandLine(arguments, out, err, false);
    return {status, out.str(), err.str()};
}

TEST(RenderSession, ReportsEachFailureInOneLineAndWritesNothing) {
    // Inputs for each way a file can be refused: a third channel, sample rates below and above the
    // accepted range, text that is not audio, and a path never written.
    const std::string stereo = scratchPath("stereo.wav");
    testing::writeScratchSignal(stereo, 2, 1000);
    const std::string threeChannels = scratchPath("three.wav");
    testing::writeScratchSignal(threeChannels, 3, 1000);
    const std::string slow = scratchPath("slow.wav");
    testing::writeScratchSignal(slow, 1, 1000, 4000);
    const std::string fast = scratchPath("fast.wav");
    testing::writeScratchSignal(fast, 1, 1000, 768000);
    const std::string text = scratchPath("text.wav");
    std::ofstream(text) << "not audio at all\n";
    const std::string missing = scratchPath("missing.wav");
    const std::string out = scratchPath("out.wav");
    const std::string glidra = pluginPath("Glidra");

    // Bad settings, a program out of range, overwriting the input and a missing output give
    // kExitUsage; problems loading the plug-in, reading the input or writing the output give
    // kExitFailure. The stereo file serves as both input and output in one case and is read back
    // afterwards.
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string message;
    } cases[] = {
        {{"/no/such/Plugin.so", "-o", out}, kExitFailure, "no such file: /no/such/Plugin.so"},
        {{missing, "-o", missing}, kExitFailure, "no such file: " + missing},
        {{ZELTA_NOT_A_PLUGIN, "-o", out}, kExitFailure, "is not a plug-in: it exports neither VSTPluginMain nor main"},
        {{text, "-o", out}, kExitFailure, "cannot load " + text},
        {{ZELTA_NULL_ENTRY_PLUGIN, "-o", out}, kExitFailure, "the plug-in's entry point returned no effect"},
        {{glidra, "--info", "--set", "Nope=0.5"}, kExitUsage, "the plug-in has no parameter named \"Nope\""},
        {{glidra, "-o", out, "--set", "5=0.5"}, kExitUsage, "parameter index 5 is out of range"},
        {{glidra, "-o", out, "--set", "Mix=loud"}, kExitUsage, "\"loud\" is not a number"},
        {{glidra, "-o", out, "--program", "1"}, kExitUsage, "program 1 is out of range (the plug-in has 1 program)"},
        {{glidra, missing, "-o", out}, kExitFailure, "no such file: " + missing},
        {{glidra, text, "-o", out}, kExitFailure, "cannot read " + text},
        {{glidra, threeChannels, "-o", out}, kExitFailure, "has 3 channels; only mono and stereo can be rendered"},
        {{glidra, slow, "-o", out}, kExitFailure, "sample rate of 4000 Hz is outside 8000 to 384000 Hz"},
        {{glidra, fast, "-o", out}, kExitFailure, "sample rate of 768000 Hz is outside"},
        {{glidra, stereo, "-o", stereo}, kExitUsage, "the output would overwrite the input " + stereo},
        {{glidra, stereo, "-o", scratchPath("no/such/dir/out.wav")}, kExitFailure, "cannot write "},
        {{glidra}, kExitUsage, "no output file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const SessionRun result = runSession(c.arguments);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.err.rfind("zelta-render: ", 0), 0u) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        // The first newline being the last character means exactly one line, ending in a newline.
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "one line: " << result.err;
        // out is checked after every case, including those that get as far as reading the input.
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    std::string error;
    AudioBuffer untouched;
    // The file named as both input and output must still read back with all 1000 frames.
    ASSERT_TRUE(readAudioFile(stereo, untouched, error)) << error;
    EXPECT_EQ(untouched.frames(), 1000);
}

TEST(RenderSession, InfoShowsTheSettingsAppliedAfterTheProgram) {
    // The name lookup is trimmed and case-insensitive, and settings apply in order: "3=0.5" comes
    // after "mix=0.25" and targets the same parameter, so the Mix line shows 0.5.
    const SessionRun result = runSession({pluginPath("Glidra"), "--info", "--program", "0", "--set", "mix=0.25", "--set",
                            " POWER =1", "--set", "3=0.5"});
    ASSERT_EQ(result.status, kExitOk) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_NE(result.out.find("Effect name     Zelta Sweeper\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("    3  Mix        0.500000    0.500000\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("    4  Power      1.000000    Off\n"), std::string::npos) << result.out;
    // The star marks the current program.
    EXPECT_NE(result.out.find("Programs        1\n  *  0  Basic Sweeper\n"), std::string::npos) << result.out;
}

TEST(RenderSession, StartsThePlugInAsAHostDoes) {
    const std::string input = scratchPath("in.wav");
    testing::writeScratchSignal(input, 2, 1000, 48000);
    // The probe is configured before the session loads it, and holding its library keeps the log
    // readable after the session closes the instance.
    testing::Probe probe(2, 2, effFlagsCanReplacing);
    const SessionRun result = runSession({ZELTA_PROBE_PLUGIN, input, "-o", scratchPath("out.wav"), "--block", "300", "--set",
                            "tone=0.25", "--program", "2", "--set", "0=0.75"});
    ASSERT_EQ(result.status, kExitOk) << result.err;
    // Program 2 is selected first and the settings follow in command-line order, "tone" being
    // index 1, although --program sat between them. Power is switched on only around processing,
    // and 1000 frames in blocks of 300 give three full blocks and one of 100.
    const std::vector<std::string> expected = {
        "open",        "rate 48000",  "block 300",   "program 2",   "set 1 0.25", "set 0 0.75", "mains 1",
        "replace 300", "replace 300", "replace 300", "replace 100", "mains 0",    "close"};
    EXPECT_EQ(probe.lifecycle(), expected);
}

TEST(RenderSession, HelpGoesToStandardOutput) {
    const SessionRun result = runSession({"--help"});
    EXPECT_EQ(result.status, kExitOk);
    // rfind with position 0 matches only at the start, so this checks a prefix.
    EXPECT_EQ(result.out.rfind("Usage: zelta-render PLUGIN.so", 0), 0u);
    EXPECT_NE(result.out.find("mono"), std::string::npos) << "the help says what happens to mono input";
    EXPECT_EQ(result.err, "");
}

}  // namespace
}  // namespace zelta::render
