// GoogleTest first: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>

#include <X11/X.h>
#include <X11/keysym.h>

#include "platform/Input.h"
#include "platform/Window.h"
#include "platform/x11/ButtonState.h"
#include "tests/platform/x11/EmbeddedWindow.h"

namespace zelta::testing {
namespace {

using platform::MessageKind;
using platform::MouseButton;
using platform::WindowHandle;
using platform::WindowMessage;

// Each case maps a raw X state mask to the platform's bits. The lock masks (Lock, Mod2 for Num
// Lock) and Mod3 to Mod5 add nothing, and neither do the wheel buttons 4 and 5. With left = 1,
// Control = 16 and Shift = 8, Button1 plus Control gives 17 and adding Shift gives 25.
TEST(X11ButtonState, LocksNeverCount) {
    struct Case {
        unsigned int state;
        int32_t bits;
    };
    const Case cases[] = {
        {0, 0},
        {Button1Mask | ControlMask, 17},
        {Button1Mask | ControlMask | ShiftMask, 25},
        {Button1Mask | ControlMask | Mod2Mask | LockMask, 17},  // Num Lock and Caps Lock on
        {Button1Mask | ControlMask | Mod3Mask | Mod4Mask | Mod5Mask, 17},
        {Button2Mask, platform::kButtonMiddle},
        {Button3Mask | Mod1Mask, platform::kButtonRight | platform::kModifierAlt},
        {Button4Mask | Button5Mask, 0},  // wheel
    };
    for (const Case& c : cases) EXPECT_EQ(platform::x11::buttonsAndModifiersOf(c.state), c.bits) << c.state;
}

// The fixture makes one child window and idles until its first paint has cleared its update
// region, so later idles only carry the input under test.
class X11Input : public EmbeddedWindowTest {
protected:
    void SetUp() override {
        EmbeddedWindowTest::SetUp();
        window = makeChild(recorder);
        ASSERT_NE(window, nullptr);
        // Let the first paint go by.
        ASSERT_TRUE(idleUntil([&] { return !platform::hasUpdateRegion(window); }));
    }

    // Polls the live state each time the window hears a ButtonDown.
    void pollOnButtonDown(int polls, const std::function<void(int)>& betweenPolls = nullptr) {
        // polls and betweenPolls are captured by value because the hook outlives this call. On
        // each ButtonDown, the live state is read polls times, and betweenPolls runs before every
        // read but the first, with the read's index; other messages get false.
        recorder.onMessage = [=, this](WindowHandle, const WindowMessage& message) {
            if (message.kind != MessageKind::ButtonDown) return false;
            for (int i = 0; i < polls; ++i) {
                if (i > 0 && betweenPolls) betweenPolls(i);
                seen.push_back(platform::readButtonsAndModifiers());
            }
            return true;
        };
    }

    // Window-relative coordinates become screen ones by adding the host window's origin.
    void moveInto(int x, int y) { client.movePointer(kHostX + x, kHostY + y); }

    Recorder recorder;
    WindowHandle window = nullptr;
    std::vector<int32_t> seen;
};

// Each button is pressed and released before any idle, and it must still arrive as exactly one
// ButtonDown with the right button and its window-relative position, including both corners (0, 0)
// and (kWidth - 1, kHeight - 1).
TEST_F(X11Input, ButtonsOneToThreeArriveAtTheNextIdleWithTheirPosition) {
    struct Case {
        unsigned int button;
        MouseButton expected;
        int x, y;
    };
    const Case cases[] = {{Button1, MouseButton::Left, 100, 50},
                          {Button2, MouseButton::Middle, 0, 0},
                          {Button3, MouseButton::Right, kWidth - 1, kHeight - 1}};
    for (const Case& c : cases) {
        recorder.messages.clear();
        moveInto(c.x, c.y);
        client.pressButton(c.button);
        client.releaseButton(c.button);
        ASSERT_TRUE(idleUntil([&] { return recorder.count(MessageKind::ButtonDown) == 1; })) << c.button;
        const WindowMessage& down = recorder.messages.back();
        EXPECT_EQ(down.button, c.expected);
        EXPECT_EQ(down.x, c.x);
        EXPECT_EQ(down.y, c.y);
    }
    // The wheel is no click.
    recorder.messages.clear();
    // A wheel press comes first, then a left click, and only the left click may count as a
    // ButtonDown.
    client.pressButton(Button4);
    client.releaseButton(Button4);
    client.pressButton(Button1);
    client.releaseButton(Button1);
    ASSERT_TRUE(idleUntil([&] { return recorder.count(MessageKind::ButtonDown) == 1; }));
    EXPECT_EQ(recorder.messages.back().button, MouseButton::Left);
}

TEST_F(X11Input, AClickOverBeforeTheIdleStillReadsDownWhileItIsHandled) {
    pollOnButtonDown(3);
    moveInto(10, 10);
    client.pressButton(Button1);
    client.releaseButton(Button1);
    // The server already has the button up before the press is handled.
    EXPECT_EQ(client.pointerState() & Button1Mask, 0u);
    ASSERT_TRUE(idleUntil([&] { return !seen.empty(); }));
    // Down for the press being handled, up once its release was taken.
    EXPECT_EQ(seen, (std::vector<int32_t>{platform::kButtonLeft, 0, 0}));
    // Once the queue is drained, the live state reads nothing down.
    EXPECT_EQ(platform::readButtonsAndModifiers(), 0);
}

// Control is released before the idle, yet the first read inside the handler still sees Control
// together with the button.
TEST_F(X11Input, AQuickControlClickKeepsItsModifier) {
    pollOnButtonDown(2);
    moveInto(10, 10);
    client.pressKey(XK_Control_L);
    client.pressButton(Button1);
    client.releaseButton(Button1);
    client.releaseKey(XK_Control_L);
    ASSERT_TRUE(idleUntil([&] { return !seen.empty(); }));
    EXPECT_EQ(seen, (std::vector<int32_t>{platform::kButtonLeft | platform::kModifierControl, 0}));
}

TEST_F(X11Input, AHeldButtonReadsDownUntilItsRelease) {
    // The knob's loop: poll, and release the button after the third poll.
    pollOnButtonDown(5, [this](int poll) {
        if (poll == 3) client.releaseButton(Button1);
    });
    moveInto(20, 20);
    client.pressButton(Button1);
    ASSERT_TRUE(idleUntil([&] { return !seen.empty(); }));
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 1, 1, 0, 0}));
}

TEST_F(X11Input, ASecondClickQueuedBehindTheFirstDoesNotKeepItDown) {
    pollOnButtonDown(2);
    moveInto(30, 30);
    for (int i = 0; i < 2; ++i) {
        client.pressButton(Button1);
        client.releaseButton(Button1);
    }
    client.pressButton(Button1);  // and a third one held
    // Two handled ButtonDowns, each read twice, fill four entries.
    ASSERT_TRUE(idleUntil([&] { return seen.size() >= 4; }));
    // Each press reads down once, then up: the release comes before the
    // next press in the stream, even though the button is down right now.
    EXPECT_EQ(seen[0], 1);
    EXPECT_EQ(seen[1], 0);
    EXPECT_EQ(seen[2], 1);
    EXPECT_EQ(seen[3], 0);
    // The held third press is released so the server is left with no button down.
    client.releaseButton(Button1);
}

// For each combination, the locks are switched on by tapping them, and the server is checked to
// report them. The live state is then read while keys and the button are held directly, and again
// through a queued Control-click. At the end the locks are tapped back off.
TEST_F(X11Input, LiveStateIgnoresLockKeys) {
    struct Case {
        bool numLock;
        bool capsLock;
    };
    const Case cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    moveInto(40, 40);
    for (const Case& c : cases) {
        if (c.numLock) client.tapKey(XK_Num_Lock);
        if (c.capsLock) client.tapKey(XK_Caps_Lock);
        EXPECT_EQ((client.pointerState() & Mod2Mask) != 0, c.numLock);
        EXPECT_EQ((client.pointerState() & LockMask) != 0, c.capsLock);

        client.pressKey(XK_Control_L);
        client.pressButton(Button1);
        EXPECT_EQ(platform::readButtonsAndModifiers(), 17);
        client.pressKey(XK_Shift_L);
        EXPECT_EQ(platform::readButtonsAndModifiers(), 25);
        client.releaseKey(XK_Shift_L);
        client.releaseKey(XK_Control_L);
        client.pressKey(XK_Alt_L);
        EXPECT_EQ(platform::readButtonsAndModifiers(), platform::kButtonLeft | platform::kModifierAlt);
        client.releaseKey(XK_Alt_L);
        client.releaseButton(Button1);
        EXPECT_EQ(platform::readButtonsAndModifiers(), 0);

        // The same through a queued Control-click, once the presses above
        // have been handled.
        platform::pumpWindowEvents();
        seen.clear();
        pollOnButtonDown(1);
        client.pressKey(XK_Control_L);
        client.pressButton(Button1);
        client.releaseButton(Button1);
        client.releaseKey(XK_Control_L);
        ASSERT_TRUE(idleUntil([&] { return !seen.empty(); }));
        EXPECT_EQ(seen[0], 17) << "num lock " << c.numLock << ", caps lock " << c.capsLock;
        // The hook is removed so input in the next round cannot add to seen.
        recorder.onMessage = nullptr;

        if (c.numLock) client.tapKey(XK_Num_Lock);
        if (c.capsLock) client.tapKey(XK_Caps_Lock);
    }
}

// The cursor position is read right after each move, with no pump in between, and must match the
// root coordinates exactly.
TEST_F(X11Input, CursorPositionIsLiveInScreenCoordinates) {
    const std::pair<int, int> points[] = {{310, 205}, {0, 0}, {1023, 767}};
    for (auto [x, y] : points) {
        client.movePointer(x, y);
        const platform::PixelPoint where = platform::cursorScreenPosition();
        EXPECT_EQ(where.x, x);
        EXPECT_EQ(where.y, y);
    }
}

}  // namespace
}  // namespace zelta::testing
