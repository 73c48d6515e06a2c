#pragma once
// The "text/uri-list" data of a drag turned into local file names. Only
// file: URIs of this machine count (no host, "localhost" or this host's
// name); percent escapes are decoded. A URI that names no local file, or whose
// escapes are broken or would hide a '/' or a NUL, is left out.

#include <string>
#include <string_view>
#include <vector>

namespace zelta::platform::x11 {

std::vector<std::string> localPathsFromUriList(std::string_view list, std::string_view thisHost);

}  // namespace zelta::platform::x11
