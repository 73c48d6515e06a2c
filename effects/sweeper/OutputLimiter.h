#pragma once
// Cubic saturation followed by a per-channel gain rider: instant attack onto
// 1/|s| (read from a reciprocal table instead of dividing, up to the table's
// end), release towards 1.0 by a fixed fraction of the gap per frame.

#include <cmath>
#include <memory>

#include "effects/common/FloatPair.h"
#include "effects/common/SampleGuards.h"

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
    // Stored back once per block; a gain that is not finite restarts at 1.0.
    void storeGains(Gains g) noexcept {
        leftGain = isFiniteSample(g.left) ? g.left : 1.0f;
        rightGain = isFiniteSample(g.right) ? g.right : 1.0f;
    }

    // The two halves of limiting: the saturation and its gain target depend
    // only on the sample, the gain ride depends on the previous gain. Left and
    // right run side by side, one per lane, each with its own gain.
    template <class T>
    static T saturate(T x) noexcept {
        return x - x * x * x * kOneSixth;
    }
    // The gain target of saturated sample s. Within the table's range it is
    // read from the table; beyond, where the table has no entry, it is the
    // reciprocal itself, so that whatever the filter hands over leaves the
    // limiter at a magnitude of about 1 at most. A sample the cubic overflowed
    // (a wet sample beyond about 1e13, or a non-finite one) has no finite
    // gain that brings it back; it becomes silence (s = 0, target 1).
    float targetGain(float& s) const noexcept {
        const float a = std::fabs(s) * kTableScale;
        if (!(a <= kMaxPosition)) return farTarget(s);
        const int i = static_cast<int>(a);
        return table[i] + (table[i + 1] - table[i]) * (a - static_cast<float>(i));
    }
    // Both channels' targets, each as above.
    FloatPair targetGain(FloatPair& s) const noexcept {
        float left = s[0];
        float right = s[1];
        const FloatPair target = makePair(targetGain(left), targetGain(right));
        s = makePair(left, right);
        return target;
    }
    // Instant attack onto a lower target; otherwise the gap closes by the
    // release fraction, in the coefficient's double precision.
    FloatPair ride(FloatPair target, FloatPair gain) const noexcept {
        const FloatPair released = narrow(widen(gain) + (widen(target) - widen(gain)) * releaseCoefficient);
        return selectLess(target, gain, target, released);
    }

    // One frame: both channels' samples, each with its own gain. For samples
    // below 1 both neighbours of any lookup position hold 1.0, so the target
    // is exactly 1.0 and needs no lookup. `settled` carries from frame to
    // frame whether the last ride, towards 1.0, left the gains where they
    // were: the ride depends on nothing but target and gain, so while the
    // target stays 1.0 it would leave them there again, and a quiet passage
    // costs the saturation and one multiply.
    FloatPair limit(FloatPair x, FloatPair& gains, bool& settled) const noexcept {
        FloatPair s = saturate(x);
        if (bothLess(absolute(s) * kTableScale, kTableScale)) {
            if (!settled) {
                const FloatPair next = ride(makePair(1.0f, 1.0f), gains);
                settled = sameBits(next, gains);
                gains = next;
            }
        } else {
            gains = ride(targetGain(s), gains);
            settled = false;
        }
        return s * gains;
    }
    // One sample of one channel with its gain.
    float limit(float x, float& gain) const noexcept {
        FloatPair gains = makePair(gain, gain);
        bool settled = false;
        const float y = limit(makePair(x, x), gains, settled)[0];
        gain = gains[0];
        return y;
    }

private:
    static float farTarget(float& s) noexcept {
        if (!isFiniteSample(s)) {
            s = 0.0f;
            return 1.0f;
        }
        return 1.0f / std::fabs(s);
    }

    double releaseCoefficient = 0.0;
    float leftGain = 1.0f;
    float rightGain = 1.0f;
    std::unique_ptr<float[]> table;
};

}  // namespace zelta
