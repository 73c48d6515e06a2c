#pragma once
// The bounds check for parameter indices a host passes in. Any thread.

#include <cstddef>
#include <cstdint>

namespace zelta {

// Bounds an index the way the effects do: as unsigned, so negative indices
// fall outside too.
inline bool isParameterIndex(int32_t index, std::size_t count) {
    return static_cast<uint32_t>(index) < count;
}

}  // namespace zelta
