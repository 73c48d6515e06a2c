// Nanoseconds per stereo frame of each effect's audio entry at two block
// sizes, with default parameters, called through the record as a host does:
// processReplacing for the effects that announce it, process (accumulating)
// for the tremolo, which does not. The sweeper with its power switch off
// gives the cost of the bypass path alone.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "effects/phaser/PhaserEffect.h"
#include "effects/sweeper/SweeperEffect.h"
#include "effects/tremolo/TremoloEffect.h"

namespace {

using zelta::AEffect;

intptr_t silentHost(AEffect*, int32_t, int32_t, intptr_t, void*, float) { return 0; }

// A stereo block of program material: two detuned tones with a little noise,
// well inside full scale.
struct StereoBlock {
    explicit StereoBlock(int frames) : left(frames), right(frames), outLeft(frames), outRight(frames) {
        uint32_t noise = 12345;
        for (int i = 0; i < frames; ++i) {
            noise = noise * 1664525u + 1013904223u;
            const float n = static_cast<float>(noise >> 8) / 16777216.0f - 0.5f;
            left[i] = 0.4f * std::sin(0.031f * i) + 0.05f * n;
            right[i] = 0.4f * std::sin(0.029f * i) - 0.05f * n;
        }
        inputs[0] = left.data();
        inputs[1] = right.data();
        outputs[0] = outLeft.data();
        outputs[1] = outRight.data();
    }
    std::vector<float> left, right, outLeft, outRight;
    float* inputs[2];
    float* outputs[2];
};

template <class Effect>
void runEntry(benchmark::State& state, bool replacing, int32_t powerIndex = -1, float powerValue = 0.0f) {
    const int frames = static_cast<int>(state.range(0));
    auto effect = std::make_unique<Effect>(&silentHost);
    if (powerIndex >= 0) effect->setParameter(powerIndex, powerValue);
    AEffect* record = effect->getAEffect();
    StereoBlock block(frames);
    const auto entry = replacing ? record->processReplacing : record->process;
    for (auto _ : state) {
        entry(record, block.inputs, block.outputs, frames);
        benchmark::DoNotOptimize(block.outLeft.data());
        benchmark::DoNotOptimize(block.outRight.data());
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_frame"] = benchmark::Counter(
        static_cast<double>(frames) * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void SweeperReplacing(benchmark::State& state) { runEntry<zelta::SweeperEffect>(state, true); }
void PhaserReplacing(benchmark::State& state) { runEntry<zelta::PhaserEffect>(state, true); }
void TremoloProcess(benchmark::State& state) { runEntry<zelta::TremoloEffect>(state, false); }
void SweeperBypassReplacing(benchmark::State& state) {
    runEntry<zelta::SweeperEffect>(state, true, zelta::SweeperEffect::kPower, 1.0f);
}

}  // namespace

BENCHMARK(SweeperReplacing)->Arg(64)->Arg(512);
BENCHMARK(PhaserReplacing)->Arg(64)->Arg(512);
BENCHMARK(TremoloProcess)->Arg(64)->Arg(512);
BENCHMARK(SweeperBypassReplacing)->Arg(64)->Arg(512);
