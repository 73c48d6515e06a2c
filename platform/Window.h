#pragma once
// Windows: the editor's child window inside the host's window, its window
// procedure, painting and devices, and the one queue call the toolkit makes.
// Implemented by the backend chosen at link time (zelta_platform_offscreen,
// zelta_platform_x11 or zelta_platform_windows). All calls run on the
// host's user-interface thread. Unknown or already destroyed handles are
// tolerated everywhere: the call does nothing and answers null/false/0.

#include <cstdint>

#include "platform/Device.h"
#include "platform/Types.h"

namespace zelta::platform {

// Opaque: a backend's own window identifier (a pointer, an X11 XID, an HWND).
// The host's window arrives in this form from the editor-open opcode.
using WindowHandle = void*;

enum class MouseButton : int32_t { Left, Right, Middle };
enum class MessageKind : int32_t { Paint, ButtonDown, Destroy };

struct WindowMessage {
    MessageKind kind;
    MouseButton button;  // ButtonDown only
    int32_t x;           // ButtonDown only: position in window coordinates
    int32_t y;
};

// The window procedure of a window class. Returns true when it handled the
// message; false asks the backend for its default handling (for Paint: the
// update region is validated without drawing).
using WindowProcedure = bool (*)(WindowHandle window, const WindowMessage& message);

// Registers name for the library module; false when the name is taken or the
// backend cannot register it.
bool registerWindowClass(const char* name, void* module, WindowProcedure procedure);
void unregisterWindowClass(const char* name, void* module);

// A visible child window of parent at (0, 0), width x height pixels, of a
// registered class; null on failure. Its whole area starts out needing a
// paint, as a newly shown window does.
WindowHandle createChildWindow(const char* className, void* module, WindowHandle parent, int32_t width,
                               int32_t height);
// Delivers a Destroy message to the window (and to its children) and then
// releases it; any drop receiver still registered is released as well.
void destroyWindow(WindowHandle window);

// The pointer a window carries for its procedure (null when none).
void setWindowUserData(WindowHandle window, void* data);
void* windowUserData(WindowHandle window);

// The window's rectangle in screen coordinates.
PixelRect windowScreenRect(WindowHandle window);

// Whether part of the window needs painting.
bool hasUpdateRegion(WindowHandle window);
// A device for the paint message being handled; ending the paint validates
// the update region, releases the device and shows what was drawn. beginPaint
// may answer null; endPaint must still be called.
Device* beginPaint(WindowHandle window);
void endPaint(WindowHandle window, Device* device);
// A device for drawing outside a paint message (after a click, on idle);
// releasing it shows what was drawn. Null without a window.
Device* getDevice(WindowHandle window);
void releaseDevice(WindowHandle window, Device* device);

// Takes at most one pending paint message of this thread's windows out of
// the queue and delivers it to its window procedure; true when one was
// delivered. A knob dragging the mouse calls this between polls.
bool dispatchOnePendingPaint();

// Delivers whatever events of this library's windows are pending (paints,
// button presses, destruction). Backends whose host runs the message loop
// for them (Windows) do nothing here; the X11 backend handles its Expose and
// ButtonPress events here, on every editor idle.
void pumpWindowEvents();

}  // namespace zelta::platform
