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

namespace {

// The part of a width x height block copied from (sourceX, sourceY) of a
// source to (x, y) of a target that lies inside both: its offset into the
// block and its size. Computed in 64 bits, so no coordinate can overflow.
struct BlockSpan {
    int32_t firstColumn = 0;
    int32_t firstRow = 0;
    int32_t columns = 0;
    int32_t rows = 0;
};

void clipAxis(int64_t length, int64_t target, int64_t source, int64_t targetSize, int64_t sourceSize, int32_t& first,
              int32_t& count) {
    const int64_t begin = std::max({int64_t{0}, -target, -source});
    const int64_t end = std::min({length, targetSize - target, sourceSize - source});
    first = static_cast<int32_t>(begin);
    count = end > begin ? static_cast<int32_t>(end - begin) : 0;
}

BlockSpan clipBlock(int32_t x, int32_t y, int32_t width, int32_t height, const Image& source, int32_t sourceX,
                    int32_t sourceY, const Image& target) {
    BlockSpan span;
    clipAxis(width, x, sourceX, target.width(), source.width(), span.firstColumn, span.columns);
    clipAxis(height, y, sourceY, target.height(), source.height(), span.firstRow, span.rows);
    if (span.columns == 0 || span.rows == 0) span = {};
    return span;
}

}  // namespace

// Both copies walk only the part of the block inside the source and the
// surface, row by row, and record the touched area once for the whole block.
void Device::copyBlock(int32_t x, int32_t y, int32_t width, int32_t height, const Image& source, int32_t sourceX,
                       int32_t sourceY) {
    const BlockSpan span = clipBlock(x, y, width, height, source, sourceX, sourceY, pixels);
    if (span.rows == 0) return;
    const int32_t tx = x + span.firstColumn;
    const int32_t sx = sourceX + span.firstColumn;
    for (int32_t row = span.firstRow; row < span.firstRow + span.rows; ++row) {
        const size_t sourceRow = static_cast<size_t>(sourceY + row) * static_cast<size_t>(source.width());
        const size_t targetRow = static_cast<size_t>(y + row) * static_cast<size_t>(pixels.width());
        const PlatformColor* from = &source.data()[sourceRow + static_cast<size_t>(sx)];
        PlatformColor* to = &pixels.data()[targetRow + static_cast<size_t>(tx)];
        for (int32_t column = 0; column < span.columns; ++column) to[column] = from[column] & kColorBits;
    }
    touch(tx, y + span.firstRow);
    touch(tx + span.columns - 1, y + span.firstRow + span.rows - 1);
}

void Device::copyMasked(int32_t x, int32_t y, int32_t width, int32_t height, const Image& source, const Mask& mask,
                        int32_t sourceX, int32_t sourceY) {
    if (mask.width() != source.width() || mask.height() != source.height()) return;
    const BlockSpan span = clipBlock(x, y, width, height, source, sourceX, sourceY, pixels);
    for (int32_t row = span.firstRow; row < span.firstRow + span.rows; ++row) {
        const int32_t py = sourceY + row;
        const int32_t ty = y + row;
        for (int32_t column = span.firstColumn; column < span.firstColumn + span.columns; ++column) {
            const int32_t px = sourceX + column;
            if (mask.transparentAt(px, py)) continue;
            const int32_t tx = x + column;
            pixels.setPixel(tx, ty, source.pixel(px, py) & kColorBits);
            touch(tx, ty);
        }
    }
}

}  // namespace zelta::platform
