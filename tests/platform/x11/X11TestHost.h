#pragma once
// Test harness for code that runs inside a host's X11 window: a client of
// its own that plays the host (a top-level window to embed into), reads back
// what the server shows, and drives the pointer and keyboard through XTest.
// It needs a running server: run the test program under run-under-xvfb.sh.

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

namespace zelta::testing {

class X11TestClient {
public:
    // Opens its own connection to $DISPLAY; check ok() (the constructor
    // reports a failure to the running test).
    X11TestClient();
    ~X11TestClient();
    X11TestClient(const X11TestClient&) = delete;
    X11TestClient& operator=(const X11TestClient&) = delete;

    bool ok() const { return display != nullptr; }
    Display* connection() const { return display; }
    Window root() const;

    // A mapped top-level window at a screen position (no window manager
    // runs, so it stays exactly there); returns once the server shows it.
    Window createTopLevel(int x, int y, int width, int height);
    void destroy(Window window);

    bool exists(Window window);
    bool isViewable(Window window);
    Window parentOf(Window window);
    std::vector<Window> childrenOf(Window window);

    // What the server shows in the window, as 0x00BBGGRR colours (the
    // platform's format), row by row.
    std::vector<uint32_t> readPixels(Window window, int x, int y, int width, int height);

    // Pointer and keyboard, as a user would move them (XTest); each call
    // waits until the server has taken the input.
    void movePointer(int screenX, int screenY);
    void pressButton(unsigned int button);
    void releaseButton(unsigned int button);
    void pressKey(unsigned long keysym);
    void releaseKey(unsigned long keysym);
    void tapKey(unsigned long keysym);
    // The server's present modifier and button state word.
    unsigned int pointerState();

    // Waits until every request so far has been handled by the server.
    void sync();

private:
    Display* display = nullptr;
};

// Calls step (an editor idle, say) until done() holds or the time is up;
// the result of done().
bool pumpUntil(const std::function<void()>& step, const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));

}  // namespace zelta::testing
