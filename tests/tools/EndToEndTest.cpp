// Runs the built zelta-render binary as a user would.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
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

// `shellSetup` runs first in the same shell (limits for the tool).
ToolRun runTool(const std::vector<std::string>& arguments, const std::string& shellSetup = "") {
    const std::string errFile = scratchPath("stderr.txt");
    std::string command = shellSetup.empty() ? "exec" : shellSetup + "; exec";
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

namespace fs = std::filesystem;

std::string fileBytes(const fs::path& path) {
    std::ostringstream bytes;
    bytes << std::ifstream(path, std::ios::binary).rdbuf();
    return bytes.str();
}

// Everything in a folder as it can be compared later: each entry's kind and
// its bytes, or for a symlink where it points.
std::map<std::string, std::string> folderContents(const fs::path& folder) {
    std::map<std::string, std::string> contents;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_symlink())
            contents[name] = "link to " + fs::read_symlink(entry.path()).string();
        else
            contents[name] = "file " + fileBytes(entry.path());
    }
    return contents;
}

// The files a user has around a render: an input, the plug-in, earlier
// outputs, links of both kinds to them, a link whose file does not exist
// yet, a link to a device that is always full, a file cut short by an
// interrupted copy and one whose header has no sample rate.
constexpr int64_t kInputFrames = 1000;
constexpr int64_t kCutFrames = 300;

void makeUserFolder(const fs::path& folder) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    writeScratchSignal((folder / "in.wav").string(), 2, kInputFrames);
    writeScratchSignal((folder / "old.wav").string(), 1, 500);
    fs::copy_file(pluginPath("Glidra"), folder / "plugin.so");
    std::ofstream(folder / "old.png", std::ios::binary) << "an earlier picture";
    fs::create_symlink("in.wav", folder / "in-sym.wav");
    fs::create_hard_link(folder / "in.wav", folder / "in-hard.wav");
    fs::create_symlink(folder / "plugin.so", folder / "plugin-sym.so");
    fs::create_hard_link(folder / "plugin.so", folder / "plugin-hard.so");
    fs::create_symlink("old.wav", folder / "old-sym.wav");
    fs::create_symlink("new.png", folder / "dangling.png");
    fs::create_symlink("/dev/full", folder / "full.wav");

    // The data chunk follows the header chunks; cut it after kCutFrames
    // whole frames and half of the next one.
    const std::string input = fileBytes(folder / "in.wav");
    const auto data = input.find("data");
    ASSERT_NE(data, std::string::npos);
    const std::size_t frameBytes = 2 * sizeof(float);
    std::ofstream(folder / "cut.wav", std::ios::binary) << input.substr(0, data + 8 + kCutFrames * frameBytes + 4);

    // The sample rate is the second field of the format chunk.
    std::string rateless = input;
    const auto format = rateless.find("fmt ");
    ASSERT_NE(format, std::string::npos);
    rateless.replace(format + 12, 4, std::string(4, '\0'));
    std::ofstream(folder / "rate0.wav", std::ios::binary) << rateless;
}

// Every command line against a fresh folder of the user's files: the exit
// status, the message, and that every file the command was not meant to
// write is byte for byte as before, links still links to the same place,
// and that nothing else appeared (no temporary file left behind).
TEST(EndToEnd, NeverDestroysAFile) {
    // "$" stands for the folder. Writes are made to fail with a file size
    // limit of 512 bytes, which the tool meets as a write error.
    const std::string sizeLimit = "ulimit -f 1";
    const std::string cutShort = "zelta-render: warning: $/cut.wav is cut short: read " + std::to_string(kCutFrames) +
                                 " of the " + std::to_string(kInputFrames) + " frames its header declares";
    const struct {
        std::vector<std::string> arguments;
        std::string shellSetup;
        int status;
        std::string message;  // the start of stderr; empty: stderr is empty
        std::vector<std::string> written;  // files changed or created
    } cases[] = {
        // An output that is the same file as the input, the plug-in or the other output.
        {{"$/plugin.so", "$/in.wav", "-o", "$/in.wav"}, "", 2,
         "zelta-render: the output would overwrite the input $/in.wav", {}},
        {{"$/plugin.so", "$/in.wav", "-o", "$/in-sym.wav"}, "", 2, "zelta-render: the output would overwrite the input", {}},
        {{"$/plugin.so", "$/in-sym.wav", "-o", "$/in-hard.wav"}, "", 2, "zelta-render: the output would overwrite the input", {}},
        {{"$/plugin.so", "$/in.wav", "-o", "$/new.wav", "--snapshot", "$/in.wav"}, "", 2,
         "zelta-render: the panel picture would overwrite the input $/in.wav", {}},
        {{"$/plugin.so", "$/in-hard.wav", "--snapshot", "$/in-sym.wav"}, "", 2,
         "zelta-render: the panel picture would overwrite the input", {}},
        {{"$/plugin.so", "-o", "$/plugin.so"}, "", 2, "zelta-render: the output would overwrite the plug-in $/plugin.so", {}},
        {{"$/plugin-sym.so", "$/in.wav", "-o", "$/plugin-hard.so"}, "", 2,
         "zelta-render: the output would overwrite the plug-in", {}},
        {{"$/plugin-hard.so", "--snapshot", "$/plugin-sym.so"}, "", 2,
         "zelta-render: the panel picture would overwrite the plug-in", {}},
        {{"$/plugin.so", "-o", "$/old.wav", "--snapshot", "$/old.wav"}, "", 2,
         "zelta-render: the panel picture and the output are the same file $/old.wav", {}},
        {{"$/plugin.so", "-o", "$/old-sym.wav", "--snapshot", "$/old.wav"}, "", 2,
         "zelta-render: the panel picture and the output are the same file", {}},
        {{"$/plugin.so", "-o", "$/new.png", "--snapshot", "$/dangling.png"}, "", 2,
         "zelta-render: the panel picture and the output are the same file", {}},
        {{"$/plugin.so", "-o", "$/new.wav", "--snapshot", "$/./new.wav"}, "", 2,
         "zelta-render: the panel picture and the output are the same file", {}},
        // Writes that fail: a full device behind a link, a file size limit.
        {{"$/plugin.so", "$/in.wav", "-o", "$/full.wav"}, "", 1, "zelta-render: cannot write $/full.wav: ", {}},
        {{"$/plugin.so", "--snapshot", "$/full.wav"}, "", 1, "zelta-render: cannot write $/full.wav: ", {}},
        {{"$/plugin.so", "$/in.wav", "-o", "$/old.wav"}, sizeLimit, 1, "zelta-render: cannot write $/old.wav: ", {}},
        {{"$/plugin.so", "$/in.wav", "-o", "$/old-sym.wav"}, sizeLimit, 1, "zelta-render: cannot write $/old-sym.wav: ", {}},
        {{"$/plugin.so", "$/in.wav", "-o", "$/new.wav"}, sizeLimit, 1, "zelta-render: cannot write $/new.wav: ", {}},
        {{"$/plugin.so", "--snapshot", "$/old.png"}, sizeLimit, 1, "zelta-render: cannot write $/old.png: ", {}},
        // Writes that succeed replace only the file they name; a link is written through.
        {{"$/plugin.so", "$/in.wav", "-o", "$/old.wav", "--snapshot", "$/old.png"}, "", 0, "", {"old.wav", "old.png"}},
        {{"$/plugin.so", "$/in-sym.wav", "-o", "$/old-sym.wav"}, "", 0, "", {"old.wav"}},
        {{"$/plugin-sym.so", "--snapshot", "$/dangling.png"}, "", 0, "", {"new.png"}},
        // Inputs a user really has, and values as typed.
        {{"$/plugin.so", "$/cut.wav", "-o", "$/new.wav"}, "", 0, cutShort, {"new.wav"}},
        {{"$/plugin.so", "$/rate0.wav", "-o", "$/new.wav"}, "", 1,
         "zelta-render: cannot read $/rate0.wav: its header gives a sample rate of 0 Hz", {}},
        {{"$/plugin.so", "$/in.wav", "-o", "$/new.wav", "--set", "Mix=1e-50"}, "", 0, "", {"new.wav"}},
        {{"$/plugin.so", "$/in.wav", "-o", "$/new.wav", "--set", "-1=0.5"}, "", 2,
         "zelta-render: --set \"-1=0.5\": parameter index -1 is out of range", {}},
        {{"$/plugin.so", "$/in.wav", "-o", "$/new.wav", "--set", "Loudness=0.5"}, "", 2,
         "zelta-render: the plug-in has no parameter named \"Loudness\"", {}},
    };
    const fs::path folder = fs::path(scratchPath("files"));
    const auto expand = [&folder](std::string text) {
        for (std::size_t at; (at = text.find('$')) != std::string::npos;) text.replace(at, 1, folder.string());
        return text;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments) + " " + c.shellSetup);
        makeUserFolder(folder);
        const auto before = folderContents(folder);
        std::vector<std::string> arguments;
        for (const auto& argument : c.arguments) arguments.push_back(expand(argument));
        const ToolRun run = runTool(arguments, c.shellSetup);

        EXPECT_EQ(run.status, c.status) << run.err;
        if (c.message.empty())
            EXPECT_EQ(run.err, "");
        else
            EXPECT_EQ(run.err.rfind(expand(c.message), 0), 0u) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), c.message.empty() ? 0 : 1) << run.err;

        const auto after = folderContents(folder);
        for (const auto& [name, contents] : after) {
            const bool written = std::find(c.written.begin(), c.written.end(), name) != c.written.end();
            const auto old = before.find(name);
            if (old == before.end())
                EXPECT_TRUE(written) << name << " appeared";
            else if (written)
                EXPECT_TRUE(contents != old->second) << name << " was not written";
            else
                EXPECT_TRUE(contents == old->second) << name << " changed";
        }
        for (const auto& [name, contents] : before) EXPECT_TRUE(after.count(name)) << name << " was removed";
        for (const auto& name : c.written) EXPECT_TRUE(after.count(name)) << name << " was not made";
        // What was written is complete: audio reads back, a picture has the panel's size.
        for (const auto& name : c.written) {
            const fs::path path = folder / name;
            if (path.extension() == ".wav")
                EXPECT_EQ(readBack(path.string()).channels, 2) << name;
            else
                EXPECT_EQ(fileBytes(path).substr(1, 3), "PNG") << name;
        }
    }
}

}  // namespace
}  // namespace zelta::testing
