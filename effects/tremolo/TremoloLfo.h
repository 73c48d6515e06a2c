#pragma once
// The tremolo's sine LFO: one phase per channel, both advanced by the same
// increment at every processed frame, and a raised-sine gain around a mean of
// 0.5. Speed and depth arrive from any thread (relaxed atomics); the phases
// belong to the audio thread, which copies them into locals for a block.

#include <atomic>
#include <cmath>
#include <cstdint>

#include "effects/common/SampleGuards.h"

namespace zelta {

// 2*pi rounded to single precision: the tremolo's full circle and wrap point.
// (The sweeper and the phaser use their own, shorter 6.28318.)
inline constexpr float kTremoloCircle = 6.2831855f;
inline constexpr float kTremoloRatePerFrame = 0.0002f;

class TremoloLfo {
public:
    struct Phases {
        float left = 0.0f;
        float right = 0.0f;
    };

    // Any thread. No substitute for 0: speed 0 holds the LFO where it stands.
    void setSpeed(float value) noexcept { speed.store(value, std::memory_order_relaxed); }
    void setDepth(float value) noexcept { depth.store(value, std::memory_order_relaxed); }
    float getSpeed() const noexcept { return speed.load(std::memory_order_relaxed); }
    float getDepth() const noexcept { return depth.load(std::memory_order_relaxed); }

    // Audio thread: phases out into locals for a block and back once. A
    // phase that is no longer finite (a NaN or infinite speed, or a negative
    // one far out of range that ran the phase past the float range) restarts
    // at 0, so the LFO recovers once the speed is sane again.
    Phases loadPhases() const noexcept { return phases; }
    void storePhases(Phases p) noexcept {
        phases.left = isFiniteSample(p.left) ? p.left : 0.0f;
        phases.right = isFiniteSample(p.right) ? p.right : 0.0f;
    }

    // Phase advance per frame at the speed set now.
    float increment() const noexcept {
        return speed.load(std::memory_order_relaxed) * kTremoloRatePerFrame * kTremoloCircle;
    }

    // One frame of one phase; a phase that starts in [0, circle) stays there
    // for any finite non-negative step. (A negative speed runs the phase down
    // without a wrap.)
    static void advance(float& phase, float step) noexcept {
        const float sum = phase + step;
        phase = sum >= kTremoloCircle ? sum - kTremoloCircle : sum;
        // Still a circle or more only after a step of a circle or more.
        if (phase >= kTremoloCircle) phase = reduceToCircle(phase, kTremoloCircle);
    }

    // 0.5 + 0.5 * depth * sin(phase), in the order that fixes its rounding.
    static float gainAt(float sine, float amount) noexcept {
        return 0.5f * (sine + 1.0f) * amount + 0.5f * (1.0f - amount);
    }

    // One frame of one channel: advances its phase and answers the gain at
    // the new phase.
    static float step(float& phase, float increment, float amount) noexcept {
        advance(phase, increment);
        return gainAt(std::sin(phase), amount);
    }

    // Audio thread: one frame of one channel (0 left, 1 right) on the LFO's
    // own phases.
    float tick(int32_t channel) noexcept {
        float& phase = channel == 0 ? phases.left : phases.right;
        return step(phase, increment(), depth.load(std::memory_order_relaxed));
    }

private:
    std::atomic<float> speed{0.0f};
    std::atomic<float> depth{0.0f};
    Phases phases;
};

}  // namespace zelta
