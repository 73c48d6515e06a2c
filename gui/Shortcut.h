#pragma once
// Dropped shortcut files stand for their targets.

#include <cstddef>

namespace zelta {

// When path ends in ".lnk" (any letter case, counted from its last '.'),
// replaces it by the shortcut's target and answers true. Anything else, and a
// shortcut that cannot be resolved, leaves path as it is and answers false.
bool resolveShortcut(char* path, size_t capacity);

}  // namespace zelta
