#include "effects/phaser/PhaserEffect.h"

#include <cstdio>
#include <cstring>

#include "effects/common/StereoBlock.h"

namespace zelta {
namespace {

constexpr const char* kDefaultName = "default";

}  // namespace

PhaserEffect::PhaserEffect(HostCallback hostCallback) : EffectShell(hostCallback) {
    setFlagCanReplacing(true);

    // The core keeps the rate of construction time (the frame's 44100 Hz) for
    // life; later rate changes from the host do not reach it.
    const float rate = getSampleRate();
    sampleRateHz = rate >= 1.0f ? static_cast<int32_t>(rate) : 44100;

    programs.reset(new PhaserProgram[kNumPrograms]);
    copyTextBounded(programs[0].name, "Basic Phaser", PhaserProgram::kNameCapacity);

    phaserCore.setSampleRateHz(sampleRateHz);
    phaserCore.setRange(kSweepLowHz, kInitialSweepHighHz);
    initPrograms();
    setProgram(0);
}

void PhaserEffect::initPrograms() {
    programs[1].assign("Medium Phaser", {0.04f, 1.0f, 0.85f, 0.5f, 0.5f, 0.0f});
    programs[2].assign("Xtreme Phaser", {0.04f, 0.8f, 0.9f, 1.0f, 0.5f, 0.0f});
    for (int32_t i = 3; i < kNumPrograms; ++i) programs[i].assign("User Preset", PhaserProgram::kDefaultValues);
}

void PhaserEffect::setParameter(int32_t index, float value) noexcept {
    if (!isParameterIndex(index, kNumParameters)) return;
    float stored = value;
    switch (index) {
        case kLfoSpeed:
            if (stored < kSpeedFloor) stored = kSpeedFloor;
            phaserCore.setSpeed(stored);
            break;
        case kDepth:
            phaserCore.setDepth(value);
            break;
        case kFeedback:
            phaserCore.setFeedback(value);
            break;
        case kColor:
            phaserCore.setRange(kSweepLowHz, kColorBaseHz + kColorSpanHz * value);
            break;
        default:
            break;
    }
    values[index].set(stored);
    // The bank is the edit buffer: the current program keeps what was sent,
    // before the speed floor, so recalling it applies the floor afresh.
    programs[currentProgram.load(std::memory_order_relaxed)].values[index].set(value);
}

void PhaserEffect::setProgram(int32_t program) {
    if (!isProgramIndex(program)) return;
    curProgram = program;
    currentProgram.store(program, std::memory_order_relaxed);
    // Through the virtual setParameter, so a derived class (the plug-in with
    // its panel) hears every value of the recalled program.
    for (int32_t i = 0; i < kNumParameters; ++i) setParameter(i, programs[program].values[i].get());
}

void PhaserEffect::process(float** inputs, float** outputs, int32_t sampleFrames) noexcept {
    processBlock(inputs, outputs, sampleFrames, true);
}

void PhaserEffect::processReplacing(float** inputs, float** outputs, int32_t sampleFrames) noexcept {
    processBlock(inputs, outputs, sampleFrames, false);
}

void PhaserEffect::processBlock(float** inputs, float** outputs, int32_t frameCount, bool accumulate) noexcept {
    if (accumulate)
        runBlock<true>(inputs, outputs, frameCount);
    else
        runBlock<false>(inputs, outputs, frameCount);
}

// Power and Mix are read at every frame; the chain state stays in locals for
// the block and goes back once, where anything no longer finite restarts.
template <bool Accumulate>
void PhaserEffect::runBlock(float** inputs, float** outputs, int32_t frameCount) noexcept {
    if (frameCount <= 0) return;
    PhaserCore::State state = phaserCore.loadState();
    forEachPowerRun(
        StereoRun{inputs[0], inputs[1], outputs[0], outputs[1], frameCount}, frameCount,
        [this] { return values[kPower].get(); }, [](float power) { return power != 0.0f; },
        [&](const StereoRun& run, bool bypassed) {
            if (bypassed) {
                run.bypass<Accumulate>();
                return;
            }
            for (int32_t k = 0; k < run.frames; ++k) {
                const FloatPair x = finiteOrZero(makePair(run.in0[k], run.in1[k])) + kAntiDenormal;
                const FloatPair y = (kMixGain * values[kMix].get()) * phaserCore.stepFrame(state, x);
                run.write<Accumulate>(k, y[PhaserCore::kLeft], y[PhaserCore::kRight]);
            }
        });
    phaserCore.storeState(state);
}

void PhaserEffect::setProgramName(char* text) {
    copyTextBounded(programs[currentProgram.load(std::memory_order_relaxed)].name, text,
                    PhaserProgram::kNameCapacity);
}

void PhaserEffect::getProgramName(char* text) {
    const int32_t current = currentProgram.load(std::memory_order_relaxed);
    const char* name = programs[current].name;
    // Hosts that name fresh programs "default" get them numbered.
    if (std::strcmp(name, kDefaultName) == 0)
        std::snprintf(text, PhaserProgram::kNameCapacity, "%s %d", kDefaultName, current + 1);
    else
        copyText(text, name);
}

bool PhaserEffect::getProgramNameIndexed(int32_t, int32_t index, char* text) {
    if (!isProgramIndex(index)) return false;
    copyText(text, programs[index].name);
    return true;
}

}  // namespace zelta
