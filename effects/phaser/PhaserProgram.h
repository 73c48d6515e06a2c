#pragma once
// One entry of the phaser's program bank: six parameter values and a name.
// The bank doubles as the edit buffer, so the values are written by
// setParameter on whatever thread a change arrives and read by setProgram:
// each is a relaxed atomic.

#include <array>
#include <cstdint>

#include "frame/SharedFloat.h"
#include "frame/TextCopy.h"

namespace zelta {

struct PhaserProgram {
    static constexpr int32_t kNumValues = 6;
    static constexpr std::size_t kNameCapacity = 32;  // 31 characters and the terminator
    static constexpr std::array<float, kNumValues> kDefaultValues{0.04f, 0.7f, 0.7f, 0.5f, 0.5f, 0.0f};

    PhaserProgram() {
        for (int32_t i = 0; i < kNumValues; ++i) values[i].set(kDefaultValues[i]);
    }

    void assign(const char* newName, const std::array<float, kNumValues>& newValues) {
        copyTextBounded(name, newName, kNameCapacity);
        for (int32_t i = 0; i < kNumValues; ++i) values[i].set(newValues[i]);
    }

    std::array<SharedFloat, kNumValues> values;
    char name[kNameCapacity] = {};
};

}  // namespace zelta
