#include "gui/Knob.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "gui/Frame.h"
#include "gui/KnobMode.h"

namespace zelta {
namespace {

// The full turn as the knob's single-precision arithmetic uses it, and the
// exact one that decides when a difference of angles has gone past it.
constexpr float kFullTurn = 6.2831855f;
constexpr double kFullTurnExact = 6.283185307179586;

// Fine adjustment: pixels per full range with Shift held, without it at the
// start of a drag, and without it once a modifier has changed during a drag.
constexpr float kPixelsPerRangeFine = 300.0f;
constexpr float kPixelsPerRange = 200.0f;
constexpr float kPixelsPerRangeAfterChange = 100.0f;

float wrapOnce(float d) {
    if (d < 0.0f)
        d += kFullTurn;
    else if (d > kFullTurnExact)
        d -= kFullTurn;
    return d;
}

// Truncation toward zero that cannot overflow: a degenerate knob (equal
// minimum and maximum, say) gives 0 instead of undefined behaviour.
int32_t truncateToInt(float x) {
    if (!std::isfinite(x)) return 0;
    if (x >= 2147483520.0f) return std::numeric_limits<int32_t>::max();
    if (x <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(x);
}

}  // namespace

Knob::Knob(Rect size_, ControlListener* listener_, int32_t tag_, Bitmap* background_, Bitmap* handle_,
           Point backgroundOffset_)
    : Control(size_, listener_, tag_, background_), handle(handle_), backgroundOffset(backgroundOffset_) {
    if (handle) handle->addReference();
    inset = handle ? truncateToInt(static_cast<float>(handle->getWidth()) * 0.5f + 2.5f) : 3;
    radius = static_cast<float>(size.right - size.left) * 0.5f;
    setStartAngle(kDefaultStartAngle);
    setRangeAngle(kDefaultRangeAngle);
}

Knob::~Knob() {
    if (handle) handle->dropReference();
}

void Knob::recomputeCoefficients() {
    valuePerRadian = (maximum - minimum) / rangeAngle;
    valueAtZeroAngle = minimum - valuePerRadian * startAngle;
    gapHalfAngle = (kFullTurn - std::fabs(rangeAngle)) * 0.5f;
    setDirty(true);
}

void Knob::setStartAngle(float angle) {
    startAngle = angle;
    recomputeCoefficients();
}

void Knob::setRangeAngle(float angle) {
    rangeAngle = angle;
    recomputeCoefficients();
}

void Knob::setHandleShadowColor(Color color) {
    handleShadowColor = color;
    setDirty(true);
}

void Knob::setHandleColor(Color color) {
    handleColor = color;
    setDirty(true);
}

void Knob::pointForValue(Point& out) {
    const float alpha = (getValue() - valueAtZeroAngle) / valuePerRadian;
    const float reach = radius - static_cast<float>(inset);
    out.h = truncateToInt(radius + std::cos(alpha) * reach + 0.5f);
    out.v = truncateToInt(radius - std::sin(alpha) * reach + 0.5f);
}

float Knob::valueAtPoint(Point& where) {
    float theta = std::atan2(radius - static_cast<float>(where.v), static_cast<float>(where.h) - radius);
    if (theta < 0.0f) theta += kFullTurn;
    if (rangeAngle >= 0.0f) {
        const float w = wrapOnce(theta - startAngle);
        if (w > rangeAngle + gapHalfAngle) return minimum;
        if (w > rangeAngle) return maximum;
        return minimum + w * valuePerRadian;
    }
    // Counted from the maximum's end of the arc.
    const float w = wrapOnce(theta - startAngle - rangeAngle);
    if (w > gapHalfAngle - rangeAngle) return maximum;
    if (w > -rangeAngle) return minimum;
    return maximum + w * valuePerRadian;
}

void Knob::draw(DrawContext* context) {
    drawBackground(context, backgroundOffset);
    drawHandle(context);
    setDirty(false);
}

void Knob::drawHandle(DrawContext* context) {
    if (!context) return;
    Point p;
    pointForValue(p);
    if (handle) {
        const int32_t w = handle->getWidth();
        const int32_t h = handle->getHeight();
        const int32_t left = size.left + p.h - w / 2;
        const int32_t top = size.top + p.v - h / 2;
        handle->drawMasked(context, Rect{left, top, left + w, top + h}, Point{0, 0});
        return;
    }
    Point centre{size.left + (size.right - size.left) / 2 - 1, size.top + (size.bottom - size.top) / 2};
    Point tip{size.left + p.h - 1, size.top + p.v};
    context->setPenColor(handleShadowColor);
    context->moveTo(tip);
    context->lineTo(centre);
    ++tip.h;
    --tip.v;
    ++centre.h;
    --centre.v;
    context->setPenColor(handleColor);
    context->moveTo(tip);
    context->lineTo(centre);
}

void Knob::onMouseDown(DrawContext* context, Point& where) {
    if (!clickable || !context) return;
    const int32_t buttons = context->readMouseButtons();
    if (!(buttons & buttonLeft)) return;

    if (buttons == (buttonLeft | modifierControl)) {
        setValue(getDefaultValue());
        if (isDirty() && listener) listener->valueChanged(context, this);
        return;
    }

    const float range = maximum - minimum;
    const float halfRange = range * 0.5f;
    float entryValue = getValue();
    int32_t modifiers = buttons;
    // Alt swaps the library's mode for this drag.
    const bool linear = (knobMode() == linearKnobMode) != ((buttons & modifierAlt) != 0);
    const Point firstPoint = where;
    float scale = 0.0f;
    float lastValue = 0.0f;
    if (linear) {
        scale = range / ((buttons & modifierShift) ? kPixelsPerRangeFine : kPixelsPerRange);
    } else {
        Point local{where.h - size.left, where.v - size.top};
        lastValue = valueAtPoint(local);
    }

    // Every call out below may end in the host closing the editor (or
    // deleting the plug-in): the guard says whether this knob still exists.
    LivenessGuard guard(frame);
    if (frame) frame->beginEdit(tag);
    if (!guard.alive()) return;
    int32_t now = 0;
    do {
        now = context->readMouseButtons();
        if (linear) {
            // Right and up raise the value.
            const float diff =
                static_cast<float>((int64_t{where.h} - firstPoint.h) - (int64_t{where.v} - firstPoint.v));
            if (now != modifiers) {
                // Rescale around the current position, so the value does not
                // jump when a key or button changes.
                modifiers = now;
                const float newScale =
                    (maximum - minimum) / ((now & modifierShift) ? kPixelsPerRangeFine : kPixelsPerRangeAfterChange);
                entryValue += (scale - newScale) * diff;
                scale = newScale;
            }
            float next = diff * scale + entryValue;
            if (next > maximum) next = maximum;
            if (next < minimum) next = minimum;
            setValue(next);
        } else {
            Point local{where.h - size.left, where.v - size.top};
            const float angleValue = valueAtPoint(local);
            // Crossing the gap sticks at the end the drag came from.
            if (lastValue - angleValue > halfRange) {
                setValue(maximum);
            } else if (angleValue - lastValue > halfRange) {
                setValue(minimum);
            } else {
                setValue(angleValue);
                lastValue = angleValue;
            }
        }
        if (isDirty() && listener) {
            listener->valueChanged(context, this);
            if (!guard.alive()) return;
        }
        context->readMouseLocation(where);
        idleWhileTracking();
        if (!guard.alive()) return;
    } while (now & buttonLeft);
    if (frame) frame->endEdit(tag);
}

}  // namespace zelta
