#pragma once
// Guards every effect applies to the samples it feeds into a recursion.

#include <cmath>
#include <limits>

namespace zelta {

// Added to the input and inside the recursions so that decaying state never
// reaches denormal range (which would cost far more time per operation than
// normal numbers), without depending on the processor's flush modes.
inline constexpr float kAntiDenormal = 1e-20f;

// A NaN or infinite input would stay in a recursion's state for the rest of
// the session; one bad sample is flushed to silence instead. (Written as a
// comparison, which is false for NaN, so that loops over it vectorise.)
inline float finiteOrZero(float x) noexcept {
    return std::fabs(x) <= std::numeric_limits<float>::max() ? x : 0.0f;
}

}  // namespace zelta
