/*
 * Turns a --set target into a parameter index. A numeric target is only range-checked against the
 * name list, and a named one is compared through comparableName, so blanks, tabs and ASCII case do
 * not matter and the first equal name wins. On failure the error lists every name the plug-in
 * reports, so the user can retype one.
 */
#include "tools/render/ParameterLookup.h"

#include <cctype>

namespace zelta::render {

std::string comparableName(const std::string& name) {
    const auto first = name.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = name.find_last_not_of(" \t");
    std::string result = name.substr(first, last - first + 1);
    for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

std::optional<int32_t> findParameter(const std::vector<std::string>& names, const ParameterSetting& setting,
                                     std::string& error) {
    const auto count = static_cast<int64_t>(names.size());
    if (setting.index) {
        // Only the upper bound is checked here; parseSetting already refuses a negative index.
        if (*setting.index < count) return *setting.index;
        error = "parameter index " + std::to_string(*setting.index) + " is out of range (the plug-in has " +
                std::to_string(count) + (count == 1 ? " parameter)" : " parameters)");
        return std::nullopt;
    }
    const std::string wanted = comparableName(setting.name);
    for (int64_t i = 0; i < count; ++i)
        if (comparableName(names[static_cast<std::size_t>(i)]) == wanted) return static_cast<int32_t>(i);
    // The list keeps each name's own case but trims it, and a name of only blanks shows as "" so
    // it still takes its place, e.g. {" Mix ", "  "} lists Mix, "".
    std::string known;
    for (const auto& name : names) {
        const auto first = name.find_first_not_of(" \t");
        const auto last = name.find_last_not_of(" \t");
        known += (known.empty() ? "" : ", ") +
                 (first == std::string::npos ? std::string("\"\"") : name.substr(first, last - first + 1));
    }
    error = "the plug-in has no parameter named \"" + setting.name + "\"" +
            (known.empty() ? std::string(" (it has no parameters)") : " (it has: " + known + ")");
    return std::nullopt;
}

}  // namespace zelta::render
