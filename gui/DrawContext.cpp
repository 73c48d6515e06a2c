/*
 * Saves the device's brush, pen and font, then selects pen, brush and text colour made from the
 * field defaults. Each setter makes a new pen or brush, selects it and only then deletes the one
 * before. The destructor puts the saved objects back. Cursor positions come from a screen query
 * minus a window origin that is looked up once.
 */
#include "gui/DrawContext.h"

namespace zelta {

DrawContext::DrawContext(platform::Device* device_, platform::WindowHandle window_)
    : window(window_), device(device_) {
    if (device) {
        savedBrush = device->currentBrush();
        savedPen = device->currentPen();
        savedFont = device->currentFont();
        // Dotted lines and text leave the background as it is.
        device->setBackgroundMode(platform::BackgroundMode::Transparent);
    }
    // Drawing starts with a solid one-pixel white pen, a black fill and white text, not with
    // whatever the device held.
    if (device) {
        setPenColor(penColor);
        setLineStyle(lineStyle);
        setFillColor(fillColor);
        setTextColor(textColor);
    }
}

DrawContext::~DrawContext() {
    if (device) {
        // The saved objects go back first, so this context's own pen and brush are no longer
        // selected when they are deleted.
        if (savedBrush) device->select(savedBrush);
        if (savedPen) device->select(savedPen);
        if (savedFont) device->select(savedFont);
    }
    platform::deleteObject(brush);
    platform::deleteObject(pen);
}

void DrawContext::moveTo(Point p) {
    if (device) device->moveTo(p.h, p.v);
}

void DrawContext::lineTo(Point p) {
    if (device) device->lineTo(p.h, p.v);
}

void DrawContext::rebuildPen() {
    if (!device) return;
    const platform::PenStyle style = lineStyle == lineDotted ? platform::PenStyle::Dotted : platform::PenStyle::Solid;
    platform::PenHandle newPen = platform::createPen(style, lineWidth, toPlatformColor(penColor));
    // If no pen can be made, the previous one stays selected.
    if (!newPen) return;
    device->select(newPen);
    platform::deleteObject(pen);
    pen = newPen;
}

void DrawContext::setPenColor(Color color) {
    penColor = color;
    rebuildPen();
}

void DrawContext::setLineStyle(int32_t style) {
    lineStyle = style;
    rebuildPen();
}

void DrawContext::setFillColor(Color color) {
    fillColor = color;
    if (!device) return;
    device->setBackgroundColor(toPlatformColor(color));
    // Without a new brush the previous one stays selected.
    platform::BrushHandle newBrush = platform::createSolidBrush(toPlatformColor(color));
    if (!newBrush) return;
    device->select(newBrush);
    platform::deleteObject(brush);
    brush = newBrush;
}

void DrawContext::setTextColor(Color color) {
    textColor = color;
    if (device) device->setTextColor(toPlatformColor(color));
}

int32_t DrawContext::readMouseButtons() { return platform::readButtonsAndModifiers(); }

Point DrawContext::getWindowOrigin() const {
    if (!originKnown && window) {
        const platform::PixelRect frame = platform::windowScreenRect(window);
        windowOrigin = {frame.left, frame.top};
    }
    // Set even without a window, so the origin then stays (0, 0).
    originKnown = true;
    return windowOrigin;
}

void DrawContext::readMouseLocation(Point& where) {
    const Point origin = getWindowOrigin();
    // A cursor at screen (500, 300) over a window at (400, 250) gives (100, 50).
    const platform::PixelPoint cursor = platform::cursorScreenPosition();
    where = {cursor.x - origin.h, cursor.y - origin.v};
}

}  // namespace zelta
