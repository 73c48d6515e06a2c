#pragma once
// The command line of zelta-render, parsed into plain data before any
// plug-in is loaded, so every mistake in it is reported without side effects.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelta::render {

// One --set: a parameter addressed by index ("3=0.5") or by name ("Mix=0.5").
struct ParameterSetting {
    std::optional<int32_t> index;  // set when the target was written as a number
    std::string name;              // the target as written, blanks trimmed
    float value = 0.0f;            // normalised, 0..1
};

inline constexpr int32_t kDefaultBlockSize = 512;
inline constexpr int32_t kMaxBlockSize = 65536;

struct RenderOptions {
    std::string pluginPath;
    std::string inputPath;   // empty: render the built-in test signal
    std::string outputPath;  // empty: only --info and/or --snapshot
    std::string snapshotPath;  // --snapshot: a PNG of the plug-in's panel
    std::vector<ParameterSetting> settings;  // applied in order, after the program
    std::optional<int32_t> program;
    int32_t blockSize = kDefaultBlockSize;
    bool accumulate = false;
    bool info = false;
    bool help = false;
};

struct ParsedCommandLine {
    RenderOptions options;
    std::string error;  // empty when the command line is usable
    bool ok() const { return error.empty(); }
};

// `arguments` excludes the program name.
ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments);

// Parses one --set argument; on failure `error` says why.
std::optional<ParameterSetting> parseSetting(const std::string& text, std::string& error);

std::string usageText();

}  // namespace zelta::render
