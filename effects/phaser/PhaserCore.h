#pragma once
// The phaser's signal path: per channel six first-order all-pass stages that
// share one coefficient, a feedback path from the last stage's previous output
// to the chain's input, and the chain's output added to the dry input. One
// sine LFO sweeps both channels; every channel step advances it, so the right
// channel always runs one increment ahead of the left.
//
// Threads: the setters may run on any thread while the audio thread steps the
// chains; every setting is a relaxed atomic the steps read afresh. The stage
// states, the LFO phase and the feedback sources belong to the audio thread,
// which copies them into a State for a block and stores it back once.

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>

#include "effects/common/SampleGuards.h"

namespace zelta {

// The LFO's own full-circle constant and wrap point; deliberately not 2*pi.
inline constexpr float kPhaserCircle = 6.28318f;
inline constexpr float kPhaserRatePerStep = 0.000125f;

// One all-pass stage for both channels.
struct PhaserStage {
    float leftCoefficient = 0.0f;
    float leftState = 0.0f;
    float rightCoefficient = 0.0f;
    float rightState = 0.0f;
};

class PhaserCore {
public:
    static constexpr int kNumStages = 6;
    static constexpr float kFeedbackCap = 0.95f;
    static constexpr float kSubstituteSpeed = 0.1f;
    static constexpr float kInitialFeedback = 0.7f;
    static constexpr float kInitialDepth = 1.0f;

    // What a channel step changes. All coefficients of a channel are equal,
    // so one per channel is kept while a block runs.
    struct State {
        float leftCoefficient = 0.0f;
        float rightCoefficient = 0.0f;
        std::array<float, kNumStages> left{};
        std::array<float, kNumStages> right{};
        float lfoPhase = 0.0f;
        float lastLeft = 0.0f;
        float lastRight = 0.0f;
    };

    // Construction thread, before any processing; setRange must follow.
    void setSampleRateHz(int32_t rate) noexcept { sampleRateHz = rate; }
    int32_t getSampleRateHz() const noexcept { return sampleRateHz; }

    // Any thread.
    void setRange(float lowHz, float highHz) noexcept;
    void setSpeed(float speed) noexcept;
    void setFeedback(float amount) noexcept;
    void setDepth(float amount) noexcept { depth.store(amount, std::memory_order_relaxed); }

    float getSweepMin() const noexcept { return sweepMin.load(std::memory_order_relaxed); }
    float getSweepMax() const noexcept { return sweepMax.load(std::memory_order_relaxed); }
    float getFeedback() const noexcept { return feedback.load(std::memory_order_relaxed); }
    float getDepth() const noexcept { return depth.load(std::memory_order_relaxed); }
    float getLfoIncrement() const noexcept { return lfoIncrement.load(std::memory_order_relaxed); }

    // Audio thread (or tests while nothing processes).
    const PhaserStage& stage(int index) const noexcept { return stages[index]; }
    float lfoPhase() const noexcept { return phase; }
    float lastLeftOutput() const noexcept { return lastLeft; }
    float lastRightOutput() const noexcept { return lastRight; }

    // Audio thread: the mutable state out for a block and back once.
    State loadState() const noexcept;
    void storeState(const State& s) noexcept;

    // Audio thread: one channel step on the core's own state.
    float tickLeft(float x) noexcept;
    float tickRight(float x) noexcept;

    // One channel step on a block's local state. The settings are read here,
    // at every step, so a change applies from the next step on.
    float stepLeft(State& s, float x) const noexcept {
        s.leftCoefficient = sweepCoefficient(s.lfoPhase);
        return runChain(s.left, s.lastLeft, s.leftCoefficient, x);
    }
    float stepRight(State& s, float x) const noexcept {
        s.rightCoefficient = sweepCoefficient(s.lfoPhase);
        return runChain(s.right, s.lastRight, s.rightCoefficient, x);
    }

private:
    // The all-pass coefficient at the phase before this step, then one
    // increment of the shared phase.
    float sweepCoefficient(float& lfo) const noexcept {
        const float low = sweepMin.load(std::memory_order_relaxed);
        const float high = sweepMax.load(std::memory_order_relaxed);
        const float d = low + (std::sin(lfo) + 1.0f) * 0.5f * (high - low);
        lfo = lfo + lfoIncrement.load(std::memory_order_relaxed);
        if (lfo >= kPhaserCircle) lfo = lfo - kPhaserCircle;
        return (1.0f - d) / (1.0f + d);
    }

    float runChain(std::array<float, kNumStages>& z, float& last, float a, float x) const noexcept {
        float u = x + feedback.load(std::memory_order_relaxed) * last;
        for (float& state : z) {
            const float v = state - a * u + kAntiDenormal;
            state = u + a * v;
            u = v;
        }
        last = u;
        return x + depth.load(std::memory_order_relaxed) * u;
    }

    int32_t sampleRateHz = 0;
    std::array<PhaserStage, kNumStages> stages{};
    std::atomic<float> sweepMin{0.0f};
    std::atomic<float> sweepMax{0.0f};
    std::atomic<float> feedback{kInitialFeedback};
    float phase = 0.0f;
    std::atomic<float> lfoIncrement{0.0f};
    std::atomic<float> depth{kInitialDepth};
    float lastLeft = 0.0f;
    float lastRight = 0.0f;
};

}  // namespace zelta
