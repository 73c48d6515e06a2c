#pragma once
// Wobbel's effect: a fixed-resonance low-pass Color filter, a raised-sine
// tremolo gain and an output volume, with a sample-accurate power switch.
//
// Threads: setParameter may arrive on any thread while the audio thread is in
// process/processReplacing; Power, the Color coefficient, Volume and the LFO's
// speed and depth are relaxed atomics that the audio routine reads at every
// frame. The filter state and the LFO phases belong to the audio thread.

#include <array>

#include "effects/common/EffectShell.h"
#include "effects/tremolo/TremoloLfo.h"

namespace zelta {

struct TremoloTraits {
    enum Parameter : int32_t { kLfoSpeed, kDepth, kColor, kVolume, kPower, kNumParameters };
    static constexpr std::array<ParameterInfo, kNumParameters> kParameters{{
        {" LFO Speed  ", 0.8f, DisplayKind::Number},
        {" Depth  ", 0.7f, DisplayKind::Number},
        {" Color  ", 0.5f, DisplayKind::Number},
        {" Volume  ", 0.8f, DisplayKind::Number},
        {" Power  ", 1.0f, DisplayKind::OffWhenZero},
    }};
    static constexpr int32_t kNumPrograms = 1;
    static constexpr int32_t kUniqueId = fourCharCode("ZLtr");
    static constexpr const char* kEffectName = "Zelta Tremolo";
    static constexpr const char* kVendorName = "Zeltavox";
    static constexpr const char* kCapabilities[] = {"1in1out", "1in2out", "2in2out"};
};

class TremoloEffect : public OneProgramEffect<TremoloTraits> {
public:
    // Until Color is first changed the filter runs brighter than the Color
    // default would give; the formula below takes over from the first change.
    static constexpr float kInitialColorCoefficient = 0.6f;
    static constexpr float kColorCoefficientFloor = 0.1f;
    static constexpr float kColorCoefficientSpan = 0.8f;
    static constexpr float kColorResonance = 0.1f;

    explicit TremoloEffect(HostCallback hostCallback);
    ~TremoloEffect() override = default;

    void setParameter(int32_t index, float value) noexcept override;
    void process(float** inputs, float** outputs, int32_t sampleFrames) noexcept override;
    void processReplacing(float** inputs, float** outputs, int32_t sampleFrames) noexcept override;

    // The effect's own slot, after all of the frame's: one sample of the
    // Color filter of `channel` (0 left, 1 right) with coefficient f and
    // resonance q. Audio thread.
    virtual float filterSample(float input, float coefficient, float resonance, int32_t channel) noexcept;

    // For tests and tools: the signal-path state as it stands.
    const TremoloLfo& lfo() const { return tremoloLfo; }
    float colorCoefficient() const { return colorCoefficientValue.get(); }
    float filterStage(int32_t stage, int32_t channel) const { return stage == 0 ? stage0[channel] : stage1[channel]; }

private:
    void initDefaults();
    template <bool Accumulate>
    void processBlock(float** inputs, float** outputs, int32_t sampleFrames) noexcept;

    TremoloLfo tremoloLfo;
    SharedFloat colorCoefficientValue;
    // Color filter: first and second stage of the left and right channel.
    float stage0[2] = {};
    float stage1[2] = {};
};

}  // namespace zelta
