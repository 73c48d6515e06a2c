#pragma once
// Writes an LV2 bundle's Turtle files from an effect's own tables, so that
// port names, defaults, switch labels and presets can never drift from what
// the effect itself reports: manifest.ttl, <name>.ttl (plug-in and panel)
// and, for an effect with a program bank, presets.ttl.
//
// Runs at build time in the generator (lv2ttl), never inside a plug-in.

#include <array>
#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include "frame/ParameterTable.h"
#include "plugins/lv2/Lv2Ports.h"

namespace zelta::lv2 {

struct PortText {
    std::string symbol;
    std::string name;
    float defaultValue;
    bool toggled;
    std::string zeroLabel;  // toggled ports: the effect's own text for 0.0 and for 1.0
    std::string oneLabel;
};

struct PresetText {
    std::string uri;
    std::string name;
    std::vector<float> values;  // one per control port
};

struct BundleText {
    std::string manifest;
    std::string plugin;
    std::string presets;  // empty when the effect has no program bank
};

// The shortest text that reads back as the same float, always with a
// decimal point or an exponent (a Turtle decimal, not an integer).
inline std::string floatLiteral(float value) {
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    std::string text(buffer.data(), result.ptr);
    if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
    return text;
}

BundleText writeBundle(const BundleInfo& bundle, const std::string& pluginName, const std::string& vendor,
                       const std::vector<PortText>& ports, const std::vector<PresetText>& presets);

// The port descriptions of an effect, read from its parameter table and its
// display texts.
template <class Effect, class Table>
std::vector<PortText> portsOf(Effect& effect, const Table& table) {
    std::vector<PortText> ports;
    for (size_t i = 0; i < table.size(); ++i) {
        const ParameterInfo& info = table[i];
        PortText port{portSymbol(info.name), std::string(trimmedName(info.name)), info.defaultValue,
                      info.display != DisplayKind::Number, {}, {}};
        if (port.toggled) {
            char text[32] = {};
            writeParameterDisplay(effect, table, static_cast<int32_t>(i), 0.0f, text);
            port.zeroLabel = text;
            writeParameterDisplay(effect, table, static_cast<int32_t>(i), 1.0f, text);
            port.oneLabel = text;
        }
        ports.push_back(std::move(port));
    }
    return ports;
}

}  // namespace zelta::lv2
