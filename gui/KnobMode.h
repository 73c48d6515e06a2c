#pragma once
// How every knob of this library follows a drag: by angle, or linearly with
// linearKnobMode. One value per library (a relaxed atomic with a hidden
// symbol), shared by all of its editors; set by the host's knob-mode opcode
// and by an editor that prefers linear dragging.

#include <cstdint>

namespace zelta {

inline constexpr int32_t linearKnobMode = 2;

int32_t knobMode();
void setGlobalKnobMode(int32_t mode);

}  // namespace zelta
