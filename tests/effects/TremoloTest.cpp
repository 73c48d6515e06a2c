// The tremolo's signal path: Color filter, LFO gain and volume, the power
// switch, both audio entries and the guards on its input.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "effects/tremolo/TremoloEffect.h"
#include "tests/support/StereoBlock.h"

namespace zelta {
namespace {

using testing::bitsOf;
using testing::floatFromBits;
using testing::StereoBlock;

using Entry = void (TremoloEffect::*)(float**, float**, int32_t);
// Member-function pointers to the two audio entries, so a test can run the same block through
// processReplacing, which writes the output, or through process, which adds to what the output
// already holds.
constexpr Entry kAccumulate = &TremoloEffect::process;
constexpr Entry kReplace = &TremoloEffect::processReplacing;

using Settings = std::vector<std::pair<int32_t, float>>;

// Builds a tremolo with a null host and applies the pairs in list order, so any parameter not
// listed keeps its default.
std::unique_ptr<TremoloEffect> makeTremolo(const Settings& settings = {}) {
    auto effect = std::make_unique<TremoloEffect>(nullptr);
    for (const auto& [index, value] : settings) effect->setParameter(index, value);
    return effect;
}

// Hands the entry the block's own buffer pointers and frame count. Replacing is the default
// because most tests compare freshly written output.
void run(TremoloEffect& effect, StereoBlock& block, Entry entry = kReplace) {
    (effect.*entry)(block.inputs(), block.outputs(), block.frames());
}

// Before any setParameter the coefficient is 0.6. Afterwards the cases fit 0.1 + 0.8 * color: for
// example, 0.25 gives 0.1 + 0.2 = 0.3, and 1.0 gives 0.9.
TEST(TremoloParameters, ColorCoefficientStartsBrightAndThenFollowsColor) {
    auto effect = makeTremolo();
    EXPECT_FLOAT_EQ(effect->colorCoefficient(), 0.6f);
    const std::pair<float, float> cases[] = {{0.5f, 0.5f}, {0.0f, 0.1f}, {1.0f, 0.9f}, {0.25f, 0.3f}};
    for (const auto& [color, coefficient] : cases) {
        effect->setParameter(TremoloEffect::kColor, color);
        EXPECT_FLOAT_EQ(effect->colorCoefficient(), coefficient) << color;
    }
}

// Replaces the Color filter, as a derived class may: the block routine must
// reach the filter through the virtual operation.
class TracingTremolo : public TremoloEffect {
public:
    TracingTremolo() : TremoloEffect(nullptr) {}
    // Records the input, coefficient, resonance and channel of each call. It answers 1 on the left
    // channel and -1 on the right, so the output shows only the volume applied to whatever the
    // override returned.
    float filterSample(float input, float coefficient, float resonance, int32_t channel) noexcept override {
        calls.push_back({input, coefficient, resonance, static_cast<float>(channel)});
        return channel == 0 ? 1.0f : -1.0f;
    }
    std::vector<std::array<float, 4>> calls;
};

// Depth 0 makes the LFO gain constant, so the outputs depend only on the override's answers and
// the volume of 0.5.
TEST(TremoloSignal, TheColorFilterIsReachedThroughItsVirtualOperation) {
    TracingTremolo effect;
    effect.setParameter(TremoloEffect::kDepth, 0.0f);
    effect.setParameter(TremoloEffect::kVolume, 0.5f);
    StereoBlock block(2, 0.25f);
    // A NaN on the right of frame 1 shows where the input guard acts: the filter receives the bare
    // 1e-20 offset instead.
    block.inRight[1] = std::numeric_limits<float>::quiet_NaN();
    run(effect, block);
    // One call per channel per frame, left before right, always with the default coefficient 0.6
    // and resonance 0.1. In single precision 0.25f + 1e-20f equals 0.25f, so the offset only shows
    // on a zeroed input.
    const std::vector<std::array<float, 4>> expected = {{0.25f + 1e-20f, 0.6f, 0.1f, 0.0f},
                                                        {0.25f + 1e-20f, 0.6f, 0.1f, 1.0f},
                                                        {0.25f + 1e-20f, 0.6f, 0.1f, 0.0f},
                                                        {1e-20f, 0.6f, 0.1f, 1.0f}};
    EXPECT_EQ(effect.calls, expected);
    // With depth 0 the gain is 0.5 * (1 - 0) = 0.5, doubled by the 2 * volume factor, so 1 * 0.5 *
    // 2 * 0.5 = 0.5 and -1 gives -0.5.
    EXPECT_EQ(block.outLeft, (std::vector<float>{0.5f, 0.5f}));
    EXPECT_EQ(block.outRight, (std::vector<float>{-0.5f, -0.5f}));
}

TEST(TremoloSignal, FirstProcessedFrameUsesTheAdvancedPhase) {
    auto effect = makeTremolo();
    StereoBlock block(1, 0.5f);
    run(*effect, block);
    // From rest the Color filter (coefficient 0.6) gives 0.6 x after its first
    // stage and 0.6 * 0.6 x after the second; the LFO has already taken one
    // step at speed 0.8. Worked in single precision in the documented order.
    const float filtered = 0.6f * (0.6f * 0.5f);
    // One LFO step at the default speed 0.8 is 0.8 * 0.0002 * 2π ≈ 0.0010053 radians, which is the
    // phase stored after this single frame.
    const float phase = 0.8f * 0.0002f * 6.2831855f;
    // The default depth of 0.7 mixes the sine with a fixed part: 0.5 * (sin(0.0010053) + 1) * 0.7
    // + 0.15 ≈ 0.50035.
    const float gain = 0.5f * (std::sin(phase) + 1.0f) * 0.7f + 0.5f * (1.0f - 0.7f);
    // The factor 0.8 + 0.8 is twice the default volume. The comparison is exact, so the product
    // must be formed in this order.
    EXPECT_EQ(block.outLeft[0], (0.8f + 0.8f) * (gain * filtered));
    EXPECT_EQ(block.outRight[0], block.outLeft[0]);
    // The gain at phase 0 would be exactly 0.5. Differing from it proves the LFO steps before the
    // frame's gain is computed.
    EXPECT_NE(block.outLeft[0], (0.8f + 0.8f) * (0.5f * filtered));  // not the gain of phase 0
    EXPECT_FLOAT_EQ(effect->lfo().loadPhases().left, 0.0010053097f);
    EXPECT_EQ(effect->lfo().loadPhases().right, effect->lfo().loadPhases().left);
}

TEST(TremoloSignal, DepthZeroLeavesTheVolumeAsTheOnlyGain) {
    // Each block is filled with noise from seed 7, so every run sees identical input. The
    // unity-volume run serves as the reference.
    StereoBlock reference(6000);
    reference.fillNoise(7);
    auto unity = makeTremolo({{TremoloEffect::kDepth, 0.0f}, {TremoloEffect::kVolume, 1.0f}});
    run(*unity, reference);
    for (float volume : {0.5f, 0.8f, 0.3f}) {
        StereoBlock block(6000);
        block.fillNoise(7);
        auto effect = makeTremolo({{TremoloEffect::kDepth, 0.0f}, {TremoloEffect::kVolume, volume}});
        run(*effect, block);
        for (int i = 0; i < block.frames(); ++i) {
            // Exact equality requires the volume to act as one final multiply on a result that is
            // otherwise independent of volume.
            ASSERT_EQ(block.outLeft[i], volume * reference.outLeft[i]) << volume << " frame " << i;
            ASSERT_EQ(block.outRight[i], volume * reference.outRight[i]) << volume << " frame " << i;
        }
    }
}

// At depth 0 the gain is 0.5 and the output factor is 2 * 1, so a filter with unity gain at DC
// settles 0.25 back to 0.25 for every color.
TEST(TremoloSignal, ConstantInputSettlesToItselfAtUnityVolume) {
    for (float color : {0.0f, 0.5f, 1.0f}) {
        auto effect = makeTremolo(
            {{TremoloEffect::kDepth, 0.0f}, {TremoloEffect::kVolume, 1.0f}, {TremoloEffect::kColor, color}});
        StereoBlock block(4000, 0.25f);
        run(*effect, block);
        EXPECT_NEAR(block.outLeft.back(), 0.25f, 1e-7f) << color;
        EXPECT_NEAR(block.outRight.back(), 0.25f, 1e-7f) << color;
    }
}

TEST(TremoloSignal, FullDepthSwingsFromSilenceToTwiceTheLevel) {
    // Speed 1.0: one cycle is 5000 frames; frame i sits at phase (i + 1) steps.
    auto effect = makeTremolo(
        {{TremoloEffect::kDepth, 1.0f}, {TremoloEffect::kVolume, 1.0f}, {TremoloEffect::kLfoSpeed, 0.0f}});
    // With speed 0 the phase stays at 0, so 3000 frames let the filter settle before the sweep
    // starts.
    StereoBlock settle(3000, 0.25f);
    run(*effect, settle);  // the filter settles while the LFO stands at 0
    effect->setParameter(TremoloEffect::kLfoSpeed, 1.0f);
    StereoBlock cycle(5000, 0.25f);
    run(*effect, cycle);
    const auto [low, high] = std::minmax_element(cycle.outLeft.begin(), cycle.outLeft.end());
    EXPECT_LT(*low, 1e-7f);
    // Frame i sits at phase 2π(i + 1)/5000, and 3π/2 is reached after 3750 steps, so the minimum
    // falls at frame 3749. By the same rule, π/2 falls at frame 1249. At depth 1 the gain runs
    // from 0 to 1, so the output spans 0 to 2 * 0.25.
    EXPECT_NEAR(std::distance(cycle.outLeft.begin(), low), 3749, 2);  // phase 3 pi / 2
    EXPECT_NEAR(*high, 0.5f, 1e-6f);
    EXPECT_NEAR(std::distance(cycle.outLeft.begin(), high), 1249, 2);  // phase pi / 2
}

TEST(TremoloSignal, SpeedZeroHoldsTheGainOfTheLastFrame) {
    auto effect = makeTremolo({{TremoloEffect::kDepth, 1.0f}, {TremoloEffect::kVolume, 1.0f}});
    StereoBlock moving(3000, 0.25f);
    run(*effect, moving);
    // Depth 1 at the default speed: frames 2000 and 2999 must differ, proving that the gain was
    // changing before the hold.
    EXPECT_GT(std::fabs(moving.outLeft[2999] - moving.outLeft[2000]), 0.01f);  // the LFO was moving
    const TremoloLfo::Phases before = effect->lfo().loadPhases();
    effect->setParameter(TremoloEffect::kLfoSpeed, 0.0f);
    StereoBlock held(500, 0.25f);
    run(*effect, held);
    EXPECT_EQ(effect->lfo().loadPhases().left, before.left);
    EXPECT_EQ(effect->lfo().loadPhases().right, before.right);
    // At speed 0 the phase does not step, so each held frame reuses the gain of the last moving
    // frame. The filter has settled on the constant 0.25.
    for (float sample : held.outLeft) EXPECT_NEAR(sample, moving.outLeft.back(), 1e-6f);
}

// A forward LFO stays on the circle at any finite speed; a phase that an
// infinite, NaN or enormous backward speed drove out of the float range
// restarts at 0 by the end of the block.
TEST(TremoloSignal, LfoPhaseStaysUsableForAnySpeed) {
    constexpr float kMax = std::numeric_limits<float>::max();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // The flag marks the finite forward speeds, whose phase must end in [0, kTremoloCircle) and
    // whose samples must be finite. The backward and NaN cases only need a finite phase.
    const std::pair<float, bool> cases[] = {{1e4f, true},  {1e30f, true},  {kMax, true},
                                            {kInf, true},  {-kMax, false}, {-kInf, false},
                                            {std::numeric_limits<float>::quiet_NaN(), false}};
    for (const auto& [speed, onTheCircle] : cases) {
        auto effect = makeTremolo({{TremoloEffect::kLfoSpeed, speed}});
        // One effect runs all three block sizes in turn, so the phase carries over from block to
        // block.
        for (int frames : {1, 37, 2048}) {
            StereoBlock block(frames, 0.25f);
            run(*effect, block);
            const TremoloLfo::Phases phases = effect->lfo().loadPhases();
            for (float phase : {phases.left, phases.right}) {
                EXPECT_TRUE(std::isfinite(phase)) << speed;
                EXPECT_TRUE(!onTheCircle || (phase >= 0.0f && phase < kTremoloCircle)) << speed << " " << phase;
            }
            for (float sample : block.outLeft) ASSERT_TRUE(!onTheCircle || std::isfinite(sample)) << speed;
        }
    }
}

TEST(TremoloSignal, SilenceStaysAtTheOffsetAndNeverDenormal) {
    // Settings for defaults, full depth, bright color at low volume, and dark color at zero depth.
    // On silence, each must give output of at most 2 * volume * 1e-20 and no subnormal values.
    const Settings settings[] = {
        {},
        {{TremoloEffect::kDepth, 1.0f}, {TremoloEffect::kVolume, 1.0f}, {TremoloEffect::kLfoSpeed, 1.0f}},
        {{TremoloEffect::kColor, 1.0f}, {TremoloEffect::kVolume, 0.3f}},
        {{TremoloEffect::kColor, 0.0f}, {TremoloEffect::kDepth, 0.0f}},
    };
    for (const auto& setting : settings) {
        auto effect = makeTremolo(setting);
        // The volume is read back after the settings, so the default case is bounded by the
        // default volume.
        const float volume = effect->getParameter(TremoloEffect::kVolume);
        StereoBlock block(20000, 0.0f);
        run(*effect, block);
        for (int i = 0; i < block.frames(); ++i) {
            for (float sample : {block.outLeft[i], block.outRight[i]}) {
                ASSERT_LE(std::fabs(sample), 2.0f * volume * 1e-20f) << i;
                ASSERT_NE(std::fpclassify(sample), FP_SUBNORMAL) << i;
            }
        }
        // Every filter stage must still be a normal float after 20000 silent frames, which is the
        // role of the 1e-20 offset fed to the filter.
        for (int32_t stage : {0, 1})
            for (int32_t channel : {0, 1})
                EXPECT_EQ(std::fpclassify(effect->filterStage(stage, channel)), FP_NORMAL);
    }
}

// Samples whose bits a copy must keep: signed zero, a denormal, infinity
// and a NaN with a payload.
std::vector<float> awkwardSamples() {
    return {0.5f,
            -0.0f,
            std::numeric_limits<float>::denorm_min(),
            -std::numeric_limits<float>::infinity(),
            floatFromBits(0x7FC01234u),
            3.0e38f};
}

TEST(TremoloSignal, BypassCopiesBitsAndFreezesTheState) {
    const std::vector<float> samples = awkwardSamples();
    // Zero, a negative value and NaN must each switch the power off.
    for (float power : {0.0f, -0.5f, std::numeric_limits<float>::quiet_NaN()}) {
        auto effect = makeTremolo();
        // 300 frames of noise leave a non-zero phase and filter state, so a bypass that touched
        // them would be noticed.
        StereoBlock warmUp(300);
        warmUp.fillNoise(3);
        run(*effect, warmUp);
        const TremoloLfo::Phases phases = effect->lfo().loadPhases();
        const float stage = effect->filterStage(1, 0);
        effect->setParameter(TremoloEffect::kPower, power);

        // The output starts at 0.125 everywhere, so a replacing bypass must overwrite it rather
        // than add to it.
        StereoBlock block(static_cast<int>(samples.size()), 0.0f, 0.125f);
        block.inLeft = samples;
        // The right channel runs in reverse order, so in each frame the two channels carry
        // different awkward values.
        block.inRight.assign(samples.rbegin(), samples.rend());
        run(*effect, block, kReplace);
        for (size_t i = 0; i < samples.size(); ++i) {
            EXPECT_EQ(bitsOf(block.outLeft[i]), bitsOf(block.inLeft[i])) << power << " " << i;
            EXPECT_EQ(bitsOf(block.outRight[i]), bitsOf(block.inRight[i])) << power << " " << i;
        }
        // Only the left output is reset. The accumulating bypass must then give exactly 0.125 plus
        // the input's bits.
        std::fill(block.outLeft.begin(), block.outLeft.end(), 0.125f);
        run(*effect, block, kAccumulate);
        for (size_t i = 0; i < samples.size(); ++i)
            EXPECT_EQ(bitsOf(block.outLeft[i]), bitsOf(0.125f + block.inLeft[i])) << power << " " << i;

        // The state after both bypassed runs matches the warm-up, so a bypassed block neither
        // steps the LFO nor feeds the filter.
        EXPECT_EQ(effect->lfo().loadPhases().left, phases.left);
        EXPECT_EQ(effect->lfo().loadPhases().right, phases.right);
        EXPECT_EQ(effect->filterStage(1, 0), stage);
    }
}

TEST(TremoloSignal, AccumulatingAddsWhatReplacingWrites) {
    auto replacing = makeTremolo();
    auto onSilence = makeTremolo();
    auto onSignal = makeTremolo();
    StereoBlock replaced(1000), added(1000), mixed(1000);
    // All three blocks share seed 11 and all three effects are fresh, so their inputs and starting
    // states are identical.
    for (StereoBlock* block : {&replaced, &added, &mixed}) block->fillNoise(11);
    for (int i = 0; i < mixed.frames(); ++i) {
        // A ramp of 0.00 to 0.49 that repeats every 50 frames, negated on the right. The
        // accumulated left channel must equal it plus the replaced output.
        mixed.outLeft[i] = 0.01f * static_cast<float>(i % 50);
        mixed.outRight[i] = -mixed.outLeft[i];
    }
    const std::vector<float> priorLeft = mixed.outLeft;
    run(*replacing, replaced, kReplace);
    run(*onSilence, added, kAccumulate);
    run(*onSignal, mixed, kAccumulate);
    for (int i = 0; i < replaced.frames(); ++i) {
        // Accumulating onto the block's initial output must reproduce the replacing result bit for
        // bit.
        ASSERT_EQ(bitsOf(added.outLeft[i]), bitsOf(replaced.outLeft[i])) << i;
        ASSERT_EQ(bitsOf(added.outRight[i]), bitsOf(replaced.outRight[i])) << i;
        ASSERT_EQ(mixed.outLeft[i], priorLeft[i] + replaced.outLeft[i]) << i;
    }
}

TEST(TremoloSignal, InPlaceBuffersGiveTheSameResult) {
    for (Entry entry : {kReplace, kAccumulate}) {
        auto separate = makeTremolo();
        auto inPlace = makeTremolo();
        StereoBlock block(700);
        block.fillNoise(5);
        // The separate run starts with its output equal to its input. The accumulating case
        // therefore adds onto the same values the in-place run overwrites.
        block.outLeft = block.inLeft;
        block.outRight = block.inRight;
        // The in-place run passes the input pointers as outputs. Matching bits show that writing a
        // frame's output does not disturb input still to be read.
        run(*separate, block, entry);
        StereoBlock shared(700);
        shared.fillNoise(5);
        (inPlace.get()->*entry)(shared.inputs(), shared.inputs(), shared.frames());
        for (int i = 0; i < block.frames(); ++i) {
            ASSERT_EQ(bitsOf(shared.inLeft[i]), bitsOf(block.outLeft[i])) << i;
            ASSERT_EQ(bitsOf(shared.inRight[i]), bitsOf(block.outRight[i])) << i;
        }
    }
}

TEST(TremoloSignal, EmptyAndNegativeBlocksTouchNothing) {
    for (int32_t frames : {0, -1, -512}) {
        for (Entry entry : {kReplace, kAccumulate}) {
            auto effect = makeTremolo();
            // Inputs 0.5 and outputs 0.75; with zero or negative frame counts the outputs, the
            // phase and the first filter stage must stay as they were.
            StereoBlock block(4, 0.5f, 0.75f);
            (effect.get()->*entry)(block.inputs(), block.outputs(), frames);
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(block.outLeft[i], 0.75f);
                EXPECT_EQ(block.outRight[i], 0.75f);
            }
            EXPECT_EQ(effect->lfo().loadPhases().left, 0.0f);
            EXPECT_EQ(effect->filterStage(0, 0), 0.0f);
        }
    }
}

TEST(TremoloSignal, NonFiniteInputIsFlushedToSilence) {
    // NaN and both infinities are placed at left frame 100 and right frame 200. The reference puts
    // 0 there instead.
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    for (float sample : bad) {
        auto poisoned = makeTremolo();
        auto clean = makeTremolo();
        StereoBlock block(400), reference(400);
        block.fillNoise(9);
        reference.fillNoise(9);
        block.inLeft[100] = sample;
        block.inRight[200] = sample;
        reference.inLeft[100] = 0.0f;
        reference.inRight[200] = 0.0f;
        run(*poisoned, block);
        run(*clean, reference);
        for (int i = 0; i < block.frames(); ++i) {
            // Every later frame must match the reference too, so the bad sample leaves no trace in
            // the filter or LFO state.
            ASSERT_EQ(bitsOf(block.outLeft[i]), bitsOf(reference.outLeft[i])) << sample << " " << i;
            ASSERT_EQ(bitsOf(block.outRight[i]), bitsOf(reference.outRight[i])) << sample << " " << i;
        }
    }
}

}  // namespace
}  // namespace zelta
