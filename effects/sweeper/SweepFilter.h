#pragma once
// A resonant two-pole low-pass per channel whose cutoff a shared sine LFO
// sweeps. Settings arrive from any thread (relaxed atomics, read once per
// frame); the per-frame state lives in a State the block loop keeps in locals.

#include <atomic>

#include "effects/common/FloatPair.h"
#include "effects/sweeper/LfoSine.h"

#include "effects/common/SampleGuards.h"

namespace zelta {

// The LFO's own full-circle constant: the phase wraps at this value, so one
// cycle lasts exactly 5000 / speed frames. It is deliberately not 2*pi.
inline constexpr float kSweepCircle = 6.28318f;
inline constexpr float kSweepRatePerFrame = 0.0002f;

class SweepFilter {
public:
    struct Channel {
        float b0 = 0.0f;  // first stage
        float b1 = 0.0f;  // second stage, the output
    };
    struct State {
        Channel left;
        Channel right;
        float phase = 0.0f;
        float lfo = 0.0f;  // LFO output of the last frame, 0..1
        float q = 0.0f;    // resonance used in the last frame
        float f = 0.0f;    // cutoff coefficient used in the last frame
    };

    // Any thread. A speed of 0 or below runs the LFO at 0.1.
    void setSpeed(float value) noexcept {
        const float used = value > 0.0f ? value : 0.1f;
        speed.store(used, std::memory_order_relaxed);
        increment.store(reduceToCircle(used * kSweepRatePerFrame * kSweepCircle, kSweepCircle),
                        std::memory_order_relaxed);
    }
    void setDepth(float value) noexcept { depthSource.store(value, std::memory_order_relaxed); }
    void setFrequency(float value) noexcept { frequencySource.store(value, std::memory_order_relaxed); }

    float getSpeed() const noexcept { return speed.load(std::memory_order_relaxed); }
    float getIncrement() const noexcept { return increment.load(std::memory_order_relaxed); }

    // Audio thread: copy the state out for a block and back once after it.
    // Stored back once per block: a channel whose history is no longer
    // finite restarts from silence, so the filter recovers by itself once
    // the settings and the input are sane again.
    State loadState() const noexcept { return state; }
    void storeState(const State& s) noexcept {
        state = s;
        recover(state.left);
        recover(state.right);
    }

    float getDepthSource() const noexcept { return depthSource.load(std::memory_order_relaxed); }
    float getFrequencySource() const noexcept { return frequencySource.load(std::memory_order_relaxed); }

    // The phase stays in [0, circle) (see nextPhase), within the sine's circle.
    static float lfoValue(float phase) noexcept { return 0.5f * (lfoSineOnCircle(phase) + 1.0f); }

    // The LFO value and settings of the frame that starts at `s.phase`;
    // advances the phase.
    void advance(State& s) const noexcept {
        s.lfo = lfoValue(s.phase);
        nextPhase(s.phase);
        s.q = limitResonance(getDepthSource());
        s.f = limitCutoff(getFrequencySource() * s.lfo);
    }

    // With the increment below a circle (setSpeed sees to it) the phase
    // stays in [0, circle), the range the fast sine reduces exactly.
    void nextPhase(float& phase) const noexcept {
        phase = phase + increment.load(std::memory_order_relaxed);
        if (phase >= kSweepCircle) phase = phase - kSweepCircle;
    }

    static float limitResonance(float q) noexcept { return q > 0.99f ? 0.99f : q; }
    static float limitCutoff(float f) noexcept { return f < 0.03f ? 0.03f : f; }

    // The feedback amount that turns the two one-pole stages into a resonant
    // pair; g = 1 - f, and g = 0 (f exactly 1) must not divide.
    static float feedback(float g, float q) noexcept { return g != 0.0f ? q * (1.0f / g + 1.0f) : q; }

    // One filter step, both channels side by side (left in lane 0): stages
    // b0 and b1 with coefficients f, g = 1 - f and feedback fb, which both
    // channels always share. Answers the output, b1.
    static FloatPair step(FloatPair& b0, FloatPair& b1, FloatPair x, float f, float g, float fb) noexcept {
        b0 = f * (x + fb * (b0 - b1)) + g * b0 + kAntiDenormal;
        b1 = g * b1 + f * b0;
        return b1;
    }

    // One whole frame: LFO, then left and right filters.
    void tick(State& s, float xL, float xR, float& yL, float& yR) const noexcept {
        advance(s);
        const float g = 1.0f - s.f;
        const float fb = feedback(g, s.q);
        FloatPair b0 = makePair(s.left.b0, s.right.b0);
        FloatPair b1 = makePair(s.left.b1, s.right.b1);
        const FloatPair y = step(b0, b1, makePair(xL, xR), s.f, g, fb);
        s.left = {b0[0], b1[0]};
        s.right = {b0[1], b1[1]};
        yL = y[0];
        yR = y[1];
    }

private:
    static void recover(Channel& c) noexcept {
        if (!(isFiniteSample(c.b0) && isFiniteSample(c.b1))) c = Channel{};
    }

    std::atomic<float> speed{0.0f};
    std::atomic<float> depthSource{0.0f};
    std::atomic<float> frequencySource{0.0f};
    std::atomic<float> increment{0.0f};
    State state;
};

}  // namespace zelta
