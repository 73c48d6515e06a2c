// Runs the built zelta-render binary as a user would.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/LoadedPlugin.h"
#include "tests/tools/RenderFixtures.h"

namespace zelta::testing {
namespace {

using render::AudioBuffer;

struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

// Appends `text` in single quotes for the shell. Built piecewise: GCC 12
// warns falsely (-Wrestrict) on "literal" + std::string chains.
void appendQuoted(std::string& command, const std::string& text) {
    command += " '";
    for (const char c : text) {
        if (c == '\'')
            command += "'\\''";
        else
            command += c;
    }
    command += '\'';
}

ToolRun runTool(const std::vector<std::string>& arguments) {
    const std::string errFile = scratchPath("stderr.txt");
    std::string command;
    appendQuoted(command, ZELTA_RENDER_TOOL);
    for (const auto& argument : arguments) appendQuoted(command, argument);
    command += " 2>";
    appendQuoted(command, errFile);
    command += " </dev/null";
    ToolRun run{-1, {}, {}};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ostringstream err;
    err << std::ifstream(errFile).rdbuf();
    run.err = err.str();
    return run;
}

AudioBuffer readBack(const std::string& path) {
    AudioBuffer buffer;
    std::string error;
    EXPECT_TRUE(render::readAudioFile(path, buffer, error)) << error;
    return buffer;
}

// Input files of each kind a user may have: the output keeps the rate and
// length, is stereo, and is the input itself (mono on both sides) when
// Glidra's Power switch bypasses it.
TEST(EndToEnd, RendersFilesAndBypassesExactly) {
    const struct {
        int32_t channels;
        int32_t sampleRate;
        render::SampleEncoding encoding;
    } cases[] = {
        {2, 44100, render::SampleEncoding::Float32},
        {1, 48000, render::SampleEncoding::Float32},
        {2, 22050, render::SampleEncoding::Pcm16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.channels << " channels at " << c.sampleRate << " Hz");
        const std::string input = scratchPath("in.wav");
        writeScratchSignal(input, c.channels, 10000, c.sampleRate, c.encoding);
        const AudioBuffer original = readBack(input);
        const std::string wet = scratchPath("wet.wav");
        const std::string dry = scratchPath("dry.wav");

        const ToolRun on = runTool({pluginPath("Glidra"), input, "-o", wet});
        ASSERT_EQ(on.status, 0) << on.err;
        EXPECT_EQ(on.err, "") << "no progress bar unless stderr is a terminal";
        const ToolRun off = runTool({pluginPath("Glidra"), input, "-o", dry, "--set", "Power=1", "--block", "333"});
        ASSERT_EQ(off.status, 0) << off.err;

        for (const auto& path : {wet, dry}) {
            const AudioBuffer result = readBack(path);
            EXPECT_EQ(result.frames(), original.frames());
            EXPECT_EQ(result.channels, 2);
            EXPECT_EQ(result.sampleRate, c.sampleRate);
        }
        const AudioBuffer on_ = readBack(wet);
        const AudioBuffer off_ = readBack(dry);
        int64_t changed = 0;
        for (int64_t i = 0; i < original.frames(); ++i)
            for (int32_t channel = 0; channel < 2; ++channel) {
                const float x = original.at(i, c.channels == 2 ? channel : 0);
                ASSERT_EQ(off_.at(i, channel), x) << "frame " << i << " channel " << channel;
                changed += on_.at(i, channel) != x;
            }
        EXPECT_GT(changed, original.frames()) << "with the effect on, most samples change";
    }
}

TEST(EndToEnd, RendersTheBuiltInSignalWithoutAnInput) {
    const std::string output = scratchPath("groove.wav");
    const ToolRun run = runTool({pluginPath("Glidra"), "-o", output, "--accumulate"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("accumulating"), std::string::npos) << run.out;
    const AudioBuffer result = readBack(output);
    EXPECT_EQ(result.sampleRate, 44100);
    EXPECT_EQ(result.channels, 2);
    EXPECT_EQ(result.frames(), 4 * 44100);
}

TEST(EndToEnd, ExitStatusTellsUsageErrorsFromFailures) {
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string message;
    } cases[] = {
        {{"--help"}, 0, ""},
        {{pluginPath("Glidra"), "--block", "0", "--info"}, 2, "zelta-render: --block needs a frame count"},
        {{ZELTA_NULL_ENTRY_PLUGIN, "--info"}, 1, "zelta-render: " ZELTA_NULL_ENTRY_PLUGIN ": the plug-in's entry"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const ToolRun run = runTool(c.arguments);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
    }
}

}  // namespace
}  // namespace zelta::testing
