#pragma once
// Varnix's effect: a stereo six-stage all-pass phaser with feedback, six
// parameters and a bank of ten programs that doubles as the edit buffer.
//
// Threads: setParameter may arrive on any thread while the audio thread is in
// processBlock; parameter values, the current program number, program values
// and the core's settings are relaxed atomics. processBlock reads Power and Mix
// at every frame. Program names are touched only through the dispatcher.

#include <array>
#include <atomic>
#include <memory>

#include "effects/common/EffectShell.h"
#include "effects/phaser/PhaserCore.h"
#include "effects/phaser/PhaserProgram.h"

namespace zelta {

struct PhaserTraits {
    enum Parameter : int32_t { kLfoSpeed, kDepth, kFeedback, kColor, kMix, kPower, kNumParameters };
    static_assert(kNumParameters == PhaserProgram::kNumValues);
    static constexpr std::array<ParameterInfo, kNumParameters> kParameters{{
        {" LFO Speed  ", PhaserProgram::kDefaultValues[kLfoSpeed], DisplayKind::Number},
        {" Depth  ", PhaserProgram::kDefaultValues[kDepth], DisplayKind::Number},
        {" Feedback  ", PhaserProgram::kDefaultValues[kFeedback], DisplayKind::Number},
        {" Color  ", PhaserProgram::kDefaultValues[kColor], DisplayKind::Number},
        {" Mix  ", PhaserProgram::kDefaultValues[kMix], DisplayKind::Number},
        {" Power  ", PhaserProgram::kDefaultValues[kPower], DisplayKind::OnWhenZero},
    }};
    static constexpr int32_t kNumPrograms = 10;
    static constexpr int32_t kUniqueId = fourCharCode("ZLph");
    static constexpr const char* kEffectName = "Zelta Phaser";
    static constexpr const char* kVendorName = "Zeltavox";
    static constexpr const char* kCapabilities[] = {"1in1out", "1in2out", "2in2out"};
};

class PhaserEffect : public EffectShell<PhaserTraits> {
public:
    // Slower speeds would stretch a sweep beyond 400 000 frames.
    static constexpr float kSpeedFloor = 0.01f;
    static constexpr float kSweepLowHz = 340.0f;
    static constexpr float kInitialSweepHighHz = 5600.0f;
    static constexpr float kColorBaseHz = 1500.0f;
    static constexpr float kColorSpanHz = 5600.0f;
    // Mix 0.5 is unity gain.
    static constexpr float kMixGain = 2.0f;

    explicit PhaserEffect(HostCallback hostCallback);
    ~PhaserEffect() override = default;

    void setParameter(int32_t index, float value) noexcept override;
    void process(float** inputs, float** outputs, int32_t sampleFrames) noexcept override;
    void processReplacing(float** inputs, float** outputs, int32_t sampleFrames) noexcept override;
    void setProgram(int32_t program) override;
    void setProgramName(char* text) override;
    void getProgramName(char* text) override;
    bool getProgramNameIndexed(int32_t category, int32_t index, char* text) override;

    // The effect's own slots, after all of the frame's.
    // Audio thread: one block, added to (accumulate) or written over the
    // outputs.
    virtual void processBlock(float** inputs, float** outputs, int32_t frameCount, bool accumulate) noexcept;
    // Construction: names and values of programs 1 to 9.
    virtual void initPrograms();

    // For tests and tools.
    const PhaserCore& core() const { return phaserCore; }
    const PhaserProgram& program(int32_t index) const { return programs[index]; }
    int32_t wholeSampleRate() const { return sampleRateHz; }

private:
    template <bool Accumulate>
    void runBlock(float** inputs, float** outputs, int32_t frameCount) noexcept;
    bool isProgramIndex(int32_t index) const { return index >= 0 && index < kNumPrograms; }

    PhaserCore phaserCore;
    int32_t sampleRateHz = 0;
    std::atomic<int32_t> currentProgram{0};
    std::unique_ptr<PhaserProgram[]> programs;
};

}  // namespace zelta
