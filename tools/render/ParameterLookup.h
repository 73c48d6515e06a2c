#pragma once
// Resolves a --set target against the parameter names a plug-in reports.
// Plug-ins pad their names with blanks (" Depth  "), and users type them in
// any case, so names compare trimmed and case-insensitively.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/render/RenderOptions.h"

namespace zelta::render {

// "  LFO Speed " -> "lfo speed": the form two names are compared in.
std::string comparableName(const std::string& name);

// The index `setting` addresses among `names` (the plug-in's parameter names
// in index order); nullopt with `error` set when there is no such parameter.
// With several equal names the first wins, as it would in a host's list.
std::optional<int32_t> findParameter(const std::vector<std::string>& names, const ParameterSetting& setting,
                                     std::string& error);

}  // namespace zelta::render
