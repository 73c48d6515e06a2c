#pragma once
// Parameters described as data: each effect lists its parameters once
// (name as the host sees it, default value, how the value is shown) and the
// text operations read that table instead of repeating switch statements.

#include <cstdint>
#include <span>

// What the effects use together with the table; included here so that an
// effect header needs only this one.
#include "frame/Capabilities.h"
#include "frame/EffectBase.h"
#include "frame/IndexBounds.h"
#include "frame/SharedFloat.h"
#include "frame/TextCopy.h"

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

}  // namespace zelta
