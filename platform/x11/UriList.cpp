/*
 * Splits the list into lines and skips blank and comment lines. It keeps file: URIs whose host is
 * empty, "localhost" or thisHost, and percent-decodes their paths. Each check fails by returning
 * nullopt, and the caller then leaves that line out, so one bad URI never drops the others.
 */
#include "platform/x11/UriList.h"

#include <optional>

namespace zelta::platform::x11 {
namespace {

// ASCII-only, so the comparisons do not depend on the locale.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = lower(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::optional<std::string> percentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A raw NUL inside the text rejects the whole URI.
        if (text[i] == '\0') return std::nullopt;
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        // A '%' needs two more characters: in "/a%4" (size 4) the '%' at 2 gives 4 >= 4 and is
        // rejected, while "/a%41" passes.
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        // Example: "%20" gives 2 * 16 + 0 = 32, a space.
        const char decoded = static_cast<char>(high * 16 + low);
        // An escaped separator or terminator would make the name mean
        // something else than the URI did.
        if (decoded == '\0' || decoded == '/') return std::nullopt;
        out.push_back(decoded);
        // Skips the two hex digits; the loop's ++i then moves past the second.
        i += 2;
    }
    return out;
}

std::optional<std::string> localPathOf(std::string_view uri, std::string_view thisHost) {
    constexpr std::string_view scheme = "file:";
    // The scheme is matched without regard to case, so "FILE:" counts too.
    if (uri.size() < scheme.size() || !equalNoCase(uri.substr(0, scheme.size()), scheme)) return std::nullopt;
    std::string_view rest = uri.substr(scheme.size());
    // A fragment has no meaning for a local file; a '#' that belongs to the
    // name would have been escaped.
    if (rest.find('#') != std::string_view::npos) return std::nullopt;
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        const size_t slash = rest.find('/');
        if (slash == std::string_view::npos) return std::nullopt;
        const std::string_view host = rest.substr(0, slash);
        // An empty thisHost matches no host name, so only an empty host or "localhost" is accepted
        // then.
        if (!host.empty() && !equalNoCase(host, "localhost") && !(!thisHost.empty() && equalNoCase(host, thisHost)))
            return std::nullopt;
        rest.remove_prefix(slash);
    }
    // Only absolute paths are accepted, so "file:tmp/x" is left out.
    if (rest.empty() || rest.front() != '/') return std::nullopt;
    return percentDecoded(rest);
}

}  // namespace

std::vector<std::string> localPathsFromUriList(std::string_view list, std::string_view thisHost) {
    std::vector<std::string> paths;
    while (!list.empty()) {
        const size_t end = list.find('\n');
        std::string_view line = list.substr(0, end);
        // A last line without '\n' takes the rest of the list, which ends the loop.
        list.remove_prefix(end == std::string_view::npos ? list.size() : end + 1);
        // Lines ending in CRLF lose the CR before the URI is parsed.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Sources differ in whether the last line carries a terminator, and
        // some pad the data with NULs.
        while (!line.empty() && line.back() == '\0') line.remove_suffix(1);
        // Lines starting with '#' are comments in the list.
        if (line.empty() || line.front() == '#') continue;
        if (std::optional<std::string> path = localPathOf(line, thisHost)) paths.push_back(std::move(*path));
    }
    return paths;
}

}  // namespace zelta::platform::x11
