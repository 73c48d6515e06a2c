/*
 * Tests the rotary knob: its geometry coefficients, the mapping between points on the arc and
 * values, where the handle is placed, and how the knob tracks the mouse under the shared knob mode
 * and modifier keys. The geometry tests use a standalone 81-pixel knob at the origin. The KnobDrag
 * fixture puts a knob with index 3 under an editor whose effect reports to a recording host, so
 * that edit gestures and host idles can be checked. Drags are scripted as a press followed by
 * polls, and the knob reads the polls one at a time while it tracks.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "gui/Knob.h"
#include "tests/gui/GuiTestSupport.h"

namespace zelta::testing {
namespace {

using platform::MouseButton;

// The radius is half of the 81-pixel width. A gap half angle of π/4 leaves 3π/2 for the range, so
// the slope is -1/(3π/2) ≈ -0.2122 per radian. With 0.8333 at angle zero, the value is 0 at 5π/4
// (lower left) and 1 at -π/4 (lower right).
TEST(KnobGeometry, DefaultAnglesGiveTheseCoefficients) {
    Knob knob(Rect{0, 0, 81, 81}, nullptr, 0, nullptr, nullptr, Point{0, 0});
    EXPECT_FLOAT_EQ(knob.getRadius(), 40.5f);
    EXPECT_EQ(knob.getInset(), 3);
    EXPECT_FLOAT_EQ(knob.getGapHalfAngle(), 0.7853982f);
    EXPECT_FLOAT_EQ(knob.getValuePerRadian(), -0.21220659f);
    EXPECT_FLOAT_EQ(knob.getValueAtZeroAngle(), 0.8333333f);
    EXPECT_EQ(knob.getHandleColor(), whiteColor);
    EXPECT_EQ(knob.getHandleShadowColor(), greyColor);
    // Coefficients follow the angles, not later limits.
    knob.setMaximum(2.0f);
    EXPECT_FLOAT_EQ(knob.getValuePerRadian(), -0.21220659f);
    // Setting the range angle recomputes the slope using the current maximum of 2, which gives
    // -2/(3π/2) ≈ -0.4244.
    knob.setRangeAngle(Knob::kDefaultRangeAngle);
    EXPECT_FLOAT_EQ(knob.getValuePerRadian(), -0.42441318f);
}

TEST(KnobGeometry, ValuesRunAlongTheArcAndTheGapSplitsAtItsMiddle) {
    Knob knob(Rect{100, 100, 181, 181}, nullptr, 0, nullptr, nullptr, Point{0, 0});
    struct Case {
        Point p;  // relative to the knob's corner
        float value;
    };
    // (40, 0) and (41, 0) lie on either side of the centre 40.5, just below and just above 0.5.
    // The two bottom points in the gap split at the middle into the minimum and the maximum.
    const Case cases[] = {
        {{40, 0}, 0.4974f}, {{41, 0}, 0.5026f}, {{0, 40}, 0.1693f}, {{81, 40}, 0.8307f},
        {{0, 81}, 0.0f},    {{81, 81}, 1.0f},   {{40, 81}, 0.0f},   {{41, 81}, 1.0f},
    };
    for (const Case& c : cases) {
        Point p = c.p;
        EXPECT_NEAR(knob.valueAtPoint(p), c.value, 5e-5f) << p.h << "," << p.v;
    }
    // A positive range runs counter-clockwise from the start angle.
    knob.setStartAngle(0.0f);
    knob.setRangeAngle(3.1415927f);
    Point top{40, 0};
    EXPECT_NEAR(knob.valueAtPoint(top), 0.5f, 0.01f);
    Point belowLeft{0, 60};  // in the gap, nearer the maximum's end
    EXPECT_EQ(knob.valueAtPoint(belowLeft), 1.0f);
    Point belowRight{81, 60};
    EXPECT_EQ(knob.valueAtPoint(belowRight), 0.0f);
}

TEST(KnobGeometry, HandlePointsSitInsideTheRim) {
    Knob knob(Rect{0, 0, 81, 81}, nullptr, 0, nullptr, nullptr, Point{0, 0});
    struct Case {
        float value;
        Point expected;
    };
    // The handle points are inset 3 pixels from the rim. Value 0.5 points straight up to (41, 3),
    // and 0 and 1 sit at the lower-left and lower-right ends of the arc.
    const Case cases[] = {{0.0f, {14, 67}}, {1.0f, {67, 67}}, {0.5f, {41, 3}}};
    for (const Case& c : cases) {
        knob.setValue(c.value);
        Point p;
        knob.pointForValue(p);
        EXPECT_EQ(p, c.expected) << c.value;
    }
    // A knob whose limits meet has no angle for its value; the handle stays
    // somewhere harmless instead of overflowing.
    knob.setMaximum(0.0f);
    knob.setStartAngle(Knob::kDefaultStartAngle);
    Point p;
    knob.pointForValue(p);
    EXPECT_LE(std::abs(p.h), 81);
}

class KnobDrag : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        effect = new QuietEffect(&RecordingHost::callback);
        editor = new TestEditor(effect);
        frame = editor->makeFrame(Rect{0, 0, 200, 150}, host);
        // The third argument, 3, is the index the host later sees in the begin and end edit calls.
        knob = new Knob(Rect{0, 0, 81, 81}, &listener, 3, nullptr, nullptr, Point{0, 0});
        frame->addView(knob);
        knob->setValue(0.5f);
        // Painted and idled once, so that the knob is clean and each change
        // of value is reported once.
        offscreen::sendPaint(frame->getWindow());
        frame->redrawDirtyViews();
        recorder.calls.clear();
    }
    void TearDown() override {
        // The frame, which holds the knob, is closed while the editor still exists; the effect is
        // deleted after it.
        editor->closeFrame();
        delete effect;  // and with it the editor
        GuiTest::TearDown();
    }

    struct Poll {
        int32_t buttons;
        Point at;  // window coordinates
    };
    // A left press at `at` with the buttons and modifiers of `pressed`, then
    // one poll per entry: the knob reads each one's buttons, then moves to
    // its position.
    void drag(int32_t pressed, Point at, const std::vector<Poll>& polls, MouseButton button = MouseButton::Left) {
        // Positions are shifted by the host window's origin (300, 200) into screen coordinates;
        // for example, (40, 40) becomes (340, 240).
        std::vector<offscreen::InputStep> steps{{pressed, at.h + 300, at.v + 200}};
        for (const Poll& p : polls) steps.push_back({p.buttons, p.at.h + 300, p.at.v + 200});
        offscreen::scriptInput(steps);
        // The press itself goes in as window coordinates. The knob then consumes the scripted
        // steps as it polls.
        offscreen::sendButtonDown(frame->getWindow(), button, at.h, at.v);
    }
    // The reported values with repeats (within rounding) merged.
    std::vector<float> plateaus() const {
        std::vector<float> merged;
        for (float v : listener.values)
            if (merged.empty() || std::fabs(merged.back() - v) > 1e-5f) merged.push_back(v);
        return merged;
    }
    std::vector<int32_t> hostOpcodes() const {
        std::vector<int32_t> opcodes;
        for (const RecordedCall& call : recorder.calls) opcodes.push_back(call.opcode);
        return opcodes;
    }

    RecordingHost recorder;
    QuietEffect* effect = nullptr;
    TestEditor* editor = nullptr;
    Frame* frame = nullptr;
    Knob* knob = nullptr;
    RecordingListener listener;
};

void expectPlateaus(const std::vector<float>& actual, const std::vector<float>& expected) {
    // The sizes are asserted first, so the indexing below stays in range.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 2e-4f) << "step " << i;
}

TEST_F(KnobDrag, FollowsTheMouseAsTheModeAndModifiersSay) {
    const int32_t L = buttonLeft;
    const int32_t S = modifierShift;
    const int32_t A = modifierAlt;
    const int32_t C = modifierControl;
    struct Case {
        const char* name;
        int32_t mode;
        int32_t pressed;
        Point at;
        std::vector<Poll> polls;
        std::vector<float> values;  // as reported, repeats merged
    };
    // Worked values: in linear mode 10 pixels at 1/200 moves 0.5 to 0.55, and 30 pixels with Shift
    // at 1/300 gives 0.6. Once Shift has been pressed and released, 10 more pixels add 0.1.
    const Case cases[] = {
        {"linear: 1/200 per pixel", linearKnobMode, L, {40, 40}, {{L, {50, 40}}, {0, {50, 40}}}, {0.55f}},
        {"linear: the first pass keeps the value", linearKnobMode, L, {40, 40}, {{0, {40, 40}}}, {}},
        {"linear: Shift from the start, 1/300", linearKnobMode, L | S, {40, 40}, {{L | S, {70, 40}}, {0, {70, 40}}}, {0.6f}},
        {"linear: Shift pressed and released leaves 1/100, without jumps", linearKnobMode, L, {40, 40},
         {{L, {50, 40}}, {L | S, {50, 40}}, {L, {50, 40}}, {L, {60, 40}}, {0, {60, 40}}}, {0.55f, 0.65f}},
        {"linear: 10 right and 10 up count as 20 right", linearKnobMode, L, {40, 40}, {{L, {50, 30}}, {0, {50, 30}}}, {0.6f}},
        {"linear: down lowers", linearKnobMode, L, {40, 40}, {{L, {40, 60}}, {0, {40, 60}}}, {0.4f}},
        {"linear: held at the maximum", linearKnobMode, L, {40, 40}, {{L, {400, 40}}, {0, {400, 40}}}, {1.0f}},
        {"linear: held at the minimum", linearKnobMode, L, {40, 40}, {{L, {-400, 40}}, {0, {-400, 40}}}, {0.0f}},
        {"linear: Control with Shift (25) drags", linearKnobMode, L | C | S, {40, 40},
         {{L | C | S, {70, 40}}, {0, {70, 40}}}, {0.6f}},
        {"Alt in angle mode drags linearly", 0, L | A, {40, 40}, {{L | A, {50, 40}}, {0, {50, 40}}}, {0.55f}},
        {"Alt in linear mode follows the angle", linearKnobMode, L | A, {0, 40},
         {{L | A, {40, 0}}, {L | A, {81, 40}}, {0, {81, 40}}}, {0.1693f, 0.4974f, 0.8307f}},
        {"angle: the click point counts at once", 0, L, {81, 40}, {{0, {81, 40}}}, {0.8307f}},
        {"angle: crossing the gap sticks at the maximum", 0, L, {81, 40},
         {{L, {81, 81}}, {L, {0, 81}}, {L, {0, 40}}, {L, {81, 40}}, {0, {81, 40}}}, {0.8307f, 1.0f, 0.8307f}},
        {"angle: crossing the gap sticks at the minimum", 0, L, {0, 40},
         {{L, {0, 81}}, {L, {81, 81}}, {L, {81, 60}}, {0, {81, 60}}}, {0.1693f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setGlobalKnobMode(c.mode);
        knob->setValue(0.5f);
        frame->redrawDirtyViews();
        listener.values.clear();
        drag(c.pressed, c.at, c.polls);
        expectPlateaus(plateaus(), c.values);
        // The scripted press step counts as one poll, so every case consumes one more step than
        // its list of polls.
        EXPECT_EQ(offscreen::inputPolls(), static_cast<int32_t>(c.polls.size()) + 1);
    }
}

TEST_F(KnobDrag, AGestureIsBracketedForTheHostAndKeepsItIdling) {
    setGlobalKnobMode(linearKnobMode);
    // The ticks lie far past the editor's last host idle, so each poll during the drag is due to
    // ask the host to idle.
    offscreen::setTickCount(10000);  // long after the editor's last host idle
    drag(buttonLeft, {40, 40}, {{buttonLeft, {45, 40}}, {buttonLeft, {50, 40}}, {0, {50, 40}}});
    const std::vector<int32_t> opcodes = hostOpcodes();
    ASSERT_GE(opcodes.size(), 3u);
    EXPECT_EQ(opcodes.front(), audioMasterBeginEdit);
    EXPECT_EQ(recorder.calls.front().index, 3);
    EXPECT_EQ(opcodes.back(), audioMasterEndEdit);
    EXPECT_EQ(recorder.calls.back().index, 3);
    // Between the begin and end edit calls, every recorded host call is an idle request.
    for (size_t i = 1; i + 1 < opcodes.size(); ++i) EXPECT_EQ(opcodes[i], audioMasterIdle);
    EXPECT_GE(opcodes.size(), 3u);
    EXPECT_TRUE(listener.hadContext);
    // Every drawing context used during the drag has been released afterwards.
    EXPECT_EQ(offscreen::devicesInUse(), 0);
}

TEST_F(KnobDrag, ControlClickRestoresTheDefaultWithoutAGesture) {
    knob->setDefaultValue(0.8f);
    knob->setValue(0.3f);
    frame->redrawDirtyViews();
    listener.values.clear();
    // A Control-click sets the default at once: the move in the poll is never read, only the press
    // step is consumed, and the host is not called.
    drag(buttonLeft | modifierControl, {40, 40}, {{buttonLeft | modifierControl, {60, 40}}});
    EXPECT_FLOAT_EQ(knob->getValue(), 0.8f);
    EXPECT_EQ(listener.values, (std::vector<float>{0.8f}));
    EXPECT_EQ(offscreen::inputPolls(), 1);  // no tracking
    EXPECT_TRUE(recorder.calls.empty());    // no gesture, no idling

    // Already at its default and drawn: nothing to report.
    frame->redrawDirtyViews();
    // The second Control-click finds the value already at its default, so nothing new is reported.
    drag(buttonLeft | modifierControl, {40, 40}, {});
    EXPECT_EQ(listener.values.size(), 1u);
}

TEST_F(KnobDrag, RightAndMiddleClicksDoNothing) {
    struct Case {
        MouseButton button;
        int32_t buttons;
    };
    const Case cases[] = {{MouseButton::Right, buttonRight}, {MouseButton::Middle, buttonMiddle},
                          {MouseButton::Right, buttonRight | modifierControl}};
    for (const Case& c : cases) {
        drag(c.buttons, {40, 40}, {{c.buttons, {60, 40}}}, c.button);
        EXPECT_EQ(knob->getValue(), 0.5f);
        EXPECT_TRUE(listener.values.empty());
        EXPECT_TRUE(recorder.calls.empty());
    }
    // A knob that does not take clicks ignores even a left press.
    knob->setClickable(false);
    offscreen::scriptInput({{buttonLeft, 340, 240}, {buttonLeft, 400, 240}, {0, 400, 240}});
    DrawContext context(nullptr, nullptr);
    Point where{40, 40};
    // Calling onMouseDown directly on an unclickable knob consumes none of the scripted steps.
    knob->onMouseDown(&context, where);
    EXPECT_EQ(knob->getValue(), 0.5f);
    EXPECT_EQ(offscreen::inputPolls(), 0);
}

TEST_F(KnobDrag, WithoutAnEditorTheKnobTracksWithoutTellingTheHost) {
    Frame bare(Rect{0, 0, 100, 100}, nullptr, nullptr);
    auto* loose = new Knob(Rect{0, 0, 81, 81}, &listener, 1, nullptr, nullptr, Point{0, 0});
    bare.addView(loose);
    setGlobalKnobMode(linearKnobMode);
    loose->setValue(0.5f);
    // In linear mode only the 10-pixel difference between the press and the poll matters: 0.5 +
    // 10/200 = 0.55.
    offscreen::scriptInput({{buttonLeft, 0, 0}, {buttonLeft, 10, 0}, {0, 10, 0}});
    DrawContext context(nullptr, nullptr);
    Point where{0, 0};
    bare.onMouseDown(&context, where);
    EXPECT_NEAR(loose->getValue(), 0.55f, 1e-5f);
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(KnobDrag, TheHandleIsDrawnAtTheValuesPoint) {
    const platform::WindowHandle window = frame->getWindow();
    // A line handle: a grey shadow, and the white handle one pixel up and right.
    knob->setValue(0.5f);  // handle point (41, 3), centre (39, 40)
    frame->drawNow(knob);
    EXPECT_EQ(pixel(window, 40, 3), toPlatformColor(greyColor));
    EXPECT_EQ(pixel(window, 41, 2), toPlatformColor(whiteColor));

    // A bitmap handle, centred on the point and always drawn masked.
    auto* handleBitmap = new Bitmap(141);
    auto* handled = new Knob(Rect{100, 0, 181, 81}, nullptr, 0, nullptr, handleBitmap, Point{0, 0});
    // The test releases its own reference once the knob has been built with the bitmap.
    handleBitmap->dropReference();
    EXPECT_EQ(handled->getInset(), 4);  // truncate(3 * 0.5 + 2.5)
    frame->addView(handled);
    handled->setValue(0.5f);            // point (41, 4): the 3 x 3 image from (140, 3)
    frame->drawNow(handled);
    // The knob's point (41, 4) is window pixel (141, 4). The 3 × 3 image is drawn from (140, 3),
    // so this is the image's pixel (1, 1), and (141, 3) is its pixel (1, 0).
    EXPECT_EQ(pixel(window, 141, 4), handleColour(1, 1));
    EXPECT_EQ(pixel(window, 141, 3), handleColour(1, 0));
    EXPECT_EQ(pixel(window, 140, 3), 0u);  // key colour: the window's own pixel stays
}

}  // namespace
}  // namespace zelta::testing
