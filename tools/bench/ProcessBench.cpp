// Nanoseconds per stereo frame of each effect's audio entry, called through
// the record as a host does: processReplacing for the effects that announce
// it, process (accumulating) for the tremolo, which does not.
//
// First, side by side: each of ours and the comparable effects Linux users
// already have (mda's RezFilter for the sweeper, swh's LFO Phaser for the
// phaser, loaded through lilv when installed), all in 512-frame blocks of the
// same program material, measured in interleaved rounds so that a machine
// busy with other work slows every subject alike; then the ratios ours/peer:
// the median of the rounds' own ratios, and the ratio of the fastest rounds
// (the steadier figure when other programs share the processor's cores).
// Then the Google Benchmark cases of ours at two block sizes (and the
// sweeper's bypass path alone).
//
// Options of ours (the rest go to Google Benchmark):
//   --rounds=N       side-by-side rounds (default 25; 0 leaves them out)
//   --compare-only   only the side-by-side figures

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <ctime>
#include <string>
#include <vector>

#include "effects/phaser/PhaserEffect.h"
#include "effects/sweeper/SweeperEffect.h"
#include "effects/tremolo/TremoloEffect.h"
#include "tools/bench/PeerEffects.h"

namespace {

using zelta::AEffect;

constexpr int kBlockFrames = 512;
constexpr double kSampleRate = 44100.0;
// Blocks per timed run of one subject in one round (about 2 to 5 ms).
constexpr int kBlocksPerRun = 400;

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

// ---- Google Benchmark cases ------------------------------------------------------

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

// ---- side by side ------------------------------------------------------------------

struct Subject {
    std::string label;
    std::function<void()> processBlock;  // one block of kBlockFrames
    std::vector<double> nsPerFrame;      // one figure per round
};

template <class Effect>
struct OurEffect {
    explicit OurEffect(bool replacing_) : effect(std::make_unique<Effect>(&silentHost)), replacing(replacing_) {}
    void process(StereoBlock& block) {
        AEffect* record = effect->getAEffect();
        (replacing ? record->processReplacing : record->process)(record, block.inputs, block.outputs, kBlockFrames);
    }
    std::unique_ptr<Effect> effect;
    bool replacing;
};

double median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}

// The processor time of this thread, so that time spent waiting while other
// programs run on a shared machine does not count.
double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

double timedRun(Subject& subject, StereoBlock& block) {
    const double start = threadSeconds();
    for (int i = 0; i < kBlocksPerRun; ++i) {
        subject.processBlock();
        benchmark::DoNotOptimize(block.outLeft.data());
        benchmark::DoNotOptimize(block.outRight.data());
        benchmark::ClobberMemory();
    }
    return (threadSeconds() - start) * 1e9 / (double{kBlocksPerRun} * kBlockFrames);
}

// The peers and the settings they run with. RezFilter runs at its own
// defaults, where its LFO sweeps the resonant low-pass as the sweeper's does
// (its envelope follower on as well). The LFO Phaser is mono, so a stereo
// frame takes two instances, as on a host's stereo track; its LFO turns at
// 1 Hz with feedback 0.5, near the phaser's own default sweep and feedback,
// and its depth and spread stay at their defaults.
const zelta::bench::PeerDescription kRezFilter{"RezFilter", "http://drobilla.net/plugins/mda/RezFilter", "mda-lv2", {}};
const zelta::bench::PeerDescription kLfoPhaser{"LFO Phaser x2",
                                        "http://plugin.org.uk/swh-plugins/lfoPhaser",
                                        "swh-lv2",
                                        {{"lfo_rate", 1.0f}, {"fb", 0.5f}}};

void compareSideBySide(int rounds) {
    StereoBlock block(kBlockFrames);
    OurEffect<zelta::SweeperEffect> glidra(true);
    OurEffect<zelta::PhaserEffect> varnix(true);
    OurEffect<zelta::TremoloEffect> wobbel(false);
    std::vector<Subject> subjects;
    subjects.push_back({"Glidra", [&] { glidra.process(block); }, {}});
    subjects.push_back({"Varnix", [&] { varnix.process(block); }, {}});
    subjects.push_back({"Wobbel", [&] { wobbel.process(block); }, {}});

    zelta::bench::PeerHost peers;
    std::vector<std::unique_ptr<zelta::bench::PeerEffect>> loaded;
    struct Pair {
        size_t ours;
        size_t peer;
        double goal;
    };
    std::vector<Pair> pairs;
    std::vector<std::string> notes;
    const struct {
        const zelta::bench::PeerDescription* description;
        size_t ours;
        double goal;
    } wanted[] = {{&kRezFilter, 0, 0.9}, {&kLfoPhaser, 1, 0.8}};
    for (const auto& w : wanted) {
        std::string why;
        auto peer = peers.load(*w.description, kSampleRate, block.inputs, block.outputs, why);
        if (!peer) {
            notes.push_back(std::string(w.description->label) + " (" + w.description->package + ") skipped: " + why);
            continue;
        }
        zelta::bench::PeerEffect* effect = peer.get();
        loaded.push_back(std::move(peer));
        pairs.push_back({w.ours, subjects.size(), w.goal});
        subjects.push_back({std::string(w.description->label) + " (" + w.description->package + ")",
                            [effect] { effect->run(kBlockFrames); }, {}});
    }

    // One round untimed, to warm caches and branch predictors; then each
    // round starts with the next subject, so that no subject always runs
    // right after the same other one.
    for (Subject& subject : subjects) timedRun(subject, block);
    for (int round = 0; round < rounds; ++round) {
        for (size_t k = 0; k < subjects.size(); ++k) {
            Subject& subject = subjects[(k + static_cast<size_t>(round)) % subjects.size()];
            subject.nsPerFrame.push_back(timedRun(subject, block));
        }
    }

    std::printf("Side by side: %d-frame blocks at %.0f Hz, %d interleaved rounds of %d blocks each (thread CPU time)\n",
                kBlockFrames, kSampleRate, rounds, kBlocksPerRun);
    std::printf("%-28s %12s %12s\n", "ns per stereo frame", "median", "fastest");
    for (const Subject& subject : subjects)
        std::printf("%-28s %12.2f %12.2f\n", subject.label.c_str(), median(subject.nsPerFrame),
                    *std::min_element(subject.nsPerFrame.begin(), subject.nsPerFrame.end()));
    if (!pairs.empty()) std::printf("%-28s %12s %12s %12s\n", "ours / peer", "median", "fastest", "goal");
    for (const Pair& pair : pairs) {
        const Subject& ours = subjects[pair.ours];
        const Subject& peer = subjects[pair.peer];
        std::vector<double> ratios;
        for (size_t r = 0; r < ours.nsPerFrame.size(); ++r) ratios.push_back(ours.nsPerFrame[r] / peer.nsPerFrame[r]);
        const double fastest = *std::min_element(ours.nsPerFrame.begin(), ours.nsPerFrame.end()) /
                               *std::min_element(peer.nsPerFrame.begin(), peer.nsPerFrame.end());
        const std::string name = ours.label + " / " + peer.label.substr(0, peer.label.find(" ("));
        std::printf("%-28s %12.3f %12.3f %9s%.2f\n", name.c_str(), median(ratios), fastest, "<= ", pair.goal);
    }
    for (const std::string& note : notes) std::printf("%s\n", note.c_str());
    if (!notes.empty())
        std::printf("The peers are Debian's packages: apt-get install mda-lv2 swh-lv2 (see README.md).\n");
    std::printf("\n");
    std::fflush(stdout);
}

}  // namespace

BENCHMARK(SweeperReplacing)->Arg(64)->Arg(512);
BENCHMARK(PhaserReplacing)->Arg(64)->Arg(512);
BENCHMARK(TremoloProcess)->Arg(64)->Arg(512);
BENCHMARK(SweeperBypassReplacing)->Arg(64)->Arg(512);

int main(int argc, char** argv) {
    int rounds = 25;
    bool compareOnly = false;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strncmp(argv[i], "--rounds=", 9) == 0)
            rounds = std::max(0, std::atoi(argv[i] + 9));
        else if (i > 0 && std::strcmp(argv[i], "--compare-only") == 0)
            compareOnly = true;
        else
            rest.push_back(argv[i]);
    }
    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    if (benchmark::ReportUnrecognizedArguments(restCount, rest.data())) return 1;
    if (rounds > 0) compareSideBySide(rounds);
    if (!compareOnly) benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
