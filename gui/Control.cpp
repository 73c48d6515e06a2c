/*
 * Holds a counted reference to the background bitmap for the control's lifetime, decides redraws
 * by comparing the value with the last drawn one, and passes drag idling on to the editor through
 * the frame.
 */
#include "gui/Control.h"

#include "gui/Frame.h"
#include "gui/GuiEditor.h"

namespace zelta {

Control::Control(Rect size_, ControlListener* listener_, int32_t tag_, Bitmap* background_)
    : View(size_), listener(listener_), tag(tag_), background(background_) {
    if (background) background->addReference();
}

Control::~Control() {
    if (background) background->dropReference();
}

bool Control::isDirty() { return getValue() != lastDrawnValue || dirty; }

void Control::setDirty(bool d) {
    View::setDirty(d);
    const float current = getValue();
    // Any value unlike the current one will do: a value of -1 records 0, every other value records
    // -1, so a control at 0.3 reads dirty until it draws.
    if (d)
        lastDrawnValue = current == -1.0f ? 0.0f : -1.0f;
    else
        lastDrawnValue = current;
}

void Control::idleWhileTracking() {
    if (frame && frame->getEditor()) frame->getEditor()->idleWhileTracking();
}

void Control::setBackground(Bitmap* bitmap) {
    // The old reference is dropped before the new one is taken.
    if (background) background->dropReference();
    background = bitmap;
    if (background) background->addReference();
}

void Control::drawBackground(DrawContext* context, const Point& source) {
    if (!background) return;
    if (masked)
        background->drawMasked(context, size, source);
    else
        background->draw(context, size, source);
}

}  // namespace zelta
