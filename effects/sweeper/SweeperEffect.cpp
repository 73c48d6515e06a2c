#include "effects/sweeper/SweeperEffect.h"

#include <cmath>
#include <cstring>

namespace zelta {
namespace {

constexpr const char* kCapabilities[] = {"receiveVstTimeInfo", "plugAsChannelInsert", "plugAsSend", "mixDryWet",
                                         "1in1out",           "1in2out",             "2in2out"};

}  // namespace

SweeperEffect::SweeperEffect(HostCallback hostCallback) : EffectExt(hostCallback, kNumPrograms, kNumParameters) {
    setNumInputs(2);
    setNumOutputs(2);
    setFlagCanMono(true);
    setUniqueId(fourCharCode("ZLsw"));
    initDefaults();
}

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

float SweeperEffect::getParameter(int32_t index) noexcept {
    return isParameterIndex(index, kNumParameters) ? values[index].get() : 0.0f;
}

void SweeperEffect::process(float** inputs, float** outputs, int32_t sampleFrames) noexcept {
    processBlock<true>(inputs, outputs, sampleFrames);
}

void SweeperEffect::processReplacing(float** inputs, float** outputs, int32_t sampleFrames) noexcept {
    processBlock<false>(inputs, outputs, sampleFrames);
}

template <bool Accumulate>
void SweeperEffect::processBlock(float** inputs, float** outputs, int32_t sampleFrames) noexcept {
    const float mix = values[kMix].get();
    const float wet = std::sqrt(mix);
    const float dry = std::sqrt(1.0f - mix);
    if (sampleFrames <= 0) return;

    const float* in0 = inputs[0];
    const float* in1 = inputs[1];
    float* out0 = outputs[0];
    float* out1 = outputs[1];

    SweepFilter::State state = sweepFilter.loadState();
    OutputLimiter::Gains gains = outputLimiter.loadGains();
    for (int32_t i = 0; i < sampleFrames; ++i) {
        const float xL = in0[i];
        const float xR = in1[i];
        float oL;
        float oR;
        if (values[kPower].get() != 0.0f) {
            oL = xL;
            oR = xR;
        } else {
            const float cleanL = finiteOrZero(xL);
            const float cleanR = finiteOrZero(xR);
            float wL;
            float wR;
            sweepFilter.tick(state, cleanL + kAntiDenormal, cleanR + kAntiDenormal, wL, wR);
            wL = outputLimiter.limit(wL, gains.left);
            wR = outputLimiter.limit(wR, gains.right);
            oL = dry * cleanL + wet * wL;
            oR = dry * cleanR + wet * wR;
        }
        if constexpr (Accumulate) {
            out0[i] += oL;
            out1[i] += oR;
        } else {
            out0[i] = oL;
            out1[i] = oR;
        }
    }
    sweepFilter.storeState(state);
    outputLimiter.storeGains(gains);
}

void SweeperEffect::setProgramName(char* text) { copyTextBounded(programName, text, sizeof programName); }
void SweeperEffect::getProgramName(char* text) { copyText(text, programName); }

// Labels stay whatever the host had in its buffer.
void SweeperEffect::getParamLabel(int32_t, char*) {}

void SweeperEffect::getParamDisplay(int32_t index, char* text) {
    writeParameterDisplay(*this, kParameters, index, getParameter(index), text);
}

void SweeperEffect::getParamName(int32_t index, char* text) { writeParameterName(kParameters, index, text); }

bool SweeperEffect::getEffectName(char* text) {
    copyText(text, "Zelta Sweeper");
    return true;
}
bool SweeperEffect::getVendorString(char* text) {
    copyText(text, "Zeltavox");
    return true;
}
bool SweeperEffect::getProductString(char* text) { return getEffectName(text); }

int32_t SweeperEffect::canDo(char* text) {
    for (const char* capability : kCapabilities)
        if (std::strcmp(text, capability) == 0) return 1;
    return -1;
}

}  // namespace zelta
