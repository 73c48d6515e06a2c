#pragma once
// A drawing context bound to the device of one window for the span of one
// message or one call: pen, brush and text colour for line drawing, the
// device for bitmap blits, and the live mouse state that a dragged control
// polls. Created on the heap and deleted before its device is given back.

#include <cstdint>

#include "gui/Geometry.h"
#include "platform/Device.h"
#include "platform/Input.h"
#include "platform/Window.h"

namespace zelta {

inline constexpr int32_t lineSolid = 0;
inline constexpr int32_t lineDotted = 1;

// Bits of readMouseButtons().
inline constexpr int32_t buttonLeft = platform::kButtonLeft;
inline constexpr int32_t buttonMiddle = platform::kButtonMiddle;
inline constexpr int32_t buttonRight = platform::kButtonRight;
inline constexpr int32_t modifierShift = platform::kModifierShift;
inline constexpr int32_t modifierControl = platform::kModifierControl;
inline constexpr int32_t modifierAlt = platform::kModifierAlt;

class DrawContext {
public:
    // Either may be null: without a device no device state is touched, and
    // without a window the origin stays (0, 0).
    DrawContext(platform::Device* device, platform::WindowHandle window);
    // Puts the device's earlier brush, pen and font back and deletes the pen
    // and brush this context made; background mode and colours stay.
    virtual ~DrawContext();

    DrawContext(const DrawContext&) = delete;
    DrawContext& operator=(const DrawContext&) = delete;

    void moveTo(Point p);
    void lineTo(Point p);
    void setPenColor(Color color);
    // lineDotted gives a dotted pen; every other value a solid one.
    void setLineStyle(int32_t style);
    void setFillColor(Color color);
    void setTextColor(Color color);

    // The buttons and modifiers down at the moment of the call.
    int32_t readMouseButtons();
    // The cursor in window coordinates (valid while the window does not move,
    // which holds for the one message a context lives for).
    void readMouseLocation(Point& where);

    platform::Device* getDevice() const { return device; }
    // The window's screen position, asked of the window system on first use
    // only: most contexts draw and never need it, and on some systems the
    // question is a round trip to the display server.
    Point getWindowOrigin() const;
    Color getPenColor() const { return penColor; }
    Color getFillColor() const { return fillColor; }
    Color getTextColor() const { return textColor; }
    int32_t getLineStyle() const { return lineStyle; }
    int32_t getLineWidth() const { return lineWidth; }

private:
    void rebuildPen();

    platform::WindowHandle window;
    mutable Point windowOrigin{};
    mutable bool originKnown = false;
    platform::Device* device;
    Color textColor = whiteColor;
    int32_t lineWidth = 1;
    Color penColor = whiteColor;
    Color fillColor = blackColor;
    int32_t lineStyle = lineSolid;
    platform::BrushHandle brush = nullptr;
    platform::PenHandle pen = nullptr;
    platform::BrushHandle savedBrush = nullptr;
    platform::PenHandle savedPen = nullptr;
    platform::FontHandle savedFont = nullptr;
};

}  // namespace zelta
