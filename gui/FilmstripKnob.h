#pragma once
// A knob drawn by picking one image out of a vertical strip: image 0 (top)
// for the minimum, the last image only for the maximum. It tracks the mouse
// exactly as a Knob does.

#include "gui/Knob.h"

namespace zelta {

class FilmstripKnob : public Knob {
public:
    // The strip serves as background and as handle, so the knob holds two
    // references to it.
    FilmstripKnob(Rect size, ControlListener* listener, int32_t tag, int32_t frameCount, int32_t frameHeight,
                  Bitmap* strip, Point offset);

    void draw(DrawContext* context) override;

    // The strip row drawn for the current value.
    int32_t rowForValue();
    int32_t getFrameCount() const { return frameCount; }
    int32_t getFrameHeight() const { return frameHeight; }

private:
    int32_t frameCount;
    int32_t frameHeight;
};

}  // namespace zelta
