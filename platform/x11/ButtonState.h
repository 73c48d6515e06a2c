#pragma once
// The X modifier and button state word as the toolkit's bit set. Lock keys
// (Caps Lock, Num Lock on Mod2, Scroll Lock, and the other modifiers) never
// count, so "left button and Control, nothing else" reads the same whatever
// locks are on.

#include <X11/X.h>

#include <cstdint>

#include "platform/Input.h"

namespace zelta::platform::x11 {

constexpr int32_t buttonsAndModifiersOf(unsigned int state) {
    int32_t bits = 0;
    if (state & Button1Mask) bits |= kButtonLeft;
    if (state & Button2Mask) bits |= kButtonMiddle;
    if (state & Button3Mask) bits |= kButtonRight;
    if (state & ShiftMask) bits |= kModifierShift;
    if (state & ControlMask) bits |= kModifierControl;
    if (state & Mod1Mask) bits |= kModifierAlt;
    return bits;
}

}  // namespace zelta::platform::x11
