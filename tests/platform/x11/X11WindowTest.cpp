// GoogleTest first: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <sys/socket.h>

#include <cstring>
#include <iterator>

#include "platform/Clock.h"
#include "platform/Device.h"
#include "platform/Image.h"
#include "platform/Input.h"
#include "platform/Window.h"
#include "platform/x11/PixelFormat.h"
#include "platform/x11/X11Backend.h"
#include "tests/platform/x11/EmbeddedWindow.h"

namespace zelta::testing {
namespace {

using platform::Device;
using platform::Image;
using platform::MessageKind;
using platform::WindowHandle;
using platform::WindowMessage;

// Every channel value of every row and column differs somewhere.
Image pattern(int width, int height) {
    // Each pixel is built from three masked sums, so the bytes wrap at 256 instead of overflowing.
    // In the low-byte-red order the header gives, x=2, y=1 yields red 2*7+1*13=27, green 2*3=6 and
    // blue 1*5+2=7, giving 0x0007061B.
    Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y,
                           static_cast<uint32_t>((x * 7 + y * 13) & 0xFF) | static_cast<uint32_t>((x * 3) & 0xFF) << 8 |
                               static_cast<uint32_t>((y * 5 + x) & 0xFF) << 16);
    return image;
}

// A procedure that paints the whole window from image, as a frame does.
std::function<bool(WindowHandle, const WindowMessage&)> painter(const Image& image) {
    // The lambda captures image by reference, so the caller's Image must outlive every message
    // this procedure handles.
    return [&image](WindowHandle window, const WindowMessage& message) {
        // Returns false for anything other than a paint, and for a paint that arrives when nothing
        // needs painting.
        if (message.kind != MessageKind::Paint || !platform::hasUpdateRegion(window)) return false;
        // beginPaint may return null. endPaint is still called with whatever came back, so every
        // beginPaint has its matching end.
        Device* device = platform::beginPaint(window);
        if (device) device->copyBlock(0, 0, image.width(), image.height(), image, 0, 0);
        platform::endPaint(window, device);
        return true;
    };
}

// Copies the rectangle row by row, left to right, which is the order readPixels answers in, so the
// two vectors compare directly.
std::vector<uint32_t> pixelsOf(const Image& image, int x, int y, int width, int height) {
    std::vector<uint32_t> out;
    for (int row = y; row < y + height; ++row)
        for (int column = x; column < x + width; ++column) out.push_back(image.pixel(column, row));
    return out;
}

using X11Window = EmbeddedWindowTest;

TEST_F(X11Window, ChildExistsMappedInsideTheHostWhenCreateReturns) {
    Recorder recorder;
    WindowHandle window = makeChild(recorder);
    ASSERT_NE(window, nullptr);
    // No editor idle has run: the server must already have it.
    const Window xid = xidOf(window);
    EXPECT_TRUE(client.isViewable(xid));
    EXPECT_EQ(client.parentOf(xid), host);
    // Value-initialised, so a failed query leaves zeros rather than garbage before the ASSERT
    // stops the test.
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(client.connection(), xid, &attributes));
    EXPECT_EQ(attributes.x, 0);
    EXPECT_EQ(attributes.y, 0);
    EXPECT_EQ(attributes.width, kWidth);
    EXPECT_EQ(attributes.height, kHeight);
    // A new window starts with an update region, which is why the first idle delivers a paint.
    EXPECT_TRUE(platform::hasUpdateRegion(window));
    // The screen rectangle is the host's position plus the child's offset of 0,0. Its right edge,
    // for example, is kHostX + kWidth.
    const platform::PixelRect rect = platform::windowScreenRect(window);
    EXPECT_EQ(rect.left, kHostX);
    EXPECT_EQ(rect.top, kHostY);
    EXPECT_EQ(rect.right, kHostX + kWidth);
    EXPECT_EQ(rect.bottom, kHostY + kHeight);
}

TEST_F(X11Window, RefusesWhatCannotBeMade) {
    Recorder recorder;
    // Each call in this block breaks one rule: an unknown class, a null parent, zero width, and a
    // parent id no window has.
    EXPECT_EQ(platform::createChildWindow("NoSuchClass", module(), asParent(host), kWidth, kHeight), nullptr);
    EXPECT_EQ(platform::createChildWindow(kClassName, module(), nullptr, kWidth, kHeight), nullptr);
    EXPECT_EQ(platform::createChildWindow(kClassName, module(), asParent(host), 0, kHeight), nullptr);
    // A parent that does not exist is an X error, absorbed.
    EXPECT_EQ(platform::createChildWindow(kClassName, module(), asParent(0x3fffff0), kWidth, kHeight), nullptr);
    // After all of these refusals, no connection remains open in the backend.
    EXPECT_FALSE(platform::x11::connectionOpen());
    // The name is taken by our class; another module may register it.
    EXPECT_FALSE(platform::registerWindowClass(kClassName, module(), &recordingProcedure));
    // Only the address of otherModule matters; it gives the call a second, distinct module
    // identity.
    static int otherModule;
    EXPECT_TRUE(platform::registerWindowClass(kClassName, &otherModule, &recordingProcedure));
    // Removes the extra registration so that only the fixture's class remains for later tests.
    platform::unregisterWindowClass(kClassName, &otherModule);
}

TEST_F(X11Window, PaintShowsTheDevicePixelsExactly) {
    const Image image = pattern(kWidth, kHeight);
    Recorder recorder;
    recorder.onMessage = painter(image);
    WindowHandle window = makeChild(recorder);
    ASSERT_NE(window, nullptr);
    // Runs editor idles until the recorder has seen the first paint.
    ASSERT_TRUE(idleUntil([&] { return recorder.count(MessageKind::Paint) > 0; }));
    EXPECT_FALSE(platform::hasUpdateRegion(window));
    // Exact equality means every pattern pixel survived the trip through the visual's pixel format
    // and back.
    EXPECT_EQ(client.readPixels(xidOf(window), 0, 0, kWidth, kHeight), image.data());
}

TEST_F(X11Window, DeviceOutsidePaintShowsWhatWasDrawn) {
    const Image image = pattern(kWidth, kHeight);
    Recorder recorder;
    recorder.onMessage = painter(image);
    WindowHandle window = makeChild(recorder);
    ASSERT_TRUE(idleUntil([&] { return recorder.count(MessageKind::Paint) > 0; }));

    // A 12x9 image filled with 0x0000FF, which is red in the 0x00BBGGRR order.
    const Image block(12, 9, 0x0000FFu);
    Device* device = platform::getDevice(window);
    ASSERT_NE(device, nullptr);
    // Covers columns 100..111 and rows 50..58, drawn outside any paint through a device from
    // getDevice.
    device->copyBlock(100, 50, 12, 9, block, 0, 0);
    platform::releaseDevice(window, device);
    EXPECT_EQ(client.readPixels(xidOf(window), 100, 50, 12, 9), block.data());
    // The 20 columns just right of the block still show the earlier paint, so the copy touched
    // nothing beyond its 12x9 area.
    EXPECT_EQ(client.readPixels(xidOf(window), 112, 50, 20, 9), pixelsOf(image, 112, 50, 20, 9));
}

TEST_F(X11Window, ExposedAreaIsShownAgainEvenWhenThePaintIsDeclined) {
    const Image image = pattern(kWidth, kHeight);
    Recorder recorder;
    recorder.onMessage = painter(image);
    WindowHandle window = makeChild(recorder);
    ASSERT_TRUE(idleUntil([&] { return recorder.count(MessageKind::Paint) > 0; }));
    // From here on the recorder still counts paints, but the procedure no longer draws anything.
    recorder.onMessage = nullptr;  // declines from now on
    // Paint count before the exposure; the wait below needs a paint after this one.
    const int paints = recorder.count(MessageKind::Paint);

    // Another client scribbles over part of the window and has it exposed.
    const Window xid = xidOf(window);
    // The GC lives on the test client's own connection yet draws into the backend's window, just
    // as another client could.
    GC gc = XCreateGC(client.connection(), xid, 0, nullptr);
    XSetForeground(client.connection(), gc, WhitePixel(client.connection(), 0));
    XFillRectangle(client.connection(), xid, gc, 200, 20, 60, 40);
    XFreeGC(client.connection(), gc);
    // Clearing with exposures set to True makes the server send an Expose for this 60x40 area to
    // the window's owner.
    XClearArea(client.connection(), xid, 200, 20, 60, 40, True);
    // The sync makes sure the Expose has been generated before the backend is idled.
    client.sync();

    ASSERT_TRUE(idleUntil([&] { return recorder.count(MessageKind::Paint) > paints; }));
    // Although the procedure declined the paint, the area must show the pattern again rather than
    // the white fill or the background.
    EXPECT_EQ(client.readPixels(xid, 200, 20, 60, 40), pixelsOf(image, 200, 20, 60, 40));
}

TEST_F(X11Window, OnePendingPaintAtATime) {
    Recorder first;
    Recorder second;
    WindowHandle a = makeChild(first);
    WindowHandle b = makeChild(second);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Both start out needing a paint; each dispatch delivers one.
    EXPECT_TRUE(platform::dispatchOnePendingPaint());
    EXPECT_EQ(first.count(MessageKind::Paint) + second.count(MessageKind::Paint), 1);
    EXPECT_TRUE(platform::dispatchOnePendingPaint());
    EXPECT_EQ(first.count(MessageKind::Paint), 1);
    EXPECT_EQ(second.count(MessageKind::Paint), 1);
    EXPECT_FALSE(platform::dispatchOnePendingPaint());

    // An Expose from the server is taken without any editor idle.
    XClearArea(client.connection(), xidOf(b), 0, 0, 10, 10, True);
    client.sync();
    // The step does nothing: dispatchOnePendingPaint itself must pick up the Expose from the
    // server, so the loop polls it until it delivers.
    ASSERT_TRUE(pumpUntil([] {}, [&] { return platform::dispatchOnePendingPaint(); }));
    EXPECT_EQ(first.count(MessageKind::Paint), 1);
    EXPECT_EQ(second.count(MessageKind::Paint), 2);
    EXPECT_FALSE(platform::dispatchOnePendingPaint());
}

TEST_F(X11Window, DestroyWindowTellsTheProcedureAndRemovesTheServerWindow) {
    Recorder recorder;
    WindowHandle window = makeChild(recorder);
    const Window xid = xidOf(window);
    bool existedDuringDestroy = false;
    recorder.onMessage = [&](WindowHandle w, const WindowMessage& m) {
        // Checks that the user data is still attached while Destroy is being handled.
        if (m.kind == MessageKind::Destroy) existedDuringDestroy = platform::windowUserData(w) == &recorder;
        return false;
    };
    platform::destroyWindow(window);
    // The window is already destroyed, so it is dropped from the fixture's made list.
    made.clear();
    EXPECT_EQ(recorder.count(MessageKind::Destroy), 1);
    EXPECT_TRUE(existedDuringDestroy);
    EXPECT_FALSE(client.exists(xid));
    // With the only window gone, the backend has closed its connection.
    EXPECT_FALSE(platform::x11::connectionOpen());
    // Destroying the same handle again must not deliver a second Destroy.
    platform::destroyWindow(window);  // a second time: nothing
    EXPECT_EQ(recorder.count(MessageKind::Destroy), 1);
}

TEST_F(X11Window, HostDestroyingItsWindowFirstLeavesNoDanglingHandle) {
    Recorder recorder;
    WindowHandle window = makeChild(recorder);
    ASSERT_NE(window, nullptr);
    // In X, destroying a window also destroys its subwindows, so the child vanishes on the server
    // without the backend asking for it.
    client.destroy(host);

    // The backend learns of the loss only by reading events, which happens in an idle.
    ASSERT_TRUE(idleUntil([&] { return recorder.count(MessageKind::Destroy) == 1; }));
    EXPECT_EQ(platform::x11::windowCount(), 0);
    EXPECT_FALSE(platform::x11::connectionOpen());
    // The toolkit still holds the handle: every call tolerates it.
    EXPECT_EQ(platform::windowUserData(window), nullptr);
    platform::setWindowUserData(window, &recorder);
    EXPECT_EQ(platform::windowUserData(window), nullptr);
    EXPECT_FALSE(platform::hasUpdateRegion(window));
    EXPECT_EQ(platform::getDevice(window), nullptr);
    EXPECT_EQ(platform::beginPaint(window), nullptr);
    platform::endPaint(window, nullptr);
    EXPECT_TRUE(platform::windowScreenRect(window).empty());
    // Destroy was already delivered when the host's window went away, so this call adds none.
    platform::destroyWindow(window);
    made.clear();
    EXPECT_EQ(recorder.count(MessageKind::Destroy), 1);
}

TEST_F(X11Window, ManyWindowsLeaveNothingBehind) {
    // The vector is sized up front, so the recorder addresses used as user data do not move while
    // the windows live.
    std::vector<Recorder> recorders(100);
    std::vector<WindowHandle> windows;
    for (Recorder& recorder : recorders) {
        WindowHandle window = platform::createChildWindow(kClassName, module(), asParent(host), 50, 20);
        ASSERT_NE(window, nullptr);
        platform::setWindowUserData(window, &recorder);
        windows.push_back(window);
    }
    EXPECT_EQ(client.childrenOf(host).size(), 100u);
    // Destroys all but the last window; the connection must stay open as long as one window is
    // left.
    for (size_t i = 0; i + 1 < windows.size(); ++i) platform::destroyWindow(windows[i]);
    EXPECT_TRUE(platform::x11::connectionOpen());
    EXPECT_EQ(client.childrenOf(host).size(), 1u);
    platform::destroyWindow(windows.back());
    // Destroying the last window closes the connection and leaves the host with no children.
    EXPECT_FALSE(platform::x11::connectionOpen());
    EXPECT_TRUE(client.childrenOf(host).empty());

    // One at a time, each opening and closing the connection.
    for (Recorder& recorder : recorders) {
        WindowHandle window = platform::createChildWindow(kClassName, module(), asParent(host), 50, 20);
        ASSERT_NE(window, nullptr);
        platform::setWindowUserData(window, &recorder);
        // An event pump between create and destroy must not keep the connection open after the
        // window is gone.
        platform::pumpWindowEvents();
        platform::destroyWindow(window);
        ASSERT_FALSE(platform::x11::connectionOpen());
    }
    EXPECT_TRUE(client.childrenOf(host).empty());
    // Each recorder got one Destroy per round, two in all.
    for (const Recorder& recorder : recorders) EXPECT_EQ(recorder.count(MessageKind::Destroy), 2);
}

// The host's own handlers, to see that ours never replace them for good.
int hostErrors = 0;
// Counts calls and returns 0, so any error that reaches it is recorded without ending the process.
int hostErrorHandler(Display*, XErrorEvent*) {
    ++hostErrors;
    return 0;
}
int hostIOErrors = 0;
// Counts calls to the host's I/O-error handler, so the test can see whether any reached it.
int hostIOErrorHandler(Display*) {
    ++hostIOErrors;
    return 0;
}

TEST_F(X11Window, XErrorsOnOurConnectionAreAbsorbedAndTheHostHandlerStays) {
    hostErrors = 0;
    // XSetErrorHandler sets a process-wide handler, as a host would install its own.
    XSetErrorHandler(hostErrorHandler);
    Recorder recorder;
    recorder.onMessage = [](WindowHandle window, const WindowMessage& message) {
        if (message.kind != MessageKind::Paint) return false;
        platform::endPaint(window, platform::beginPaint(window));
        return true;
    };
    WindowHandle window = makeChild(recorder);
    ASSERT_NE(window, nullptr);
    // Baseline, so that only errors caused by the steps below are counted.
    const uint32_t before = platform::x11::trappedErrors();

    // The host destroys its window; before the next idle the toolkit still
    // draws, asks for the window's place and destroys it: each of these is
    // a request on a window that is gone.
    client.destroy(host);
    Device* device = platform::getDevice(window);
    ASSERT_NE(device, nullptr);
    device->copyBlock(0, 0, 4, 4, Image(4, 4, 0xFF), 0, 0);
    platform::releaseDevice(window, device);
    platform::windowScreenRect(window);
    platform::destroyWindow(window);
    made.clear();

    // At least two of these requests must fail on the server and be trapped by the backend
    // instead.
    EXPECT_GE(platform::x11::trappedErrors(), before + 2);
    EXPECT_EQ(hostErrors, 0) << "an error on our connection reached the host's handler";
    // XSetErrorHandler returns the handler it replaces, so this shows the host's handler is the
    // one installed now.
    EXPECT_EQ(XSetErrorHandler(nullptr), &hostErrorHandler) << "the host's handler was not put back";
}

TEST_F(X11Window, LostConnectionEndsOurWindowsNotTheProcess) {
    hostIOErrors = 0;
    XSetIOErrorHandler(hostIOErrorHandler);
    Recorder recorder;
    WindowHandle window = makeChild(recorder);
    ASSERT_NE(window, nullptr);
    // Our end of the connection stops reading: the next round trip fails
    // as if the server had gone away.
    ASSERT_EQ(shutdown(ConnectionNumber(platform::x11::connection()), SHUT_RD), 0);
    // This call needs a round trip, so it meets the lost connection. It must answer 0 without
    // calling the host's I/O handler.
    EXPECT_EQ(platform::readButtonsAndModifiers(), 0);
    EXPECT_EQ(hostIOErrors, 0);
    // The pump then ends the backend's windows, delivering Destroy once.
    platform::pumpWindowEvents();
    EXPECT_EQ(recorder.count(MessageKind::Destroy), 1);
    EXPECT_FALSE(platform::x11::connectionOpen());
    platform::destroyWindow(window);
    made.clear();

    // The next editor gets a connection of its own again.
    Recorder next;
    WindowHandle again = makeChild(next);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(client.isViewable(xidOf(again)));
    // The host's I/O handler is still the one installed, which this call returns.
    EXPECT_EQ(XSetIOErrorHandler(nullptr), &hostIOErrorHandler);
}

// Each case gives channel masks, a depth, a platform colour and the expected pixel. For 5-6-5, red
// 0x80=128 scales to 128*31/255≈15.6, rounding to 16, and 16<<11 is 0x8000. At depth 32, the bits
// outside the three masks come out set, as 0xFF.
TEST(X11PixelFormat, PlatformColoursBecomeVisualPixels) {
    struct Case {
        uint32_t red, green, blue;
        int depth;
        uint32_t color;
        uint32_t pixel;
    };
    const Case cases[] = {
        {0xFF0000, 0x00FF00, 0x0000FF, 24, 0x00332211, 0x112233},          // the usual 24-bit visual
        {0xFF0000, 0x00FF00, 0x0000FF, 32, 0x00332211, 0xFF112233},        // alpha made opaque
        {0x0000FF, 0x00FF00, 0xFF0000, 24, 0x00332211, 0x332211},          // BGR order
        {0xF800, 0x07E0, 0x001F, 16, 0x00FFFFFF, 0xFFFF},                  // 5-6-5
        {0xF800, 0x07E0, 0x001F, 16, 0x00000080, 0x8000},                  // 128 of 255 rounds to 16 of 31
        {0x3FF00000, 0x000FFC00, 0x000003FF, 30, 0x00FF00FF, 0x3FF003FF},  // 10 bits a channel
    };
    for (const Case& c : cases) {
        const platform::x11::PixelFormat format(c.red, c.green, c.blue, c.depth);
        EXPECT_EQ(format.pixelOf(c.color), c.pixel) << std::hex << c.red << " depth " << std::dec << c.depth;
        // A row converted at once gives each colour's pixel, from any
        // starting byte.
        const uint32_t row[] = {c.color, 0x00FFFFFF, 0, 0x00123456, c.color, 0x00ABCDEF, 0x00808080};
        constexpr int32_t kCount = static_cast<int32_t>(std::size(row));
        // One spare byte lets the row start at offset 1, an unaligned address. The test reads back
        // 4 bytes per pixel, whatever the depth.
        char bytes[kCount * 4 + 1] = {};
        format.convertRow(row, bytes + 1, kCount);
        for (int32_t i = 0; i < kCount; ++i) {
            uint32_t pixel = 0;
            // memcpy reads each unaligned 4-byte pixel without relying on an aligned pointer.
            std::memcpy(&pixel, bytes + 1 + i * 4, 4);
            EXPECT_EQ(pixel, format.pixelOf(row[i])) << std::hex << c.red << " colour " << row[i];
        }
    }
}

TEST(X11Clock, SleepingAdvancesTheTickCount) {
    const uint32_t start = platform::tickCount();
    platform::sleepMilliseconds(30);
    // Unsigned subtraction gives the right difference even if the tick count wraps between the two
    // reads.
    const uint32_t elapsed = platform::tickCount() - start;
    EXPECT_GE(elapsed, 30u);
    // The upper bound catches a clock that counts in the wrong unit.
    EXPECT_LT(elapsed, 5000u);
}

}  // namespace
}  // namespace zelta::testing
