// The X11 backend's event pump. Nothing happens between editor idles: the
// pending Expose, ButtonPress and DestroyNotify events become the window
// procedure's Paint, ButtonDown and Destroy messages when the editor idles
// (pumpWindowEvents), and XDND messages go to the file-drop code.

#include <utility>

#include "platform/Window.h"
#include "platform/x11/ButtonState.h"
#include "platform/x11/X11State.h"

namespace zelta::platform {

using namespace x11;

namespace {

void collectExpose(const XExposeEvent& expose) {
    WindowRecord* record = findWindowByXid(expose.window);
    if (!record) return;
    record->updateArea =
        unite(record->updateArea, clipped({expose.x, expose.y, expose.x + expose.width, expose.y + expose.height},
                                          record->width, record->height));
    record->needsPaint = true;
}

MouseButton buttonOf(unsigned int button) {
    return button == Button2 ? MouseButton::Middle : button == Button3 ? MouseButton::Right : MouseButton::Left;
}

int32_t buttonBit(unsigned int button) {
    return button == Button1 ? kButtonLeft : button == Button2 ? kButtonMiddle : kButtonRight;
}

void dispatchPress(const XButtonEvent& press) {
    if (press.button < Button1 || press.button > Button3) return;  // wheel and extra buttons
    WindowRecord* record = findWindowByXid(press.window);
    if (!record || record->destroying) return;
    Backend& b = backend();
    const HeldPress outer = b.held;
    b.held = {true, press.window, press.button, buttonsAndModifiersOf(press.state) | buttonBit(press.button), 0,
              false};
    deliverMessage(record->id, {MessageKind::ButtonDown, buttonOf(press.button), press.x, press.y});
    b.held = outer;
}

void handleDestroyed(::Window xid) {
    WindowRecord* record = findWindowByXid(xid);
    if (!record || record->destroying) return;
    // The server destroyed it (the host destroyed its own window first).
    record->destroying = true;
    const uintptr_t id = record->id;
    deliverMessage(id, {MessageKind::Destroy, MouseButton::Left, 0, 0});
    retireWindow(id, false);
}

void handleEvent(const XEvent& event) {
    switch (event.type) {
        case Expose:
            collectExpose(event.xexpose);
            break;
        case ButtonPress:
            dispatchPress(event.xbutton);
            break;
        case DestroyNotify:
            if (event.xdestroywindow.event == event.xdestroywindow.window) handleDestroyed(event.xdestroywindow.window);
            break;
        case ClientMessage:
        case SelectionNotify:
            handleDragEvent(event);
            break;
        default:
            break;
    }
}

// Windows' default handling of a paint (the procedure declined it): what was
// exposed shows the window's pixels as they are.
void deliverPaint(uintptr_t id) {
    const bool handled = deliverMessage(id, {MessageKind::Paint, MouseButton::Left, 0, 0});
    WindowRecord* record = findWindow(id);
    if (handled || !record || !record->needsPaint) return;
    const PixelRect exposed = unite(std::exchange(record->updateArea, PixelRect{}), record->paintArea);
    record->paintArea = {};
    record->needsPaint = false;
    putPixels(*record, exposed);
}

// Moves every Expose waiting in the queue into its window's update area,
// leaving all other events where they are.
void collectPendingExposes(Display* display) {
    XEvent event;
    while (liveDisplay() && XCheckTypedEvent(display, Expose, &event)) collectExpose(event.xexpose);
}

struct BusyScope {
    BusyScope() { ++backend().busy; }
    ~BusyScope() { --backend().busy; }
};

}  // namespace

bool dispatchOnePendingPaint() {
    Display* display = liveDisplay();
    if (!display) return false;
    uintptr_t id = 0;
    {
        BusyScope busy;
        {
            ErrorScope scope;
            collectPendingExposes(display);
        }
        for (auto& [candidate, record] : backend().windows) {
            if (record->needsPaint && record->procedure && !record->destroying) {
                id = candidate;
                break;
            }
        }
        if (id != 0) deliverPaint(id);
    }
    closeConnectionIfUnused();
    return id != 0;
}

void pumpWindowEvents() {
    Backend& b = backend();
    // Called again from inside a window procedure (another editor idled by
    // the host while a knob tracks a drag): the outer pump goes on later.
    if (b.busy > 0) return;
    if (b.broken) {
        retireBrokenConnection();
        return;
    }
    Display* display = liveDisplay();
    if (!display) return;
    {
        BusyScope busy;
        {
            ErrorScope scope;
            // Events arriving while these are handled wait for the next idle.
            int pending = XEventsQueued(display, QueuedAfterFlush);
            while (pending-- > 0 && liveDisplay() && XQLength(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                handleEvent(event);
            }
        }
        // In handle order, looked up afresh after every call out: a
        // procedure may create or destroy windows.
        for (uintptr_t after = 0;;) {
            auto it = b.windows.upper_bound(after);
            if (it == b.windows.end()) break;
            after = it->first;
            if (it->second->needsPaint && !it->second->destroying) deliverPaint(after);
        }
    }
    if (b.broken)
        retireBrokenConnection();
    else
        closeConnectionIfUnused();
}

}  // namespace zelta::platform
