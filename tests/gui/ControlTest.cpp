/*
 * Checks Control state handling and two concrete controls on a Frame. Plain controls store values
 * and dirtiness without drawing or notifying. A paint draws every view yet keeps dirty states, so
 * the next redrawDirtyViews draws again. FilmstripKnob picks one image of a strip from its value.
 * OnOffButton toggles on the whole-number part of its value when left-clicked, draws at once and
 * reports the new value to its listener.
 */
#include <gtest/gtest.h>

#include "gui/FilmstripKnob.h"
#include "gui/OnOffButton.h"
#include "tests/gui/GuiTestSupport.h"

namespace zelta::testing {
namespace {

using platform::MouseButton;

// A control that counts its draws.
class CountingControl : public Control {
public:
    CountingControl(Rect size, ControlListener* listener) : Control(size, listener, 0, nullptr) {}
    // Clearing the dirty flag after each draw lets the tests see whether the frame's idle draws it
    // again.
    void draw(DrawContext*) override {
        ++draws;
        setDirty(false);
    }
    int draws = 0;
};

TEST(ControlState, ANewControlIsDirtyAndTheSettersOnlyStore) {
    RecordingListener listener;
    CountingControl control(Rect{0, 0, 10, 10}, &listener);
    EXPECT_TRUE(control.isDirty());
    // A new control starts dirty, with last-drawn value 1.0 and default 0.5.
    EXPECT_EQ(control.getLastDrawnValue(), 1.0f);
    EXPECT_EQ(control.getDefaultValue(), 0.5f);
    control.setDirty(false);
    EXPECT_FALSE(control.isDirty());
    control.setValue(0.25f);
    EXPECT_TRUE(control.isDirty());  // a new value is not drawn yet
    EXPECT_EQ(control.draws, 0);
    EXPECT_TRUE(listener.values.empty());

    struct Case {
        float value;
        float lastDrawn;
    };
    // setDirty(true) moves the last-drawn value away from the current one: to -1 for 0 and 0.25,
    // and to 0 for -1, so the two differ in each case.
    const Case cases[] = {{-1.0f, 0.0f}, {0.0f, -1.0f}, {0.25f, -1.0f}};
    for (const Case& c : cases) {
        control.setValue(c.value);
        control.setDirty(true);
        EXPECT_EQ(control.getLastDrawnValue(), c.lastDrawn) << c.value;
        EXPECT_TRUE(control.isDirty());
    }
}

class ControlOnFrame : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        frame = new Frame(Rect{0, 0, 100, 100}, host, nullptr);
    }
    void TearDown() override {
        delete frame;
        GuiTest::TearDown();
    }
    // A left (or other) press at window point (x, y) with live buttons.
    void click(int32_t buttons, int32_t x, int32_t y, MouseButton button = MouseButton::Left) {
        // setInput takes screen coordinates, and the host window's corner sits at (300, 200), so
        // window point (x, y) is (x + 300, y + 200); the button state given is read live at the
        // press.
        offscreen::setInput(buttons, x + 300, y + 200);
        offscreen::sendButtonDown(frame->getWindow(), button, x, y);
    }
    Frame* frame = nullptr;
    RecordingListener listener;
};

TEST_F(ControlOnFrame, APaintedControlIsDrawnOnceMoreByTheNextIdle) {
    auto* control = new CountingControl(Rect{0, 0, 10, 10}, &listener);
    frame->addView(control);
    offscreen::sendPaint(frame->getWindow());
    EXPECT_EQ(control->draws, 1);
    // The paint drew the control, which cleared its flag, yet the frame put the dirty state back.
    EXPECT_TRUE(control->isDirty());
    frame->redrawDirtyViews();
    EXPECT_EQ(control->draws, 2);
    // No longer dirty, so a second idle draws nothing.
    frame->redrawDirtyViews();
    EXPECT_EQ(control->draws, 2);
    control->setValue(0.75f);  // shown by the next idle
    frame->redrawDirtyViews();
    EXPECT_EQ(control->draws, 3);
}

TEST(FilmstripRows, EachValueShowsItsImage) {
    // The panels' strip: 99 images of 81 pixels.
    FilmstripKnob knob(Rect{0, 0, 81, 81}, nullptr, 0, 99, 81, nullptr, Point{0, 0});
    EXPECT_EQ(knob.getInset(), 0);
    struct Case {
        float value;
        int32_t image;
    };
    // The image is the value times 98 (one less than the count), cut to a whole number and held
    // within 0 to 98. So 0.0102 * 98 = 0.9996 gives 0, 0.0103 * 98 = 1.0094 gives 1, 0.99999 * 98
    // = 97.999 gives 97, and only 1.0 reaches 98.
    const Case cases[] = {{-0.5f, 0}, {0.0f, 0},   {0.0102f, 0},  {0.0103f, 1},  {0.5f, 49},
                          {0.99f, 97}, {0.999f, 97}, {0.99999f, 97}, {1.0f, 98}, {1.5f, 98}};
    for (const Case& c : cases) {
        knob.setValue(c.value);
        EXPECT_EQ(knob.rowForValue(), c.image * 81) << c.value;
    }
}

TEST_F(ControlOnFrame, AFilmstripKnobDrawsOneImageOfItsStrip) {
    auto* strip = new Bitmap(129);
    auto* knob = new FilmstripKnob(Rect{5, 6, 8, 9}, &listener, 0, kStripFrames, kStripFrameHeight, strip, Point{0, 0});
    EXPECT_EQ(strip->getReferenceCount(), 3);  // the creator's, as background and as handle
    frame->addView(knob);
    strip->dropReference();
    struct Case {
        float value;
        int32_t image;
    };
    // With the four-image strip the value is multiplied by 3: 0.34 gives 1.02, image 1, and 0.99
    // gives 2.97, image 2.
    const Case cases[] = {{0.0f, 0}, {0.34f, 1}, {0.99f, 2}, {1.0f, 3}};
    for (const Case& c : cases) {
        knob->setValue(c.value);
        // drawNow draws the knob at once and leaves it clean; the window then shows the chosen 3 x
        // 3 image at (5, 6).
        frame->drawNow(knob);
        EXPECT_FALSE(knob->isDirty());
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 3; ++x)
                EXPECT_EQ(pixel(frame->getWindow(), 5 + x, 6 + y), stripColour(x, c.image * kStripFrameHeight + y))
                    << c.value;
    }
}

TEST_F(ControlOnFrame, TheSwitchTogglesOnTheWholeNumberPartOfItsValue) {
    auto* bitmap = new Bitmap(130);
    auto* button = new OnOffButton(Rect{10, 10, 12, 50}, &listener, 4, bitmap);
    bitmap->dropReference();
    frame->addView(button);
    struct Case {
        float before;
        float after;
    };
    // Only the whole-number part counts: 0.7 reads as 0 and becomes 1, 1.5 reads as 1 and becomes
    // 0, and -0.5 truncates to 0 and becomes 1.
    const Case cases[] = {{0.0f, 1.0f}, {0.7f, 1.0f}, {1.0f, 0.0f}, {1.5f, 0.0f}, {-0.5f, 1.0f}};
    for (const Case& c : cases) {
        button->setValue(c.before);
        listener.values.clear();
        click(buttonLeft, 11, 20);
        EXPECT_EQ(button->getValue(), c.after) << c.before;
        EXPECT_EQ(listener.values, (std::vector<float>{c.after}));
        // Drawn at once: the lower image for 1.0, the upper one for 0.0.
        const int32_t row = c.after == 0.0f ? 0 : 40;
        EXPECT_EQ(pixel(frame->getWindow(), 11, 10), switchColour(1, row));
        EXPECT_FALSE(button->isDirty());
    }

    button->setValue(0.0f);
    listener.values.clear();
    click(buttonLeft, 11, 20);
    // Shift does not change the action: the second click toggles back.
    click(buttonLeft | modifierShift, 11, 20);
    EXPECT_EQ(button->getValue(), 0.0f);
    EXPECT_EQ(listener.values, (std::vector<float>{1.0f, 0.0f}));

    // Only the left button acts, and only on a control that takes clicks.
    click(buttonRight, 11, 20, MouseButton::Right);
    click(buttonMiddle, 11, 20, MouseButton::Middle);
    // A control that takes no clicks ignores even a direct left press, with the live button state
    // set to match it.
    button->setClickable(false);
    DrawContext context(nullptr, nullptr);
    Point where{11, 20};
    offscreen::setInput(buttonLeft, 311, 220);
    button->onMouseDown(&context, where);
    EXPECT_EQ(button->getValue(), 0.0f);
    EXPECT_EQ(listener.values.size(), 2u);
}

TEST_F(ControlOnFrame, TheSwitchsLowerImageStartsHalfWayDown) {
    struct Case {
        int32_t id;
        int32_t lowerRow;
    };
    const Case cases[] = {{130, 40}, {131, 41}, {132, 34}};
    for (const Case& c : cases) {
        auto* bitmap = new Bitmap(c.id);
        auto* button = new OnOffButton(Rect{20, 20, 22, 21}, nullptr, 0, bitmap);
        bitmap->dropReference();
        frame->addView(button);
        button->setValue(0.5f);  // any value but 0 shows the lower image
        frame->drawNow(button);
        EXPECT_EQ(pixel(frame->getWindow(), 20, 20), switchColour(0, c.lowerRow)) << c.id;
        button->setValue(0.0f);
        frame->drawNow(button);
        EXPECT_EQ(pixel(frame->getWindow(), 20, 20), switchColour(0, 0)) << c.id;
        // Removed and deleted each round, so the next case's button is the only one at (20, 20).
        frame->removeView(button);
        delete button;
    }
}

TEST_F(ControlOnFrame, MaskedControlsLetTheKeyColourThrough) {
    auto* keyed = new Bitmap(140);
    auto* button = new OnOffButton(Rect{30, 30, 34, 33}, nullptr, 0, keyed);
    keyed->dropReference();
    frame->addView(button);
    // The window pixel where the key-coloured corner of the image will land.
    const uint32_t under = pixel(frame->getWindow(), 30, 30);
    button->setMasked(true);
    frame->drawNow(button);
    EXPECT_EQ(pixel(frame->getWindow(), 30, 30), under);
    EXPECT_EQ(pixel(frame->getWindow(), 31, 30), kNearKeyColour);
    button->setMasked(false);
    frame->drawNow(button);
    // Unmasked, the key colour itself is drawn.
    EXPECT_EQ(pixel(frame->getWindow(), 30, 30), kKeyColour);
}

}  // namespace
}  // namespace zelta::testing
