/*
 * Checks DrawContext on its own: how colours convert to the platform value, and that rectangle
 * tests include every edge. It covers the pen, brush and modes the context sets on a Device and
 * gives back on deletion, and how line styles and colours combine. It also checks that mouse
 * buttons and the cursor are read live from the offscreen input.
 */
#include <gtest/gtest.h>

#include "gui/DrawContext.h"
#include "platform/Device.h"
#include "platform/Image.h"
#include "tests/gui/GuiTestSupport.h"

namespace zelta::testing {
namespace {

using platform::Device;
using platform::Image;
using platform::PenStyle;

TEST(Geometry, ColoursReachThePlatformWithoutTheSpareByte) {
    // Red goes to the low byte, then green and blue; the fourth byte is dropped, so {1, 2, 3, 0}
    // becomes 0x00030201.
    EXPECT_EQ(toPlatformColor(Color{1, 2, 3, 0}), 0x00030201u);
    EXPECT_EQ(toPlatformColor(Color{255, 255, 255, 7}), toPlatformColor(whiteColor));
    // transparentColor converts to the same value as the key colour used for masking.
    EXPECT_EQ(toPlatformColor(transparentColor), kKeyColour);
}

TEST(Geometry, AllFourEdgesOfARectangleAreInside) {
    const Rect r{10, 20, 30, 40};
    struct Case {
        Point p;
        bool inside;
    };
    // Points on any edge count as inside: (30, 40) is the bottom-right corner itself.
    const Case cases[] = {{{10, 20}, true}, {{30, 40}, true}, {{30, 20}, true}, {{10, 40}, true},
                          {{20, 30}, true}, {{9, 30}, false}, {{31, 30}, false}, {{20, 19}, false},
                          {{20, 41}, false}};
    for (const Case& c : cases) EXPECT_EQ(pointInRect(c.p, r), c.inside) << c.p.h << "," << c.p.v;
}

TEST(DrawContextDevice, ContextSetsUpTheDeviceAndRestoresItWhenDeleted) {
    Image surface(8, 8);
    Device device(surface);
    platform::PenHandle ownPen = platform::createPen(PenStyle::Solid, 3, 0x123456);
    platform::BrushHandle ownBrush = platform::createSolidBrush(0x654321);
    device.select(ownPen);
    device.select(ownBrush);
    // Counted after the test's own pen and brush exist, so only the context's objects change the
    // total.
    const int32_t live = platform::liveDrawingObjects();

    auto* context = new DrawContext(&device, nullptr);
    EXPECT_EQ(device.backgroundMode(), platform::BackgroundMode::Transparent);
    EXPECT_EQ(device.penAttributes().style, PenStyle::Solid);
    EXPECT_EQ(device.penAttributes().width, 1);
    EXPECT_EQ(device.penAttributes().color, 0x00FFFFFFu);
    EXPECT_EQ(device.brushAttributes().color, 0u);
    EXPECT_EQ(device.backgroundColor(), 0u);
    EXPECT_EQ(device.textColor(), 0x00FFFFFFu);
    EXPECT_EQ(platform::liveDrawingObjects(), live + 2);  // its own pen and brush, the first pen already gone
    context->setPenColor(greyColor);
    context->setFillColor(greyColor);
    // Changing colours replaces the pen and brush rather than adding to them.
    EXPECT_EQ(platform::liveDrawingObjects(), live + 2);
    delete context;

    EXPECT_EQ(device.currentPen(), ownPen);
    EXPECT_EQ(device.currentBrush(), ownBrush);
    EXPECT_EQ(device.currentFont(), platform::stockFont());
    // Deleting the context selects the device's earlier objects back and frees its own.
    EXPECT_EQ(platform::liveDrawingObjects(), live);
    // The test's pen and brush are swapped out for stock objects before the test frees them.
    device.select(platform::stockPen());
    device.select(platform::stockBrush());
    platform::deleteObject(ownPen);
    platform::deleteObject(ownBrush);
}

TEST(DrawContextDevice, TheSpareByteNeverReachesTheDevice) {
    Image surface(6, 2);
    Device device(surface);
    DrawContext context(&device, nullptr);
    const Color whiteWithSpare{255, 255, 255, 7};
    context.setPenColor(whiteWithSpare);
    context.setFillColor(whiteWithSpare);
    context.setTextColor(whiteWithSpare);
    EXPECT_EQ(context.getPenColor(), whiteWithSpare);  // carried along
    EXPECT_EQ(device.penAttributes().color, 0x00FFFFFFu);
    EXPECT_EQ(device.backgroundColor(), 0x00FFFFFFu);
    EXPECT_EQ(device.textColor(), 0x00FFFFFFu);
    context.moveTo({0, 0});
    context.lineTo({4, 0});
    // The line stops short of its end point: x 0 to 3 are drawn.
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(surface.pixel(x, 0), 0x00FFFFFFu);
}

TEST(DrawContextDevice, LineStylesSurviveColourChanges) {
    struct Case {
        int32_t style;
        PenStyle expected;
    };
    // An unknown style such as 5 falls back to solid.
    const Case cases[] = {{lineDotted, PenStyle::Dotted}, {lineSolid, PenStyle::Solid}, {5, PenStyle::Solid}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        Image surface(6, 1);
        Device device(surface);
        DrawContext context(&device, nullptr);
        // The style is set before the colour, so the pen rebuilt for the new colour has to keep
        // it.
        context.setLineStyle(c.style);
        context.setPenColor(Color{9, 8, 7, 0});
        EXPECT_EQ(device.penAttributes().style, c.expected);
        EXPECT_EQ(device.penAttributes().color, 0x00070809u);
        context.moveTo({0, 0});
        context.lineTo({4, 0});
        // A dotted line leaves x 1 at the surface's initial 0 and draws x 2.
        EXPECT_EQ(surface.pixel(1, 0), c.expected == PenStyle::Dotted ? 0u : 0x00070809u);
        EXPECT_EQ(surface.pixel(2, 0), 0x00070809u);
    }
}

class DrawContextInput : public GuiTest {};

TEST_F(DrawContextInput, ButtonsAreReadLiveAtEachCall) {
    offscreen::scriptInput({{buttonLeft | modifierControl, 0, 0},
                            {buttonLeft | modifierControl | modifierShift, 0, 0},
                            {0, 0, 0}});
    DrawContext context(nullptr, nullptr);
    // Each call reads the next scripted state: adding shift raises 17 to 25, and an empty state
    // gives 0.
    EXPECT_EQ(context.readMouseButtons(), 17);
    EXPECT_EQ(context.readMouseButtons(), 25);
    EXPECT_EQ(context.readMouseButtons(), 0);
}

TEST_F(DrawContextInput, TheCursorIsGivenInWindowCoordinates) {
    offscreen::setInput(0, 310, 205);
    Point where;
    DrawContext onHost(nullptr, host);  // the host window's corner is at (300, 200)
    EXPECT_EQ(onHost.getWindowOrigin(), (Point{300, 200}));
    onHost.readMouseLocation(where);
    // (310, 205) on screen minus the window origin (300, 200) is (10, 5).
    EXPECT_EQ(where, (Point{10, 5}));
    DrawContext withoutWindow(nullptr, nullptr);
    withoutWindow.readMouseLocation(where);
    // Without a window the screen position is returned unchanged.
    EXPECT_EQ(where, (Point{310, 205}));
}

}  // namespace
}  // namespace zelta::testing
