/*
 * Fills the reciprocal gain table and derives the per-frame release fraction from a release time.
 */
#include "effects/sweeper/OutputLimiter.h"

namespace zelta {

OutputLimiter::OutputLimiter() : table(new float[kTableSize]) {
    for (int k = 0; k < kTableSize; ++k) {
        // Position k stands for k/4096, matching kTableScale, so k = 8192 stores 0.5.
        const double x = k * 0.000244140625;
        table[k] = static_cast<float>(x < 1.0 ? 1.0 : 1.0 / x);
    }
}

void OutputLimiter::setRelease(float timeMs, float sampleRate) {
    // Over n = timeMs*rate/1000 frames, (1 - c)^n leaves 0.001 of the gap.
    releaseCoefficient = 1.0 - std::pow(0.001, 1.0 / (static_cast<double>(timeMs) * sampleRate * 0.001));
}

}  // namespace zelta
