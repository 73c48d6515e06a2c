#include "platform/Device.h"

#include <algorithm>
#include <atomic>
#include <new>

namespace zelta::platform {
namespace {

constexpr PenObject kStockPen{PenStyle::Solid, 1, 0x00000000u, true};
constexpr BrushObject kStockBrush{0x00FFFFFFu, true};
constexpr FontObject kStockFont{true};

// Editors of one library may draw on different host threads at once.
std::atomic<int32_t> liveObjects{0};

}  // namespace

PenHandle createPen(PenStyle style, int32_t width, PlatformColor color) {
    PenObject* pen = new (std::nothrow) PenObject{style, width, color, false};
    if (pen) liveObjects.fetch_add(1, std::memory_order_relaxed);
    return pen;
}

BrushHandle createSolidBrush(PlatformColor color) {
    BrushObject* brush = new (std::nothrow) BrushObject{color, false};
    if (brush) liveObjects.fetch_add(1, std::memory_order_relaxed);
    return brush;
}

void deleteObject(PenHandle pen) {
    if (!pen || pen->stock) return;
    delete pen;
    liveObjects.fetch_sub(1, std::memory_order_relaxed);
}

void deleteObject(BrushHandle brush) {
    if (!brush || brush->stock) return;
    delete brush;
    liveObjects.fetch_sub(1, std::memory_order_relaxed);
}

PenHandle stockPen() { return &kStockPen; }
BrushHandle stockBrush() { return &kStockBrush; }
FontHandle stockFont() { return &kStockFont; }
int32_t liveDrawingObjects() { return liveObjects.load(std::memory_order_relaxed); }

Device::Device(Image& target)
    : pixels(target), pen(&kStockPen), penValue(kStockPen), brush(&kStockBrush), brushValue(kStockBrush),
      font(&kStockFont) {}

PenHandle Device::select(PenHandle newPen) {
    if (!newPen) return nullptr;
    PenHandle previous = pen;
    pen = newPen;
    penValue = *newPen;
    return previous;
}

BrushHandle Device::select(BrushHandle newBrush) {
    if (!newBrush) return nullptr;
    BrushHandle previous = brush;
    brush = newBrush;
    brushValue = *newBrush;
    return previous;
}

FontHandle Device::select(FontHandle newFont) {
    if (!newFont) return nullptr;
    FontHandle previous = font;
    font = newFont;
    return previous;
}

PlatformColor Device::setBackgroundColor(PlatformColor color) {
    const PlatformColor previous = background;
    background = color;
    return previous;
}

PlatformColor Device::setTextColor(PlatformColor color) {
    const PlatformColor previous = text;
    text = color;
    return previous;
}

void Device::touch(int32_t x, int32_t y) {
    if (touched.empty()) {
        touched = {x, y, x + 1, y + 1};
        return;
    }
    touched.left = std::min(touched.left, x);
    touched.top = std::min(touched.top, y);
    touched.right = std::max(touched.right, x + 1);
    touched.bottom = std::max(touched.bottom, y + 1);
}

void Device::plot(int32_t x, int32_t y, PlatformColor color) {
    if (!pixels.contains(x, y)) return;
    pixels.setPixel(x, y, color & kColorBits);
    touch(x, y);
}

// A pen wider than one pixel covers a square centred on the line.
void Device::stamp(int32_t x, int32_t y, PlatformColor color) {
    const int32_t width = std::max(penValue.width, 1);
    if (width == 1) {
        plot(x, y, color);
        return;
    }
    const int32_t first = -(width / 2);
    for (int32_t dy = first; dy < first + width; ++dy)
        for (int32_t dx = first; dx < first + width; ++dx) plot(x + dx, y + dy, color);
}

namespace {

// Pixel i of a line of `steps` pixels along one axis: start moved by
// delta * i / steps, rounded. Magnitudes stay below 2^64 for any pair of
// 32-bit coordinates, so the arithmetic is exact.
int64_t along(uint64_t i, uint64_t steps, int64_t start, int64_t delta) {
    const uint64_t magnitude = static_cast<uint64_t>(delta < 0 ? -delta : delta);
    const auto offset = static_cast<int64_t>((i * magnitude + steps / 2) / steps);
    return delta < 0 ? start - offset : start + offset;
}

// The smallest i in [0, steps] for which a monotone predicate holds (steps
// when it holds nowhere before).
template <class Predicate>
uint64_t firstWhere(uint64_t steps, Predicate holds) {
    uint64_t low = 0;
    uint64_t high = steps;
    while (low < high) {
        const uint64_t middle = low + (high - low) / 2;
        if (holds(middle))
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

// The pixels i whose coordinate on one axis lies in [lo, hi), as [first, end).
void spanInside(uint64_t steps, int64_t start, int64_t delta, int64_t lo, int64_t hi, uint64_t& first,
                uint64_t& end) {
    auto coordinate = [&](uint64_t i) { return along(i, steps, start, delta); };
    if (delta == 0) {
        const bool inside = start >= lo && start < hi;
        first = 0;
        end = inside ? steps : 0;
    } else if (delta > 0) {
        first = firstWhere(steps, [&](uint64_t i) { return coordinate(i) >= lo; });
        end = firstWhere(steps, [&](uint64_t i) { return coordinate(i) >= hi; });
    } else {
        first = firstWhere(steps, [&](uint64_t i) { return coordinate(i) < hi; });
        end = firstWhere(steps, [&](uint64_t i) { return coordinate(i) < lo; });
    }
}

}  // namespace

void Device::lineTo(int32_t x, int32_t y) {
    // Every pixel is computed from its index along the line, so only the
    // part of the line that can reach the surface is walked, however far
    // away its ends lie. The end point itself is not drawn.
    const int64_t x0 = position.x;
    const int64_t y0 = position.y;
    position = {x, y};
    const int64_t dx = int64_t{x} - x0;
    const int64_t dy = int64_t{y} - y0;
    const auto steps = static_cast<uint64_t>(std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy));
    if (steps == 0) return;
    const int64_t margin = std::max(penValue.width, 1);
    uint64_t firstX = 0, endX = 0, firstY = 0, endY = 0;
    spanInside(steps, x0, dx, -margin, int64_t{pixels.width()} + margin, firstX, endX);
    spanInside(steps, y0, dy, -margin, int64_t{pixels.height()} + margin, firstY, endY);
    const uint64_t first = std::max(firstX, firstY);
    const uint64_t end = std::min({endX, endY, steps});
    for (uint64_t i = first; i < end; ++i) {
        const auto px = static_cast<int32_t>(along(i, steps, x0, dx));
        const auto py = static_cast<int32_t>(along(i, steps, y0, dy));
        // Dotted pens alternate from the line's own start.
        if (penValue.style != PenStyle::Dotted || i % 2 == 0)
            stamp(px, py, penValue.color);
        else if (mode == BackgroundMode::Opaque)
            stamp(px, py, background);
    }
}

void Device::copyBlock(int32_t x, int32_t y, int32_t width, int32_t height, const Image& source, int32_t sourceX,
                       int32_t sourceY) {
    for (int32_t row = 0; row < height; ++row) {
        const int64_t sy = int64_t{sourceY} + row;
        const int64_t ty = int64_t{y} + row;
        if (sy < 0 || sy >= source.height() || ty < 0 || ty >= pixels.height()) continue;
        for (int32_t column = 0; column < width; ++column) {
            const int64_t sx = int64_t{sourceX} + column;
            const int64_t tx = int64_t{x} + column;
            if (sx < 0 || sx >= source.width() || tx < 0 || tx >= pixels.width()) continue;
            plot(static_cast<int32_t>(tx), static_cast<int32_t>(ty),
                 source.pixel(static_cast<int32_t>(sx), static_cast<int32_t>(sy)));
        }
    }
}

void Device::copyMasked(int32_t x, int32_t y, int32_t width, int32_t height, const Image& source, const Mask& mask,
                        int32_t sourceX, int32_t sourceY) {
    if (mask.width() != source.width() || mask.height() != source.height()) return;
    for (int32_t row = 0; row < height; ++row) {
        const int64_t sy = int64_t{sourceY} + row;
        const int64_t ty = int64_t{y} + row;
        if (sy < 0 || sy >= source.height() || ty < 0 || ty >= pixels.height()) continue;
        for (int32_t column = 0; column < width; ++column) {
            const int64_t sx = int64_t{sourceX} + column;
            const int64_t tx = int64_t{x} + column;
            if (sx < 0 || sx >= source.width() || tx < 0 || tx >= pixels.width()) continue;
            const auto px = static_cast<int32_t>(sx);
            const auto py = static_cast<int32_t>(sy);
            if (mask.transparentAt(px, py)) continue;
            plot(static_cast<int32_t>(tx), static_cast<int32_t>(ty), source.pixel(px, py));
        }
    }
}

}  // namespace zelta::platform
