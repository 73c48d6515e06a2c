/*
 * Checks the Renderer that pushes audio through a plug-in block by block. Tests with the Glidra
 * sweeper show the output does not change with block size, accumulating into zeroed buffers equals
 * replacing, and mono input is doubled to stereo. Tests with the probe plug-in check channel
 * mapping, the choice between process and processReplacing, the order of host calls, and the
 * refusal of records with unusable channel counts. The built-in test signal is checked last for
 * determinism, stereo content and level.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/tools/ProbeSupport.h"
#include "tests/tools/RenderFixtures.h"
#include "tools/render/Renderer.h"
#include "tools/render/TestSignal.h"

namespace zelta::testing {
namespace {

using render::AudioBuffer;

// Compares raw bytes, so +0 and -0 differ; stricter than comparing values.
bool bitIdentical(const AudioBuffer& a, const AudioBuffer& b) {
    return a.channels == b.channels && a.samples.size() == b.samples.size() &&
           std::memcmp(a.samples.data(), b.samples.data(), a.samples.size() * sizeof(float)) == 0;
}

// One second of the built-in signal: 44100 frames, a multiple of none of the
// block sizes below, so every run ends on a short block.
const AudioBuffer& groove() {
    // Built once on first use and shared by every test that calls groove().
    static const AudioBuffer signal = render::makeTestSignal(44100, 1.0);
    return signal;
}

TEST(Renderer, SweeperOutputDoesNotDependOnTheBlockSize) {
    const std::vector<std::vector<ParameterValue>> settings = {
        {},                                   // defaults
        {{0, 1.0f}, {1, 1.0f}, {3, 0.3f}},    // fast, fully resonant, mostly dry
    };
    for (const auto& parameters : settings) {
        // Block 512 is the reference; blocks of 1, 64 and 1000 must match it bit for bit, so
        // whatever the sweeper carries across blocks must not depend on where block edges fall.
        const AudioBuffer reference = renderThrough("Glidra", groove(), 512, false, parameters);
        ASSERT_EQ(reference.frames(), groove().frames());
        EXPECT_FALSE(bitIdentical(reference, groove())) << "the effect must be audible for this test to mean much";
        for (const int32_t block : {1, 64, 1000}) {
            SCOPED_TRACE("block " + std::to_string(block));
            EXPECT_TRUE(bitIdentical(renderThrough("Glidra", groove(), block, false, parameters), reference));
        }
    }
}

TEST(Renderer, AccumulatingIntoZeroedBuffersMatchesReplacing) {
    const AudioBuffer replaced = renderThrough("Glidra", groove(), 256, false);
    const AudioBuffer accumulated = renderThrough("Glidra", groove(), 256, true);
    ASSERT_EQ(accumulated.samples.size(), replaced.samples.size());
    // Compared as values: 0 + -0 is +0, which is the same sample.
    for (std::size_t i = 0; i < replaced.samples.size(); ++i)
        ASSERT_EQ(accumulated.samples[i], replaced.samples[i]) << "sample " << i;
}

TEST(Renderer, MonoInputIsFedToBothChannelsAndComesOutStereo) {
    const AudioBuffer mono = makeSignal(1, 5000);
    // Each mono sample is written twice, giving interleaved frames whose two channels are equal.
    AudioBuffer doubled{mono.sampleRate, 2, {}};
    for (const float x : mono.samples) doubled.samples.insert(doubled.samples.end(), {x, x});

    const AudioBuffer fromMono = renderThrough("Glidra", mono, 512);
    EXPECT_EQ(fromMono.channels, 2);
    EXPECT_EQ(fromMono.frames(), mono.frames());
    // A mono source must give exactly what the plug-in gives for the same samples in both
    // channels.
    EXPECT_TRUE(bitIdentical(fromMono, renderThrough("Glidra", doubled, 512)));
}

// How sources of one or two channels meet plug-ins of other shapes. The probe
// copies input k to output k (input 0 when it has fewer) and adds when it
// accumulates, so stale output buffers would show.
struct Layout {
    // Channel counts and flags the probe is configured with.
    int32_t pluginInputs, pluginOutputs, flags;
    // Asks for the accumulating entry even when the probe can replace.
    bool forceAccumulate;
    int32_t sourceChannels;
    int32_t expectedChannels;
    // Whether the renderer must choose processReplacing.
    bool expectReplacing;
    // Expected output channel c from source frame values left, right.
    float (*expected)(int32_t channel, float left, float right);
};

TEST(Renderer, MapsChannelsAndChoosesTheProcessingEntry) {
    // Unary plus turns each capture-less lambda into the plain function pointer the Layout field
    // holds.
    const auto straight = +[](int32_t c, float l, float r) { return c == 0 ? l : r; };
    const auto mean = +[](int32_t, float l, float r) { return 0.5f * (l + r); };
    const auto silent = +[](int32_t, float, float) { return 0.0f; };
    // Replacing is used only when flagged and not forced; a mono source feeds both inputs of a
    // stereo plug-in; a stereo source on a one-input plug-in gets the mean, e.g. left 0.2 and
    // right 0.4 give 0.3, and a single output is widened back to two channels; a plug-in with no
    // inputs gives silence.
    const Layout cases[] = {
        {2, 2, effFlagsCanReplacing, false, 2, 2, true, straight},
        {2, 2, effFlagsCanReplacing, true, 2, 2, false, straight},
        {2, 2, 0, false, 2, 2, false, straight},
        {2, 2, effFlagsCanReplacing, false, 1, 2, true, straight},
        {1, 1, effFlagsCanReplacing, false, 1, 1, true, straight},
        {1, 1, 0, false, 2, 2, false, mean},
        {1, 2, effFlagsCanReplacing, false, 2, 2, true, mean},
        {0, 2, effFlagsCanReplacing, false, 2, 2, true, silent},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.pluginInputs << " in, " << c.pluginOutputs << " out, flags "
                                          << c.flags << (c.forceAccumulate ? ", forced accumulate" : "")
                                          << ", source channels " << c.sourceChannels);
        Probe probe(c.pluginInputs, c.pluginOutputs, c.flags);
        std::string error;
        auto effect = host::HostedEffect::create(probe.library->entry(), error);
        ASSERT_TRUE(effect) << error;
        render::prepareEffect(*effect, 44100, 100);
        auto renderer = render::Renderer::create(*effect, c.sourceChannels, 100, c.forceAccumulate, error);
        ASSERT_TRUE(renderer) << error;
        EXPECT_EQ(renderer->outputChannels(), c.expectedChannels);
        EXPECT_EQ(renderer->usesReplacing(), c.expectReplacing);

        const AudioBuffer input = makeSignal(c.sourceChannels, 250);
        render::BufferSource source(input);
        render::BufferSink sink(input.sampleRate, renderer->outputChannels());
        ASSERT_TRUE(renderer->render(source, sink, nullptr, error)) << error;
        // The instance is closed before the log is read so that "mains 0" and "close" are in it;
        // the Probe's library handle keeps the log alive.
        effect.reset();

        const AudioBuffer& output = sink.result();
        ASSERT_EQ(output.frames(), input.frames());
        for (int64_t i = 0; i < input.frames(); ++i) {
            const float left = input.at(i, 0);
            // For a mono source right is the same sample as left.
            const float right = input.at(i, c.sourceChannels - 1);
            for (int32_t channel = 0; channel < output.channels; ++channel)
                ASSERT_EQ(output.at(i, channel), c.expected(channel, left, right)) << "frame " << i;
        }
        const std::string entry = c.expectReplacing ? "replace" : "process";
        // 250 frames in blocks of 100 give two full blocks and one of 50.
        const std::vector<std::string> expectedCalls = {"open",      "rate 44100",  "block 100",
                                                        "mains 1",   entry + " 100", entry + " 100",
                                                        entry + " 50", "mains 0",   "close"};
        EXPECT_EQ(probe.lifecycle(), expectedCalls);
    }
}

TEST(Renderer, RefusesRecordsNoHostCouldServe) {
    const struct {
        int32_t inputs, outputs;
        const char* error;
    } cases[] = {
        {2, 0, "the plug-in has no audio outputs"},
        {-1, 2, "reports -1 inputs and 2 outputs, which cannot be served"},
        {2, 65, "reports 2 inputs and 65 outputs"},
    };
    for (const auto& c : cases) {
        Probe probe(c.inputs, c.outputs, effFlagsCanReplacing);
        std::string error;
        auto effect = host::HostedEffect::create(probe.library->entry(), error);
        // Creating the hosted effect succeeds for each case; only Renderer::create refuses.
        ASSERT_TRUE(effect) << error;
        EXPECT_FALSE(render::Renderer::create(*effect, 2, 64, false, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(TestSignal, IsDeterministicStereoAndBelowFullScale) {
    const AudioBuffer first = render::makeTestSignal();
    EXPECT_EQ(first.channels, 2);
    EXPECT_EQ(first.sampleRate, 44100);
    // The default signal is four seconds at 44100 Hz.
    EXPECT_EQ(first.frames(), 4 * 44100);
    EXPECT_TRUE(bitIdentical(first, render::makeTestSignal()));
    float peak = 0.0f;
    int64_t channelsDiffer = 0;
    for (int64_t i = 0; i < first.frames(); ++i) {
        peak = std::max({peak, std::abs(first.at(i, 0)), std::abs(first.at(i, 1))});
        // Counts frames whose channels differ; more than half must, so the signal is not one
        // channel copied.
        channelsDiffer += first.at(i, 0) != first.at(i, 1);
    }
    EXPECT_GT(peak, 0.25f);
    EXPECT_LT(peak, 1.0f);
    EXPECT_GT(channelsDiffer, first.frames() / 2) << "a stereo signal, not mono twice";
}

}  // namespace
}  // namespace zelta::testing
