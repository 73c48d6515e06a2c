/*
 * Widens windowId's server window number for a handle to uintptr_t, unknown handles staying 0.
 */
#include "platform/x11/NativeWindow.h"

#include "platform/x11/X11Backend.h"

namespace zelta::platform::x11 {

uintptr_t nativeWindowId(WindowHandle window) { return static_cast<uintptr_t>(windowId(window)); }

}  // namespace zelta::platform::x11
