#pragma once
// What the three effects' block loops share: a stretch of stereo frames, the
// one way of writing a result (over the output, or added to it), the Power
// bypass, and the splitting of a block where Power changes.
//
// Audio thread only. The host may pass the same buffers as inputs and
// outputs: every frame reads a channel's input before it writes that
// channel's output.

#include <cstdint>
#include <cstring>

namespace zelta {

inline uint32_t bitsOf(float x) noexcept {
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

struct StereoRun {
    const float* in0;
    const float* in1;
    float* out0;
    float* out1;
    int32_t frames;

    StereoRun part(int32_t at, int32_t count) const noexcept {
        return {in0 + at, in1 + at, out0 + at, out1 + at, count};
    }

    // Frame k's result: written over the output, or added to what the host
    // left there.
    template <bool Accumulate>
    void write(int32_t k, float left, float right) const noexcept {
        if constexpr (Accumulate) {
            out0[k] += left;
            out1[k] += right;
        } else {
            out0[k] = left;
            out1[k] = right;
        }
    }

    // Bypassed frames pass the input bit for bit (copied, or added).
    template <bool Accumulate>
    void bypass() const noexcept {
        for (int32_t k = 0; k < frames; ++k) write<Accumulate>(k, in0[k], in1[k]);
    }
};

// Hands the block to `process` (run, bypassed) in runs of at most `maxRun`
// frames that share one Power reading. `readPower` is called once for each
// frame, in the frames' order, so a switch from another thread takes effect
// at a frame boundary; a run ends wherever the reading changes, and
// `isBypassed` (reading) tells what the run does.
template <class ReadPower, class IsBypassed, class Process>
void forEachPowerRun(const StereoRun& block, int32_t maxRun, ReadPower readPower, IsBypassed isBypassed,
                     Process process) noexcept {
    if (block.frames <= 0) return;
    int32_t start = 0;
    float power = readPower();
    for (;;) {
        const int32_t limit = block.frames - start > maxRun ? start + maxRun : block.frames;
        int32_t end = start + 1;
        float next = power;
        while (end < limit && bitsOf(next = readPower()) == bitsOf(power)) ++end;
        process(block.part(start, end - start), isBypassed(power));
        if (end >= block.frames) return;
        // Frame `end` has been read already unless the run stopped at its
        // length limit.
        power = end < limit ? next : readPower();
        start = end;
    }
}

}  // namespace zelta
