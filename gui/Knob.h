#pragma once
// A rotary control. Its value runs linearly along an arc, by default from
// 225 degrees (lower left, the minimum) clockwise through the top to 315
// degrees (lower right, the maximum); the gap below is split at its middle
// between the two ends. It draws a background and a handle (a bitmap, or a
// line with a shadow), and follows a drag either by the angle of the cursor
// or linearly by its movement, as knobMode() and the Alt key decide.
//
// Angles are counter-clockwise from 3 o'clock with the vertical axis up. The
// value coefficients are recomputed only by setStartAngle and setRangeAngle;
// changing the minimum or maximum later leaves them as they are.

#include "gui/Control.h"

namespace zelta {

class Knob : public Control {
public:
    static constexpr float kDefaultStartAngle = 3.9269907f;  // 5 pi / 4 in single precision
    static constexpr float kDefaultRangeAngle = -4.712389f;  // -3 pi / 2, clockwise

    // Takes a reference to handle when there is one.
    Knob(Rect size, ControlListener* listener, int32_t tag, Bitmap* background, Bitmap* handle,
         Point backgroundOffset);
    ~Knob() override;

    void draw(DrawContext* context) override;
    // Control+left click restores the default value; any other left click
    // tracks the mouse until the button is released.
    void onMouseDown(DrawContext* context, Point& where) override;

    virtual void drawHandle(DrawContext* context);
    virtual void setStartAngle(float angle);
    virtual float getStartAngle() { return startAngle; }
    virtual void setRangeAngle(float angle);
    virtual float getRangeAngle() { return rangeAngle; }
    // The handle point of the current value, relative to the knob's corner.
    virtual void pointForValue(Point& out);
    // The value at the angle of a point given relative to the knob's corner.
    virtual float valueAtPoint(Point& where);
    virtual void setInset(int32_t pixels) { inset = pixels; }
    virtual void setHandleShadowColor(Color color);
    virtual void setHandleColor(Color color);

    Bitmap* getHandle() const { return handle; }
    int32_t getInset() const { return inset; }
    Point getBackgroundOffset() const { return backgroundOffset; }
    Color getHandleColor() const { return handleColor; }
    Color getHandleShadowColor() const { return handleShadowColor; }
    float getGapHalfAngle() const { return gapHalfAngle; }
    float getValuePerRadian() const { return valuePerRadian; }
    float getValueAtZeroAngle() const { return valueAtZeroAngle; }
    float getRadius() const { return radius; }

protected:
    void recomputeCoefficients();

    Bitmap* handle;
    int32_t inset;
    Point backgroundOffset;
    Color handleColor = whiteColor;
    Color handleShadowColor = greyColor;
    float startAngle = 0.0f;
    float rangeAngle = 1.0f;
    float gapHalfAngle = 0.0f;
    float valuePerRadian = 0.0f;
    float valueAtZeroAngle = 0.0f;
    float radius;
};

}  // namespace zelta
