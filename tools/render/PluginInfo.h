#pragma once
// What a host sees of a plug-in, gathered through its record and dispatcher
// only, and printed by zelta-render --info.

#include <cstdint>
#include <string>
#include <vector>

#include "host/PluginHost.h"

namespace zelta::render {

struct ParameterEntry {
    int32_t index = 0;
    std::string name;     // trimmed
    std::string display;  // trimmed
    std::string label;
    float value = 0.0f;
};

struct ProgramEntry {
    int32_t index = 0;
    std::string name;
};

struct PluginInfo {
    std::string path;
    std::string effectName;
    std::string vendor;
    std::string product;
    int32_t uniqueId = 0;
    int32_t version = 0;
    int32_t interfaceVersion = 0;
    int32_t inputs = 0;
    int32_t outputs = 0;
    int32_t flags = 0;
    int32_t initialDelay = 0;
    std::vector<ParameterEntry> parameters;
    std::vector<ProgramEntry> programs;
    int32_t currentProgram = 0;
    std::string currentProgramName;
};

// Listing stops here: a record claiming more is broken, and a host would not
// show that many either.
inline constexpr int32_t kMaxListedPrograms = 1024;
inline constexpr int32_t kMaxListedParameters = 4096;

// Program names by effGetProgramNameIndexed; for each program that query
// does not answer, the program is selected and its name read with
// effGetProgramName, and the program that was current is selected again
// afterwards.
std::vector<ProgramEntry> listPrograms(host::HostedEffect& effect);

// Parameter names as the plug-in reports them, untrimmed, in index order.
std::vector<std::string> parameterNames(host::HostedEffect& effect);

// Everything but the programs, which are gathered separately (before any
// --set, because selecting programs may overwrite parameter values).
PluginInfo describePlugin(host::HostedEffect& effect, const std::string& path);

// "ZLsw"; bytes that are not printable show as '?'.
std::string fourCharacters(int32_t code);
// "can-mono, can-replace" for 0x18.
std::string flagNames(int32_t flags);

std::string formatInfo(const PluginInfo& info);

}  // namespace zelta::render
