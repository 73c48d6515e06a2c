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

// Recursion state is checked once per block, after it has been stored back:
// a NaN or infinite setting, or input so large that a recursion overflowed,
// would otherwise keep the state (and so the output) NaN for the rest of the
// session. State that fails the check restarts from its initial value; state
// that passes is left untouched, bit for bit.
inline bool isFiniteSample(float x) noexcept { return std::fabs(x) <= std::numeric_limits<float>::max(); }

// LFOs at a speed far beyond the knob's range: an angle (a phase advance per
// step, or a phase) of a circle or more is reduced to its exact remainder,
// which makes no difference to a sine; an infinite one becomes 0. Angles
// below a circle (every speed up to thousands of times the knob's range)
// pass unchanged. With its advance reduced, an LFO's phase + advance stays
// below two circles, so its one subtraction per step keeps the phase on the
// circle for any finite speed.
inline float reduceToCircle(float angle, float circle) noexcept {
    if (angle < circle) return angle;
    const float r = std::fmod(angle, circle);
    return r >= 0.0f && r < circle ? r : 0.0f;
}

}  // namespace zelta
