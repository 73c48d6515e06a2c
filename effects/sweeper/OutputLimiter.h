#pragma once
// Cubic saturation followed by a per-channel gain rider: instant attack onto
// 1/|s| (read from a reciprocal table instead of dividing), release towards
// 1.0 by a fixed fraction of the gap per frame.

#include <cmath>
#include <memory>

namespace zelta {

class OutputLimiter {
public:
    static constexpr int kTableSize = 32768;
    static constexpr float kTableScale = 4096.0f;
    // Highest lookup position; one below the last entry leaves room for the
    // interpolation partner.
    static constexpr float kMaxPosition = 32760.0f;
    static constexpr float kOneSixth = 0.16666667f;

    // Builds the reciprocal table; throws std::bad_alloc when it cannot.
    OutputLimiter();

    // The fraction of the gap closed per frame so that after `timeMs` the gap
    // is 0.001 (-60 dB) of what it was.
    void setRelease(float timeMs, float sampleRate);
    void resetGains() {
        leftGain = 1.0f;
        rightGain = 1.0f;
    }

    double getReleaseCoefficient() const { return releaseCoefficient; }
    float getLeftGain() const { return leftGain; }
    float getRightGain() const { return rightGain; }
    float tableEntry(int k) const { return table[k]; }

    // Audio thread: the gains go into locals for a block and back once.
    struct Gains {
        float left;
        float right;
    };
    Gains loadGains() const noexcept { return {leftGain, rightGain}; }
    void storeGains(Gains g) noexcept {
        leftGain = g.left;
        rightGain = g.right;
    }

    // The two halves of one sample's limiting: the saturation and its gain
    // target depend only on the sample (so a block can compute them ahead),
    // the gain ride depends on the previous gain.
    static float saturate(float x) noexcept { return x - x * x * x * kOneSixth; }
    float targetGain(float s) const noexcept {
        float a = std::fabs(s) * kTableScale;
        if (!(a <= kMaxPosition)) a = kMaxPosition;  // NaN too keeps the index inside the table
        const int i = static_cast<int>(a);
        return table[i] + (table[i + 1] - table[i]) * (a - static_cast<float>(i));
    }
    float ride(float target, float gain) const noexcept {
        if (target < gain) return target;
        return static_cast<float>(gain + (static_cast<double>(target) - gain) * releaseCoefficient);
    }

    // One sample of one channel with its gain.
    float limit(float x, float& gain) const noexcept {
        const float s = saturate(x);
        gain = ride(targetGain(s), gain);
        return s * gain;
    }

private:
    double releaseCoefficient = 0.0;
    float leftGain = 1.0f;
    float rightGain = 1.0f;
    std::unique_ptr<float[]> table;
};

}  // namespace zelta
