#pragma once
// The drawing device: a pixel surface plus the state a drawing context sets
// and restores (pen, brush, font, background mode and colour, text colour,
// current position). Every backend hands out devices of this kind over the
// pixels of its windows and shows those pixels on screen in its own way.
//
// Drawing objects (pens, brushes, fonts) are made and deleted explicitly, as
// the toolkit's drawing context expects; a device keeps a copy of the selected
// object's attributes, so deleting a selected object cannot leave the device
// drawing with freed memory.

#include <cstdint>

#include "platform/Image.h"
#include "platform/Types.h"

namespace zelta::platform {

enum class PenStyle : int32_t { Solid, Dotted };
enum class BackgroundMode : int32_t { Opaque, Transparent };

struct PenObject {
    PenStyle style;
    int32_t width;
    PlatformColor color;
    bool stock;
};
struct BrushObject {
    PlatformColor color;
    bool stock;
};
struct FontObject {
    bool stock;
};

using PenHandle = const PenObject*;
using BrushHandle = const BrushObject*;
using FontHandle = const FontObject*;

// Null when the object cannot be made.
PenHandle createPen(PenStyle style, int32_t width, PlatformColor color);
BrushHandle createSolidBrush(PlatformColor color);
// Stock objects are never deleted; null is ignored.
void deleteObject(PenHandle pen);
void deleteObject(BrushHandle brush);

// What a fresh device has selected: a black solid pen one pixel wide, a white
// brush and the system font.
PenHandle stockPen();
BrushHandle stockBrush();
FontHandle stockFont();

// Pens and brushes made and not yet deleted in this library.
int32_t liveDrawingObjects();

class Device {
public:
    // Draws into target, which must outlive the device.
    explicit Device(Image& target);

    PenHandle currentPen() const { return pen; }
    BrushHandle currentBrush() const { return brush; }
    FontHandle currentFont() const { return font; }
    // Each returns the previously selected object; selecting null changes
    // nothing and returns null.
    PenHandle select(PenHandle newPen);
    BrushHandle select(BrushHandle newBrush);
    FontHandle select(FontHandle newFont);

    // The attributes of the selected pen and brush as the device uses them.
    const PenObject& penAttributes() const { return penValue; }
    const BrushObject& brushAttributes() const { return brushValue; }

    BackgroundMode backgroundMode() const { return mode; }
    void setBackgroundMode(BackgroundMode newMode) { mode = newMode; }
    PlatformColor backgroundColor() const { return background; }
    PlatformColor setBackgroundColor(PlatformColor color);
    PlatformColor textColor() const { return text; }
    PlatformColor setTextColor(PlatformColor color);

    PixelPoint currentPosition() const { return position; }
    void moveTo(int32_t x, int32_t y) { position = {x, y}; }
    // A line with the selected pen from the current position up to, but not
    // including, (x, y); (x, y) becomes the current position. Dotted pens
    // draw every other pixel; the gaps take the background colour only in
    // opaque background mode.
    void lineTo(int32_t x, int32_t y);

    // Copies width x height pixels of source, starting at (sourceX, sourceY),
    // to (x, y). Pixels whose source lies outside the image, or whose target
    // lies outside the surface, are left alone.
    void copyBlock(int32_t x, int32_t y, int32_t width, int32_t height, const Image& source, int32_t sourceX,
                   int32_t sourceY);
    // As copyBlock, except that source pixels marked transparent in mask
    // (which must have the image's size) leave the target unchanged.
    void copyMasked(int32_t x, int32_t y, int32_t width, int32_t height, const Image& source, const Mask& mask,
                    int32_t sourceX, int32_t sourceY);

    Image& surface() { return pixels; }
    const Image& surface() const { return pixels; }
    // The bounding box of every pixel this device has written, so a backend
    // can show just that part; empty when nothing was drawn.
    PixelRect touchedArea() const { return touched; }

private:
    void plot(int32_t x, int32_t y, PlatformColor color);
    void stamp(int32_t x, int32_t y, PlatformColor color);
    void touch(int32_t x, int32_t y);

    Image& pixels;
    PenHandle pen;
    PenObject penValue;
    BrushHandle brush;
    BrushObject brushValue;
    FontHandle font;
    BackgroundMode mode = BackgroundMode::Opaque;
    PlatformColor background = 0x00FFFFFFu;
    PlatformColor text = 0;
    PixelPoint position{};
    PixelRect touched{};
};

}  // namespace zelta::platform
