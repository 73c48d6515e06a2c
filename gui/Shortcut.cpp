/*
 * Swaps a dropped ".lnk" path for its target through the platform's shell-link resolver.
 */
#include "gui/Shortcut.h"

#include <cstring>

#include "platform/FileDrop.h"

namespace zelta {
namespace {

bool isShortcutExtension(const char* extension) {
    static constexpr char kShortcut[] = ".lnk";
    // sizeof counts the terminator, so five bytes are compared and ".lnkx" fails; a shorter
    // extension mismatches at its own terminator, so nothing past it is read.
    for (size_t i = 0; i < sizeof(kShortcut); ++i) {
        char c = extension[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != kShortcut[i]) return false;  // also compares the terminator
    }
    return true;
}

}  // namespace

bool resolveShortcut(char* path, size_t capacity) {
    if (!path) return false;
    const char* extension = std::strrchr(path, '.');
    if (!extension || !isShortcutExtension(extension)) return false;
    return platform::resolveShellLink(path, capacity);
}

}  // namespace zelta
