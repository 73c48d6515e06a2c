#pragma once
// Two input and two output channels as a host hands them to an effect, with
// helpers to fill them and to compare samples bit for bit.

#include <cstdint>
#include <cstring>
#include <vector>

namespace zelta::testing {

struct StereoBlock {
    explicit StereoBlock(int frames, float inputValue = 0.0f, float outputValue = 0.0f)
        : inLeft(frames, inputValue), inRight(frames, inputValue), outLeft(frames, outputValue),
          outRight(frames, outputValue) {}

    float** inputs() {
        inputPointers[0] = inLeft.data();
        inputPointers[1] = inRight.data();
        return inputPointers;
    }
    float** outputs() {
        outputPointers[0] = outLeft.data();
        outputPointers[1] = outRight.data();
        return outputPointers;
    }
    int frames() const { return static_cast<int>(inLeft.size()); }

    // Deterministic program material in -0.8..0.8, different per channel.
    void fillNoise(uint32_t seed) {
        for (int i = 0; i < frames(); ++i) {
            inLeft[i] = next(seed);
            inRight[i] = next(seed);
        }
    }

    std::vector<float> inLeft, inRight, outLeft, outRight;

private:
    static float next(uint32_t& seed) {
        seed = seed * 1664525u + 1013904223u;
        return (static_cast<float>(seed >> 8) / 16777216.0f - 0.5f) * 1.6f;
    }
    float* inputPointers[2] = {};
    float* outputPointers[2] = {};
};

inline uint32_t bitsOf(float x) {
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

inline float floatFromBits(uint32_t bits) {
    float x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

}  // namespace zelta::testing
