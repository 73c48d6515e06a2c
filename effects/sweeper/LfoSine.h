#pragma once
// A sine for the LFOs, accurate to single precision over any phase an LFO
// holds, and written so that a loop over many phases vectorises (no calls,
// no branches). The same function serves the per-frame and the batched
// paths, so both give identical bits.

#include <cmath>
#include <cstdint>

namespace zelta {

inline constexpr float kTwoPiHigh = 6.28318548f;        // 2*pi rounded to float
inline constexpr float kTwoPiLow = -1.7484555e-7f;      // 2*pi minus kTwoPiHigh
inline constexpr float kPiHigh = 3.14159274f;
inline constexpr float kPiLow = -8.7422777e-8f;
inline constexpr float kHalfPi = 1.57079637f;
inline constexpr float kInverseTwoPi = 0.159154943f;

// The sine of a phase in [0, 2*pi), the range every LFO keeps its phase in.
// There the whole-turn reduction of lfoSine finds no turn and leaves the
// phase exactly as it is, so the per-frame loops skip it.
inline float lfoSineOnCircle(float r) noexcept {
    r = r > kPiHigh ? (r - kTwoPiHigh) - kTwoPiLow : r;
    // Fold onto [-pi/2, pi/2], where the odd series converges fast:
    // sin(r) = sin(pi - r) = sin(-pi - r).
    r = r > kHalfPi ? (kPiHigh - r) + kPiLow : r;
    r = r < -kHalfPi ? (-kPiHigh - r) - kPiLow : r;
    const float r2 = r * r;
    const float series =
        r + r * r2 * (-1.6666667e-1f + r2 * (8.3333333e-3f + r2 * (-1.9841270e-4f + r2 * (2.7557319e-6f + r2 * (-2.5052108e-8f + r2 * 1.6059044e-10f)))));
    return series > 1.0f ? 1.0f : (series < -1.0f ? -1.0f : series);
}

inline float lfoSine(float x) noexcept {
    // Whole turns away; phases are never negative, so truncation is the floor.
    // Beyond 2^23 turns (far past any phase an LFO holds) or for a NaN the
    // conversion to an integer would be undefined; such arguments skip it and
    // end up at some value within [-1, 1] (NaN stays NaN).
    const float t = x * kInverseTwoPi;
    const float turns = static_cast<float>(static_cast<int32_t>(std::fabs(t) < 8388608.0f ? t : 0.0f));
    return lfoSineOnCircle((x - turns * kTwoPiHigh) - turns * kTwoPiLow);
}

}  // namespace zelta
