#pragma once
// Parameters described as data: each effect lists its parameters once
// (name as the host sees it, default value, how the value is shown) and the
// text operations read that table instead of repeating switch statements.

#include <atomic>
#include <cstdint>
#include <cstring>
#include <span>

#include "frame/EffectBase.h"

namespace zelta {

enum class DisplayKind {
    Number,       // the eight-character float text
    OnWhenZero,   // "On" for exactly 0.0, "Off" otherwise (an inverted bypass switch)
    OffWhenZero,  // "Off" for exactly 0.0, "On" otherwise (a plain power switch)
};

struct ParameterInfo {
    const char* name;  // with its leading and trailing blanks
    float defaultValue;
    DisplayKind display;
};

// Copies a zero-terminated text, terminator included.
inline void copyText(char* destination, const char* source) {
    std::memcpy(destination, source, std::strlen(source) + 1);
}

// Copies at most `capacity - 1` characters and always terminates: program
// names from a host that ignores the interface's length limit are cut instead
// of overrunning the effect's buffer.
inline void copyTextBounded(char* destination, const char* source, std::size_t capacity) {
    std::size_t length = 0;
    while (length + 1 < capacity && source[length] != '\0') ++length;
    std::memcpy(destination, source, length);
    destination[length] = '\0';
}

// Bounds an index the way the effects do: as unsigned, so negative indices
// fall outside too.
inline bool isParameterIndex(int32_t index, std::size_t count) {
    return static_cast<uint32_t>(index) < count;
}

inline void writeParameterName(std::span<const ParameterInfo> table, int32_t index, char* text) {
    if (isParameterIndex(index, table.size())) copyText(text, table[static_cast<std::size_t>(index)].name);
}

// Shows `value` for parameter `index`; an index outside the table leaves the
// text untouched.
inline void writeParameterDisplay(EffectBase& effect, std::span<const ParameterInfo> table, int32_t index,
                                  float value, char* text) {
    if (!isParameterIndex(index, table.size())) return;
    switch (table[static_cast<std::size_t>(index)].display) {
        case DisplayKind::Number:
            effect.formatFloat(value, text);
            break;
        case DisplayKind::OnWhenZero:
            copyText(text, value == 0.0f ? "On" : "Off");
            break;
        case DisplayKind::OffWhenZero:
            copyText(text, value == 0.0f ? "Off" : "On");
            break;
    }
}

// The answer to a host's capability query for an effect that supports
// exactly the texts in `supported`: 1 for an exact match, -1 otherwise.
inline int32_t answerCapability(const char* text, std::span<const char* const> supported) {
    for (const char* capability : supported)
        if (std::strcmp(text, capability) == 0) return 1;
    return -1;
}

// A parameter value shared between the thread that sets it and the audio
// thread: one relaxed 32-bit store and load, as a plain float would be, but
// without a data race.
class SharedFloat {
public:
    SharedFloat() = default;
    explicit SharedFloat(float initial) : value(initial) {}
    float get() const noexcept { return value.load(std::memory_order_relaxed); }
    void set(float v) noexcept { value.store(v, std::memory_order_relaxed); }

private:
    std::atomic<float> value{0.0f};
};
static_assert(std::atomic<float>::is_always_lock_free);

}  // namespace zelta
