// The phaser's signal path (the all-pass core, its LFO and the block
// routine) and its program bank.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "effects/phaser/PhaserEffect.h"
#include "tests/support/LoadedPlugin.h"
#include "tests/support/StereoBlock.h"

namespace zelta {
namespace {

using testing::bitsOf;
using testing::StereoBlock;

constexpr float kNyquist = 22050.0f;  // of the 44100 Hz the core keeps for life

using Settings = std::vector<std::pair<int32_t, float>>;

// Builds a phaser with no host and applies each (index, value) pair in order through setParameter,
// so a later pair wins for the same index. An empty list leaves the values the constructor
// applied.
std::unique_ptr<PhaserEffect> makePhaser(const Settings& settings = {}) {
    auto effect = std::make_unique<PhaserEffect>(nullptr);
    for (const auto& [index, value] : settings) effect->setParameter(index, value);
    return effect;
}

// Uses the block's own frame count. With accumulate true the result is added onto whatever the
// outputs already hold instead of replacing it.
void run(PhaserEffect& effect, StereoBlock& block, bool accumulate = false) {
    effect.processBlock(block.inputs(), block.outputs(), block.frames(), accumulate);
}

float coefficientAt(float hz) {
    const float d = hz / kNyquist;
    return (1.0f - d) / (1.0f + d);
}

// The sine of the LFO phase that a stage coefficient was computed from.
double sineBehind(float coefficient, const PhaserCore& core) {
    // Inverts coefficientAt to recover d, then maps d linearly from [sweepMin, sweepMax] onto [−1,
    // 1]. The core reports the sweep bounds as fractions of Nyquist, the same units as d.
    const double d = (1.0 - coefficient) / (1.0 + coefficient);
    return 2.0 * (d - core.getSweepMin()) / (core.getSweepMax() - core.getSweepMin()) - 1.0;
}

// Every bit of the core's audio state, for before/after comparisons.
std::vector<uint32_t> coreBits(const PhaserCore& core) {
    // Takes four values per stage in stage order, then the phase and both last outputs. Comparing
    // bit patterns makes −0, NaN payloads and the tiniest changes count as differences.
    std::vector<uint32_t> bits;
    for (int i = 0; i < PhaserCore::kNumStages; ++i) {
        const PhaserStage& s = core.stage(i);
        for (float v : {s.leftCoefficient, s.leftState, s.rightCoefficient, s.rightState}) bits.push_back(bitsOf(v));
    }
    for (float v : {core.lfoPhase(), core.lastLeftOutput(), core.lastRightOutput()}) bits.push_back(bitsOf(v));
    return bits;
}

// Program 0 sweeps 340 to 4300 Hz, so the middle is 2320 Hz. After one frame every stage must hold
// that same left coefficient.
TEST(PhaserSignal, FirstLeftStepSitsInTheMiddleOfTheSweep) {
    auto effect = makePhaser();
    StereoBlock block(1, 0.25f);
    run(*effect, block);
    // Program 0: Color 0.5 puts the upper bound at 4300 Hz.
    const float middle = coefficientAt((340.0f + 4300.0f) / 2.0f);
    EXPECT_NEAR(middle, 0.80960197f, 1e-6f);
    // EXPECT_EQ against stage 0 demands bit equality between stages, which is stronger than the
    // 1e-6 tolerance against the computed middle.
    for (int i = 0; i < PhaserCore::kNumStages; ++i) {
        EXPECT_NEAR(effect->core().stage(i).leftCoefficient, middle, 1e-6f) << i;
        EXPECT_EQ(effect->core().stage(i).leftCoefficient, effect->core().stage(0).leftCoefficient);
        EXPECT_EQ(effect->core().stage(i).rightCoefficient, effect->core().stage(0).rightCoefficient);
    }
    // The sweep rises first: the right step, one increment later, is higher.
    EXPECT_LT(effect->core().stage(0).rightCoefficient, effect->core().stage(0).leftCoefficient);
}

// A lower coefficient means a higher frequency, so the highest value seen is the 340 Hz floor for
// every Color. The lowest follows the upper bound 1500 + 5600 × Color: 7100 Hz gives 0.5128645,
// 4300 Hz gives 0.6736243 and 1500 Hz gives 0.8726115.
TEST(PhaserSignal, CoefficientSweepsBetweenTheColorBounds) {
    // One LFO cycle at speed 1 is 4000 frames (8000 channel steps).
    const std::pair<float, float> cases[] = {{1.0f, 0.5128645f}, {0.5f, 0.6736243f}, {0.0f, 0.8726115f}};
    for (const auto& [color, lowest] : cases) {
        auto effect = makePhaser({{PhaserEffect::kColor, color}, {PhaserEffect::kLfoSpeed, 1.0f}});
        float low = 1.0f;
        float high = 0.0f;
        StereoBlock frame(1);
        // 4000 frames at speed 1 cover one whole LFO cycle, and reading both coefficients after
        // each frame samples all 8000 channel steps, so both extremes are reached.
        for (int i = 0; i < 4000; ++i) {
            frame.fillNoise(static_cast<uint32_t>(i));
            run(*effect, frame);
            for (float a : {effect->core().stage(0).leftCoefficient, effect->core().stage(0).rightCoefficient}) {
                low = std::min(low, a);
                high = std::max(high, a);
            }
        }
        EXPECT_NEAR(high, 0.9696293f, 1e-6f) << color;  // 340 Hz
        EXPECT_NEAR(low, lowest, 1e-6f) << color;
    }
}

TEST(PhaserSignal, OneLfoCycleLasts4000OverSpeedFrames) {
    // Two steps per frame; the phase wraps during frame 4000 / speed. Each
    // accumulated step may be off by half a unit of the phase (2.4e-7 near
    // the wrap), which bounds how far the wrap can move.
    for (float speed : {1.0f, 0.5f, 0.25f, 0.0f}) {
        auto effect = makePhaser({{PhaserEffect::kLfoSpeed, speed}});
        // The period uses the speed read back, not the one sent, because a sent 0 reads back as
        // the 0.01 floor, giving 4000 / 0.01 = 400000 frames.
        const float used = effect->getParameter(PhaserEffect::kLfoSpeed);
        const double period = 4000.0 / used;
        // At speed 1 the increment is about 0.0007854, so the slack is 4000 × 2.4e-7 / 0.0007854 +
        // 1 ≈ 2.2 frames.
        const double slack = period * 2.4e-7 / effect->core().getLfoIncrement() + 1.0;
        StereoBlock frame(1);
        int frames = 0;
        float previous = 0.0f;
        // Stops on the first frame whose phase falls below the previous one, which is the wrap.
        // The 2 × period cap ends the loop if no wrap comes, and the count then fails the check.
        while (frames < 2 * period) {
            run(*effect, frame);
            ++frames;
            if (effect->core().lfoPhase() < previous) break;
            previous = effect->core().lfoPhase();
        }
        EXPECT_NEAR(frames, period, slack) << speed;
    }
}

// However fast the LFO is asked to run, its phase stays on the circle and
// the output stays finite.
TEST(PhaserSignal, LfoPhaseStaysOnTheCircleForAnySpeed) {
    // These speeds run from far beyond the parameter range up to float max and infinity, where the
    // increment itself is huge or not finite.
    for (float speed : {1e4f, 1e6f, 1e30f, std::numeric_limits<float>::max(), std::numeric_limits<float>::infinity()}) {
        auto effect = makePhaser({{PhaserEffect::kLfoSpeed, speed}});
        // The same effect runs blocks of 1, 37 and 512 frames in turn, so the phase carried from
        // one call into the next is checked too.
        for (int frames : {1, 37, 512}) {
            StereoBlock block(frames);
            block.fillNoise(static_cast<uint32_t>(frames));
            run(*effect, block);
            const float phase = effect->core().lfoPhase();
            EXPECT_TRUE(phase >= 0.0f && phase < kPhaserCircle) << speed << " " << phase;
            for (int i = 0; i < frames; ++i)
                ASSERT_TRUE(std::isfinite(block.outLeft[i]) && std::isfinite(block.outRight[i])) << speed << " " << i;
        }
    }
}

// The increment at speed 1 is 0.000125 × 6.28318 ≈ 0.0007854 per channel step. Each frame takes a
// left step and then a right one, so after frame k, counted from 0, the left coefficient comes
// from phase 2k × increment and the right from (2k + 1) × increment.
TEST(PhaserSignal, RightChannelRunsOneIncrementAhead) {
    auto effect = makePhaser({{PhaserEffect::kLfoSpeed, 1.0f}});
    const float increment = effect->core().getLfoIncrement();
    EXPECT_FLOAT_EQ(increment, 0.0007853975f);
    StereoBlock frame(1, 0.25f);
    for (int k = 0; k < 5; ++k) {
        run(*effect, frame);
        const PhaserStage& stage = effect->core().stage(0);
        EXPECT_NEAR(sineBehind(stage.leftCoefficient, effect->core()), std::sin(2 * k * increment), 2e-6) << k;
        EXPECT_NEAR(sineBehind(stage.rightCoefficient, effect->core()), std::sin((2 * k + 1) * increment), 2e-6)
            << k;
        EXPECT_NE(frame.outLeft[0], frame.outRight[0]) << k;  // same input, different sweep position
    }
}

// With Depth 0 and the default Mix 0.5, each output must equal its input plus the 1e-20 offset
// exactly, even with feedback at the 0.95 cap. Zeroing the first left sample leaves the bare
// offset to compare.
TEST(PhaserSignal, HalfMixWithoutDepthPassesTheInputPlusTheOffset) {
    auto effect = makePhaser({{PhaserEffect::kDepth, 0.0f}, {PhaserEffect::kFeedback, 0.95f}});
    StereoBlock block(2000);
    block.fillNoise(21);
    block.inLeft[0] = 0.0f;
    block.inRight[1] = 0.0f;
    run(*effect, block);
    for (int i = 0; i < block.frames(); ++i) {
        ASSERT_EQ(block.outLeft[i], block.inLeft[i] + 1e-20f) << i;
        ASSERT_EQ(block.outRight[i], block.inRight[i] + 1e-20f) << i;
    }
    EXPECT_EQ(block.outLeft[0], 1e-20f);
}

// With Mix 0 the outputs become exact zeros, or keep their prefilled 0.375 when accumulating. The
// advanced phase and the nonzero last output show that the core still ran over all 300 frames.
TEST(PhaserSignal, MixZeroSilencesTheProcessedPathWhileTheCoreRuns) {
    for (bool accumulate : {false, true}) {
        auto effect = makePhaser({{PhaserEffect::kMix, 0.0f}});
        StereoBlock block(300, 0.0f, 0.375f);
        block.fillNoise(4);
        run(*effect, block, accumulate);
        for (int i = 0; i < block.frames(); ++i) {
            ASSERT_EQ(block.outLeft[i], accumulate ? 0.375f : 0.0f) << i;
            ASSERT_EQ(block.outRight[i], accumulate ? 0.375f : 0.0f) << i;
        }
        EXPECT_GT(effect->core().lfoPhase(), 0.0f);
        EXPECT_NE(effect->core().lastLeftOutput(), 0.0f);
    }
}

// The stored parameter keeps whatever was sent, while the core gets it capped at 0.95. Values at
// or below the cap pass unchanged, e.g. 1.0 becomes 0.95 and −0.5 stays −0.5.
TEST(PhaserSignal, FeedbackIsCappedBelowOne) {
    const std::pair<float, float> cases[] = {{1.0f, 0.95f}, {0.95f, 0.95f}, {0.9f, 0.9f}, {-0.5f, -0.5f}};
    for (const auto& [requested, used] : cases) {
        auto effect = makePhaser({{PhaserEffect::kFeedback, requested}});
        EXPECT_EQ(effect->getParameter(PhaserEffect::kFeedback), requested);
        EXPECT_EQ(effect->core().getFeedback(), used) << requested;
    }
}

// Power 1, 0.5, −1 and NaN all select bypass. The samples include −0, the smallest denormal,
// infinity and a raw bit pattern, so only a bit-exact copy passes, and the warm-up state must
// survive untouched.
TEST(PhaserSignal, BypassCopiesBitsAndLeavesTheCoreAlone) {
    const std::vector<float> samples = {0.5f, -0.0f, std::numeric_limits<float>::denorm_min(),
                                        std::numeric_limits<float>::infinity(), testing::floatFromBits(0x7FC0BEEFu)};
    for (float power : {1.0f, 0.5f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        for (bool accumulate : {false, true}) {
            auto effect = makePhaser();
            StereoBlock warmUp(500);
            warmUp.fillNoise(8);
            run(*effect, warmUp);
            const std::vector<uint32_t> before = coreBits(effect->core());
            effect->setParameter(PhaserEffect::kPower, power);
            StereoBlock block(static_cast<int>(samples.size()), 0.0f, 0.25f);
            // The right channel gets the same samples in reverse order, so the two channels differ
            // frame by frame.
            block.inLeft = samples;
            block.inRight.assign(samples.rbegin(), samples.rend());
            run(*effect, block, accumulate);
            for (size_t i = 0; i < samples.size(); ++i) {
                // The expected accumulate result is computed the same way, 0.25 plus the input, so
                // its rounding matches bit for bit.
                const float left = accumulate ? 0.25f + block.inLeft[i] : block.inLeft[i];
                const float right = accumulate ? 0.25f + block.inRight[i] : block.inRight[i];
                EXPECT_EQ(bitsOf(block.outLeft[i]), bitsOf(left)) << power << " " << i;
                EXPECT_EQ(bitsOf(block.outRight[i]), bitsOf(right)) << power << " " << i;
            }
            EXPECT_EQ(coreBits(effect->core()), before) << power;
        }
    }
}

// Frame counts of zero or below must leave the prefilled 0.75 outputs and the whole core state
// unchanged, in both modes, even though 4 frames are available.
TEST(PhaserSignal, EmptyAndNegativeBlocksTouchNothing) {
    for (int32_t frames : {0, -1, -4096}) {
        for (bool accumulate : {false, true}) {
            auto effect = makePhaser();
            const std::vector<uint32_t> before = coreBits(effect->core());
            StereoBlock block(4, 0.5f, 0.75f);
            effect->processBlock(block.inputs(), block.outputs(), frames, accumulate);
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(block.outLeft[i], 0.75f);
                EXPECT_EQ(block.outRight[i], 0.75f);
            }
            EXPECT_EQ(coreBits(effect->core()), before);
        }
    }
}

// process adds onto outputs that already hold a copy of the input, so each sample must equal the
// input plus the replacing result. The in-place run passes the input arrays as outputs and must
// give the replacing result's bits.
TEST(PhaserSignal, EntriesAccumulateOrReplaceInPlaceOrNot) {
    auto replacing = makePhaser();
    auto accumulating = makePhaser();
    auto inPlace = makePhaser();
    StereoBlock replaced(800), added(800), shared(800);
    for (StereoBlock* block : {&replaced, &added, &shared}) block->fillNoise(13);
    added.outLeft = added.inLeft;
    added.outRight = added.inRight;
    replacing->processReplacing(replaced.inputs(), replaced.outputs(), replaced.frames());
    accumulating->process(added.inputs(), added.outputs(), added.frames());
    inPlace->processReplacing(shared.inputs(), shared.inputs(), shared.frames());
    for (int i = 0; i < replaced.frames(); ++i) {
        ASSERT_EQ(bitsOf(shared.inLeft[i]), bitsOf(replaced.outLeft[i])) << i;
        ASSERT_EQ(bitsOf(shared.inRight[i]), bitsOf(replaced.outRight[i])) << i;
        ASSERT_EQ(added.outLeft[i], added.inLeft[i] + replaced.outLeft[i]) << i;
        ASSERT_EQ(added.outRight[i], added.inRight[i] + replaced.outRight[i]) << i;
    }
}

TEST(PhaserSignal, BlockRoutineMatchesTheChannelStepsBitForBit) {
    // The block routine runs both chains side by side; the core's own
    // channel steps run them one after the other in the documented order.
    const Settings settings = {{PhaserEffect::kFeedback, 0.9f}, {PhaserEffect::kLfoSpeed, 0.7f},
                               {PhaserEffect::kColor, 0.8f},    {PhaserEffect::kDepth, 0.6f}};
    auto effect = makePhaser(settings);
    // The bare core mirrors the effect's settings by hand. Color 0.8 gives an upper bound of 1500
    // + 5600 × 0.8 = 5980 Hz, and the rate is fixed at 44100 Hz.
    PhaserCore core;
    core.setSampleRateHz(44100);
    core.setRange(340.0f, 1500.0f + 5600.0f * 0.8f);
    core.setSpeed(0.7f);
    core.setFeedback(0.9f);
    core.setDepth(0.6f);
    StereoBlock block(3000);
    block.fillNoise(17);
    run(*effect, block);  // Mix 0.5: unity gain
    // Each frame takes tickLeft and then tickRight, both fed the input plus the same 1e-20 offset
    // that the block routine adds.
    for (int i = 0; i < block.frames(); ++i) {
        const float left = core.tickLeft(block.inLeft[i] + 1e-20f);
        const float right = core.tickRight(block.inRight[i] + 1e-20f);
        ASSERT_EQ(bitsOf(block.outLeft[i]), bitsOf(left)) << i;
        ASSERT_EQ(bitsOf(block.outRight[i]), bitsOf(right)) << i;
    }
    // After 3000 frames the whole state must match as well: coefficients, stage memories, phase
    // and last outputs.
    EXPECT_EQ(coreBits(core), coreBits(effect->core()));
}

// A NaN or an infinity at left frame 50 and right frame 51 must give the same bits as a run with
// zeros there, all the way to the end of the block.
TEST(PhaserSignal, NonFiniteInputIsFlushedToSilence) {
    for (float sample : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()}) {
        auto poisoned = makePhaser();
        auto clean = makePhaser();
        StereoBlock block(600), reference(600);
        block.fillNoise(19);
        reference.fillNoise(19);
        block.inLeft[50] = sample;
        block.inRight[51] = sample;
        reference.inLeft[50] = 0.0f;
        reference.inRight[51] = 0.0f;
        run(*poisoned, block);
        run(*clean, reference);
        for (int i = 0; i < block.frames(); ++i) {
            ASSERT_EQ(bitsOf(block.outLeft[i]), bitsOf(reference.outLeft[i])) << sample << " " << i;
            ASSERT_EQ(bitsOf(block.outRight[i]), bitsOf(reference.outRight[i])) << sample << " " << i;
        }
    }
}

TEST(PhaserSignal, SilenceStaysTinyButNeverTurnsDenormal) {
    // The offsets pile up: at DC a stage passes its input plus 1e-20 / (1 - a)
    // (a up to 0.97), six stages in a row, and feedback 0.95 multiplies the
    // sum by up to 20, so the floor lies near 1e-17, far from denormal range.
    auto effect = makePhaser({{PhaserEffect::kFeedback, 0.95f}, {PhaserEffect::kLfoSpeed, 1.0f}});
    StereoBlock block(20000);
    run(*effect, block);
    for (int i = 0; i < block.frames(); ++i) {
        ASSERT_NE(block.outLeft[i], 0.0f) << i;
        ASSERT_LT(std::fabs(block.outLeft[i]), 1e-15f) << i;
        ASSERT_EQ(std::fpclassify(block.outLeft[i]), FP_NORMAL) << i;
        ASSERT_EQ(std::fpclassify(block.outRight[i]), FP_NORMAL) << i;
    }
    for (int i = 0; i < PhaserCore::kNumStages; ++i)
        EXPECT_EQ(std::fpclassify(effect->core().stage(i).leftState), FP_NORMAL) << i;
}

// The second instance is told 48000 Hz and resumed, yet for the same noise it must give the first
// instance's exact bits, since the core's rate does not follow the host.
TEST(PhaserSignal, HostSampleRateChangesNothing) {
    testing::LoadedPlugin nominal("Varnix");
    testing::LoadedPlugin faster("Varnix");
    ASSERT_TRUE(nominal.effect && faster.effect);
    faster->dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    faster->dispatch(effSetBlockSizeAndSampleRate, 0, 256, nullptr, 48000.0f);
    faster->dispatch(effMainsChanged, 0, 1);
    StereoBlock a(4000), b(4000);
    a.fillNoise(23);
    b.fillNoise(23);
    nominal->processReplacing(a.inputs(), a.outputs(), a.frames());
    faster->processReplacing(b.inputs(), b.outputs(), b.frames());
    for (int i = 0; i < a.frames(); ++i) {
        ASSERT_EQ(bitsOf(a.outLeft[i]), bitsOf(b.outLeft[i])) << i;
        ASSERT_EQ(bitsOf(a.outRight[i]), bitsOf(b.outRight[i])) << i;
    }
}

// ---- programs ----

struct ProgramRow {
    const char* name;
    std::array<float, 6> values;
};

// Holds ten rows, each a name and six values in parameter-index order. The seven "User Preset"
// rows repeat the values of "Basic Phaser".
const ProgramRow kBank[] = {
    {"Basic Phaser", {0.04f, 0.7f, 0.7f, 0.5f, 0.5f, 0.0f}},  {"Medium Phaser", {0.04f, 1.0f, 0.85f, 0.5f, 0.5f, 0.0f}},
    {"Xtreme Phaser", {0.04f, 0.8f, 0.9f, 1.0f, 0.5f, 0.0f}}, {"User Preset", {0.04f, 0.7f, 0.7f, 0.5f, 0.5f, 0.0f}},
    {"User Preset", {0.04f, 0.7f, 0.7f, 0.5f, 0.5f, 0.0f}},   {"User Preset", {0.04f, 0.7f, 0.7f, 0.5f, 0.5f, 0.0f}},
    {"User Preset", {0.04f, 0.7f, 0.7f, 0.5f, 0.5f, 0.0f}},   {"User Preset", {0.04f, 0.7f, 0.7f, 0.5f, 0.5f, 0.0f}},
    {"User Preset", {0.04f, 0.7f, 0.7f, 0.5f, 0.5f, 0.0f}},   {"User Preset", {0.04f, 0.7f, 0.7f, 0.5f, 0.5f, 0.0f}},
};

// The zeroed 64-byte buffer keeps the result terminated even if the call writes nothing.
std::string programName(PhaserEffect& effect) {
    char text[64] = {};
    effect.getProgramName(text);
    return text;
}

// Records every parameter change, as the plug-in class with its panel would
// see it.
class ListeningPhaser : public PhaserEffect {
public:
    // While PhaserEffect's own constructor runs, a virtual call reaches only the base version, as
    // C++ requires, so the program 0 values applied there are not recorded.
    ListeningPhaser() : PhaserEffect(nullptr) {}
    void setParameter(int32_t index, float value) noexcept override {
        PhaserEffect::setParameter(index, value);
        heard.emplace_back(index, value);
    }
    std::vector<std::pair<int32_t, float>> heard;
};

// Each program change must arrive as exactly six setParameter calls, indices 0 to 5 in order,
// through the overridable call.
TEST(PhaserPrograms, SelectingAProgramAppliesAllSixValuesInOrder) {
    ListeningPhaser effect;
    EXPECT_TRUE(effect.heard.empty());  // construction applies program 0 to this class only
    for (int32_t program = 0; program < PhaserEffect::kNumPrograms; ++program) {
        effect.heard.clear();
        effect.setProgram(program);
        EXPECT_EQ(effect.getProgram(), program);
        ASSERT_EQ(effect.heard.size(), 6u) << program;
        for (int32_t i = 0; i < 6; ++i) {
            EXPECT_EQ(effect.heard[i], std::make_pair(i, kBank[program].values[i])) << program;
            EXPECT_EQ(effect.getParameter(i), kBank[program].values[i]) << program;
        }
        EXPECT_EQ(programName(effect), kBank[program].name);
    }
    // Program 2 sets Color 1.0, so the upper bound is 1500 + 5600 = 7100 Hz, held in the core as
    // 7100 / 22050.
    effect.setProgram(2);
    EXPECT_FLOAT_EQ(effect.core().getSweepMax(), 7100.0f / kNyquist);
    EXPECT_FLOAT_EQ(effect.core().getFeedback(), 0.9f);
    EXPECT_FLOAT_EQ(effect.core().getDepth(), 0.8f);
}

// −1, 10 (one past the last program) and INT_MIN must neither change the selection nor apply any
// value.
TEST(PhaserPrograms, NumbersOutsideTheBankAreIgnored) {
    ListeningPhaser effect;
    effect.setProgram(1);
    for (int32_t program : {-1, 10, -2147483647 - 1}) {
        effect.heard.clear();
        effect.setProgram(program);
        EXPECT_EQ(effect.getProgram(), 1);
        EXPECT_TRUE(effect.heard.empty());
        EXPECT_EQ(programName(effect), "Medium Phaser");
    }
}

// An edit is written into the current program's stored row, so switching away and back restores
// it. A speed of 0 stays 0 in the row, while getParameter and the core use the 0.01 floor, an
// increment of 0.01 × 0.000125 × 6.28318 ≈ 7.85e-6.
TEST(PhaserPrograms, TheBankIsTheEditBuffer) {
    auto effect = makePhaser();
    effect->setParameter(PhaserEffect::kDepth, 0.3f);
    effect->setParameter(PhaserEffect::kLfoSpeed, 0.0f);
    EXPECT_EQ(effect->getParameter(PhaserEffect::kLfoSpeed), 0.01f);
    EXPECT_FLOAT_EQ(effect->core().getLfoIncrement(), 0.01f * 0.000125f * 6.28318f);
    EXPECT_EQ(effect->program(0).values[PhaserEffect::kLfoSpeed].get(), 0.0f);  // kept as sent

    effect->setProgram(1);
    EXPECT_EQ(effect->getParameter(PhaserEffect::kDepth), 1.0f);
    EXPECT_EQ(effect->program(0).values[PhaserEffect::kDepth].get(), 0.3f);
    effect->setProgram(0);
    EXPECT_EQ(effect->getParameter(PhaserEffect::kDepth), 0.3f);
    EXPECT_EQ(effect->getParameter(PhaserEffect::kLfoSpeed), 0.01f);  // floored again
    EXPECT_EQ(effect->program(0).values[PhaserEffect::kLfoSpeed].get(), 0.0f);
    EXPECT_EQ(effect->program(1).values[PhaserEffect::kDepth].get(), 1.0f);
}

// A name of exactly "default" reads back as "default" plus the one-based program number, so
// program 3 shows "default 4". The indexed getter returns the stored "default", and "defaults" is
// kept as typed.
TEST(PhaserPrograms, DefaultNamesAreNumbered) {
    auto effect = makePhaser();
    const std::pair<int32_t, const char*> cases[] = {{3, "default 4"}, {0, "default 1"}, {9, "default 10"}};
    for (const auto& [program, shown] : cases) {
        effect->setProgram(program);
        char name[] = "default";
        effect->setProgramName(name);
        EXPECT_EQ(programName(*effect), shown);
        char indexed[32] = {};
        EXPECT_TRUE(effect->getProgramNameIndexed(7, program, indexed));
        EXPECT_STREQ(indexed, "default");
    }
    effect->setProgram(5);
    char almost[] = "defaults";
    effect->setProgramName(almost);
    EXPECT_EQ(programName(*effect), "defaults");
}

// A 40-character name keeps only its first 31 characters; the 'y' at index 30 is the last kept,
// which pins the cut. The '#'-filled buffer shows that the indexed getter writes a terminator.
TEST(PhaserPrograms, NamesAreKeptPerProgramAndCutTo31Characters) {
    auto effect = makePhaser();
    effect->setProgram(4);
    std::string longName(40, 'x');
    longName[30] = 'y';
    effect->setProgramName(longName.data());
    EXPECT_EQ(programName(*effect), longName.substr(0, 31));
    effect->setProgram(3);
    EXPECT_EQ(programName(*effect), "User Preset");
    char indexed[64];
    std::memset(indexed, '#', sizeof indexed);
    EXPECT_TRUE(effect->getProgramNameIndexed(0, 4, indexed));
    EXPECT_EQ(std::string(indexed), longName.substr(0, 31));
}

}  // namespace
}  // namespace zelta
