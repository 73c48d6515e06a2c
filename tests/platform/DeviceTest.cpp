/*
 * Tests Device, which draws onto an Image. It starts with stock pen, brush and font objects, swaps
 * selections, and counts live drawing objects. Lines stop before their end point and are clipped
 * to the surface. Block copies are clipped to both the source and the surface, and the Device
 * tracks the area it touched. Masked copies skip pixels that match a key colour. Each test paints
 * a small surface, usually filled with kPaper, and reads the pixels back. Pens and brushes that a
 * test creates are selected out again before deleteObject.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "platform/Device.h"
#include "platform/Image.h"
#include "tests/support/GuiFixtures.h"

namespace zelta::platform {
namespace {

using testing::rgb;

// Three distinct colours, so painted() can tell the untouched surface, the pen and the opaque gaps
// apart.
constexpr PlatformColor kPaper = rgb(1, 2, 3);
constexpr PlatformColor kInk = rgb(200, 10, 20);
constexpr PlatformColor kGap = rgb(0, 90, 0);

// The x positions painted in row y with colour c.
std::vector<int32_t> painted(const Image& image, int32_t y, PlatformColor c) {
    // Scanning x upwards makes the result sorted, so it compares directly with the expected lists.
    std::vector<int32_t> xs;
    for (int32_t x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) == c) xs.push_back(x);
    return xs;
}

TEST(Device, StartsWithStockObjectsAndSwapsSelections) {
    Image surface(4, 4);
    Device device(surface);
    EXPECT_EQ(device.currentPen(), stockPen());
    EXPECT_EQ(device.currentBrush(), stockBrush());
    EXPECT_EQ(device.currentFont(), stockFont());

    // The count is taken as a baseline, so objects that are live elsewhere do not affect the
    // check.
    const int32_t live = liveDrawingObjects();
    PenHandle pen = createPen(PenStyle::Dotted, 1, kInk);
    BrushHandle brush = createSolidBrush(kInk);
    EXPECT_EQ(liveDrawingObjects(), live + 2);
    // select returns the handle it replaces, here the stock object that was current.
    EXPECT_EQ(device.select(pen), stockPen());
    EXPECT_EQ(device.select(brush), stockBrush());
    // Selecting a null pen returns nullptr and keeps the current pen, as the next check shows.
    EXPECT_EQ(device.select(PenHandle{nullptr}), nullptr);
    EXPECT_EQ(device.currentPen(), pen);
    EXPECT_EQ(device.select(stockPen()), pen);
    EXPECT_EQ(device.select(stockBrush()), brush);
    deleteObject(pen);
    deleteObject(brush);
    // The stock pen stays selected and usable after the attempt to delete it: the count still
    // drops by exactly the two created objects, and its colour reads 0.
    deleteObject(stockPen());  // never deleted
    EXPECT_EQ(liveDrawingObjects(), live);
    EXPECT_EQ(device.currentPen()->color, 0u);
}

// A pen from (1, 1) to (6, 1) paints x = 1 to 5 and never 6. A dotted pen paints every other pixel
// from the start, 1, 3 and 5. With an opaque background the skipped 2 and 4 take the background
// colour, and with a transparent one they stay paper.
TEST(Device, LinesStopBeforeTheirEndPoint) {
    struct Case {
        const char* name;
        PenStyle style;
        BackgroundMode mode;
        std::vector<int32_t> ink;
        std::vector<int32_t> gap;
    };
    const Case cases[] = {
        {"solid", PenStyle::Solid, BackgroundMode::Transparent, {1, 2, 3, 4, 5}, {}},
        {"dotted over a transparent background", PenStyle::Dotted, BackgroundMode::Transparent, {1, 3, 5}, {}},
        {"dotted over an opaque background", PenStyle::Dotted, BackgroundMode::Opaque, {1, 3, 5}, {2, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image surface(8, 3, kPaper);
        Device device(surface);
        PenHandle pen = createPen(c.style, 1, kInk);
        device.select(pen);
        device.setBackgroundMode(c.mode);
        device.setBackgroundColor(kGap);
        device.moveTo(1, 1);
        device.lineTo(6, 1);
        EXPECT_EQ(painted(surface, 1, kInk), c.ink);
        EXPECT_EQ(painted(surface, 1, kGap), c.gap);
        EXPECT_EQ(painted(surface, 0, kPaper).size(), 8u);
        // The current position ends on the end point even though that pixel is not painted.
        EXPECT_EQ(device.currentPosition().x, 6);
        // The pen is selected out before it is deleted, so the device never holds a deleted
        // handle.
        device.select(stockPen());
        deleteObject(pen);
    }
}

// The diagonal from (0, 0) to (4, 4) paints (0, 0) to (3, 3) and leaves (4, 4) unpainted.
TEST(Device, DiagonalAndFarOffLinesStayOnTheSurface) {
    Image surface(5, 5, kPaper);
    Device device(surface);
    PenHandle pen = createPen(PenStyle::Solid, 1, kInk);
    device.select(pen);
    device.moveTo(0, 0);
    device.lineTo(4, 4);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(surface.pixel(i, i), kInk);
    EXPECT_EQ(surface.pixel(4, 4), kPaper);

    // A line from far outside paints only what crosses the surface.
    Image wide(5, 5, kPaper);
    Device other(wide);
    other.select(pen);
    // The two ends lie 4,000,000,000 apart, more than int32 can hold, yet only the 5 pixels of row
    // 2 are painted, and the touched area is 0 to 5, right side exclusive.
    other.moveTo(-2000000000, 2);
    other.lineTo(2000000000, 2);
    EXPECT_EQ(painted(wide, 2, kInk).size(), 5u);
    EXPECT_EQ(other.touchedArea().left, 0);
    EXPECT_EQ(other.touchedArea().right, 5);
    other.select(stockPen());
    device.select(stockPen());
    deleteObject(pen);
}

// Each pixel gets its own colour from its coordinates, (10x, 10y, 99), so a copied pixel shows
// where in the source it came from.
Image pattern(int32_t width, int32_t height) {
    Image image(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) image.setPixel(x, y, rgb(10u * x, 10u * y, 99));
    return image;
}

TEST(Device, BlockCopiesClipToSourceAndSurface) {
    const Image source = pattern(4, 4);
    Image surface(6, 6, kPaper);
    Device device(surface);
    EXPECT_TRUE(device.touchedArea().empty());
    // From (2, 1) in the source, 3 x 4 to (4, 3): only the part that lies
    // inside both is copied.
    device.copyBlock(4, 3, 3, 4, source, 2, 1);
    for (int32_t y = 0; y < 6; ++y) {
        for (int32_t x = 0; x < 6; ++x) {
            // Source coordinates follow from the surface position: offset from the target corner,
            // plus the source corner.
            const int32_t sx = x - 4 + 2;
            const int32_t sy = y - 3 + 1;
            const bool copied = x >= 4 && y >= 3 && sx < 4 && sy < 4;
            EXPECT_EQ(surface.pixel(x, y), copied ? source.pixel(sx, sy) : kPaper) << x << "," << y;
        }
    }
    EXPECT_EQ(device.touchedArea().left, 4);
    EXPECT_EQ(device.touchedArea().top, 3);
    EXPECT_EQ(device.touchedArea().right, 6);
    EXPECT_EQ(device.touchedArea().bottom, 6);
}

// Blocks hanging over any edge of the source or the surface, on either side
// and by any amount: exactly the pixels inside both are copied, and the
// touched area is their bounding box.
TEST(Device, BlockCopiesClipOnEverySide) {
    struct Case {
        int32_t x, y, width, height, sourceX, sourceY;
    };
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    // The cases reach past every edge and include zero and negative sizes and int32 extremes. For
    // example, {-2, -1, 4, 4, 0, 0} copies x 0..1 from source x 2..3 and y 0..2 from source y
    // 1..3, giving the area (0, 0) to (2, 3).
    const Case cases[] = {
        {-2, -1, 4, 4, 0, 0},  {1, 1, 5, 5, -3, -2},  {-3, 2, 9, 2, 1, 0},    {2, -5, 2, 9, 0, 1},
        {0, 0, 6, 6, 3, 3},    {4, 4, 0, 3, 0, 0},     {1, 1, -2, 3, 0, 0},    {kMin, 0, kMax, 4, 0, 0},
        {0, kMax, 3, 3, 0, 0}, {0, 0, kMax, kMax, kMin, kMin}, {2, 3, 3, 3, kMax, 0}, {-1, -1, 9, 9, -1, -1},
    };
    const Image source = pattern(4, 5);
    for (const Case& c : cases) {
        Image surface(6, 6, kPaper);
        Device device(surface);
        device.copyBlock(c.x, c.y, c.width, c.height, source, c.sourceX, c.sourceY);
        // The expected area starts empty and grows into the bounding box of every pixel the
        // reference loop finds copied.
        PixelRect expectedArea{};
        for (int32_t y = 0; y < 6; ++y) {
            for (int32_t x = 0; x < 6; ++x) {
                // The reference works in 64 bits, so cases like kMin with kMax cannot overflow in
                // the check itself.
                const int64_t column = int64_t{x} - c.x;
                const int64_t row = int64_t{y} - c.y;
                const int64_t sx = c.sourceX + column;
                const int64_t sy = c.sourceY + row;
                const bool copied = column >= 0 && column < c.width && row >= 0 && row < c.height && sx >= 0 &&
                                    sx < source.width() && sy >= 0 && sy < source.height();
                const PlatformColor expected =
                    copied ? source.pixel(static_cast<int32_t>(sx), static_cast<int32_t>(sy)) : kPaper;
                // ASSERT stops at the first wrong pixel of a case instead of reporting the whole
                // surface.
                ASSERT_EQ(surface.pixel(x, y), expected) << c.x << "," << c.y << " pixel " << x << "," << y;
                if (!copied) continue;
                if (expectedArea.empty())
                    expectedArea = {x, y, x + 1, y + 1};
                else
                    expectedArea = {std::min(expectedArea.left, x), std::min(expectedArea.top, y),
                                    std::max(expectedArea.right, x + 1), std::max(expectedArea.bottom, y + 1)};
            }
        }
        const PixelRect touched = device.touchedArea();
        // An empty expected area requires an empty touched area, whatever its coordinates.
        EXPECT_EQ(touched.empty(), expectedArea.empty()) << c.x << "," << c.y;
        if (!expectedArea.empty()) {
            EXPECT_EQ(touched.left, expectedArea.left);
            EXPECT_EQ(touched.top, expectedArea.top);
            EXPECT_EQ(touched.right, expectedArea.right);
            EXPECT_EQ(touched.bottom, expectedArea.bottom);
        }
    }
}

// The key must match exactly: a near colour is drawn, while a colour that differs from the key
// only in the top byte counts as the key, so (0, 0) and (2, 1) keep the paper.
TEST(Device, MaskedCopiesKeepTheBackgroundOnlyUnderTheExactKeyColour) {
    Image source = pattern(3, 2);
    source.setPixel(0, 0, testing::kKeyColour);
    source.setPixel(1, 0, testing::kNearKeyColour);
    source.setPixel(2, 1, testing::kKeyColour | 0xFF000000u);  // top byte is not part of the colour
    const Image original = source;

    // buildCount is a running total, so the test checks that one build adds exactly one.
    const uint32_t built = Mask::buildCount();
    auto mask = Mask::build(source, testing::kKeyColour);
    ASSERT_TRUE(mask);
    EXPECT_EQ(Mask::buildCount(), built + 1);

    Image surface(3, 2, kPaper);
    Device device(surface);
    device.copyMasked(0, 0, 3, 2, source, *mask, 0, 0);
    EXPECT_EQ(surface.pixel(0, 0), kPaper);
    EXPECT_EQ(surface.pixel(1, 0), testing::kNearKeyColour);
    EXPECT_EQ(surface.pixel(2, 0), source.pixel(2, 0));
    EXPECT_EQ(surface.pixel(0, 1), source.pixel(0, 1));
    EXPECT_EQ(surface.pixel(2, 1), kPaper);
    // The copy leaves the source image unchanged.
    EXPECT_EQ(source, original);

    // A mask of another size draws nothing rather than read out of bounds.
    auto small = Mask::build(pattern(2, 2), testing::kKeyColour);
    Image untouched(3, 2, kPaper);
    Device other(untouched);
    other.copyMasked(0, 0, 3, 2, source, *small, 0, 0);
    EXPECT_EQ(untouched, Image(3, 2, kPaper));
}

}  // namespace
}  // namespace zelta::platform
