#include "gui/FilmstripKnob.h"

namespace zelta {

FilmstripKnob::FilmstripKnob(Rect size_, ControlListener* listener_, int32_t tag_, int32_t frameCount_,
                             int32_t frameHeight_, Bitmap* strip, Point offset)
    : Knob(size_, listener_, tag_, strip, strip, offset), frameCount(frameCount_), frameHeight(frameHeight_) {
    inset = 0;
}

int32_t FilmstripKnob::rowForValue() {
    const float value = getValue();
    if (!(value > 0.0f) || frameCount <= 1 || frameHeight <= 0) return 0;
    const int64_t span = int64_t{frameCount - 1} * frameHeight;
    if (span > INT32_MAX) return 0;
    const auto total = static_cast<int32_t>(span);
    const float scaled = static_cast<float>(total) * value;
    // The last image only at the maximum; values above it show the last
    // image as well instead of reaching past the strip.
    if (scaled >= static_cast<float>(total)) return total;
    const auto c = static_cast<int32_t>(scaled);
    return c / frameHeight * frameHeight;
}

void FilmstripKnob::draw(DrawContext* context) {
    drawBackground(context, Point{0, rowForValue()});
    setDirty(false);
}

}  // namespace zelta
