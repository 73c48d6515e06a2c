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
#include "effects/common/FloatPair.h"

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

    static constexpr int kLeft = 0;
    static constexpr int kRight = 1;

    // What a channel step changes, with the left value in lane 0 and the right
    // in lane 1. All coefficients of a channel are equal, so one per channel
    // is kept while a block runs.
    struct State {
        FloatPair coefficient{};
        std::array<FloatPair, kNumStages> z{};
        float lfoPhase = 0.0f;
        FloatPair last{};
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

    // Audio thread: the mutable state out for a block and back once. A
    // channel whose chain state is no longer finite is stored as it was at
    // construction, so the phaser recovers by itself once the settings and
    // the input are sane again; finite state is stored bit for bit.
    State loadState() const noexcept;
    void storeState(const State& s) noexcept;

    // Audio thread: one channel step on the core's own state.
    float tickLeft(float x) noexcept;
    float tickRight(float x) noexcept;

    // One stereo frame on a block's local state: the left step, then the
    // right one, which finds the phase one increment further on. The chains
    // share nothing but that phase, so they run side by side, one per lane.
    // The settings are read at every frame, so a change applies from the next
    // one on.
    FloatPair stepFrame(State& s, FloatPair x) const noexcept {
        const float dL = sweepPosition(s.lfoPhase);
        const float dR = sweepPosition(s.lfoPhase);
        const FloatPair a = allPassCoefficient(makePair(dL, dR));
        s.coefficient = a;
        return chain(x, a, s.z, s.last);
    }

private:
    // The break frequency (a fraction of the Nyquist frequency) at the phase
    // before this step, then one increment of the shared phase.
    float sweepPosition(float& lfo) const noexcept {
        const float low = sweepMin.load(std::memory_order_relaxed);
        const float high = sweepMax.load(std::memory_order_relaxed);
        const float d = low + (std::sin(lfo) + 1.0f) * 0.5f * (high - low);
        lfo = lfo + lfoIncrement.load(std::memory_order_relaxed);
        if (lfo >= kPhaserCircle) lfo = lfo - kPhaserCircle;
        return d;
    }

    // The first-order all-pass coefficient for break frequency d (one channel
    // or both lanes at once).
    template <class T>
    static T allPassCoefficient(T d) noexcept {
        return (1.0f - d) / (1.0f + d);
    }

    // One all-pass stage (for one channel or both lanes at once): answers
    // the stage's output and updates its state.
    template <class T>
    static T allPass(T& z, T a, T u) noexcept {
        const T v = z - a * u + kAntiDenormal;
        z = u + a * v;
        return v;
    }

    // The chain for one step (one channel, or both lanes at once): feedback
    // from the last output, the six stages, and the dry input added to the
    // chain's output.
    template <class T>
    T chain(T x, T a, std::array<T, kNumStages>& z, T& last) const noexcept {
        T u = x + feedback.load(std::memory_order_relaxed) * last;
        for (T& stageState : z) u = allPass(stageState, a, u);
        last = u;
        return x + depth.load(std::memory_order_relaxed) * u;
    }

    // One channel's chain for a single step, as tickLeft/tickRight run it.
    float runChain(State& s, int lane, float x) const noexcept {
        const float a = allPassCoefficient(sweepPosition(s.lfoPhase));
        s.coefficient[lane] = a;
        std::array<float, kNumStages> z;
        for (int i = 0; i < kNumStages; ++i) z[i] = s.z[i][lane];
        float last = s.last[lane];
        const float y = chain(x, a, z, last);
        for (int i = 0; i < kNumStages; ++i) s.z[i][lane] = z[i];
        s.last[lane] = last;
        return y;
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
