#pragma once
// The frame-independent part of a run of sweeper frames, computed for the
// whole run at once so that the compiler vectorises it: each frame's LFO
// value and filter settings, and the cleaned inputs. Only the recursions
// (LFO phase, filters, gain ride) stay frame by frame.
//
// Audio thread (and tests).

#include <cstdint>

#include "effects/common/StereoBlock.h"

namespace zelta {

struct SweepRun {
    static constexpr int32_t kMaxFrames = 32;

    // Per frame: the phase before its advance and the Depth and Frequency
    // values read for it.
    float phase[kMaxFrames];
    float depth[kMaxFrames];
    float frequency[kMaxFrames];

    float lfo[kMaxFrames];
    float q[kMaxFrames];
    float f[kMaxFrames];
    float g[kMaxFrames];
    float fb[kMaxFrames];
    float cleanL[kMaxFrames];
    float cleanR[kMaxFrames];
};

// Fills lfo to cleanR for frames 0 to n - 1 (n at most kMaxFrames) from
// phase, depth, frequency and the run's inputs.
void prepareSweepRun(SweepRun& r, int32_t n, const StereoRun& run) noexcept;

// The same loop compiled for every x86 processor, and for those with
// 256-bit vectors (eight frames a step instead of four). Both do the same
// single-precision operations lane by lane, so they give the same bits;
// prepareSweepRun takes the wide one where the processor has it.
void prepareSweepRunNarrow(SweepRun& r, int32_t n, const StereoRun& run) noexcept;
bool hasWideSweepRun() noexcept;
void prepareSweepRunWide(SweepRun& r, int32_t n, const StereoRun& run) noexcept;  // only if hasWideSweepRun()

}  // namespace zelta
