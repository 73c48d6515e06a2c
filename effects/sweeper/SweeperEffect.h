#pragma once
// Glidra's effect: a swept resonant low-pass, a saturating limiter and an
// equal-power dry/wet mix, with a sample-accurate bypass switch.
//
// Threads: setParameter may arrive on any thread while the audio thread is in
// process/processReplacing; every shared value is a relaxed atomic read per
// frame (Power, filter settings) or per block (Mix).

#include <array>

#include "effects/common/EffectShell.h"
#include "effects/common/StereoBlock.h"
#include "effects/sweeper/OutputLimiter.h"
#include "effects/sweeper/SweepFilter.h"

namespace zelta {

struct SweeperTraits {
    enum Parameter : int32_t { kLfoSpeed, kDepth, kFrequency, kMix, kPower, kNumParameters };
    static constexpr std::array<ParameterInfo, kNumParameters> kParameters{{
        {" LFO Speed  ", 0.65f, DisplayKind::Number},
        {" Depth  ", 0.8f, DisplayKind::Number},
        {" Frequency  ", 0.3f, DisplayKind::Number},
        {" Mix  ", 0.7f, DisplayKind::Number},
        {" Power  ", 0.0f, DisplayKind::OnWhenZero},
    }};
    static constexpr int32_t kNumPrograms = 1;
    static constexpr int32_t kUniqueId = fourCharCode("ZLsw");
    static constexpr const char* kEffectName = "Zelta Sweeper";
    static constexpr const char* kVendorName = "Zeltavox";
    static constexpr const char* kCapabilities[] = {"receiveVstTimeInfo", "plugAsChannelInsert", "plugAsSend",
                                                    "mixDryWet",          "1in1out",             "1in2out",
                                                    "2in2out"};
};

class SweeperEffect : public OneProgramEffect<SweeperTraits> {
public:
    static constexpr float kReleaseMs = 75.0f;

    explicit SweeperEffect(HostCallback hostCallback);
    ~SweeperEffect() override = default;

    void setParameter(int32_t index, float value) noexcept override;
    void process(float** inputs, float** outputs, int32_t sampleFrames) noexcept override;
    void processReplacing(float** inputs, float** outputs, int32_t sampleFrames) noexcept override;

    // For tests and tools: the signal-path objects as they stand.
    const SweepFilter& filter() const { return sweepFilter; }
    const OutputLimiter& limiter() const { return outputLimiter; }
    int32_t wholeSampleRate() const { return sampleRateHz; }

private:
    struct Mix {
        float wet;
        float dry;
    };

    void initDefaults();
    template <bool Accumulate>
    void processBlock(float** inputs, float** outputs, int32_t sampleFrames) noexcept;
    template <bool Accumulate>
    void processRun(const StereoRun& run, Mix mix, SweepFilter::State& state, OutputLimiter::Gains& gains) const noexcept;

    OutputLimiter outputLimiter;
    SweepFilter sweepFilter;
    int32_t sampleRateHz = 0;
};

}  // namespace zelta
