/*
 * Gathers what a host sees of a plug-in, asking only through HostedEffect's dispatcher and its
 * record, and formats it as the aligned text of --info. queryText is the one way text is read
 * back: a zero-filled 256-byte buffer, forced to end in a NUL. listPrograms may switch programs to
 * read their names and selects the old one again at the end, so it runs before describePlugin
 * reads parameter values. formatInfo then prints a PluginInfo whose programs the caller filled in.
 */
#include "tools/render/PluginInfo.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace zelta::render {
namespace {

// Hosts hand plug-ins generous buffers; names are cut to what a buffer holds.
std::string queryText(host::HostedEffect& effect, int32_t opcode, int32_t index, intptr_t value,
                      intptr_t* answer = nullptr) {
    // Zero-filled so a plug-in that writes nothing yields an empty string.
    char buffer[256] = {};
    const intptr_t result = effect.dispatch(opcode, index, value, buffer);
    if (answer) *answer = result;
    // Forcing the last byte to NUL keeps the returned string inside the buffer, at most 255
    // characters.
    buffer[sizeof buffer - 1] = '\0';
    return buffer;
}

std::string trimmedText(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// A negative count becomes 0 and a huge one stops at the limit, e.g. a record claiming 5000
// parameters lists 4096.
int32_t listedCount(int32_t count, int32_t limit) { return std::clamp(count, 0, limit); }

}  // namespace

std::vector<ProgramEntry> listPrograms(host::HostedEffect& effect) {
    const int32_t count = listedCount(effect.numPrograms(), kMaxListedPrograms);
    std::vector<ProgramEntry> programs;
    std::vector<int32_t> unanswered;
    for (int32_t i = 0; i < count; ++i) {
        intptr_t answer = 0;
        // The category argument -1 asks for the program regardless of category.
        std::string name = queryText(effect, effGetProgramNameIndexed, i, -1, &answer);
        // A zero return counts as no answer even if text was written; that entry keeps this text
        // only until the fallback below replaces it.
        if (answer == 0) unanswered.push_back(i);
        programs.push_back({i, trimmedText(name)});
    }
    if (!unanswered.empty()) {
        // The current program is remembered so the switching below ends on the program the plug-in
        // had.
        const auto current = static_cast<int32_t>(effect.dispatch(effGetProgram));
        for (const int32_t i : unanswered) {
            effect.setProgram(i);
            // Indexing by i works because programs holds one entry per program number, pushed in
            // order from 0.
            programs[static_cast<std::size_t>(i)].name = trimmedText(queryText(effect, effGetProgramName, 0, 0));
        }
        effect.setProgram(current);
    }
    return programs;
}

std::vector<std::string> parameterNames(host::HostedEffect& effect) {
    const int32_t count = listedCount(effect.numParameters(), kMaxListedParameters);
    std::vector<std::string> names;
    // Names stay untrimmed here; findParameter and describePlugin trim them when they compare or
    // store.
    for (int32_t i = 0; i < count; ++i) names.push_back(queryText(effect, effGetParamName, i, 0));
    return names;
}

PluginInfo describePlugin(host::HostedEffect& effect, const std::string& path) {
    // Fixed identity fields come straight from the record, while text and current state go through
    // the dispatcher.
    const AEffect& record = *effect.record();
    PluginInfo info;
    info.path = path;
    info.effectName = queryText(effect, effGetEffectName, 0, 0);
    info.vendor = queryText(effect, effGetVendorString, 0, 0);
    info.product = queryText(effect, effGetProductString, 0, 0);
    info.uniqueId = record.uniqueID;
    info.version = record.version;
    info.interfaceVersion = static_cast<int32_t>(effect.dispatch(effGetVstVersion));
    info.inputs = record.numInputs;
    info.outputs = record.numOutputs;
    info.flags = record.flags;
    info.initialDelay = record.initialDelay;
    const std::vector<std::string> names = parameterNames(effect);
    for (int32_t i = 0; i < static_cast<int32_t>(names.size()); ++i) {
        ParameterEntry entry;
        entry.index = i;
        entry.name = trimmedText(names[static_cast<std::size_t>(i)]);
        // Display text and label are read now, so they show the values after any program change
        // and --set made before this call.
        entry.display = trimmedText(queryText(effect, effGetParamDisplay, i, 0));
        entry.label = trimmedText(queryText(effect, effGetParamLabel, i, 0));
        entry.value = effect.getParameter(i);
        info.parameters.push_back(entry);
    }
    // Read after the parameters; info.programs is left empty for the caller to fill from
    // listPrograms.
    info.currentProgram = static_cast<int32_t>(effect.dispatch(effGetProgram));
    info.currentProgramName = trimmedText(queryText(effect, effGetProgramName, 0, 0));
    return info;
}

std::string fourCharacters(int32_t code) {
    std::string text;
    // Shifting from 24 down takes the most significant byte first; any byte outside 0x20..0x7E
    // becomes '?'.
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto c = static_cast<unsigned char>((static_cast<uint32_t>(code) >> shift) & 0xFFu);
        text += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    }
    return text;
}

std::string flagNames(int32_t flags) {
    static constexpr struct {
        int32_t bit;
        const char* name;
    } kFlags[] = {
        {effFlagsHasEditor, "editor"},          {effFlagsHasClip, "clip"},
        {effFlagsHasVu, "vu"},                  {effFlagsCanMono, "can-mono"},
        {effFlagsCanReplacing, "can-replace"},  {effFlagsProgramChunks, "program-chunks"},
        {effFlagsIsSynth, "synth"},             {effFlagsNoSoundInStop, "no-sound-in-stop"},
        {effFlagsExtIsAsync, "async"},          {effFlagsExtHasBuffer, "has-buffer"},
    };
    std::string text;
    int32_t known = 0;
    for (const auto& flag : kFlags) {
        // known gathers every listed bit, so after the loop flags & ~known holds just the bits
        // without a name.
        known |= flag.bit;
        if (flags & flag.bit) text += (text.empty() ? "" : ", ") + std::string(flag.name);
    }
    // All leftover bits are shown together as one hex value after the named ones.
    if (const int32_t unknown = flags & ~known) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%X", static_cast<unsigned>(unknown));
        text += (text.empty() ? "unknown " : ", unknown ") + std::string(hex);
    }
    // Zero flags print as "none".
    return text.empty() ? "none" : text;
}

std::string formatInfo(const PluginInfo& info) {
    std::ostringstream out;
    char line[64];
    // Each label is padded to 16 columns so values line up; head has room for that and the
    // terminator.
    const auto row = [&out](const char* label, const std::string& value) {
        char head[24];
        std::snprintf(head, sizeof head, "%-16s", label);
        out << head << value << '\n';
    };
    row("Plug-in", info.path);
    row("Effect name", info.effectName);
    row("Vendor", info.vendor);
    row("Product", info.product);
    // line is reused for each formatted number; 64 bytes is enough for every format used here.
    std::snprintf(line, sizeof line, "0x%08X", static_cast<unsigned>(info.uniqueId));
    row("Unique id", fourCharacters(info.uniqueId) + " (" + line + ")");
    row("Version", std::to_string(info.version) + " (interface " + std::to_string(info.interfaceVersion) + ")");
    row("Inputs", std::to_string(info.inputs));
    row("Outputs", std::to_string(info.outputs));
    std::snprintf(line, sizeof line, "0x%X", static_cast<unsigned>(info.flags));
    row("Flags", std::string(line) + " (" + flagNames(info.flags) + ")");
    row("Can replace", (info.flags & effFlagsCanReplacing) ? "yes (processReplacing)" : "no (process only)");
    row("Initial delay", std::to_string(info.initialDelay) + " frames");

    row("Parameters", std::to_string(info.parameters.size()));
    // The name column is as wide as the longest name, at least 4, plus two blanks; the subtraction
    // cannot go negative because nameWidth is the maximum.
    std::size_t nameWidth = 4;
    for (const auto& parameter : info.parameters) nameWidth = std::max(nameWidth, parameter.name.size());
    for (const auto& parameter : info.parameters) {
        std::snprintf(line, sizeof line, "  %3d  ", parameter.index);
        out << line << parameter.name << std::string(nameWidth - parameter.name.size() + 2, ' ');
        // Values print left-aligned in ten columns with six decimals, e.g. 0.5 shows as 0.500000
        // and two blanks.
        std::snprintf(line, sizeof line, "%-10.6f", static_cast<double>(parameter.value));
        out << line << "  " << parameter.display;
        if (!parameter.label.empty()) out << ' ' << parameter.label;
        out << '\n';
    }

    row("Programs", std::to_string(info.programs.size()));
    for (const auto& program : info.programs) {
        // The current program gets a '*' before its number.
        std::snprintf(line, sizeof line, "  %c%3d  ", program.index == info.currentProgram ? '*' : ' ',
                      program.index);
        out << line << program.name << '\n';
    }
    row("Current program", std::to_string(info.currentProgram) + " (" + info.currentProgramName + ")");
    return out.str();
}

}  // namespace zelta::render
