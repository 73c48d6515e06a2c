// The panel editor of one plug-in (chosen at build time) on the offscreen
// backend, driven through the plug-in's own entry and record as a host does.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "editor/PanelEditor.h"
#include "frame/PluginEntry.h"
#include "gui/Bitmap.h"
#include "gui/FilmstripKnob.h"
#include "gui/KnobMode.h"
#include "gui/OnOffButton.h"
#include "platform/Clock.h"
#include "platform/offscreen/Offscreen.h"
#include "tests/editor/PluginUnderTest.h"
#include "tests/support/RecordingHost.h"

namespace zelta::testing {
namespace {

namespace offscreen = platform::offscreen;
using platform::MouseButton;

// Scripted input polls are given in screen coordinates, so click() adds this origin to window
// points: a click at (40, 97) is scripted at (340, 297).
constexpr int32_t kHostX = 300;
constexpr int32_t kHostY = 200;

// Each test gets a fresh offscreen backend, a plug-in made through its entry with a host that
// answers 2400 to the version query and 0 to everything else, and an 800 by 300 host window at
// (300, 200); the panel itself appears only after openEditor().
class PanelEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears windows, scripted input and counters from an earlier test, so checks like
        // childrenOf(...).size() start from nothing.
        offscreen::reset();
        host.answer = [](const RecordedCall& call) { return call.opcode == audioMasterVersion ? intptr_t{2400} : 0; };
        record = createPlugin<PluginUnderTest>(&RecordingHost::callback);
        ASSERT_NE(record, nullptr);
        hostWindow = offscreen::createHostWindow(kHostX, kHostY, 800, 300);
    }
    void TearDown() override {
        // Guarded because SetUp stops at its ASSERT when creation fails, leaving record null.
        if (record) record->dispatcher(record, effClose, 0, 0, nullptr, 0.0f);
        // Runs after the close, so the close still finds the windows this test made.
        offscreen::reset();
    }

    // The argument order differs from the dispatcher's: index comes before value, so
    // send(effSetProgram, 0, 2) passes 2 as the value.
    intptr_t send(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr) {
        return record->dispatcher(record, opcode, index, value, ptr, 0.0f);
    }
    // record->object carries the C++ plug-in behind the AEffect record; the cast holds because
    // SetUp made it with createPlugin<PluginUnderTest>.
    PluginUnderTest& plugin() { return *static_cast<PluginUnderTest*>(record->object); }
    PanelEditor& editor() { return *plugin().panelEditor(); }
    void openEditor() {
        // A gtest ASSERT here returns only from this helper, so on failure window keeps its
        // earlier value and the calling test goes on.
        ASSERT_EQ(send(effEditOpen, 0, 0, hostWindow), 1);
        ASSERT_EQ(offscreen::childrenOf(hostWindow).size(), 1u);
        // The panel is the host window's only child; paints, clicks and surface reads all go to
        // this handle.
        window = offscreen::childrenOf(hostWindow)[0];
    }
    // Clicks at window coordinates with the left button (and modifiers) held
    // for the click's own poll; then everything is released.
    void click(int32_t x, int32_t y, int32_t modifiers = 0) {
        offscreen::scriptInput({{platform::kButtonLeft | modifiers, kHostX + x, kHostY + y}, {0, kHostX + x, kHostY + y}});
        // The press goes in with window coordinates and is handled before this returns, so the
        // control's tracking has read both scripted polls by the time the test checks the host's
        // calls.
        offscreen::sendButtonDown(window, MouseButton::Left, x, y);
    }
    // Keeps the recorded host calls of one opcode in call order; tests clear host.calls first so
    // only the step under test counts.
    std::vector<RecordedCall> callsOf(int32_t opcode) const {
        std::vector<RecordedCall> found;
        std::copy_if(host.calls.begin(), host.calls.end(), std::back_inserter(found),
                     [&](const RecordedCall& c) { return c.opcode == opcode; });
        return found;
    }
    // Integer division rounds down, so for an odd width the centre is the left of the two middle
    // pixels.
    int32_t switchCenterX() const { return kExpected.switchX + kExpected.switchWidth / 2; }
    int32_t switchCenterY() const { return kExpected.switchY + kExpected.switchHeight / 2; }
    // Whether the switch's area on screen shows the given half of its bitmap.
    bool switchShows(int32_t half) {
        // The switch bitmap stacks its two states vertically, one switch height each: half 0 is
        // rows 0 to height-1, half 1 the next height rows; the first differing pixel ends the
        // comparison with false.
        const platform::Image* surface = offscreen::surfaceOf(window);
        const platform::Image* art = editor().getPowerSwitch()->getBackground()->getImage();
        for (int32_t y = 0; y < kExpected.switchHeight; ++y)
            for (int32_t x = 0; x < kExpected.switchWidth; ++x)
                if (surface->pixel(kExpected.switchX + x, kExpected.switchY + y) !=
                    art->pixel(x, half * kExpected.switchHeight + y))
                    return false;
        return true;
    }

    RecordingHost host;
    AEffect* record = nullptr;
    platform::WindowHandle hostWindow = nullptr;
    // Set by openEditor(); null in tests that never open the panel.
    platform::WindowHandle window = nullptr;
};

// Before any open: the record's flags, the plug-in owning the editor, and the size the host would
// use for the window.
TEST_F(PanelEditorTest, PluginClassOwnsThePanelEditor) {
    EXPECT_EQ(record->flags, kExpected.flags);
    EXPECT_NE(plugin().panelEditor(), nullptr);
    EXPECT_EQ(plugin().editorPointer(), plugin().panelEditor());
    ERect* rect = nullptr;
    // The host passes the address of an ERect pointer and the plug-in stores its own rectangle's
    // address there, so rect points into plug-in memory.
    EXPECT_EQ(send(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->bottom, 199);
    EXPECT_EQ(rect->right, 724);
}

TEST_F(PanelEditorTest, LayoutPlacesEveryControl) {
    openEditor();
    Frame* frame = editor().getFrame();
    ASSERT_NE(frame, nullptr);
    // The linear mode is what gives KnobDragIsOneGestureWithRisingValues its fixed step per pixel.
    EXPECT_EQ(knobMode(), linearKnobMode);
    // One view per knob plus the power switch.
    ASSERT_EQ(frame->getViewCount(), kExpected.knobCount + 1);

    // Drawn in the order added: the switch, then the knobs in tag order.
    auto* powerSwitch = dynamic_cast<OnOffButton*>(frame->getView(0));
    ASSERT_NE(powerSwitch, nullptr);
    EXPECT_EQ(powerSwitch->getTag(), kExpected.powerTag);
    EXPECT_EQ(powerSwitch->getSize(), (Rect{kExpected.switchX, kExpected.switchY, kExpected.switchX + kExpected.switchWidth,
                                       kExpected.switchY + kExpected.switchHeight}));
    for (int32_t i = 0; i < kExpected.knobCount; ++i) {
        const ExpectedKnob& expected = kExpected.knobs[static_cast<size_t>(i)];
        auto* knob = dynamic_cast<FilmstripKnob*>(frame->getView(i + 1));
        ASSERT_NE(knob, nullptr) << i;
        EXPECT_EQ(knob->getTag(), expected.tag);
        // Every knob is an 81 pixel square at y 57, so its box is (x, 57, x + 81, 138), and its
        // filmstrip holds 99 frames of 81 rows each.
        EXPECT_EQ(knob->getSize(), (Rect{expected.x, 57, expected.x + 81, 138}));
        EXPECT_EQ(knob->getDefaultValue(), expected.reset);
        EXPECT_EQ(knob->getFrameCount(), 99);
        EXPECT_EQ(knob->getFrameHeight(), 81);
        // At open each knob takes the plug-in's current value for its tag.
        EXPECT_EQ(knob->getValue(), plugin().getParameter(expected.tag));
    }
}

TEST_F(PanelEditorTest, HostChangesMoveControlsAtTheNextIdle) {
    record->setParameter(record, 1, 0.25f);  // before open: nothing to move, no update posted
    EXPECT_FALSE(editor().isUpdatePending());
    openEditor();
    offscreen::sendPaint(window);
    // The paint and this idle use up whatever the open posted, so the flag below reflects only the
    // change that follows.
    send(effEditIdle);
    EXPECT_FALSE(editor().isUpdatePending());

    FilmstripKnob* knob = editor().getKnob(1);
    EXPECT_EQ(knob->getValue(), 0.25f);
    // A copy of the whole surface, to show that the change draws nothing until the idle.
    const platform::Image before = *offscreen::surfaceOf(window);
    record->setParameter(record, 1, 0.75f);
    // Any thread may send it, so the control itself waits for the window
    // thread's idle.
    EXPECT_EQ(knob->getValue(), 0.25f);
    EXPECT_TRUE(editor().isUpdatePending());
    EXPECT_TRUE(*offscreen::surfaceOf(window) == before);  // nothing drawn yet
    send(effEditIdle);
    EXPECT_EQ(knob->getValue(), 0.75f);
    EXPECT_FALSE(*offscreen::surfaceOf(window) == before);
    EXPECT_FALSE(knob->isDirty());

    // One past Power: no control moves, but an update is posted.
    send(effEditIdle);
    record->setParameter(record, kExpected.powerTag + 1, 0.5f);
    EXPECT_TRUE(editor().isUpdatePending());
}

// Hosts idle an open panel many times a second: an idle with nothing changed
// must not draw at all, and a change must redraw only its own control's
// rectangle, leaving the same picture as a full drawing of the panel.
TEST_F(PanelEditorTest, IdlesRedrawOnlyTheControlThatChanged) {
    openEditor();
    send(effEditIdle);  // the first paint
    send(effEditIdle);  // the controls' second drawing after it
    // devicesHandedOut counts drawing devices the backend has given out; the two idles after this
    // must not raise it.
    const int32_t handedOut = offscreen::devicesHandedOut();
    send(effEditIdle);
    send(effEditIdle);
    EXPECT_EQ(offscreen::devicesHandedOut(), handedOut) << "an idle without changes took a device";

    struct Change {
        int32_t tag;
        platform::PixelRect area;
    };
    std::vector<Change> changes;
    // Each knob's expected redraw box, then the switch's; every change below must redraw exactly
    // its own box.
    for (int32_t i = 0; i < kExpected.knobCount; ++i) {
        const ExpectedKnob& knob = kExpected.knobs[static_cast<size_t>(i)];
        changes.push_back({knob.tag, {knob.x, 57, knob.x + 81, 138}});
    }
    changes.push_back({kExpected.powerTag,
                       {kExpected.switchX, kExpected.switchY, kExpected.switchX + kExpected.switchWidth,
                        kExpected.switchY + kExpected.switchHeight}});
    // Room for a full 724 by 199 rendering of the panel, one uint32_t per pixel.
    std::vector<uint32_t> full(724u * 199u);
    for (const Change& change : changes) {
        offscreen::clearDrawnAreas();
        const float value = record->getParameter(record, change.tag);
        // Moves the value across 0.5 whatever it was, e.g. 0.25 becomes 1.0 and 0.8 becomes 0.0,
        // so every control visibly changes.
        record->setParameter(record, change.tag, value > 0.5f ? 0.0f : 1.0f);
        send(effEditIdle);
        const std::vector<platform::PixelRect> drawn = offscreen::drawnAreas();
        ASSERT_EQ(drawn.size(), 1u) << "tag " << change.tag;
        EXPECT_EQ(drawn[0].left, change.area.left) << "tag " << change.tag;
        EXPECT_EQ(drawn[0].top, change.area.top) << "tag " << change.tag;
        EXPECT_EQ(drawn[0].right, change.area.right) << "tag " << change.tag;
        EXPECT_EQ(drawn[0].bottom, change.area.bottom) << "tag " << change.tag;
        // A full rendering of the panel must equal the surface left by the partial redraw.
        ASSERT_TRUE(editor().renderSnapshot(full.data(), 724, 199));
        EXPECT_TRUE(offscreen::surfaceOf(window)->data() == full) << "tag " << change.tag;
    }
    // With every change drawn, one more idle must draw no area at all.
    offscreen::clearDrawnAreas();
    send(effEditIdle);
    EXPECT_TRUE(offscreen::drawnAreas().empty());
}

TEST_F(PanelEditorTest, ParameterChangesAfterCloseTouchNothing) {
    openEditor();
    send(effEditClose);
    // Closing drops the frame and its knobs, so the parameter change below has nothing to move and
    // posts nothing.
    EXPECT_EQ(editor().getFrame(), nullptr);
    EXPECT_EQ(editor().getKnob(0), nullptr);
    EXPECT_TRUE(offscreen::childrenOf(hostWindow).empty());
    send(effEditIdle);
    record->setParameter(record, 0, 0.3f);
    EXPECT_FALSE(editor().isUpdatePending());

    // Reopened, the controls show the values the effect holds now.
    openEditor();
    EXPECT_EQ(editor().getKnob(0)->getValue(), plugin().getParameter(0));
    EXPECT_EQ(editor().getKnob(0)->getValue(), 0.3f);
}

TEST_F(PanelEditorTest, SwitchClickAutomatesPowerOnce) {
    openEditor();
    offscreen::sendPaint(window);
    send(effEditIdle);
    // powerZeroRuns says whether 0 means running; the default power value and so the bitmap half
    // shown follow from it.
    ASSERT_EQ(plugin().getParameter(kExpected.powerTag), kExpected.powerZeroRuns ? 0.0f : 1.0f);
    const int32_t startHalf = kExpected.powerZeroRuns ? 0 : 1;
    EXPECT_TRUE(switchShows(startHalf));
    // Cleared after the first paint and idle, so only calls caused by the click are counted.
    host.calls.clear();

    click(switchCenterX(), switchCenterY());
    const auto automations = callsOf(audioMasterAutomate);
    ASSERT_EQ(automations.size(), 1u);
    EXPECT_EQ(automations[0].index, kExpected.powerTag);
    // The click reports the opposite value in one automate call, with no begin-edit or end-edit
    // around it.
    EXPECT_EQ(automations[0].opt, kExpected.powerZeroRuns ? 1.0f : 0.0f);
    EXPECT_TRUE(callsOf(audioMasterBeginEdit).empty());
    EXPECT_EQ(plugin().getParameter(kExpected.powerTag), automations[0].opt);
    EXPECT_TRUE(switchShows(1 - startHalf));  // redrawn within the click
}

TEST_F(PanelEditorTest, SwitchTogglesOnTheWholeNumberPart) {
    openEditor();
    // 0.5 has whole number part 0, so the first click sets 1.0 and the second 0.0.
    record->setParameter(record, kExpected.powerTag, 0.5f);
    send(effEditIdle);
    EXPECT_TRUE(switchShows(1));
    click(switchCenterX(), switchCenterY());
    EXPECT_EQ(plugin().getParameter(kExpected.powerTag), 1.0f);
    // Modifiers given as 0 outright, the same as the default.
    click(switchCenterX(), switchCenterY(), 0);
    EXPECT_EQ(plugin().getParameter(kExpected.powerTag), 0.0f);
}

TEST_F(PanelEditorTest, RightClicksDoNothing) {
    openEditor();
    host.calls.clear();
    // The poll shows the right button held, so tracking sees the same button the event reports.
    offscreen::setInput(platform::kButtonRight, kHostX + switchCenterX(), kHostY + switchCenterY());
    offscreen::sendButtonDown(window, MouseButton::Right, switchCenterX(), switchCenterY());
    EXPECT_TRUE(callsOf(audioMasterAutomate).empty());
}

TEST_F(PanelEditorTest, KnobDragIsOneGestureWithRisingValues) {
    openEditor();
    // The second knob, so the drag runs on a knob other than the first.
    const ExpectedKnob& k = kExpected.knobs[1];
    record->setParameter(record, k.tag, 0.5f);
    offscreen::sendPaint(window);
    send(effEditIdle);  // drawn and clean, as a host shows it before the user reaches for it
    // k.x + 40 and y 97 (57 + 40) are the middle pixel of the knob's 81 pixel box.
    const int32_t x = k.x + 40, y = 97;
    host.calls.clear();
    // Four polls: the press, 10 pixels up, 20 pixels up, then release at the last point.
    offscreen::scriptInput({{platform::kButtonLeft, kHostX + x, kHostY + y},
                            {platform::kButtonLeft, kHostX + x, kHostY + y - 10},
                            {platform::kButtonLeft, kHostX + x, kHostY + y - 20},
                            {0, kHostX + x, kHostY + y - 20}});
    offscreen::sendButtonDown(window, MouseButton::Left, x, y);

    std::vector<int32_t> order;
    std::vector<float> values;
    for (const RecordedCall& call : host.calls) {
        if (call.opcode == audioMasterBeginEdit || call.opcode == audioMasterEndEdit ||
            call.opcode == audioMasterAutomate) {
            order.push_back(call.opcode);
            EXPECT_EQ(call.index, k.tag);
        }
        if (call.opcode == audioMasterAutomate) values.push_back(call.opt);
    }
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order.front(), audioMasterBeginEdit);
    EXPECT_EQ(order.back(), audioMasterEndEdit);
    ASSERT_EQ(values.size(), 2u);  // linear: 1/200 per pixel upwards
    // 0.5 + 10/200 = 0.55, then 0.5 + 20/200 = 0.60.
    EXPECT_NEAR(values[0], 0.55f, 1e-6f);
    EXPECT_NEAR(values[1], 0.60f, 1e-6f);
    EXPECT_EQ(plugin().getParameter(k.tag), values[1]);
}

TEST_F(PanelEditorTest, ControlClickRestoresTheLayoutsResetValue) {
    openEditor();
    offscreen::sendPaint(window);
    send(effEditIdle);
    for (int32_t i = 0; i < kExpected.knobCount; ++i) {
        const ExpectedKnob& k = kExpected.knobs[static_cast<size_t>(i)];
        // Moves every knob to 0.05 first, so its return to the reset value shows.
        record->setParameter(record, k.tag, 0.05f);
        send(effEditIdle);
        // A control-click in the knob's middle.
        click(k.x + 40, 97, platform::kModifierControl);
        // The phaser keeps its LFO speed, but not the reset value, floored.
        EXPECT_EQ(plugin().getParameter(k.tag), k.reset) << k.tag;
    }
}

// The host closes the editor, or deletes the whole plug-in, from inside a
// callback the panel makes while the user works it. The drag or click ends
// there without touching what went; no window is left; a plug-in that still
// exists works on, and a gesture it began is ended for the host.
TEST_F(PanelEditorTest, HostClosingInsideACallbackEndsTheGestureSafely) {
    enum class Gesture { KnobDrag, SwitchClick, KnobPressDeliveredByIdle };
    struct Case {
        const char* name;
        Gesture gesture;
        int32_t callback;  // the host call during which the host closes
        int32_t closeWith;  // effEditClose or effClose
    };
    const Case cases[] = {
        {"editor closed in the drag's idle request", Gesture::KnobDrag, audioMasterIdle, effEditClose},
        {"plug-in deleted in the drag's idle request", Gesture::KnobDrag, audioMasterIdle, effClose},
        {"editor closed in the drag's automate report", Gesture::KnobDrag, audioMasterAutomate, effEditClose},
        {"editor closed in the switch's automate report", Gesture::SwitchClick, audioMasterAutomate, effEditClose},
        {"plug-in deleted in the switch's automate report", Gesture::SwitchClick, audioMasterAutomate, effClose},
        {"plug-in deleted in the begin-edit report of a press the idle delivers", Gesture::KnobPressDeliveredByIdle,
         audioMasterBeginEdit, effClose},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh instance per case, apart from the fixture's record, because some cases delete
        // it; it shares hostWindow, so each case must leave that window with no child.
        AEffect* instance = createPlugin<PluginUnderTest>(&RecordingHost::callback);
        ASSERT_NE(instance, nullptr);
        ASSERT_EQ(instance->dispatcher(instance, effEditOpen, 0, 0, hostWindow, 0.0f), 1);
        // The newest child is this instance's panel.
        const platform::WindowHandle panel = offscreen::childrenOf(hostWindow).back();
        offscreen::sendPaint(panel);
        instance->dispatcher(instance, effEditIdle, 0, 0, nullptr, 0.0f);
        bool closed = false;
        host.calls.clear();
        // The host closes once, on the first call that matches the case, from inside that callback
        // while the panel's code is still running below it.
        host.answer = [&](const RecordedCall& call) -> intptr_t {
            const int32_t opcode = call.opcode;
            if (opcode == audioMasterVersion) return 2400;
            if (opcode == c.callback && !closed) {
                closed = true;
                instance->dispatcher(instance, c.closeWith, 0, 0, nullptr, 0.0f);
            }
            return 0;
        };
        // Long since the last host idle: the drag's first pass asks for one.
        offscreen::setTickCount(platform::tickCount() + 1000);
        const int32_t knobX = kExpected.knobs[0].x + 40, knobY = 97;
        const int32_t x = c.gesture == Gesture::SwitchClick ? switchCenterX() : knobX;
        const int32_t y = c.gesture == Gesture::SwitchClick ? switchCenterY() : knobY;
        offscreen::scriptInput({{platform::kButtonLeft, kHostX + x, kHostY + y},
                                {platform::kButtonLeft, kHostX + x, kHostY + y - 10},
                                {platform::kButtonLeft, kHostX + x, kHostY + y - 20},
                                {0, kHostX + x, kHostY + y - 20}});
        // A posted press waits for the next idle, so the close happens within effEditIdle; a sent
        // press is handled directly.
        if (c.gesture == Gesture::KnobPressDeliveredByIdle) {
            offscreen::postButtonDown(panel, MouseButton::Left, x, y);
            instance->dispatcher(instance, effEditIdle, 0, 0, nullptr, 0.0f);
        } else {
            offscreen::sendButtonDown(panel, MouseButton::Left, x, y);
        }
        // The ordinary answers come back before the checks, so nothing later closes anything.
        host.answer = [](const RecordedCall& call) { return call.opcode == audioMasterVersion ? intptr_t{2400} : 0; };
        // No matching callback means the instance still exists; it is deleted here so it does not
        // outlive the case.
        if (!closed) {
            ADD_FAILURE() << "the host was never called back";
            instance->dispatcher(instance, effClose, 0, 0, nullptr, 0.0f);
            continue;
        }
        EXPECT_TRUE(offscreen::childrenOf(hostWindow).empty());
        // After effClose the instance no longer exists, so nothing more may be sent to it.
        if (c.closeWith == effClose) continue;

        // A gesture begun for the host has been ended for it, even though the close cut the drag
        // short.
        EXPECT_EQ(callsOf(audioMasterBeginEdit).size(), callsOf(audioMasterEndEdit).size());
        instance->setParameter(instance, 1, 0.4f);
        ASSERT_EQ(instance->dispatcher(instance, effEditOpen, 0, 0, hostWindow, 0.0f), 1);
        instance->dispatcher(instance, effEditIdle, 0, 0, nullptr, 0.0f);
        auto* reopened = static_cast<PluginUnderTest*>(instance->object)->panelEditor();
        // Reopened after the interrupted gesture, the knob follows the parameter and the editor is
        // no longer in its tracking idle.
        EXPECT_EQ(reopened->getKnob(1)->getValue(), instance->getParameter(instance, 1));
        EXPECT_FALSE(reopened->isInTrackingIdle());
        instance->dispatcher(instance, effClose, 0, 0, nullptr, 0.0f);
        EXPECT_TRUE(offscreen::childrenOf(hostWindow).empty());
    }
}

TEST_F(PanelEditorTest, ASecondOpenNeverMakesASecondPanel) {
    openEditor();
    Frame* first = editor().getFrame();
    // A second open on the same window keeps the existing frame; an open on another window moves
    // the one panel there.
    EXPECT_EQ(send(effEditOpen, 0, 0, hostWindow), 1);
    EXPECT_EQ(editor().getFrame(), first);
    EXPECT_EQ(offscreen::childrenOf(hostWindow).size(), 1u);
    const platform::WindowHandle otherHost = offscreen::createHostWindow(0, 0, 800, 300);
    EXPECT_EQ(send(effEditOpen, 0, 0, otherHost), 1);
    EXPECT_TRUE(offscreen::childrenOf(hostWindow).empty());
    EXPECT_EQ(offscreen::childrenOf(otherHost).size(), 1u);
    send(effEditClose);
    EXPECT_TRUE(offscreen::childrenOf(otherHost).empty());
}

#if defined(ZELTA_TEST_VARNIX)
// Built only when the plug-in under test is the one that defines ZELTA_TEST_VARNIX.
TEST_F(PanelEditorTest, PhaserKnobShowsTheFlooredSpeed) {
    openEditor();
    record->setParameter(record, 0, 0.0f);
    send(effEditIdle);
    // Parameter 0.0, yet the knob shows 0.01, the floored speed.
    EXPECT_EQ(editor().getKnob(0)->getValue(), 0.01f);
}

TEST_F(PanelEditorTest, ProgramChangeMovesEveryKnob) {
    openEditor();
    send(effSetProgram, 0, 2);  // "Xtreme Phaser": Color 1.0
    send(effEditIdle);
    // Knobs 3 and 2 take the program's values after the idle.
    EXPECT_EQ(editor().getKnob(3)->getValue(), 1.0f);
    EXPECT_EQ(editor().getKnob(2)->getValue(), 0.9f);
}
#endif

}  // namespace
}  // namespace zelta::testing
