#include "effects/tremolo/TremoloEffect.h"

#include <cmath>
#include <cstring>

#include "effects/common/SampleGuards.h"
#include "effects/common/StereoBlock.h"

namespace zelta {

// Only the accumulating entry is announced (no replacing flag);
// processReplacing works all the same for hosts that call it anyway.
TremoloEffect::TremoloEffect(HostCallback hostCallback) : OneProgramEffect(hostCallback) { initDefaults(); }

void TremoloEffect::initDefaults() {
    for (int32_t i = 0; i < kNumParameters; ++i) values[i].set(kParameters[i].defaultValue);
    colorCoefficientValue.set(kInitialColorCoefficient);
    stage0[0] = stage0[1] = 0.0f;
    stage1[0] = stage1[1] = 0.0f;
    tremoloLfo.setSpeed(kParameters[kLfoSpeed].defaultValue);
    tremoloLfo.setDepth(kParameters[kDepth].defaultValue);
    copyText(programName, "Basic Tremolo");
    mainsOff();
}

void TremoloEffect::setParameter(int32_t index, float value) noexcept {
    if (!isParameterIndex(index, kNumParameters)) return;
    values[index].set(value);
    switch (index) {
        case kLfoSpeed:
            tremoloLfo.setSpeed(value);
            break;
        case kDepth:
            tremoloLfo.setDepth(value);
            break;
        case kColor:
            colorCoefficientValue.set(value * kColorCoefficientSpan + kColorCoefficientFloor);
            break;
        default:
            break;
    }
}

void TremoloEffect::process(float** inputs, float** outputs, int32_t sampleFrames) noexcept {
    processBlock<true>(inputs, outputs, sampleFrames);
}

void TremoloEffect::processReplacing(float** inputs, float** outputs, int32_t sampleFrames) noexcept {
    processBlock<false>(inputs, outputs, sampleFrames);
}

// Power, Color, the LFO settings and Volume are read at every frame; the
// LFO phases stay in locals for the block and go back once.
template <bool Accumulate>
void TremoloEffect::processBlock(float** inputs, float** outputs, int32_t sampleFrames) noexcept {
    if (sampleFrames <= 0) return;
    TremoloLfo::Phases phases = tremoloLfo.loadPhases();
    forEachPowerRun(
        StereoRun{inputs[0], inputs[1], outputs[0], outputs[1], sampleFrames}, sampleFrames,
        [this] { return values[kPower].get(); }, [](float power) { return !(power > 0.0f); },
        [&](const StereoRun& run, bool bypassed) {
            if (bypassed) {
                run.bypass<Accumulate>();
                return;
            }
            for (int32_t k = 0; k < run.frames; ++k) {
                const float c = colorCoefficientValue.get();
                const float yL = filterSample(finiteOrZero(run.in0[k]) + kAntiDenormal, c, kColorResonance, 0);
                const float yR = filterSample(finiteOrZero(run.in1[k]) + kAntiDenormal, c, kColorResonance, 1);

                // Both phases start equal, take the same step every frame
                // and are reset together, so they stay equal: one sine serves
                // both channels, and the right phase only keeps in step.
                const float step = tremoloLfo.increment();
                const float gain = TremoloLfo::step(phases.left, step, tremoloLfo.getDepth());
                TremoloLfo::advance(phases.right, step);
                const float wL = gain * yL;
                const float wR = gain * yR;

                const float volume = values[kVolume].get();
                run.write<Accumulate>(k, (volume + volume) * wL, (volume + volume) * wR);
            }
        });
    tremoloLfo.storePhases(phases);
    // Once per block: a channel whose Color filter is no longer finite (a
    // NaN or infinite coefficient, 1.0 from Color 1.125, or overflowing
    // input) restarts from silence.
    for (int32_t c = 0; c < 2; ++c) {
        if (!(isFiniteSample(stage0[c]) && isFiniteSample(stage1[c]))) stage0[c] = stage1[c] = 0.0f;
    }
}

float TremoloEffect::filterSample(float x, float f, float q, int32_t channel) noexcept {
    const int32_t c = channel != 0 ? 1 : 0;
    float b0 = stage0[c];
    float b1 = stage1[c];
    const float fb = q * (1.0f / (1.0f - f) + 1.0f);
    b0 = b0 + f * ((x - b0) + fb * (b0 - b1));
    b1 = b1 + f * (b0 - b1);
    stage0[c] = b0;
    stage1[c] = b1;
    return b1;
}

}  // namespace zelta
