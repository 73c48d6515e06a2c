/*
 * Draws the switch and toggles it on a left press. The image follows the exact value, so 0.7 shows
 * the lower half, while the toggle follows the whole-number part.
 */
#include "gui/OnOffButton.h"

#include <cmath>

namespace zelta {

OnOffButton::OnOffButton(Rect size_, ControlListener* listener_, int32_t tag_, Bitmap* background_)
    : Control(size_, listener_, tag_, background_) {}

void OnOffButton::draw(DrawContext* context) {
    if (background) {
        const int32_t row = getValue() == 0.0f ? 0 : background->getHeight() / 2;
        drawBackground(context, Point{0, row});
    }
    setDirty(false);
}

void OnOffButton::onMouseDown(DrawContext* context, Point&) {
    if (!clickable || !context) return;
    if (!(context->readMouseButtons() & buttonLeft)) return;
    setValue(std::trunc(getValue()) != 0.0f ? 0.0f : 1.0f);
    // Redraws before the listener hears of the change.
    draw(context);
    if (listener) listener->valueChanged(context, this);
}

}  // namespace zelta
