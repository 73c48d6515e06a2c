/*
 * Checks Frame against the offscreen window system: the child window it opens under the host's
 * window, the window class all frames share, and the view list it owns. It also covers how mouse
 * presses and file drops reach views, and painting versus idle redraws. A paint draws every view
 * but keeps dirty states. redrawDirtyViews draws only dirty views, and only after the first paint
 * while the window is open. Shortcut resolution and DropTarget reference counting are checked
 * alongside.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "frame/ModuleState.h"
#include "gui/DropTarget.h"
#include "gui/Frame.h"
#include "gui/Shortcut.h"
#include "tests/gui/GuiTestSupport.h"

namespace zelta::testing {
namespace {

using platform::MouseButton;

class FrameTest : public GuiTest {
protected:
    Frame* makeFrame(Rect size = Rect{0, 0, 40, 30}) { return new Frame(size, host, nullptr); }
    // The frame's child window (the only child of the host window).
    platform::WindowHandle child() {
        const auto children = offscreen::childrenOf(host);
        // Anything but exactly one child counts as none, so after deletion this gives nullptr.
        return children.size() == 1 ? children[0] : nullptr;
    }
};

TEST_F(FrameTest, OpensAVisibleChildWindowOfTheHostsWindow) {
    void* const savedModule = moduleInstance();
    // A known module handle makes the window class name predictable, its hex digits following the
    // prefix; the earlier handle is restored at the end.
    setModuleInstance(reinterpret_cast<void*>(uintptr_t{0x1234abcd}));
    Frame* frame = makeFrame(Rect{0, 0, 40, 30});
    ASSERT_NE(frame->getWindow(), nullptr);
    EXPECT_EQ(frame->getWindow(), child());
    EXPECT_EQ(offscreen::classNameOf(frame->getWindow()), "Plugin1234abcd");
    EXPECT_EQ(offscreen::surfaceOf(frame->getWindow())->width(), 40);
    EXPECT_EQ(offscreen::surfaceOf(frame->getWindow())->height(), 30);
    // The window's user data points back at the frame, and file drops are enabled from the start.
    EXPECT_EQ(platform::windowUserData(frame->getWindow()), frame);
    EXPECT_TRUE(frame->isFileDropEnabled());
    EXPECT_TRUE(offscreen::hasDropReceiver(frame->getWindow()));
    EXPECT_TRUE(frame->isWindowOpen());
    EXPECT_TRUE(frame->isFirstDrawPending());
    EXPECT_EQ(frame->getParentWindow(), host);
    delete frame;
    EXPECT_EQ(child(), nullptr);
    setModuleInstance(savedModule);
}

TEST_F(FrameTest, WithoutAParentTheFrameHasNoWindowButAnswersEveryCall) {
    std::vector<std::string> log;
    Frame frame(Rect{0, 0, 40, 30}, nullptr, nullptr);
    EXPECT_EQ(frame.getWindow(), nullptr);
    // With no window there is nothing to register for drops, so enabling fails and no class is
    // registered.
    EXPECT_FALSE(frame.enableFileDrop(true));
    EXPECT_FALSE(frame.isFileDropEnabled());
    EXPECT_EQ(offscreen::classRegistrations(), 0);
    EXPECT_TRUE(frame.addView(new RecordingView(Rect{0, 0, 5, 5}, "a", &log)));
    // Neither call draws, since there is no window to draw into.
    frame.drawNow(nullptr);
    frame.redrawDirtyViews();
    EXPECT_EQ(log, (std::vector<std::string>{}));
}

TEST_F(FrameTest, FramesOfOneLibraryShareOneClassRegistration) {
    Frame* first = makeFrame();
    Frame* second = makeFrame();
    EXPECT_EQ(offscreen::classRegistrations(), 1);
    // The class is registered once and counts its users; deleting the last frame unregisters it,
    // and a later frame registers it afresh, making two registrations.
    EXPECT_EQ(frameWindowClassUsers(), 2);
    const std::string name = frameWindowClassName();
    delete first;
    EXPECT_TRUE(offscreen::isClassRegistered(name));
    delete second;
    EXPECT_FALSE(offscreen::isClassRegistered(name));
    EXPECT_EQ(frameWindowClassUsers(), 0);
    delete makeFrame();
    EXPECT_EQ(offscreen::classRegistrations(), 2);
}

TEST_F(FrameTest, TheViewListGrowsByTenAndKeepsItsOrder) {
    std::vector<std::string> log;
    Frame* frame = makeFrame();
    std::vector<View*> views;
    for (int i = 0; i < 11; ++i) {
        views.push_back(new RecordingView(Rect{0, 0, 1, 1}, std::to_string(i), &log));
        ASSERT_TRUE(frame->addView(views.back()));
        // Capacity starts at 10 and grows by 10 when the eleventh view arrives.
        EXPECT_EQ(frame->getViewCapacity(), i < 10 ? 10 : 20);
        EXPECT_EQ(views.back()->getFrame(), frame);
    }
    for (int i = 0; i < 11; ++i) EXPECT_EQ(frame->getView(i), views[static_cast<size_t>(i)]);

    RecordingView stranger(Rect{0, 0, 1, 1}, "stranger");
    // Removing a view the frame never held still returns true and changes nothing.
    EXPECT_TRUE(frame->removeView(&stranger));
    EXPECT_EQ(frame->getViewCount(), 11);
    EXPECT_TRUE(frame->removeView(views[3]));  // not deleted: the caller has it back
    EXPECT_FALSE(frame->containsView(views[3]));
    // Later views shift down one place to close the gap.
    EXPECT_EQ(frame->getView(3), views[4]);
    EXPECT_EQ(frame->getView(9), views[10]);
    EXPECT_EQ(frame->getViewCount(), 10);
    delete views[3];

    log.clear();
    delete frame;  // deletes the views it still owns
    // The ten remaining views are deleted in list order, starting with view 0.
    EXPECT_EQ(log.size(), 10u);
    EXPECT_EQ(log.front(), "deleted 0");
}

TEST_F(FrameTest, ClicksGoToTheLastAddedClickableViewUnderThePoint) {
    std::vector<std::string> log;
    Frame* frame = makeFrame();
    auto* below = new RecordingView(Rect{0, 0, 20, 20}, "below", &log);
    auto* above = new RecordingView(Rect{10, 10, 30, 25}, "above", &log);
    auto* glass = new RecordingView(Rect{0, 0, 40, 30}, "glass", &log);
    glass->setClickable(false);
    frame->addView(below);
    frame->addView(above);
    frame->addView(glass);

    struct Case {
        int32_t x;
        int32_t y;
        const char* expected;
    };
    // The last added view that takes clicks and contains the point wins; glass covers everything
    // but takes none.
    const Case cases[] = {
        {15, 15, "click above"},  // overlap: the later view
        {5, 5, "click below"},    // the view that does not take clicks does not block
        {30, 25, "click above"},  // right and bottom edges are inside
        {20, 20, "click above"},
        {20, 5, "click below"},
        {35, 5, nullptr},         // nothing clickable there
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
        log.clear();
        // The window reports the press as handled even when no view is under it.
        EXPECT_TRUE(offscreen::sendButtonDown(frame->getWindow(), MouseButton::Left, c.x, c.y));
        if (c.expected)
            EXPECT_EQ(log, (std::vector<std::string>{c.expected}));
        else
            EXPECT_TRUE(log.empty());
    }
    // Views get the point in window coordinates, as it was pressed.
    EXPECT_EQ(above->clicks.front(), (Point{15, 15}));
    // Right and middle presses reach the views as well; the controls decide.
    log.clear();
    offscreen::sendButtonDown(frame->getWindow(), MouseButton::Right, 5, 5);
    offscreen::sendButtonDown(frame->getWindow(), MouseButton::Middle, 5, 5);
    EXPECT_EQ(log.size(), 2u);
    // Every device taken to handle the presses has been given back.
    EXPECT_EQ(offscreen::devicesInUse(), 0);
    delete frame;
}

TEST_F(FrameTest, APaintDrawsEverythingAndKeepsDirtyStatesForTheNextIdle) {
    auto* panel = new Bitmap(128);
    Frame* frame = makeFrame(Rect{0, 0, 10, 8});
    // The frame holds its own reference to the background, so the creator can drop its reference
    // at once.
    frame->setBackground(panel);
    panel->dropReference();
    auto* dirty = new RecordingView(Rect{0, 0, 2, 2}, "dirty");
    auto* clean = new RecordingView(Rect{2, 0, 4, 2}, "clean");
    clean->setDirty(false);
    frame->addView(dirty);
    frame->addView(clean);

    // Before the first paint an idle redraw does nothing.
    frame->redrawDirtyViews();
    EXPECT_EQ(dirty->draws, 0);

    EXPECT_TRUE(offscreen::sendPaint(frame->getWindow()));
    // The first paint clears the pending flag, and from then on idle redraws act.
    EXPECT_FALSE(frame->isFirstDrawPending());
    EXPECT_EQ(dirty->draws, 1);
    EXPECT_EQ(clean->draws, 1);
    // The paint drew both views but left their dirty states as before, so the dirty one is drawn
    // again by the next idle.
    EXPECT_TRUE(dirty->isDirty());
    EXPECT_FALSE(clean->isDirty());
    EXPECT_EQ(pixel(frame->getWindow(), 9, 7), panelColour(9, 7));

    // Without an update region a paint is left to default handling.
    EXPECT_FALSE(offscreen::sendPaint(frame->getWindow()));
    EXPECT_EQ(dirty->draws, 1);

    // The idle draws only the dirty view.
    frame->redrawDirtyViews();
    EXPECT_EQ(dirty->draws, 2);
    EXPECT_EQ(clean->draws, 1);
    // Nothing dirty now: the idle takes no device, so nothing at all reaches
    // the window system.
    const int32_t handedOut = offscreen::devicesHandedOut();
    frame->redrawDirtyViews();
    EXPECT_EQ(dirty->draws, 2);
    EXPECT_EQ(offscreen::devicesHandedOut(), handedOut);

    // drawNow draws just the given view, whether dirty or not.
    frame->drawNow(clean);
    EXPECT_EQ(clean->draws, 2);
    EXPECT_EQ(dirty->draws, 2);
    EXPECT_EQ(offscreen::devicesInUse(), 0);
    delete frame;
}

TEST_F(FrameTest, AfterItsWindowIsDestroyedTheFrameNoLongerRedraws) {
    Frame* frame = makeFrame();
    auto* view = new RecordingView(Rect{0, 0, 2, 2}, "view");
    frame->addView(view);
    offscreen::sendPaint(frame->getWindow());
    platform::destroyWindow(host);  // the host closes its window
    // After the host window is destroyed the frame reports its window closed and has no parent.
    EXPECT_FALSE(frame->isWindowOpen());
    EXPECT_EQ(frame->getParentWindow(), nullptr);
    const int draws = view->draws;
    frame->redrawDirtyViews();
    platform::Image unused(1, 1);
    platform::Device device(unused);
    DrawContext context(&device, nullptr);
    // Even a direct redraw with a working context draws nothing once the window is gone.
    frame->redrawIfDirty(&context);
    EXPECT_EQ(view->draws, draws);
    delete frame;  // its window is gone already; the class is still given back
    EXPECT_EQ(frameWindowClassUsers(), 0);
}

TEST_F(FrameTest, DroppedFilesReachTheViewUnderTheCursor) {
    std::vector<std::string> log;
    Frame* frame = makeFrame();
    auto* taker = new RecordingView(Rect{0, 0, 40, 30}, "taker", &log);
    auto* decliner = new RecordingView(Rect{10, 10, 30, 30}, "decliner", &log);
    auto* elsewhere = new RecordingView(Rect{0, 0, 5, 5}, "elsewhere", &log);
    // Only taker accepts drops; decliner, added later, is offered them first and declines.
    taker->acceptsDrops = true;
    frame->addView(taker);
    frame->addView(decliner);
    frame->addView(elsewhere);
    offscreen::addShortcut("/music/loop.LnK", "/samples/loop.wav");

    // The cursor decides where, not the point the drop carries.
    offscreen::setInput(0, 320, 225);
    uint32_t effect = 0;
    // The first file is a shortcut and arrives as its target, the one flagged false is left out,
    // and the rest pass unchanged.
    ASSERT_TRUE(offscreen::dropFiles(frame->getWindow(),
                                     {{"/music/loop.LnK", true}, {"/music/locked.wav", false}, {"/music/b.wav", true}},
                                     {0, 0}, &effect));
    EXPECT_EQ(effect, platform::kDropEffectMove);
    EXPECT_EQ(log, (std::vector<std::string>{"drop decliner", "drop taker"}));
    EXPECT_EQ(taker->dropped, (std::vector<std::string>{"/samples/loop.wav", "/music/b.wav"}));
    EXPECT_EQ(taker->dropKind, 0);
    // Cursor (320, 225) minus the window corner (300, 200) gives (20, 25), which lies in decliner
    // and taker but not in elsewhere.
    EXPECT_EQ(taker->dropPoint, (Point{20, 25}));
    // A drag without files still reports a move.
    EXPECT_EQ(offscreen::dragOverWithoutFiles(frame->getWindow(), {0, 0}), platform::kDropEffectMove);
    delete frame;
}

TEST(Shortcut, OnlyPathsEndingInLnkAreResolved) {
    offscreen::reset();
    struct Case {
        const char* path;
        const char* expected;
        bool resolved;
    };
    // The extension match ignores case and must end the path; a matching path with no known target
    // stays unchanged and the call returns false.
    const Case cases[] = {
        {"C:/a/song.lnk", "C:/target.wav", true},
        {"C:/a/SONG.LNK", "C:/target.wav", true},
        {"C:/a/song.Lnk", "C:/target.wav", true},
        {"C:/a/song.lnk.txt", "C:/a/song.lnk.txt", false},
        {"C:/a/songlnk", "C:/a/songlnk", false},
        {"C:/a.lnk/song", "C:/a.lnk/song", false},
        {"C:/a/unknown.lnk", "C:/a/unknown.lnk", false},  // cannot be resolved: passed on unchanged
    };
    for (const Case& c : cases) {
        // Every path is known as a shortcut, so only the extension decides.
        if (std::strcmp(c.path, "C:/a/unknown.lnk") != 0) offscreen::addShortcut(c.path, "C:/target.wav");
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        char buffer[kDropPathCapacity];
        std::strcpy(buffer, c.path);
        // The buffer is rewritten in place only when resolution succeeds.
        EXPECT_EQ(resolveShortcut(buffer, sizeof(buffer)), c.resolved);
        EXPECT_STREQ(buffer, c.expected);
    }
    offscreen::reset();
}

TEST(DropTarget, AnswersForItsTwoInterfacesOnlyAndDeletesItselfOnTheLastRelease) {
    auto* target = new DropTarget(nullptr);
    void* out = nullptr;
    // Both supported identifiers answer with the object's DropReceiver base, and each success adds
    // a reference: two queries leave a count of 2.
    EXPECT_EQ(target->queryInterface(platform::kUnknownInterface, &out), platform::kResultOk);
    EXPECT_EQ(out, static_cast<platform::DropReceiver*>(target));
    EXPECT_EQ(target->queryInterface(platform::kDropTargetInterface, &out), platform::kResultOk);
    EXPECT_EQ(target->getReferenceCount(), 2);
    platform::InterfaceId other = platform::kDropTargetInterface;
    // Changing one field of a known identifier makes an unknown one, which is refused and clears
    // out.
    other.data1 = 0x123;
    EXPECT_EQ(target->queryInterface(other, &out), platform::kResultNoInterface);
    EXPECT_EQ(out, nullptr);
    // Each release returns the count left, and the one reaching 0 deletes the target.
    EXPECT_EQ(target->release(), 1);
    EXPECT_EQ(target->release(), 0);  // deleted now (the sanitizer would see a leak otherwise)
}

}  // namespace
}  // namespace zelta::testing
