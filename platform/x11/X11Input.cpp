// The live mouse and modifier state, read from the server at the moment of
// the call (XQueryPointer), as a knob polls it while it follows a drag.
//
// A press is handled only when the host next idles the editor, which may be
// after the button went up again. While the ButtonDown message of a press is
// being delivered, the state therefore follows the event stream rather than
// the server's present state: the first poll sees the state of the press
// itself (its button and the modifiers held with it); later polls see the
// button down until the matching ButtonRelease has arrived in the queue and
// the server's state from then on. Quick clicks and Control-clicks thus act
// at any idle rate, and a drag ends with the first poll after its release.

#include <X11/Xlib.h>

#include "platform/Input.h"
#include "platform/x11/ButtonState.h"
#include "platform/x11/X11State.h"

namespace zelta::platform::x11 {
namespace {

struct ReleaseSearch {
    ::Window window;
    unsigned int button;
    bool releaseQueued = false;
    bool laterPressQueued = false;  // the button pressed again after that release
};

// Looks through the queue without taking anything out of it.
Bool inspect(Display*, XEvent* event, XPointer argument) {
    auto* search = reinterpret_cast<ReleaseSearch*>(argument);
    if ((event->type == ButtonRelease || event->type == ButtonPress) && event->xbutton.window == search->window &&
        event->xbutton.button == search->button) {
        if (event->type == ButtonRelease && !search->releaseQueued)
            search->releaseQueued = true;
        else if (event->type == ButtonPress && search->releaseQueued)
            search->laterPressQueued = true;
    }
    return False;
}

bool queryPointer(Display* display, unsigned int& state, PixelPoint& where) {
    ::Window root = 0;
    for (auto& [id, record] : backend().windows) {
        if (record->root) {
            root = record->root;
            break;
        }
    }
    if (!root) root = DefaultRootWindow(display);
    ::Window rootReturn = 0;
    ::Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int windowX = 0;
    int windowY = 0;
    ErrorScope scope;
    // The answer is valid even when the pointer is on another screen.
    XQueryPointer(display, root, &rootReturn, &child, &rootX, &rootY, &windowX, &windowY, &state);
    where = {rootX, rootY};
    return scope.sync();
}

}  // namespace
}  // namespace zelta::platform::x11

namespace zelta::platform {

using namespace x11;

int32_t readButtonsAndModifiers() {
    Display* display = liveDisplay();
    if (!display) return 0;
    unsigned int state = 0;
    PixelPoint where;
    if (!queryPointer(display, state, where)) state = 0;
    const int32_t live = buttonsAndModifiersOf(state);

    HeldPress& held = backend().held;
    if (!held.active || held.window == 0) return live;
    // The query was a round trip: every event the server sent before it is
    // in the queue now, the release included if it has happened.
    ReleaseSearch search{held.window, held.button};
    XEvent unused;
    {
        ErrorScope scope;
        XCheckIfEvent(display, &unused, inspect, reinterpret_cast<XPointer>(&search));
    }
    const int32_t bit = held.pressState & (kButtonLeft | kButtonMiddle | kButtonRight);
    const bool first = held.polls++ == 0;
    // A release that will never reach us (the window went, a synthetic
    // press): the button is up once the server says so.
    if (search.releaseQueued || !(live & bit)) held.releaseTaken = true;
    if (first) return held.pressState;
    if (!held.releaseTaken) return live | bit;
    // Pressed again since: the stream has the button up until that press.
    return search.laterPressQueued ? live & ~bit : live;
}

PixelPoint cursorScreenPosition() {
    Display* display = liveDisplay();
    if (!display) return {};
    unsigned int state = 0;
    PixelPoint where;
    if (!queryPointer(display, state, where)) return {};
    return where;
}

}  // namespace zelta::platform
