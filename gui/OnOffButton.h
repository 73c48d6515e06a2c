#pragma once
// A two-state switch drawn from two stacked images: the upper one for the
// value 0, the lower one for any other value. A left click toggles it at
// once (on the press, without waiting for the release).

#include "gui/Control.h"

namespace zelta {

class OnOffButton : public Control {
public:
    OnOffButton(Rect size, ControlListener* listener, int32_t tag, Bitmap* background);

    void draw(DrawContext* context) override;
    // Toggles on the whole-number part of the value: 0.0 and 0.7 become 1.0,
    // 1.0 and 1.5 become 0.0; draws and tells the listener.
    void onMouseDown(DrawContext* context, Point& where) override;
};

}  // namespace zelta
