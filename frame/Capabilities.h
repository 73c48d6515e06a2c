#pragma once
// Answers to a host's capability query (canDo), from a table of the texts an
// effect supports. Runs on whatever thread the host asks from.

#include <cstdint>
#include <cstring>
#include <span>

namespace zelta {

// The answer for an effect that supports exactly the texts in `supported`:
// 1 for an exact match, -1 otherwise.
inline int32_t answerCapability(const char* text, std::span<const char* const> supported) {
    for (const char* capability : supported)
        if (std::strcmp(text, capability) == 0) return 1;
    return -1;
}

}  // namespace zelta
