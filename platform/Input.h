#pragma once
// The live state of the mouse and the keyboard modifiers, read at the moment
// of the call (not as recorded with a message): a knob polls it while it
// follows a drag.

#include <cstdint>

#include "platform/Types.h"

namespace zelta::platform {

inline constexpr int32_t kButtonLeft = 1;
inline constexpr int32_t kButtonMiddle = 2;
inline constexpr int32_t kButtonRight = 4;
inline constexpr int32_t kModifierShift = 8;
inline constexpr int32_t kModifierControl = 16;
inline constexpr int32_t kModifierAlt = 32;

// The bits above for every button and modifier that is down right now.
int32_t readButtonsAndModifiers();
// The cursor in screen coordinates.
PixelPoint cursorScreenPosition();

}  // namespace zelta::platform
