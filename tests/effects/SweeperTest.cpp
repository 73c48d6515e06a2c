/*
 * Drives the sweeper effect through its parameter and audio entries and checks its parts (the
 * sweep filter, the output limiter, the fast sine and the two run preparations) against plain
 * versions. Most checks render a fixed or bounded signal through render, which cuts it into
 * host-sized blocks, and compare StereoBuffers bit for bit. Block size, shared buffers, bypass and
 * non-finite input must therefore not change a single bit. frameByFrame rebuilds the signal path
 * from the filter's and limiter's own step methods, handing state back at block ends, and that is
 * the definition the block loop is held to.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "effects/sweeper/SweepRun.h"
#include "effects/sweeper/SweeperEffect.h"
#include "tests/effects/SignalFixture.h"

namespace zelta {
namespace {

using testing::referenceSignal;
using testing::StereoBuffer;

// Feeds consecutive blocks of blockSize frames, with the last one shorter; 5000 frames at 333 give
// fifteen full blocks and one of 5. blockSize must be positive, because 0 never advances start.
StereoBuffer render(SweeperEffect& effect, const StereoBuffer& input, int32_t blockSize) {
    StereoBuffer output(input.size());
    for (std::size_t start = 0; start < input.size(); start += static_cast<std::size_t>(blockSize)) {
        const auto frames = static_cast<int32_t>(std::min<std::size_t>(blockSize, input.size() - start));
        float* in[2] = {const_cast<float*>(input.left.data()) + start, const_cast<float*>(input.right.data()) + start};
        float* out[2] = {output.left.data() + start, output.right.data() + start};
        effect.processReplacing(in, out, frames);
    }
    return output;
}

// Compares the phase and both channels' b0 and b1 with ==; these are the values that bypass must
// leave frozen.
bool sameState(const SweepFilter::State& a, const SweepFilter::State& b) {
    return a.phase == b.phase && a.left.b0 == b.left.b0 && a.left.b1 == b.left.b1 && a.right.b0 == b.right.b0 &&
           a.right.b1 == b.right.b1;
}

// The defaults read back as 0.65, 0.8, 0.3, 0.7 and 0 for indices 0 to 4. A speed of 0 runs the
// filter at 0.1, Depth 1.0 yields q 0.99 once a frame has run, and indices outside 0 to 4 are
// dropped and read as 0.
TEST(SweeperParameters, StoredAsReceivedAndLimitedWhereUsed) {
    SweeperEffect effect(nullptr);
    const float defaults[] = {0.65f, 0.8f, 0.3f, 0.7f, 0.0f};
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(effect.getParameter(i), defaults[i]);

    effect.setParameter(SweeperEffect::kLfoSpeed, 0.0f);
    EXPECT_EQ(effect.getParameter(SweeperEffect::kLfoSpeed), 0.0f);
    EXPECT_EQ(effect.filter().getSpeed(), 0.1f);

    effect.setParameter(SweeperEffect::kDepth, 1.0f);
    EXPECT_EQ(effect.getParameter(SweeperEffect::kDepth), 1.0f);
    StereoBuffer one(1, 0.1f);
    effect.processReplacing(one.data(), one.data(), 1);
    EXPECT_EQ(effect.filter().loadState().q, 0.99f);

    effect.setParameter(5, 0.5f);
    effect.setParameter(-1, 0.5f);
    EXPECT_EQ(effect.getParameter(5), 0.0f);
    EXPECT_EQ(effect.getParameter(-1), 0.0f);
}

// Only these exact strings get 1. A prefix, a longer string, an empty string or an unlisted
// capability gets −1.
TEST(SweeperParameters, CapabilitiesAreExactMatches) {
    SweeperEffect effect(nullptr);
    const std::pair<const char*, int32_t> cases[] = {
        {"receiveVstTimeInfo", 1}, {"plugAsChannelInsert", 1}, {"plugAsSend", 1}, {"mixDryWet", 1},
        {"1in1out", 1},            {"1in2out", 1},             {"2in2out", 1},    {"receiveVstEvents", -1},
        {"1in1ou", -1},            {"1in1outx", -1},           {"", -1},          {"offline", -1},
    };
    for (const auto& [text, answer] : cases) EXPECT_EQ(effect.canDo(const_cast<char*>(text)), answer) << text;
}

// 31 characters fit whole, while a 42-character name is cut to its first 31.
TEST(SweeperParameters, ProgramNameKeepsAtMost31Characters) {
    SweeperEffect effect(nullptr);
    char name[64];
    effect.getProgramName(name);
    EXPECT_STREQ(name, "Basic Sweeper");
    const std::string fits(31, 'a');
    effect.setProgramName(const_cast<char*>(fits.c_str()));
    effect.getProgramName(name);
    EXPECT_EQ(std::string(name), fits);
    const std::string tooLong = std::string(31, 'b') + "overflowing";
    effect.setProgramName(const_cast<char*>(tooLong.c_str()));
    effect.getProgramName(name);
    EXPECT_EQ(std::string(name), std::string(31, 'b'));
}

// One frame from the defaults leaves the LFO value at 0.5 and q equal to the Depth default, 0.8.
TEST(SweeperSignal, FirstFrameUsesTheMiddleOfTheSweep) {
    SweeperEffect effect(nullptr);
    StereoBuffer frame(1, 0.25f);
    effect.processReplacing(frame.data(), frame.data(), 1);
    const auto state = effect.filter().loadState();
    EXPECT_EQ(state.lfo, 0.5f);
    EXPECT_EQ(state.f, 0.15f);
    EXPECT_EQ(state.q, 0.8f);
}

// With Mix 1 only the wet path reaches the output. After 200000 frames of 0.5 it settles at
// 0.4791667, which equals 0.5 − 0.5³/6, and the limiter gain is back at exactly 1.
TEST(SweeperSignal, ConstantInputSettlesThroughTheSaturationCurve) {
    SweeperEffect effect(nullptr);
    effect.setParameter(SweeperEffect::kMix, 1.0f);
    StereoBuffer input(200000, 0.5f);
    const StereoBuffer output = render(effect, input, 512);
    EXPECT_NEAR(output.left.back(), 0.4791667f, 1e-5f);
    EXPECT_NEAR(output.right.back(), 0.4791667f, 1e-5f);
    EXPECT_EQ(effect.limiter().getLeftGain(), 1.0f);
}

// The three table probes fit 4096 / index capped at 1; for example, index 8192 gives 0.5.
TEST(SweeperSignal, LimiterAttacksAtOnceAndReleasesSlowly) {
    OutputLimiter limiter;
    limiter.setRelease(75.0f, 44100.0f);
    limiter.resetGains();
    EXPECT_NEAR(limiter.getReleaseCoefficient(), 0.0020863331, 1e-10);
    EXPECT_EQ(limiter.tableEntry(4095), 1.0f);
    EXPECT_EQ(limiter.tableEntry(8192), 0.5f);
    EXPECT_EQ(limiter.tableEntry(32767), static_cast<float>(4096.0 / 32767.0));

    float gain = 1.0f;
    // For input 3 both expectations fit one rule: 3 − 3³/6 = −1.5 and −1.5 × 4096/6144 = −1.0. The
    // gain drops to 4096/6144 ≈ 0.667 on that same sample.
    EXPECT_NEAR(limiter.limit(3.0f, gain), -1.0f, 1e-6f);
    EXPECT_NEAR(gain, 4096.0f / 6144.0f, 1e-6f);
    const float before = gain;
    // Silence then lifts the gain by (1 − gain) × the release coefficient, so the recovery is
    // slow.
    limiter.limit(0.0f, gain);
    EXPECT_NEAR(gain - before, (1.0f - before) * 0.0020863331f, 1e-7f);
}

// NaN, infinity and ±1e30 must leave the running gain finite.
TEST(SweeperSignal, LimiterIndexStaysInsideTheTableForAnyInput) {
    OutputLimiter limiter;
    limiter.setRelease(75.0f, 44100.0f);
    for (float x : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1e30f, -1e30f}) {
        float gain = 1.0f;
        limiter.limit(x, gain);
        EXPECT_TRUE(std::isfinite(gain)) << x;
    }
}

// Frames until the LFO phase first wraps, processed one frame at a time.
int framesPerCycle(float speed) {
    SweeperEffect effect(nullptr);
    effect.setParameter(SweeperEffect::kLfoSpeed, speed);
    StereoBuffer frame(1);
    float previous = 0.0f;
    // n counts from 1, so the result is the frame during which the phase wrapped. −1 means no wrap
    // within 199999 frames.
    for (int n = 1; n < 200000; ++n) {
        effect.processReplacing(frame.data(), frame.data(), 1);
        const float phase = effect.filter().loadState().phase;
        if (phase < previous) return n;
        previous = phase;
    }
    return -1;
}

// The tolerance grows with the period: 1, 2 and 50 frames for periods of 5000, 10000 and 50000.
TEST(SweeperSignal, LfoPeriodIs5000FramesOverSpeed) {
    EXPECT_NEAR(framesPerCycle(1.0f), 5000, 1);
    EXPECT_NEAR(framesPerCycle(0.5f), 10000, 2);
    EXPECT_NEAR(framesPerCycle(0.0f), 50000, 50);  // 0 runs at the rate of 0.1
}

// Power 1 bypasses. The copy must be bit-exact when replacing and add 0.25 exactly when
// accumulating, and the state captured after the warm-up must not move.
TEST(SweeperSignal, BypassCopiesExactlyAndFreezesTheState) {
    SweeperEffect effect(nullptr);
    const StereoBuffer warmup = referenceSignal(1000);
    render(effect, warmup, 128);
    const auto frozen = effect.filter().loadState();

    effect.setParameter(SweeperEffect::kPower, 1.0f);
    StereoBuffer input = referenceSignal(777);
    EXPECT_TRUE(render(effect, input, 100).bitIdentical(input));
    StereoBuffer accumulated(input.size(), 0.25f);
    effect.process(input.data(), accumulated.data(), static_cast<int32_t>(input.size()));
    for (std::size_t i = 0; i < input.size(); ++i) ASSERT_EQ(accumulated.left[i], input.left[i] + 0.25f);
    EXPECT_TRUE(sameState(effect.filter().loadState(), frozen));

    // Back on, it continues as if the bypassed frames never happened.
    SweeperEffect neverBypassed(nullptr);
    // The twin sees only the warm-up, so both effects hold the same state when the bypassed one is
    // switched back on.
    render(neverBypassed, warmup, 128);
    effect.setParameter(SweeperEffect::kPower, 0.0f);
    const StereoBuffer more = referenceSignal(500);
    EXPECT_TRUE(render(effect, more, 64).bitIdentical(render(neverBypassed, more, 64)));
}

// Power 0.5 set after 32 processed frames bypasses the next call, so frames 32 to 63 copy the
// input while frame 31 still differs from it.
TEST(SweeperSignal, PowerIsSampleAccurateWithinABlock) {
    SweeperEffect effect(nullptr);
    StereoBuffer input = referenceSignal(64);
    StereoBuffer output(64);
    float* in[2] = {input.left.data(), input.right.data()};
    float* out[2] = {output.left.data(), output.right.data()};
    effect.processReplacing(in, out, 32);
    effect.setParameter(SweeperEffect::kPower, 0.5f);
    float* in2[2] = {in[0] + 32, in[1] + 32};
    float* out2[2] = {out[0] + 32, out[1] + 32};
    effect.processReplacing(in2, out2, 32);
    EXPECT_NE(output.left[31], input.left[31]);
    for (std::size_t i = 32; i < 64; ++i) EXPECT_EQ(output.left[i], input.left[i]);
}

// The filter runs, as the advanced phase shows, yet the output must be the input bit for bit.
TEST(SweeperSignal, MixZeroPassesTheInputWhileTheFilterRuns) {
    SweeperEffect effect(nullptr);
    effect.setParameter(SweeperEffect::kMix, 0.0f);
    const StereoBuffer input = referenceSignal(1000);
    EXPECT_TRUE(render(effect, input, 256).bitIdentical(input));
    EXPECT_GT(effect.filter().loadState().phase, 0.0f);
}

// 100000 zero frames in 512-frame blocks must stay below 1e-18 and never turn subnormal on either
// channel.
TEST(SweeperSignal, SilenceStaysTinyAndNeverDenormal) {
    SweeperEffect effect(nullptr);
    const StereoBuffer output = render(effect, StereoBuffer(100000), 512);
    for (std::size_t i = 0; i < output.size(); ++i) {
        ASSERT_LT(std::fabs(output.left[i]), 1e-18f);
        ASSERT_NE(std::fpclassify(output.left[i]), FP_SUBNORMAL);
        ASSERT_NE(std::fpclassify(output.right[i]), FP_SUBNORMAL);
    }
}

// One 5000-frame block is the reference. Blocks of 1, 64, 333 and 512, and an in-place run sharing
// its arrays, must give the same bits.
TEST(SweeperSignal, OutputDoesNotDependOnBlockSizeOrBufferSharing) {
    const StereoBuffer input = referenceSignal(5000);
    SweeperEffect reference(nullptr);
    const StereoBuffer expected = render(reference, input, 5000);
    for (int32_t block : {1, 64, 333, 512}) {
        SweeperEffect effect(nullptr);
        EXPECT_TRUE(render(effect, input, block).bitIdentical(expected)) << block;
    }
    SweeperEffect inPlace(nullptr);
    StereoBuffer buffer = input;
    inPlace.processReplacing(buffer.data(), buffer.data(), static_cast<int32_t>(buffer.size()));
    EXPECT_TRUE(buffer.bitIdentical(expected));
}

// Zero and negative counts through both entries leave the 7.0-filled output as it was and the
// phase at its initial 0.
TEST(SweeperSignal, NoFramesWritesNothing) {
    SweeperEffect effect(nullptr);
    StereoBuffer input(8, 0.5f);
    for (int32_t frames : {0, -1, -512}) {
        StereoBuffer output(8, 7.0f);
        effect.processReplacing(input.data(), output.data(), frames);
        effect.process(input.data(), output.data(), frames);
        EXPECT_TRUE(output.bitIdentical(StereoBuffer(8, 7.0f))) << frames;
    }
    EXPECT_EQ(effect.filter().loadState().phase, 0.0f);
}

// The clean copy has zeros where the poisoned one has NaN or ±infinity, at frames 100 and 1500 on
// both channels.
TEST(SweeperSignal, NonFiniteInputIsTreatedAsSilence) {
    StereoBuffer clean = referenceSignal(3000);
    StereoBuffer poisoned = clean;
    for (std::size_t i : {100u, 1500u}) clean.left[i] = clean.right[i] = 0.0f;
    poisoned.left[100] = std::numeric_limits<float>::quiet_NaN();
    poisoned.right[100] = std::numeric_limits<float>::infinity();
    poisoned.left[1500] = -std::numeric_limits<float>::infinity();
    poisoned.right[1500] = std::numeric_limits<float>::quiet_NaN();

    SweeperEffect a(nullptr);
    SweeperEffect b(nullptr);
    EXPECT_TRUE(render(a, poisoned, 256).bitIdentical(render(b, clean, 256)));
}

}  // namespace
}  // namespace zelta

namespace zelta {
namespace {

// Scans [0, 6.2832) in steps of about 1e-6, always moving by at least one float, against
// double-precision sin. Arguments off the circle must still give a value within ±1.
TEST(LfoSine, AccurateToSinglePrecisionOverTheLfoRange) {
    double worst = 0.0;
    for (float x = 0.0f; x < 6.2832f; x = std::nextafter(x, 7.0f) + 1e-6f)
        worst = std::max(worst, std::fabs(static_cast<double>(lfoSine(x)) - std::sin(static_cast<double>(x))));
    EXPECT_LT(worst, 1.5e-7);  // about one step of a float near 1.0
    EXPECT_EQ(lfoSine(0.0f), 0.0f);
    for (float x : {1e6f, 1e20f, -5.0f}) {
        EXPECT_LE(std::fabs(lfoSine(x)), 1.0f) << x;
    }
}

// Over [0, kSweepCircle), stepping by about 1e-5, the variant without the turn reduction must give
// lfoSine's exact bits.
TEST(LfoSine, SkippingTheTurnReductionChangesNoBitOnTheCircle) {
    for (float x = 0.0f; x < kSweepCircle; x = std::nextafter(x, 7.0f) + 1e-5f)
        ASSERT_EQ(bitsOf(lfoSineOnCircle(x)), bitsOf(lfoSine(x))) << x;
}

// The run preparation exists for two instruction sets; the processor picks
// one, and both must give the same bits, odd settings and inputs included.
TEST(SweeperSignal, WideAndNarrowRunPreparationAgree) {
    // Each round fills a run with phases in [0, 6.2830], depth and frequency cycling through
    // ordinary, boundary, huge, infinite and NaN values, and samples of the same kinds. Both runs
    // start as identical copies, so the byte-for-byte comparison covers the untouched entries too.
    if (!hasWideSweepRun()) GTEST_SKIP() << "this processor has only the narrow loop";
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float settings[] = {0.0f, 0.3f, 0.8f, 0.99f, 0.995f, 1.0f, 10.0f, -1.0f, 1e30f, inf, -inf, nan};
    const float samples[] = {0.0f, -0.0f, 0.25f, -1.5f, 3e38f, inf, -inf, nan, 1e-30f};
    float in0[SweepRun::kMaxFrames], in1[SweepRun::kMaxFrames], out[2][SweepRun::kMaxFrames];
    for (int32_t round = 0; round < 40; ++round) {
        SweepRun narrow{};
        for (int32_t k = 0; k < SweepRun::kMaxFrames; ++k) {
            const int32_t i = round * SweepRun::kMaxFrames + k;
            narrow.phase[k] = static_cast<float>((i * 7919) % 62831) * 0.0001f;
            narrow.depth[k] = settings[i % std::size(settings)];
            narrow.frequency[k] = settings[(i / 3 + round) % std::size(settings)];
            in0[k] = samples[i % std::size(samples)];
            in1[k] = samples[(i / 2) % std::size(samples)];
        }
        SweepRun wide = narrow;
        const StereoRun run{in0, in1, out[0], out[1], SweepRun::kMaxFrames};
        // n climbs from 1 by one per round and wraps at kMaxFrames, covering short and full runs.
        const int32_t n = 1 + round % SweepRun::kMaxFrames;
        prepareSweepRunNarrow(narrow, n, run);
        prepareSweepRunWide(wide, n, run);
        ASSERT_EQ(std::memcmp(&narrow, &wide, sizeof narrow), 0) << "round " << round;
    }
}

}  // namespace
}  // namespace zelta

namespace zelta {
namespace {

using testing::referenceSignal;
using testing::StereoBuffer;

// The signal path written out frame by frame, the plain way; the effect's
// batched block loop must give exactly the same bits. The state goes back to
// its owners (which restart whatever is no longer finite) after every
// `blockSize` frames, as at the end of each block.
StereoBuffer frameByFrame(const StereoBuffer& input, float speed, float depth, float frequency, float mix,
                          std::size_t blockSize) {
    SweepFilter filter;
    filter.setSpeed(speed);
    filter.setDepth(depth);
    filter.setFrequency(frequency);
    OutputLimiter limiter;
    limiter.setRelease(75.0f, 44100.0f);
    limiter.resetGains();
    float gainL = 1.0f, gainR = 1.0f;
    // This is an equal-power mix; mix 0.7 gives wet ≈ 0.8367 and dry ≈ 0.5477.
    const float wet = std::sqrt(mix), dry = std::sqrt(1.0f - mix);
    SweepFilter::State state = filter.loadState();
    StereoBuffer output(input.size());
    for (std::size_t i = 0; i < input.size(); ++i) {
        // Non-finite input is replaced before it reaches either the filter or the dry path, and
        // the filter also gets the 1e-20 offset.
        const float xL = finiteOrZero(input.left[i]), xR = finiteOrZero(input.right[i]);
        float wL, wR;
        filter.tick(state, xL + 1e-20f, xR + 1e-20f, wL, wR);
        wL = limiter.limit(wL, gainL);
        wR = limiter.limit(wR, gainR);
        output.left[i] = dry * xL + wet * wL;
        output.right[i] = dry * xR + wet * wR;
        // Every blockSize frames the state and both gains are stored and reloaded. This is where
        // their owners restart values that are no longer finite, so the reference splits exactly
        // where render does.
        if ((i + 1) % blockSize == 0) {
            filter.storeState(state);
            state = filter.loadState();
            limiter.storeGains({gainL, gainR});
            gainL = limiter.loadGains().left;
            gainR = limiter.loadGains().right;
        }
    }
    return output;
}

TEST(SweeperSignal, BlockLoopMatchesTheFrameByFrameDefinition) {
    struct Settings {
        float speed, depth, frequency, mix;
    };
    // The last row drives the filter unstable, so its state overflows and
    // restarts at block ends.
    const Settings table[] = {{0.65f, 0.8f, 0.3f, 0.7f}, {1.0f, 1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.5f},
                              {0.2f, 0.95f, 0.7f, 0.3f}, {0.65f, 0.8f, 10.0f, 0.7f}};
    StereoBuffer input = referenceSignal(9000);
    // The left input then peaks near 4 × 0.7 = 2.8.
    for (std::size_t i = 0; i < input.size(); ++i) input.left[i] *= 4.0f;  // drive the limiter too
    for (const auto& s : table) {
        // Each block size is checked against a reference that hands state back at the same frames.
        for (int32_t block : {1, 31, 32, 33, 512}) {
            const StereoBuffer expected =
                frameByFrame(input, s.speed, s.depth, s.frequency, s.mix, static_cast<std::size_t>(block));
            SweeperEffect fresh(nullptr);
            fresh.setParameter(SweeperEffect::kLfoSpeed, s.speed);
            fresh.setParameter(SweeperEffect::kDepth, s.depth);
            fresh.setParameter(SweeperEffect::kFrequency, s.frequency);
            fresh.setParameter(SweeperEffect::kMix, s.mix);
            EXPECT_TRUE(render(fresh, input, block).bitIdentical(expected))
                << "speed " << s.speed << " frequency " << s.frequency << " block " << block;
        }
    }
}

}  // namespace
}  // namespace zelta

namespace zelta {
namespace {

using testing::StereoBuffer;

// Inputs within +-1 of the kinds that excite the filter most: full-scale
// noise, DC, an impulse train and a square wave (both channels alike).
StereoBuffer boundedSignal(int kind, std::size_t frames) {
    // Right is always the negated left. The noise keeps the top 24 bits of a linear congruential
    // step, so (seed >> 8) / 2^23 − 1 lies in [−1, 1). The impulse repeats every 441 frames and
    // the square flips every 50.
    StereoBuffer b(frames);
    uint32_t seed = 99;
    for (std::size_t i = 0; i < frames; ++i) {
        float x = 0.0f;
        switch (kind) {
            case 0:
                seed = seed * 1664525u + 1013904223u;
                x = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
                break;
            case 1:
                x = 1.0f;
                break;
            case 2:
                x = i % 441 == 0 ? 1.0f : 0.0f;
                break;
            default:
                x = (i / 50) % 2 == 0 ? 1.0f : -1.0f;
                break;
        }
        b.left[i] = x;
        b.right[i] = -x;
    }
    return b;
}

// With the cutoff at the LFO peak close to 1 the resonance grows without
// bound; whatever the filter hands over, the limiter leaves it at about 1,
// so the equal-power mix of two signals within +-1 stays within sqrt(2).
TEST(SweeperSignal, OutputStaysWithinSqrtTwoForEveryInRangeSetting) {
    const float speeds[] = {0.0f, 0.65f, 1.0f};  // 13 000 frames pass the LFO peak even at 0
    const float depths[] = {0.0f, 0.5f, 0.8f, 0.95f, 0.99f, 1.0f};
    const float frequencies[] = {0.0f, 0.3f, 0.9f, 1.0f};
    const float mixes[] = {0.0f, 0.5f, 1.0f};
    const float powers[] = {0.0f, 1.0f};
    // With both inputs within ±1, dry + wet peaks at 2 × sqrt(0.5) ≈ 1.414 at mix 0.5. The 4e-7
    // relative margin allows for rounding.
    const float bound = std::sqrt(2.0f) * (1.0f + 4e-7f);
    // 3 × 6 × 4 × 3 × 2 = 432 settings per signal, giving 1728 renders of 13000 frames in all.
    for (int kind = 0; kind < 4; ++kind) {
        const StereoBuffer input = boundedSignal(kind, 13000);
        for (float speed : speeds)
            for (float depth : depths)
                for (float frequency : frequencies)
                    for (float mix : mixes)
                        for (float power : powers) {
                            SweeperEffect effect(nullptr);
                            const float values[] = {speed, depth, frequency, mix, power};
                            // The values go to indices 0 to 4 in the order speed, depth,
                            // frequency, mix and power.
                            for (int32_t i = 0; i < SweeperEffect::kNumParameters; ++i)
                                effect.setParameter(i, values[i]);
                            const StereoBuffer output = render(effect, input, 256);
                            float peak = 0.0f;
                            for (std::size_t i = 0; i < output.size(); ++i)
                                peak = std::max({peak, std::fabs(output.left[i]), std::fabs(output.right[i])});
                            ASSERT_LE(peak, bound) << "signal " << kind << " speed " << speed << " depth " << depth
                                                   << " frequency " << frequency << " mix " << mix << " power "
                                                   << power;
                        }
    }
}

// Past the table's end the gain target is the reciprocal itself.
TEST(SweeperSignal, LimiterLeavesAnySaturatedSampleAtAboutOne) {
    // For every |s| ≥ 8 probed here, the target gain is exactly 1 / |s|, so the scaled sample lies
    // within 1e-6 of 1.
    OutputLimiter limiter;
    limiter.setRelease(75.0f, 44100.0f);
    for (float s : {8.0f, 9.5f, 100.0f, 3.7e5f, 1e20f, 3e38f, -8.0f, -1e30f}) {
        EXPECT_EQ(limiter.targetGain(s), 1.0f / std::fabs(s)) << s;
        EXPECT_LE(std::fabs(s * limiter.targetGain(s)), 1.0f + 1e-6f) << s;
    }
    // Wet samples whose cubic overflows, and non-finite ones, come out silent.
    for (float x : {1e13f, -1e20f, std::numeric_limits<float>::max(), std::numeric_limits<float>::infinity(),
                    std::numeric_limits<float>::quiet_NaN()}) {
        // 1e13 cubed is 1e39, past float's 3.4e38; such samples and non-finite ones must come out
        // as 0 with the gain left at 1.
        float gain = 1.0f;
        EXPECT_EQ(limiter.limit(x, gain), 0.0f) << x;
        EXPECT_EQ(gain, 1.0f) << x;
    }
}

// However fast the LFO is asked to run, its phase stays on the circle (so
// the fast sine never sees an argument it cannot reduce) and the output
// stays finite.
TEST(SweeperSignal, LfoPhaseStaysOnTheCircleForAnySpeed) {
    // One effect renders the same 2000 frames in blocks of 1, then 37, then 512, and the phase is
    // checked after each render.
    const float speeds[] = {5000.0f, 4.9e4f, 1e6f, 1e30f, std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::infinity()};
    const StereoBuffer input = referenceSignal(2000);
    for (float speed : speeds) {
        SweeperEffect effect(nullptr);
        effect.setParameter(SweeperEffect::kLfoSpeed, speed);
        for (int32_t block : {1, 37, 512}) {
            const StereoBuffer output = render(effect, input, block);
            const float phase = effect.filter().loadState().phase;
            EXPECT_TRUE(phase >= 0.0f && phase < kSweepCircle) << speed << " " << phase;
            for (std::size_t i = 0; i < output.size(); ++i)
                ASSERT_TRUE(std::isfinite(output.left[i]) && std::isfinite(output.right[i])) << speed << " " << i;
        }
    }
}

}  // namespace
}  // namespace zelta
