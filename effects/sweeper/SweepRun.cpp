#include "effects/sweeper/SweepRun.h"

#include "effects/common/SampleGuards.h"
#include "effects/sweeper/SweepFilter.h"

namespace zelta {
namespace {

inline void prepareFrames(SweepRun& r, int32_t n, const StereoRun& run) noexcept {
    for (int32_t k = 0; k < n; ++k) {
        r.lfo[k] = SweepFilter::lfoValue(r.phase[k]);
        r.q[k] = SweepFilter::limitResonance(r.depth[k]);
        r.f[k] = SweepFilter::limitCutoff(r.frequency[k] * r.lfo[k]);
        r.g[k] = 1.0f - r.f[k];
        r.fb[k] = SweepFilter::feedback(r.g[k], r.q[k]);
        r.cleanL[k] = finiteOrZero(run.in0[k]);
        r.cleanR[k] = finiteOrZero(run.in1[k]);
    }
}

}  // namespace

[[gnu::flatten]] void prepareSweepRunNarrow(SweepRun& r, int32_t n, const StereoRun& run) noexcept {
    prepareFrames(r, n, run);
}

// No fused multiply-add here either (-ffp-contract=off holds for every
// target), so the wide loop rounds exactly as the narrow one.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
[[gnu::flatten]] __attribute__((target("avx2"))) void prepareSweepRunWide(SweepRun& r, int32_t n,
                                                                          const StereoRun& run) noexcept {
    prepareFrames(r, n, run);
}

namespace {
bool askProcessor() noexcept {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
// Asked once, when the library loads, never on the audio thread.
const bool kWide = askProcessor();
}  // namespace

bool hasWideSweepRun() noexcept { return kWide; }
#else
void prepareSweepRunWide(SweepRun& r, int32_t n, const StereoRun& run) noexcept { prepareFrames(r, n, run); }
bool hasWideSweepRun() noexcept { return false; }
#endif

void prepareSweepRun(SweepRun& r, int32_t n, const StereoRun& run) noexcept {
    if (hasWideSweepRun())
        prepareSweepRunWide(r, n, run);
    else
        prepareSweepRunNarrow(r, n, run);
}

}  // namespace zelta
