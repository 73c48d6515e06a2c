// GoogleTest first: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>

#include "tests/platform/x11/X11TestHost.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <bit>
#include <thread>

namespace zelta::testing {
namespace {

// Scales the field of pixel picked out by a contiguous visual mask to 0..255. With mask 0xF800,
// shift is 11 and bits is 5, so a field of 31 gives 255 and a field of 16 gives 16 * 255 / 31 =
// 131. A zero mask gives 0.
uint32_t channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::countr_one(mask >> shift);
    const unsigned long value = (pixel & mask) >> shift;
    return static_cast<uint32_t>(value * 255 / ((1ul << bits) - 1));
}

}  // namespace

X11TestClient::X11TestClient() {
    display = XOpenDisplay(nullptr);
    // A missing server or a missing XTest is reported as a non-fatal failure; with no server,
    // display stays null.
    if (!display) {
        ADD_FAILURE() << "no X server at DISPLAY; run the test under run-under-xvfb.sh";
        return;
    }
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) ADD_FAILURE() << "the server lacks XTest";
}

X11TestClient::~X11TestClient() {
    if (display) XCloseDisplay(display);
}

Window X11TestClient::root() const { return DefaultRootWindow(display); }

// Override-redirect keeps a window manager from moving or decorating the window, so its position
// is exact. The call blocks until MapNotify, which it selects StructureNotify for, so the window
// is mapped before any input is faked at it.
Window X11TestClient::createTopLevel(int x, int y, int width, int height) {
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
    attributes.event_mask = StructureNotifyMask;
    attributes.override_redirect = True;
    const Window window =
        XCreateWindow(display, root(), x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                      CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask | CWOverrideRedirect,
                      &attributes);
    XMapWindow(display, window);
    XEvent event;
    XWindowEvent(display, window, StructureNotifyMask, &event);
    while (event.type != MapNotify) XWindowEvent(display, window, StructureNotifyMask, &event);
    sync();
    return window;
}

void X11TestClient::destroy(Window window) {
    XDestroyWindow(display, window);
    sync();
}

bool X11TestClient::exists(Window window) {
    // Asking for a window that is gone is an error; the default handler
    // would end the test program, so take the answer without it.
    static bool failed;
    failed = false;
    XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) -> int {
        failed = true;
        return 0;
    });
    XWindowAttributes attributes{};
    const Status status = XGetWindowAttributes(display, window, &attributes);
    XSync(display, False);
    XSetErrorHandler(previous);
    return status != 0 && !failed;
}

bool X11TestClient::isViewable(Window window) {
    if (!exists(window)) return false;
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    return attributes.map_state == IsViewable;
}

// Returns 0 for a window that is gone or a failed query; the children list is freed because only
// the parent is wanted.
Window X11TestClient::parentOf(Window window) {
    Window rootReturn = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!exists(window) || !XQueryTree(display, window, &rootReturn, &parent, &children, &count)) return 0;
    if (children) XFree(children);
    return parent;
}

std::vector<Window> X11TestClient::childrenOf(Window window) {
    Window rootReturn = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> result;
    if (!exists(window) || !XQueryTree(display, window, &rootReturn, &parent, &children, &count)) return result;
    result.assign(children, children + count);
    if (children) XFree(children);
    return result;
}

// Returns pixels row by row, packed with red in the low byte, green in the next and blue in the
// third: pure red becomes 0x0000FF. A failed XGetImage gives an empty vector.
std::vector<uint32_t> X11TestClient::readPixels(Window window, int x, int y, int width, int height) {
    std::vector<uint32_t> pixels;
    XImage* image = XGetImage(display, window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (!image) {
        ADD_FAILURE() << "XGetImage failed";
        return pixels;
    }
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    const Visual* visual = attributes.visual;
    pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const unsigned long pixel = XGetPixel(image, column, row);
            pixels.push_back(channel(pixel, visual->red_mask) | channel(pixel, visual->green_mask) << 8 |
                             channel(pixel, visual->blue_mask) << 16);
        }
    }
    XDestroyImage(image);
    return pixels;
}

void X11TestClient::movePointer(int screenX, int screenY) {
    // Each faked event is followed by a sync, so the server has processed it before the call
    // returns, and pointerState right afterwards already reflects it.
    XTestFakeMotionEvent(display, DefaultScreen(display), screenX, screenY, CurrentTime);
    sync();
}

void X11TestClient::pressButton(unsigned int button) {
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    sync();
}

void X11TestClient::releaseButton(unsigned int button) {
    XTestFakeButtonEvent(display, button, False, CurrentTime);
    sync();
}

void X11TestClient::pressKey(unsigned long keysym) {
    const KeyCode code = XKeysymToKeycode(display, keysym);
    // A keysym with no keycode is reported as a failure, but the event is still sent with code 0.
    if (code == 0) ADD_FAILURE() << "no key for keysym " << keysym;
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    sync();
}

void X11TestClient::releaseKey(unsigned long keysym) {
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, keysym), False, CurrentTime);
    sync();
}

void X11TestClient::tapKey(unsigned long keysym) {
    pressKey(keysym);
    releaseKey(keysym);
}

// Reads the button and modifier mask the server holds at the moment of the call, apart from any
// events still queued for the toolkit.
unsigned int X11TestClient::pointerState() {
    Window rootReturn = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int x = 0;
    int y = 0;
    unsigned int state = 0;
    XQueryPointer(display, root(), &rootReturn, &child, &rootX, &rootY, &x, &y, &state);
    return state;
}

void X11TestClient::sync() { XSync(display, False); }

bool pumpUntil(const std::function<void()>& step, const std::function<bool()>& done,
               std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    // done is checked before every step, so a condition that already holds returns true without
    // one step. The timeout is only checked between steps, and the 2 ms sleep gives the server and
    // other clients time to make progress.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace zelta::testing
