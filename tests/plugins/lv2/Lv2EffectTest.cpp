// The audio adapter itself: what reaches the effect's setParameter from the
// control ports, block by block.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "effects/sweeper/SweeperEffect.h"
#include "plugins/lv2/Lv2Effect.h"

namespace zelta::testing {
namespace {

// The sweeper, recording every value its setParameter receives.
class RecordingSweeper : public SweeperEffect {
public:
    using SweeperEffect::SweeperEffect;
    void setParameter(int32_t index, float value) noexcept override {
        received.push_back({index, value});
        SweeperEffect::setParameter(index, value);
    }
    struct Call {
        int32_t index;
        float value;
    };
    std::vector<Call> received;
};

struct ControlCase {
    const char* label;
    std::vector<float> depthPerBlock;  // the Depth port's value before each block
    std::vector<float> expectedCalls;  // what Depth's setParameter receives, in order
};

const float kNaN = std::numeric_limits<float>::quiet_NaN();

const ControlCase kCases[] = {
    {"the default is not sent", {0.8f, 0.8f, 0.8f}, {}},
    {"a change is sent once", {0.8f, 0.3f, 0.3f, 0.3f}, {0.3f}},
    {"every change, back and forth", {0.3f, 0.5f, 0.3f, 0.3f}, {0.3f, 0.5f, 0.3f}},
    {"NaN is sent once, not every block", {kNaN, kNaN, 0.2f}, {kNaN, 0.2f}},
};

class Lv2EffectControls : public ::testing::TestWithParam<ControlCase> {};

TEST_P(Lv2EffectControls, SendsEachChangedValueOnceBeforeItsBlock) {
    lv2::Lv2Effect<RecordingSweeper> adapter(48000.0);
    std::vector<float> controls(SweeperEffect::kNumParameters);
    for (int32_t i = 0; i < SweeperEffect::kNumParameters; ++i) {
        controls[static_cast<size_t>(i)] = SweeperEffect::kParameters[static_cast<size_t>(i)].defaultValue;
        adapter.connect(lv2::controlPort(i), &controls[static_cast<size_t>(i)]);
    }
    std::vector<float> left(64, 0.25f), right(64, -0.25f), outLeft(64), outRight(64);
    adapter.connect(lv2::kInputLeft, left.data());
    adapter.connect(lv2::kInputRight, right.data());
    adapter.connect(lv2::kOutputLeft, outLeft.data());
    adapter.connect(lv2::kOutputRight, outRight.data());
    adapter.activate();

    for (float depth : GetParam().depthPerBlock) {
        controls[SweeperEffect::kDepth] = depth;
        adapter.run(64);
    }
    const auto& received = adapter.getEffect().received;
    ASSERT_EQ(received.size(), GetParam().expectedCalls.size());
    for (size_t i = 0; i < received.size(); ++i) {
        EXPECT_EQ(received[i].index, SweeperEffect::kDepth);
        const float want = GetParam().expectedCalls[i];
        if (std::isnan(want))
            EXPECT_TRUE(std::isnan(received[i].value));
        else
            EXPECT_EQ(received[i].value, want);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Lv2EffectControls, ::testing::ValuesIn(kCases));

// A host may connect the audio ports late or not at all before a run: the
// controls still apply, and nothing is read or written.
TEST(Lv2EffectPorts, RunsWithoutAudioPortsAndAppliesTheControls) {
    lv2::Lv2Effect<RecordingSweeper> adapter(44100.0);
    float mix = 0.25f;
    adapter.connect(lv2::controlPort(SweeperEffect::kMix), &mix);
    adapter.connect(lv2::controlPort(SweeperEffect::kNumParameters), &mix);  // past the last port: ignored
    adapter.run(128);
    ASSERT_EQ(adapter.getEffect().received.size(), 1u);
    EXPECT_EQ(adapter.getEffect().getParameter(SweeperEffect::kMix), 0.25f);
}

}  // namespace
}  // namespace zelta::testing
