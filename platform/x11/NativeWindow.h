#pragma once
// The server window behind one of our window handles, as a plain number, for
// code outside the platform layer that must hand it to a host (an LV2 panel
// reports its window to the host this way). No X11 header is needed to use it.

#include <cstdint>

#include "platform/Window.h"

namespace zelta::platform::x11 {

// 0 for handles that are not ours.
uintptr_t nativeWindowId(WindowHandle window);

}  // namespace zelta::platform::x11
