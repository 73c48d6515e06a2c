/*
 * Tests the offscreen platform backend through the same window, paint, input, clock, file-drop and
 * shell-link calls the rest of the code uses. Its offscreen hooks let a test reset all state, post
 * button presses, script polled input, set the tick count, invalidate windows and drop files. The
 * fixture resets the backend, registers the window class "Probe" with recordingProcedure and makes
 * a host window at screen position (300, 200). recordingProcedure appends every message it gets to
 * the global seen list and answers paints as handlePaints says.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/FileDrop.h"
#include "platform/Input.h"
#include "platform/Window.h"
#include "platform/offscreen/Offscreen.h"

namespace zelta::platform {
namespace {

// One record per message the procedure received: the target window, the kind and the message's
// coordinates.
struct Seen {
    WindowHandle window;
    MessageKind kind;
    int32_t x;
    int32_t y;
};
// Globals, because the window procedure is a plain function pointer with no state of its own;
// SetUp clears both.
std::vector<Seen> seen;
bool handlePaints = true;

bool recordingProcedure(WindowHandle window, const WindowMessage& message) {
    seen.push_back({window, message.kind, message.x, message.y});
    // A handled paint opens and closes a paint device through beginPaint and endPaint.
    if (message.kind == MessageKind::Paint && handlePaints) {
        Device* device = beginPaint(window);
        endPaint(window, device);
    }
    // The return value says whether the message was handled, so only paints with handlePaints
    // false report unhandled.
    return message.kind == MessageKind::Paint ? handlePaints : true;
}

class OffscreenBackend : public ::testing::Test {
protected:
    void SetUp() override {
        // Resetting first drops the class registered by the previous test, so registering "Probe"
        // succeeds again.
        offscreen::reset();
        seen.clear();
        handlePaints = true;
        ASSERT_TRUE(registerWindowClass("Probe", nullptr, &recordingProcedure));
        host = offscreen::createHostWindow(300, 200, 50, 40);
    }
    void TearDown() override { offscreen::reset(); }
    WindowHandle host = nullptr;
};

// A 20 x 10 child sits at the parent's screen corner (300, 200), so its frame is (300, 200) to
// (320, 210). An unknown class or a null parent gives no window.
TEST_F(OffscreenBackend, ChildWindowsSitAtTheParentsCornerAndCarryUserData) {
    EXPECT_FALSE(registerWindowClass("Probe", nullptr, &recordingProcedure));  // name taken
    EXPECT_EQ(createChildWindow("Nobody", nullptr, host, 10, 10), nullptr);
    EXPECT_EQ(createChildWindow("Probe", nullptr, nullptr, 10, 10), nullptr);
    WindowHandle child = createChildWindow("Probe", nullptr, host, 20, 10);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(offscreen::parentOf(child), host);
    const PixelRect frame = windowScreenRect(child);
    EXPECT_EQ(frame.left, 300);
    EXPECT_EQ(frame.top, 200);
    EXPECT_EQ(frame.right, 320);
    EXPECT_EQ(frame.bottom, 210);
    int anything = 0;
    setWindowUserData(child, &anything);
    EXPECT_EQ(windowUserData(child), &anything);
    EXPECT_TRUE(hasUpdateRegion(child));  // new windows need their first paint
}

// Destroying the child sends Destroy to it before its grandchild, and to nothing else.
TEST_F(OffscreenBackend, DestroyingAParentTellsItAndThenItsChildren) {
    WindowHandle child = createChildWindow("Probe", nullptr, host, 20, 10);
    WindowHandle grandchild = createChildWindow("Probe", nullptr, child, 5, 5);
    destroyWindow(child);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].window, child);
    EXPECT_EQ(seen[0].kind, MessageKind::Destroy);
    EXPECT_EQ(seen[1].window, grandchild);
    EXPECT_FALSE(offscreen::windowExists(child));
    EXPECT_FALSE(offscreen::windowExists(grandchild));
    // Stale handles are harmless.
    destroyWindow(child);
    EXPECT_EQ(windowUserData(child), nullptr);
    EXPECT_EQ(getDevice(child), nullptr);
    EXPECT_EQ(seen.size(), 2u);
}

// Each call delivers one pending paint, in creation order, and clears that window's update region;
// it returns false once none is left.
TEST_F(OffscreenBackend, PendingPaintsAreDispatchedOneAtATime) {
    WindowHandle first = createChildWindow("Probe", nullptr, host, 4, 4);
    WindowHandle second = createChildWindow("Probe", nullptr, host, 4, 4);
    EXPECT_TRUE(dispatchOnePendingPaint());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].window, first);
    EXPECT_FALSE(hasUpdateRegion(first));
    EXPECT_TRUE(hasUpdateRegion(second));
    EXPECT_TRUE(dispatchOnePendingPaint());
    EXPECT_FALSE(dispatchOnePendingPaint());
    EXPECT_EQ(seen.size(), 2u);

    // A procedure that leaves a paint to default handling still validates.
    handlePaints = false;
    offscreen::invalidate(first);
    EXPECT_TRUE(dispatchOnePendingPaint());
    EXPECT_FALSE(hasUpdateRegion(first));
    EXPECT_EQ(offscreen::devicesInUse(), 0);
}

// A posted press waits in the queue until the pump, which delivers it with its window coordinates
// and then the child's pending first paint.
TEST_F(OffscreenBackend, PumpDeliversPostedPressesThenPaints) {
    WindowHandle child = createChildWindow("Probe", nullptr, host, 4, 4);
    offscreen::postButtonDown(child, MouseButton::Right, 3, 2);
    EXPECT_TRUE(seen.empty());
    pumpWindowEvents();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].kind, MessageKind::ButtonDown);
    EXPECT_EQ(seen[0].x, 3);
    EXPECT_EQ(seen[0].y, 2);
    EXPECT_EQ(seen[1].kind, MessageKind::Paint);
    pumpWindowEvents();
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(OffscreenBackend, ScriptedInputAdvancesOnePollAtATime) {
    // Each poll of readButtonsAndModifiers moves to the next step, and after the last step the
    // last state repeats: polls give left, left with shift, then 0 twice, with the cursor at x 1,
    // 3, 5 and 5.
    offscreen::scriptInput({{kButtonLeft, 1, 2}, {kButtonLeft | kModifierShift, 3, 4}, {0, 5, 6}});
    EXPECT_EQ(cursorScreenPosition().x, 1);  // before the first poll: step 0
    const int32_t expected[] = {kButtonLeft, kButtonLeft | kModifierShift, 0, 0};
    const int32_t cursorX[] = {1, 3, 5, 5};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(readButtonsAndModifiers(), expected[i]) << i;
        EXPECT_EQ(cursorScreenPosition().x, cursorX[i]) << i;
    }
    EXPECT_EQ(offscreen::inputPolls(), 4);
}

// 0xFFFFFFFB is 2^32 - 5, so sleeping 10 ms wraps the tick count around to 5.
TEST_F(OffscreenBackend, SleepingAdvancesTheScriptedClockAndWraps) {
    offscreen::setTickCount(0xFFFFFFFBu);
    sleepMilliseconds(10);
    EXPECT_EQ(tickCount(), 5u);
    EXPECT_EQ(offscreen::sleptMilliseconds(), 10u);
    EXPECT_EQ(offscreen::sleepCalls(), 1);
}

// A drop receiver that counts its own references, deletes itself when release reaches zero and
// records the deletion through the caller's counter.
class CountingReceiver : public DropReceiver {
public:
    explicit CountingReceiver(int* deletions) : deletions(deletions) {}
    int32_t queryInterface(const InterfaceId&, void**) override { return kResultNoInterface; }
    int32_t addReference() override { return ++count; }
    int32_t release() override {
        const int32_t left = --count;
        if (left == 0) delete this;
        return left;
    }
    int32_t dragEnter(DropData*, uint32_t, PixelPoint, uint32_t* effect) override {
        *effect = kDropEffectMove;
        return kResultOk;
    }
    int32_t dragOver(uint32_t, PixelPoint, uint32_t*) override { return kResultOk; }
    int32_t dragLeave() override { return kResultOk; }
    int32_t drop(DropData* data, uint32_t, PixelPoint, uint32_t*) override {
        // An 8-byte buffer: fileName fails for the 16-character name, and it fails as well for the
        // second dropped entry, and each failure is recorded as "?".
        char buffer[8];
        for (int32_t i = 0; i < data->fileCount(); ++i)
            names.push_back(data->fileName(i, buffer, sizeof(buffer)) ? buffer : "?");
        return kResultOk;
    }
    std::vector<std::string> names;

private:
    // A private destructor, so the object can only go away through release.
    ~CountingReceiver() override { ++*deletions; }
    int32_t count = 0;
    int* deletions;
};

// The test holds one reference and gives it back before the window is destroyed. The object
// survives that release, so the registration holds a reference of its own, and destroying the
// window releases it. Registering the same window twice is refused.
TEST_F(OffscreenBackend, DropReceiversAreHeldWhileRegisteredAndReleasedWithTheWindow) {
    WindowHandle child = createChildWindow("Probe", nullptr, host, 4, 4);
    int deletions = 0;
    auto* receiver = new CountingReceiver(&deletions);
    receiver->addReference();
    ASSERT_TRUE(registerDropReceiver(child, receiver));
    EXPECT_FALSE(registerDropReceiver(child, receiver));
    EXPECT_TRUE(offscreen::dropFiles(child, {{"a.txt", true}, {"b.txt", false}, {"far-too-long.txt", true}}, {0, 0}));
    EXPECT_EQ(receiver->names, (std::vector<std::string>{"a.txt", "?", "?"}));
    receiver->release();
    EXPECT_EQ(deletions, 0);
    destroyWindow(child);
    EXPECT_EQ(deletions, 1);
}

// The buffer is rewritten in place with the target only if the target fits: "target.wav" needs 11
// bytes, so the 8-byte buffer fails and keeps "a.lnk". Unknown links fail.
TEST_F(OffscreenBackend, ShellLinksResolveOnlyWhenKnownAndTheyFit) {
    offscreen::addShortcut("a.lnk", "target.wav");
    char fits[16] = "a.lnk";
    EXPECT_TRUE(resolveShellLink(fits, sizeof(fits)));
    EXPECT_STREQ(fits, "target.wav");
    char tooSmall[8] = "a.lnk";
    EXPECT_FALSE(resolveShellLink(tooSmall, sizeof(tooSmall)));
    EXPECT_STREQ(tooSmall, "a.lnk");
    char unknown[16] = "b.lnk";
    EXPECT_FALSE(resolveShellLink(unknown, sizeof(unknown)));
}

}  // namespace
}  // namespace zelta::platform
