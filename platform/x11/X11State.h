#pragma once
// The X11 backend's own state. Every plug-in links its own copy of this
// library, so each one has its own display connection (opened with its first
// window, closed with its last), its own window records and its own error
// trapping; nothing here is shared with the host or with other plug-ins.
// Everything runs on the host's user-interface thread.

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/Device.h"
#include "platform/FileDrop.h"
#include "platform/Image.h"
#include "platform/Window.h"
#include "platform/x11/PixelFormat.h"

namespace zelta::platform::x11 {

struct Atoms {
    Atom xdndAware;
    Atom xdndEnter;
    Atom xdndPosition;
    Atom xdndStatus;
    Atom xdndLeave;
    Atom xdndDrop;
    Atom xdndFinished;
    Atom xdndSelection;
    Atom xdndTypeList;
    Atom xdndActionCopy;
    Atom xdndActionMove;
    Atom xdndActionLink;
    Atom uriList;
    Atom dropProperty;
    Atom incremental;
};

// One drag of another client over one of our windows (the XDND protocol).
struct DragSession {
    ::Window source = 0;
    int32_t version = 0;
    bool offersUriList = false;
    // The receiver was told of the drag (dragEnter) and is held by a
    // reference of ours until the drag ends.
    DropReceiver* receiver = nullptr;
    PixelPoint lastPoint{};
    uint32_t effect = 0;
    // The drop came; the file list has been asked for and not arrived yet.
    bool awaitingData = false;
};

struct WindowRecord {
    uintptr_t id = 0;
    ::Window xid = 0;
    ::Window root = 0;
    WindowProcedure procedure = nullptr;
    void* userData = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    // What the window shows; devices draw here and the backend puts the
    // touched part to the window. Shared with devices still handed out, so
    // that a device outliving its window never draws into freed memory.
    std::shared_ptr<Image> pixels;
    PixelFormat format;
    XImage* image = nullptr;  // the server-format copy of pixels, for XPutImage
    std::vector<char> imageBytes;
    GC gc = nullptr;
    Colormap colormap = 0;  // only when the parent's visual could not be used
    bool needsPaint = true;
    PixelRect updateArea{};
    PixelRect paintArea{};  // what the paint being handled must show
    bool destroying = false;
    DropReceiver* dropReceiver = nullptr;
    DragSession drag;
};

// The press whose ButtonDown message is being delivered. Hosts idle editors
// 10 to 60 times a second, so a press is often handled after its release has
// already happened; until that release has been taken from the event stream
// the button still counts as down, so that a quick click acts.
struct HeldPress {
    bool active = false;
    ::Window window = 0;
    unsigned int button = 0;
    int32_t pressState = 0;  // kButton*/kModifier* bits as they were at the press
    int32_t polls = 0;
    bool releaseTaken = false;
};

struct WindowClassEntry {
    std::vector<char> name;
    void* module = nullptr;
    WindowProcedure procedure = nullptr;
};

struct DeviceHolder {
    uintptr_t window = 0;
    std::shared_ptr<Image> pixels;
    Device device;

    DeviceHolder(uintptr_t window_, std::shared_ptr<Image> pixels_)
        : window(window_), pixels(std::move(pixels_)), device(*pixels) {}
};

struct Backend {
    // A host that unloads the plug-in with an editor still open: the
    // connection goes with the library.
    ~Backend();

    Display* display = nullptr;
    // An I/O error ended the connection: no request may be made on it any
    // more; its windows are retired at the next opportunity.
    bool broken = false;
    Atoms atoms{};
    // By handle: handles are serial numbers that are never reused, so a
    // stale handle can only ever miss, never name a newer window.
    std::map<uintptr_t, std::unique_ptr<WindowRecord>> windows;
    uintptr_t nextId = 1;
    std::vector<WindowClassEntry> classes;
    std::vector<std::unique_ptr<DeviceHolder>> devices;
    // Depth of event handling that calls out to window procedures; the
    // connection is not closed and no nested pump runs while it is non-zero.
    int32_t busy = 0;
    uint32_t trappedErrors = 0;
    HeldPress held;
    // Pixel uploads made so far, and the area of the latest one.
    uint32_t uploads = 0;
    PixelRect lastUpload{};
};

Backend& backend();

inline WindowHandle handleOf(uintptr_t id) { return reinterpret_cast<WindowHandle>(id); }
inline uintptr_t idOf(WindowHandle window) { return reinterpret_cast<uintptr_t>(window); }
WindowRecord* findWindow(uintptr_t id);
inline WindowRecord* findWindow(WindowHandle window) { return findWindow(idOf(window)); }
WindowRecord* findWindowByXid(::Window xid);

// The connection when it is open and usable; null otherwise.
Display* liveDisplay();
// Opens the connection if needed; false when the server cannot be reached.
bool ensureConnection();
// Closes the connection once no window is left and no event handling runs.
void closeConnectionIfUnused();
// After an I/O error: every window hears Destroy and is retired, then the
// connection is closed. Only outside event handling.
void retireBrokenConnection();

// Our error handlers are installed only while this library's own Xlib calls
// run. They chain to whatever was installed before for every other display,
// and they are taken out again before any toolkit or host code is called
// (Callout), so that a host changing its handlers, or unloading this plug-in,
// never meets a stale handler of ours.
class HandlerInstall {
public:
    HandlerInstall();
    ~HandlerInstall();
    HandlerInstall(const HandlerInstall&) = delete;
    HandlerInstall& operator=(const HandlerInstall&) = delete;

private:
    bool owner;
};

// A span of our own requests. It ends with a round trip whenever a request
// is still unanswered, so every error those requests cause reaches our
// handler before it goes; a span whose requests all have their answers
// already (or that made none) ends without one.
class ErrorScope {
public:
    ErrorScope();
    ~ErrorScope();
    ErrorScope(const ErrorScope&) = delete;
    ErrorScope& operator=(const ErrorScope&) = delete;

    // Waits until the server has handled every request made so far; false
    // when any of them failed since the scope began.
    bool sync();

private:
    HandlerInstall handlers;
    uint32_t errorsBefore;
};

// Around a call into toolkit or host code (a window procedure, a drop
// receiver): the host's own handlers are in place while it runs.
class Callout {
public:
    Callout();
    ~Callout();
    Callout(const Callout&) = delete;
    Callout& operator=(const Callout&) = delete;

private:
    bool reinstall;
};

// ---- shared between the backend's source files ----

// The smallest rectangle holding both; an empty one adds nothing.
inline PixelRect unite(PixelRect a, PixelRect b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// The part of area inside a window of that size.
inline PixelRect clipped(PixelRect area, int32_t width, int32_t height) {
    return {std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, width),
            std::min(area.bottom, height)};
}

// The registered class of that name and module; null when there is none.
WindowClassEntry* findClass(const char* name, void* module);

// Makes the record's server-format image (and its format) for the window's
// visual and depth; false when it cannot be made.
bool makeServerImage(Display* display, WindowRecord& record, Visual* visual, int depth);
// Frees the server-format image; the record's pixels stay.
void freeServerImage(WindowRecord& record);

// Calls the window's procedure (outside our error handlers); false when the
// window is unknown or the procedure asked for default handling.
bool deliverMessage(uintptr_t id, const WindowMessage& message);
// Shows the part of the window's pixels inside area.
void putPixels(WindowRecord& record, PixelRect area);
// Takes the record out of the table and frees what it holds; the server
// window is destroyed too when it still exists.
void retireWindow(uintptr_t id, bool serverWindowExists);

// XDND: handles a ClientMessage or SelectionNotify for one of our windows;
// false when the event is no part of a drag.
bool handleDragEvent(const XEvent& event);
// Ends a drag that was in progress over a window, as if the pointer had left
// it; the caller has taken the session out of its record already.
void abandonDrag(DragSession session);

}  // namespace zelta::platform::x11
