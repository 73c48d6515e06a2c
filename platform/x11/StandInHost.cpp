/*
 * Opens a display connection of its own, creates a bare override-redirect window on the root there
 * and maps it, keeping display and window together in a Connection that the destructor destroys
 * and closes. exposeChildren and sync both round-trip on that connection, so they wait only for
 * requests sent through it.
 */
#include "platform/x11/StandInHost.h"

#include <X11/Xlib.h>

namespace zelta::platform::x11 {

struct StandInHost::Connection {
    Display* display = nullptr;
    ::Window window = 0;
};

std::unique_ptr<StandInHost> StandInHost::open(int32_t width, int32_t height) {
    // Non-positive sizes give null before any connection is opened.
    if (width <= 0 || height <= 0) return nullptr;
    auto connection = std::make_unique<Connection>();
    connection->display = XOpenDisplay(nullptr);
    if (!connection->display) return nullptr;
    Display* display = connection->display;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;  // no window manager moves it about
    attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
    connection->window =
        XCreateWindow(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(width),
                      static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                      CWOverrideRedirect | CWBackPixel, &attributes);
    XMapWindow(display, connection->window);
    // Waiting here means the window exists and is mapped on the server before a caller hands its
    // id to an editor.
    XSync(display, False);
    return std::unique_ptr<StandInHost>(new StandInHost(std::move(connection)));
}

StandInHost::StandInHost(std::unique_ptr<Connection> connection_) : connection(std::move(connection_)) {}

StandInHost::~StandInHost() {
    XDestroyWindow(connection->display, connection->window);
    XCloseDisplay(connection->display);
}

WindowHandle StandInHost::window() const {
    return reinterpret_cast<WindowHandle>(static_cast<uintptr_t>(connection->window));
}

void StandInHost::exposeChildren() {
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    // If the tree query fails, nothing is cleared and no round trip is made.
    if (!XQueryTree(connection->display, connection->window, &root, &parent, &children, &count)) return;
    // A width and height of 0 clear to the window's edges, and True asks the server to send Expose
    // events for the cleared area.
    for (unsigned int i = 0; i < count; ++i) XClearArea(connection->display, children[i], 0, 0, 0, 0, True);
    // The child list comes from Xlib and is freed with XFree.
    if (children) XFree(children);
    // The round trip makes the function return only after the server has handled every clear
    // request.
    XSync(connection->display, False);
}

void StandInHost::sync() { XSync(connection->display, False); }

}  // namespace zelta::platform::x11
