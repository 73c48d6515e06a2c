/*
 * Holds a stereo phaser's settings as relaxed atomics and its per-stage filter state as plain
 * fields. Each tick copies that state into left/right pairs (loadState), runs one lane through
 * runChain, and writes it back through storeState, which restarts any lane that has become
 * non-finite from zero.
 */
#include "effects/phaser/PhaserCore.h"

namespace zelta {

void PhaserCore::setRange(float lowHz, float highHz) noexcept {
    // Break frequencies as fractions of the Nyquist frequency of the rate
    // captured at construction.
    const float k = 1.0f / (static_cast<float>(sampleRateHz) * 0.5f);
    sweepMin.store(lowHz * k, std::memory_order_relaxed);
    sweepMax.store(highHz * k, std::memory_order_relaxed);
}

void PhaserCore::setSpeed(float speed) noexcept {
    // A zero, negative or NaN speed fails this comparison, so the LFO runs at kSubstituteSpeed
    // instead.
    const float used = speed > 0.0f ? speed : kSubstituteSpeed;
    // Below a circle, so the phase stays in [0, circle) for any speed.
    lfoIncrement.store(reduceToCircle(used * kPhaserRatePerStep * kPhaserCircle, kPhaserCircle),
                       std::memory_order_relaxed);
}

void PhaserCore::setFeedback(float amount) noexcept {
    feedback.store(amount >= kFeedbackCap ? kFeedbackCap : amount, std::memory_order_relaxed);
}

PhaserCore::State PhaserCore::loadState() const noexcept {
    State s;
    // Every stage is given the same coefficient per lane, so stage 0's coefficient stands for all
    // of them, and storeState writes it back into each stage.
    s.coefficient = makePair(stages[0].leftCoefficient, stages[0].rightCoefficient);
    for (int i = 0; i < kNumStages; ++i) s.z[i] = makePair(stages[i].leftState, stages[i].rightState);
    s.lfoPhase = phase;
    s.last = makePair(lastLeft, lastRight);
    return s;
}

namespace {

bool laneIsFinite(const PhaserCore::State& s, int lane) noexcept {
    bool finite = isFiniteSample(s.coefficient[lane]) && isFiniteSample(s.last[lane]);
    for (const FloatPair& z : s.z) finite = finite && isFiniteSample(z[lane]);
    return finite;
}

}  // namespace

void PhaserCore::storeState(const State& s) noexcept {
    State kept = s;
    // If any of a lane's values is NaN or infinite, all of that lane's values restart from zero;
    // the other lane and the LFO phase are left untouched.
    for (int lane : {kLeft, kRight}) {
        if (laneIsFinite(kept, lane)) continue;
        kept.coefficient[lane] = 0.0f;
        kept.last[lane] = 0.0f;
        for (FloatPair& z : kept.z) z[lane] = 0.0f;
    }
    for (int i = 0; i < kNumStages; ++i)
        stages[i] = {kept.coefficient[kLeft], kept.z[i][kLeft], kept.coefficient[kRight], kept.z[i][kRight]};
    phase = kept.lfoPhase;
    lastLeft = kept.last[kLeft];
    lastRight = kept.last[kRight];
}

float PhaserCore::tickLeft(float x) noexcept {
    State s = loadState();
    const float y = runChain(s, kLeft, x);
    storeState(s);
    return y;
}

float PhaserCore::tickRight(float x) noexcept {
    State s = loadState();
    const float y = runChain(s, kRight, x);
    storeState(s);
    return y;
}

}  // namespace zelta
