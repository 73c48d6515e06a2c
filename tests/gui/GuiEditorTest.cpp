/*
 * Tests the editor base class on the offscreen backend: how it registers with its effect and
 * reports its rectangle, how open and setParameter post an update that a later idle runs, how idle
 * handles window events and redraws dirty views, and how the tracking idle sleeps, lets paints
 * through and asks the host to idle on its own schedule. Each test gets a reset backend and a
 * fresh effect whose host callback feeds `recorder`, plus an editor on that effect. Deleting the
 * effect also removes the editor and any frame it still holds, so tests that open frames need not
 * close them.
 */
#include <gtest/gtest.h>

#include "frame/EffectEditor.h"
#include "gui/Knob.h"
#include "tests/gui/GuiTestSupport.h"

namespace zelta::testing {
namespace {

using platform::MouseButton;

class GuiEditorTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        // The tick count is set before the editor is built, because the editor takes its last idle
        // time from it; the first test checks that this gives kStart.
        offscreen::setTickCount(kStart);
        effect = new QuietEffect(&RecordingHost::callback);
        editor = new TestEditor(effect);
    }
    void TearDown() override {
        delete effect;  // deletes the editor, and the frame the editor still holds
        GuiTest::TearDown();
    }
    // Adds each comparison as 0 or 1, so the result is the number of recorded host calls with this
    // opcode.
    int countHostCalls(int32_t opcode) const {
        int n = 0;
        for (const RecordedCall& call : recorder.calls) n += call.opcode == opcode;
        return n;
    }

    // Tick origin for the tests; the tracking schedule cases are offsets from it.
    static constexpr uint32_t kStart = 5000;
    RecordingHost recorder;
    QuietEffect* effect = nullptr;
    TestEditor* editor = nullptr;
};

TEST_F(GuiEditorTest, RegistersWithItsEffectAndReportsItsRectangle) {
    EXPECT_EQ(effect->editorPointer(), editor);
    EXPECT_TRUE(effect->getAEffect()->flags & effFlagsHasEditor);
    EXPECT_EQ(editor->getLastIdleTicks(), kStart);
    ERect* rect = nullptr;
    EXPECT_EQ(editor->getRect(&rect), 1);
    EXPECT_EQ(rect, &editor->getEditorRect());
    // Through the host's opcode, as a host reads it.
    rect = nullptr;
    EXPECT_EQ(effect->dispatch(effEditGetRect, 0, 0, &rect, 0.0f), 1);
    EXPECT_EQ(rect, &editor->getEditorRect());

    // A plain EffectEditor reports no rectangle: getRect returns 0 and overwrites the deliberately
    // non-null pointer with nullptr.
    QuietEffect plain;
    auto* bare = new EffectEditor(&plain);
    rect = reinterpret_cast<ERect*>(&plain);
    EXPECT_EQ(bare->getRect(&rect), 0);
    EXPECT_EQ(rect, nullptr);
}

TEST_F(GuiEditorTest, OpenPostsAnUpdateThatTheNextIdleRuns) {
    EXPECT_EQ(editor->open(host), 0);
    EXPECT_EQ(editor->getParentWindow(), host);
    EXPECT_TRUE(editor->isUpdatePending());
    editor->idle();
    EXPECT_EQ(editor->updates, 1);
    EXPECT_FALSE(editor->isUpdatePending());
    // With nothing pending, a second idle does not call update again.
    editor->idle();
    EXPECT_EQ(editor->updates, 1);

    // setParameter only posts; nothing is drawn by it.
    Frame* frame = editor->makeFrame(Rect{0, 0, 20, 20}, host);
    auto* view = new RecordingView(Rect{0, 0, 5, 5}, "view");
    frame->addView(view);
    editor->setParameter(2, 0.5f);
    EXPECT_TRUE(editor->isUpdatePending());
    EXPECT_EQ(view->draws, 0);
    // Passing no context draws the whole frame immediately, without waiting for an idle.
    editor->draw(nullptr);  // a full draw at once
    EXPECT_EQ(view->draws, 1);
    // A key the editor does not handle is reported as -1 in both directions.
    EXPECT_EQ(editor->onKeyDown(KeyCode{'a', 0, 0}), -1);
    EXPECT_EQ(editor->onKeyUp(KeyCode{'a', 0, 0}), -1);
}

TEST_F(GuiEditorTest, IdleHandlesWindowEventsAndRedrawsDirtyViews) {
    Frame* frame = editor->makeFrame(Rect{0, 0, 20, 20}, host);
    auto* view = new RecordingView(Rect{0, 0, 5, 5}, "view");
    frame->addView(view);
    // The press is posted in the frame window's own coordinates, so the view at (0, 0, 5, 5) is
    // hit at (2, 3).
    offscreen::postButtonDown(frame->getWindow(), MouseButton::Left, 2, 3);
    editor->idle();
    // The new window's first paint and the posted press arrive; then the
    // still dirty view is drawn again.
    EXPECT_EQ(view->clicks, (std::vector<Point>{{2, 3}}));
    EXPECT_EQ(view->draws, 2);
    EXPECT_FALSE(view->isDirty());
    editor->idle();
    EXPECT_EQ(view->draws, 2);
}

TEST_F(GuiEditorTest, IdleDoesNothingWhileTheEditorIdlesForATrackingControl) {
    Frame* frame = editor->makeFrame(Rect{0, 0, 20, 20}, host);
    auto* view = new RecordingView(Rect{0, 0, 5, 5}, "view");
    frame->addView(view);
    // Paints and redraws first, so the view starts clean and later draw counts are measured from
    // this baseline.
    offscreen::sendPaint(frame->getWindow());
    frame->redrawDirtyViews();
    const int drawsBefore = view->draws;

    // The host answers the idle request by idling the editor.
    bool sawTracking = false;
    // This runs inside the host callback, so it is nested in idleWhileTracking. It dirties the
    // view, posts an update and then idles the editor through the host's opcode, and that nested
    // idle is expected to do nothing.
    recorder.answer = [&](const RecordedCall& call) -> intptr_t {
        if (call.opcode == audioMasterIdle) {
            sawTracking = editor->isInTrackingIdle();
            view->setDirty(true);
            editor->postUpdate();
            effect->dispatch(effEditIdle, 0, 0, nullptr, 0.0f);
        }
        return 0;
    };
    // A gap of 200 ticks is longer than the 150 that the schedule test shows is enough to ask the
    // host without sleeping.
    offscreen::setTickCount(kStart + 200);
    editor->idleWhileTracking();
    EXPECT_EQ(countHostCalls(audioMasterIdle), 1);
    EXPECT_TRUE(sawTracking);
    EXPECT_FALSE(editor->isInTrackingIdle());
    EXPECT_EQ(view->draws, drawsBefore);  // the nested idle drew nothing
    // The update posted during the nested idle is still pending and has not run, so the next
    // ordinary idle runs it.
    EXPECT_TRUE(editor->isUpdatePending());
    EXPECT_EQ(editor->updates, 0);
    editor->idle();  // outside it, idle works again
    EXPECT_EQ(view->draws, drawsBefore + 1);
    EXPECT_EQ(editor->updates, 1);
}

TEST_F(GuiEditorTest, TrackingIdlesSleepAndAskTheHostOnTheirOwnSchedule) {
    struct Case {
        uint32_t at;  // after the last host idle
        bool sleeps;
        bool asksHost;
        uint32_t lastIdleAfter;
    };
    // Traced by these cases: 30 plus the 10 ms sleep is 40, which is too soon to ask the host. 45
    // plus 10 is 55, which is late enough. 150 needs no sleep at all.
    const Case cases[] = {
        {30, true, false, 0},     // sleeps 10 ms, then returns
        {45, true, true, 55},     // sleeps, lets a paint through, asks the host; 55 counts the sleep
        {150, false, true, 150},  // long enough: no sleep
    };
    Frame* frame = editor->makeFrame(Rect{0, 0, 20, 20}, host);
    auto* view = new RecordingView(Rect{0, 0, 5, 5}, "view");
    frame->addView(view);
    offscreen::sendPaint(frame->getWindow());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        // Each case resets the last idle time, so `at` is exactly the gap since the last host
        // idle.
        editor->setLastIdleTicks(kStart);
        offscreen::setTickCount(kStart + c.at);
        // Invalidating leaves a paint pending, so the test can see whether the tracking idle let
        // it through.
        offscreen::invalidate(frame->getWindow());
        recorder.calls.clear();
        const uint32_t sleptBefore = offscreen::sleptMilliseconds();
        const int32_t paintsBefore = offscreen::paintsDelivered();
        view->setDirty(true);
        const int drawsBefore = view->draws;

        editor->idleWhileTracking();
        EXPECT_EQ(view->draws, drawsBefore + (c.asksHost ? 2 : 1));  // the redraw, and the paint let through
        EXPECT_EQ(offscreen::sleptMilliseconds() - sleptBefore, c.sleeps ? 10u : 0u);
        EXPECT_EQ(countHostCalls(audioMasterIdle), c.asksHost ? 1 : 0);
        EXPECT_EQ(offscreen::paintsDelivered() - paintsBefore, c.asksHost ? 1 : 0);
        // The last idle time moves only when the host is asked; at 30 it stays at kStart.
        EXPECT_EQ(editor->getLastIdleTicks(), kStart + c.lastIdleAfter);
    }
}

TEST_F(GuiEditorTest, TrackingIdlesLetOnePaintThroughAtATime) {
    Frame* first = editor->makeFrame(Rect{0, 0, 20, 20}, host);
    // The second frame has no editor, and both frames start with a pending first paint.
    Frame* second = new Frame(Rect{0, 0, 20, 20}, host, nullptr);
    offscreen::setTickCount(kStart + 500);
    editor->idleWhileTracking();
    // Only one paint is let through: the first frame's region is painted and the second frame's
    // region is left.
    EXPECT_FALSE(platform::hasUpdateRegion(first->getWindow()));
    EXPECT_TRUE(platform::hasUpdateRegion(second->getWindow()));
    // The second frame is not held by the editor, so the test deletes it itself.
    delete second;
}

TEST_F(GuiEditorTest, TheKnobModeIsSharedByEveryEditorOfTheLibrary) {
    QuietEffect otherEffect;
    auto* other = new TestEditor(&otherEffect);
    // Both editors accept the mode and return 1. The value set last through either editor is the
    // one knobMode() reports.
    EXPECT_EQ(editor->setKnobMode(linearKnobMode), 1);
    EXPECT_EQ(other->setKnobMode(0), 1);
    EXPECT_EQ(knobMode(), 0);

    // A knob on the first editor's panel now follows the angle.
    Frame* frame = editor->makeFrame(Rect{0, 0, 100, 100}, host);
    RecordingListener listener;
    auto* knob = new Knob(Rect{0, 0, 81, 81}, &listener, 0, nullptr, nullptr, Point{0, 0});
    frame->addView(knob);
    // Scripted input is in screen coordinates. With the host window at (300, 200), the position
    // (381, 240) is frame point (81, 40), which the knob geometry test maps to 0.8307.
    offscreen::scriptInput({{buttonLeft, 381, 240}, {0, 381, 240}});
    offscreen::sendButtonDown(frame->getWindow(), MouseButton::Left, 81, 40);
    EXPECT_NEAR(knob->getValue(), 0.8307f, 1e-4f);

    // Through the host's opcode on the other editor.
    EXPECT_EQ(otherEffect.dispatch(effSetEditKnobMode, 0, linearKnobMode, nullptr, 0.0f), 1);
    EXPECT_EQ(knobMode(), linearKnobMode);
}

TEST_F(GuiEditorTest, AFrameLeftOpenGoesWithTheEditor) {
    Frame* frame = editor->makeFrame(Rect{0, 0, 20, 20}, host);
    const platform::WindowHandle window = frame->getWindow();
    delete effect;
    // Cleared so that TearDown does not delete the effect a second time.
    effect = nullptr;
    // The frame was never closed, yet deleting the effect destroyed its window and released the
    // frame window class.
    EXPECT_FALSE(offscreen::windowExists(window));
    EXPECT_EQ(frameWindowClassUsers(), 0);
}

}  // namespace
}  // namespace zelta::testing
