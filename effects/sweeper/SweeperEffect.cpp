#include "effects/sweeper/SweeperEffect.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace zelta {

SweeperEffect::SweeperEffect(HostCallback hostCallback) : OneProgramEffect(hostCallback) { initDefaults(); }

void SweeperEffect::initDefaults() {
    sampleRateHz = static_cast<int32_t>(getSampleRate());
    if (sampleRateHz < 1) sampleRateHz = 44100;
    outputLimiter.setRelease(kReleaseMs, static_cast<float>(sampleRateHz));
    outputLimiter.resetGains();
    for (int32_t i = 0; i < kNumParameters; ++i) values[i].set(kParameters[i].defaultValue);
    sweepFilter.setSpeed(kParameters[kLfoSpeed].defaultValue);
    sweepFilter.setDepth(kParameters[kDepth].defaultValue);
    sweepFilter.setFrequency(kParameters[kFrequency].defaultValue);
    setFlagCanReplacing(true);
    copyText(programName, "Basic Sweeper");
    mainsOff();
}

void SweeperEffect::setParameter(int32_t index, float value) noexcept {
    if (!isParameterIndex(index, kNumParameters)) return;
    values[index].set(value);
    switch (index) {
        case kLfoSpeed:
            sweepFilter.setSpeed(value);
            break;
        case kDepth:
            sweepFilter.setDepth(value);
            break;
        case kFrequency:
            sweepFilter.setFrequency(value);
            break;
        default:
            break;
    }
}

void SweeperEffect::process(float** inputs, float** outputs, int32_t sampleFrames) noexcept {
    processBlock<true>(inputs, outputs, sampleFrames);
}

void SweeperEffect::processReplacing(float** inputs, float** outputs, int32_t sampleFrames) noexcept {
    processBlock<false>(inputs, outputs, sampleFrames);
}

// Frames are worked through in runs. Within a run of processed frames,
// everything that does not depend on the previous frame (the LFO sines, the
// filter coefficients) is computed for the whole run in loops the compiler
// vectorises; only the filter and gain recursions stay serial. Power, Depth,
// Frequency and the LFO increment are read for every frame (a run is cut
// wherever Power changes); Mix once per block. The state goes back once per
// block, where anything that is no longer finite restarts.
template <bool Accumulate>
void SweeperEffect::processBlock(float** inputs, float** outputs, int32_t sampleFrames) noexcept {
    const float mix = values[kMix].get();
    const Mix gains{std::sqrt(mix), std::sqrt(1.0f - mix)};
    if (sampleFrames <= 0) return;

    SweepFilter::State state = sweepFilter.loadState();
    OutputLimiter::Gains limiterGains = outputLimiter.loadGains();
    bool bypassed[kRunLength];
    for (int32_t start = 0; start < sampleFrames; start += kRunLength) {
        const int32_t n = sampleFrames - start < kRunLength ? sampleFrames - start : kRunLength;
        for (int32_t k = 0; k < n; ++k) bypassed[k] = values[kPower].get() != 0.0f;
        for (int32_t first = 0; first < n;) {
            int32_t end = first + 1;
            while (end < n && bypassed[end] == bypassed[first]) ++end;
            const int32_t at = start + first;
            const Run run{inputs[0] + at, inputs[1] + at, outputs[0] + at, outputs[1] + at, end - first};
            if (bypassed[first])
                bypassRun<Accumulate>(run);
            else
                processRun<Accumulate>(run, gains, state, limiterGains);
            first = end;
        }
    }
    sweepFilter.storeState(state);
    outputLimiter.storeGains(limiterGains);
}

template <bool Accumulate>
void SweeperEffect::processRun(const Run& run, Mix mix, SweepFilter::State& state,
                               OutputLimiter::Gains& limiterGains) const noexcept {
    const int32_t n = run.frames;
    // The shared settings are read once for each frame, in the frame's order,
    // so a change from another thread applies from the next frame on.
    // (The phase lives in a local: the array stores could otherwise alias
    // it and put a reload into its recursion.)
    float phase[kRunLength], depth[kRunLength], frequency[kRunLength];
    float at = state.phase;
    for (int32_t k = 0; k < n; ++k) {
        phase[k] = at;
        sweepFilter.nextPhase(at);
        depth[k] = sweepFilter.getDepthSource();
        frequency[k] = sweepFilter.getFrequencySource();
    }
    state.phase = at;

    float lfo[kRunLength], q[kRunLength], f[kRunLength], g[kRunLength], fb[kRunLength];
    float cleanL[kRunLength], cleanR[kRunLength];
    for (int32_t k = 0; k < n; ++k) {
        lfo[k] = SweepFilter::lfoValue(phase[k]);
        q[k] = SweepFilter::limitResonance(depth[k]);
        f[k] = SweepFilter::limitCutoff(frequency[k] * lfo[k]);
        g[k] = 1.0f - f[k];
        fb[k] = SweepFilter::feedback(g[k], q[k]);
        cleanL[k] = finiteOrZero(run.in0[k]);
        cleanR[k] = finiteOrZero(run.in1[k]);
    }

    // The filter and the gain ride are two independent recursions; one loop
    // lets the processor overlap them. Their state lives in locals here: the
    // output stores could otherwise alias it and force a reload every frame.
    SweepFilter::Channel left = state.left;
    SweepFilter::Channel right = state.right;
    float gainL = limiterGains.left;
    float gainR = limiterGains.right;
    for (int32_t k = 0; k < n; ++k) {
        float sL = OutputLimiter::saturate(SweepFilter::step(left, cleanL[k] + kAntiDenormal, f[k], g[k], fb[k]));
        float sR = OutputLimiter::saturate(SweepFilter::step(right, cleanR[k] + kAntiDenormal, f[k], g[k], fb[k]));
        gainL = outputLimiter.ride(outputLimiter.targetGain(sL), gainL);
        gainR = outputLimiter.ride(outputLimiter.targetGain(sR), gainR);
        write<Accumulate>(run, k, mix.dry * cleanL[k] + mix.wet * (sL * gainL), mix.dry * cleanR[k] + mix.wet * (sR * gainR));
    }
    state.left = left;
    state.right = right;
    limiterGains.left = gainL;
    limiterGains.right = gainR;

    state.lfo = lfo[n - 1];
    state.q = q[n - 1];
    state.f = f[n - 1];
}

// Bypassed frames pass the input bit for bit and leave every state alone.
template <bool Accumulate>
void SweeperEffect::bypassRun(const Run& run) noexcept {
    for (int32_t k = 0; k < run.frames; ++k) write<Accumulate>(run, k, run.in0[k], run.in1[k]);
}

}  // namespace zelta
