#pragma once
// How our plug-ins look to an LV2 host: the identity of each bundle and the
// port layout every one of them shares. Read by the DSP and UI entries, by
// the generator of the bundles' Turtle files and by the tests, so that the
// three can never disagree.
//
// Port layout: 0 and 1 the left and right audio inputs, 2 and 3 the left and
// right audio outputs, then one control input per parameter in the order of
// the effect's parameter table (port 4 + parameter index).

#include <cstdint>
#include <string>
#include <string_view>

namespace zelta::lv2 {

inline constexpr uint32_t kInputLeft = 0;
inline constexpr uint32_t kInputRight = 1;
inline constexpr uint32_t kOutputLeft = 2;
inline constexpr uint32_t kOutputRight = 3;
inline constexpr uint32_t kFirstControlPort = 4;

constexpr uint32_t controlPort(int32_t parameter) { return kFirstControlPort + static_cast<uint32_t>(parameter); }
// The parameter behind a port; -1 for the audio ports.
constexpr int32_t parameterOfPort(uint32_t port) {
    return port < kFirstControlPort ? -1 : static_cast<int32_t>(port - kFirstControlPort);
}

struct BundleInfo {
    const char* name;        // the bundle is <name>.lv2
    const char* uri;         // the plug-in
    const char* uiUri;       // its panel
    const char* dspBinary;   // file names inside the bundle
    const char* uiBinary;
    const char* pluginClass; // the LV2 class shown in hosts' plug-in menus
};

inline constexpr BundleInfo kGlidraBundle{"Glidra", "urn:zeltavox:glidra", "urn:zeltavox:glidra:ui",
                                          "glidra.so", "glidra_ui.so", "FilterPlugin"};
inline constexpr BundleInfo kVarnixBundle{"Varnix", "urn:zeltavox:varnix", "urn:zeltavox:varnix:ui",
                                          "varnix.so", "varnix_ui.so", "PhaserPlugin"};
inline constexpr BundleInfo kWobbelBundle{"Wobbel", "urn:zeltavox:wobbel", "urn:zeltavox:wobbel:ui",
                                          "wobbel.so", "wobbel_ui.so", "ModulatorPlugin"};

// A preset's URI: the plug-in's, then the program number counted from 1.
inline std::string presetUri(const BundleInfo& bundle, int32_t program) {
    return std::string(bundle.uri) + ":preset:" + std::to_string(program + 1);
}

// The name as the host of the other format sees it, without the blanks the
// table keeps around it.
inline std::string_view trimmedName(std::string_view name) {
    const auto first = name.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const auto last = name.find_last_not_of(' ');
    return name.substr(first, last - first + 1);
}

// A port symbol from a parameter name: lower case letters and digits, every
// other run of characters one underscore (" LFO Speed  " -> "lfo_speed").
// Symbols are what hosts store in sessions and presets, so the tests pin them.
inline std::string portSymbol(std::string_view name) {
    std::string symbol;
    bool pendingUnderscore = false;
    for (char c : trimmedName(name)) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit) {
            pendingUnderscore = !symbol.empty();
            continue;
        }
        if (pendingUnderscore) symbol += '_';
        pendingUnderscore = false;
        if (symbol.empty() && digit) symbol += '_';
        symbol += letter && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return symbol;
}

}  // namespace zelta::lv2
