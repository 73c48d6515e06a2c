/*
 * Owns two sample vectors and a two-entry pointer array in the float** shape the effects' audio
 * entries take. Also builds a fixed stereo test signal from two saws and a repeating decaying
 * pulse.
 */
#pragma once
// Stereo buffers for driving an effect's audio entries directly.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace zelta::testing {

struct StereoBuffer {
    std::vector<float> left;
    std::vector<float> right;
    float* channels[2];

    explicit StereoBuffer(std::size_t frames, float value = 0.0f) : left(frames, value), right(frames, value) {
        point();
    }
    StereoBuffer(const StereoBuffer& other) : left(other.left), right(other.right) { point(); }
    StereoBuffer& operator=(const StereoBuffer& other) {
        left = other.left;
        right = other.right;
        point();
        return *this;
    }
    // Re-aims the pointer array at this object's own vectors. The copy constructor and assignment
    // call it because a copied array would still point into the source buffer.
    void point() {
        channels[0] = left.data();
        channels[1] = right.data();
    }
    float** data() { return channels; }
    std::size_t size() const { return left.size(); }
    // memcmp compares raw bits, so −0 and 0 count as different and identical NaN patterns count as
    // equal.
    bool bitIdentical(const StereoBuffer& other) const {
        return size() == other.size() && std::memcmp(left.data(), other.left.data(), size() * sizeof(float)) == 0 &&
               std::memcmp(right.data(), other.right.data(), size() * sizeof(float)) == 0;
    }
};

// A deterministic test signal: two detuned saws and a decaying pulse.
inline StereoBuffer referenceSignal(std::size_t frames) {
    StereoBuffer b(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const float t = static_cast<float>(i);
        const float sawA = std::fmod(t * 0.0125f, 1.0f) * 2.0f - 1.0f;
        const float sawB = std::fmod(t * 0.0091f, 1.0f) * 2.0f - 1.0f;
        const float pulse = (i % 4410 < 200) ? std::exp(-static_cast<float>(i % 4410) * 0.02f) : 0.0f;
        b.left[i] = 0.4f * sawA + 0.3f * pulse;
        b.right[i] = 0.4f * sawB - 0.3f * pulse;
    }
    return b;
}

}  // namespace zelta::testing
