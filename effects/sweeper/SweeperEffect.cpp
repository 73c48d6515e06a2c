#include "effects/sweeper/SweeperEffect.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "effects/sweeper/SweepRun.h"

namespace zelta {

namespace {

constexpr int32_t kRunLength = SweepRun::kMaxFrames;

}  // namespace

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
// vectorises; only the LFO phase, the filter and the gain recursions stay
// serial, left and right side by side. Power, Depth, Frequency and the LFO
// increment are read for every frame (a run ends wherever Power changes);
// Mix once per block. The state goes back once per block, where anything
// that is no longer finite restarts.
template <bool Accumulate>
void SweeperEffect::processBlock(float** inputs, float** outputs, int32_t sampleFrames) noexcept {
    const float mix = values[kMix].get();
    const Mix gains{std::sqrt(mix), std::sqrt(1.0f - mix)};
    if (sampleFrames <= 0) return;

    SweepFilter::State state = sweepFilter.loadState();
    OutputLimiter::Gains limiterGains = outputLimiter.loadGains();
    forEachPowerRun(
        StereoRun{inputs[0], inputs[1], outputs[0], outputs[1], sampleFrames}, kRunLength,
        [this] { return values[kPower].get(); }, [](float power) { return power != 0.0f; },
        [&](const StereoRun& run, bool bypassed) {
            if (bypassed)
                run.bypass<Accumulate>();
            else
                processRun<Accumulate>(run, gains, state, limiterGains);
        });
    sweepFilter.storeState(state);
    outputLimiter.storeGains(limiterGains);
}

template <bool Accumulate>
void SweeperEffect::processRun(const StereoRun& run, Mix mix, SweepFilter::State& state,
                               OutputLimiter::Gains& limiterGains) const noexcept {
    const int32_t n = run.frames;
    // The shared settings are read once for each frame, in the frame's order,
    // so a change from another thread applies from the next frame on.
    // (The phase lives in a local: the array stores could otherwise alias
    // it and put a reload into its recursion.)
    SweepRun r;
    float at = state.phase;
    for (int32_t k = 0; k < n; ++k) {
        r.phase[k] = at;
        sweepFilter.nextPhase(at);
        r.depth[k] = sweepFilter.getDepthSource();
        r.frequency[k] = sweepFilter.getFrequencySource();
    }
    state.phase = at;
    prepareSweepRun(r, n, run);

    // The filter and the gain ride are two independent recursions; one loop
    // lets the processor overlap them. Their state lives in locals here: the
    // stores could otherwise alias it and force a reload every frame.
    FloatPair b0 = makePair(state.left.b0, state.right.b0);
    FloatPair b1 = makePair(state.left.b1, state.right.b1);
    FloatPair gain = makePair(limiterGains.left, limiterGains.right);
    bool settled = false;
    FloatPair limited[kRunLength];
    for (int32_t k = 0; k < n; ++k) {
        const FloatPair x = makePair(r.cleanL[k], r.cleanR[k]) + kAntiDenormal;
        limited[k] = outputLimiter.limit(SweepFilter::step(b0, b1, x, r.f[k], r.g[k], r.fb[k]), gain, settled);
    }
    state.left = {b0[0], b1[0]};
    state.right = {b0[1], b1[1]};
    limiterGains = {gain[0], gain[1]};

    for (int32_t k = 0; k < n; ++k)
        run.write<Accumulate>(k, mix.dry * r.cleanL[k] + mix.wet * limited[k][0],
                              mix.dry * r.cleanR[k] + mix.wet * limited[k][1]);

    state.lfo = r.lfo[n - 1];
    state.q = r.q[n - 1];
    state.f = r.f[n - 1];
}

}  // namespace zelta
