#pragma once
// What the X11 backend lets tests and tools see of itself, beyond the
// platform interface: its display connection and the server windows behind
// the handles.

#include <X11/Xlib.h>

#include <cstdint>

#include "platform/Window.h"

namespace zelta::platform::x11 {

// This library's own connection; null while it has no window.
Display* connection();
bool connectionOpen();
// The server window behind a handle of ours; 0 for unknown handles.
::Window windowId(WindowHandle window);
int32_t windowCount();
// X errors on our connection that the backend absorbed so far.
uint32_t trappedErrors();
// Pixel uploads to the server so far (one per shown area), and the area of
// the latest one in window coordinates.
uint32_t uploadCount();
PixelRect lastUploadArea();

}  // namespace zelta::platform::x11
