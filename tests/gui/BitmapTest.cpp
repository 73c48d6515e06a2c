/*
 * Checks Bitmap against test resources: loading by identifier, an empty bitmap for a missing
 * resource, and unscaled block copies. It also checks masked drawing that skips the exact key
 * colour with a mask built once, and reference counting shared with a Frame and a control. Each
 * drawing test paints onto a paper-filled Image through a Device and a DrawContext, then compares
 * pixels.
 */
#include <gtest/gtest.h>

#include "gui/Bitmap.h"
#include "gui/OnOffButton.h"
#include "platform/Device.h"
#include "platform/Image.h"
#include "tests/gui/GuiTestSupport.h"

namespace zelta::testing {
namespace {

using platform::Device;
using platform::Image;

// Background colour of every test surface, so any pixel not drawn keeps this value.
constexpr uint32_t kPaper = 0x00102030u;

// Every pixel of surface: as expected inside the area copied from image
// (dest's top-left at (dx, dy), taken from (sx, sy)), paper elsewhere.
void expectCopied(const Image& surface, const Image& image, Rect dest, Point src, bool keyed = false) {
    for (int32_t y = 0; y < surface.height(); ++y) {
        for (int32_t x = 0; x < surface.width(); ++x) {
            uint32_t expected = kPaper;
            // Right and bottom edges are excluded, e.g. dest {1, 2, 4, 5} covers x 1 to 3 and y 2
            // to 4; a surface point maps to the source by the same offset from the corner.
            if (x >= dest.left && x < dest.right && y >= dest.top && y < dest.bottom) {
                const uint32_t source = image.pixel(x - dest.left + src.h, y - dest.top + src.v);
                // In keyed mode a source pixel equal to the key colour leaves the paper showing.
                if (!(keyed && source == kKeyColour)) expected = source;
            }
            ASSERT_EQ(surface.pixel(x, y), expected) << x << "," << y;
        }
    }
}

TEST(Bitmap, LoadsTheLibrarysResourceByTheLow16BitsOfItsIdentifier) {
    // Both identifiers load the same 10 x 8 image, while getResourceId keeps the full value given.
    for (int32_t id : {128, 0x10000 | 128}) {
        auto* bitmap = new Bitmap(id);
        EXPECT_EQ(bitmap->getResourceId(), id);
        EXPECT_EQ(bitmap->getReferenceCount(), 1);
        EXPECT_EQ(bitmap->getWidth(), 10);
        EXPECT_EQ(bitmap->getHeight(), 8);
        EXPECT_FALSE(bitmap->hasMask());
        // A new bitmap holds one reference for its creator; dropping it is how the test lets go.
        bitmap->dropReference();
    }
}

TEST(Bitmap, AMissingResourceIsEmptyAndDrawsNothing) {
    auto* missing = new Bitmap(999);
    EXPECT_FALSE(missing->hasImage());
    EXPECT_EQ(missing->getWidth(), 0);
    EXPECT_EQ(missing->getHeight(), 0);
    Image surface(4, 4, kPaper);
    Device device(surface);
    DrawContext context(&device, nullptr);
    missing->draw(&context, Rect{0, 0, 4, 4}, Point{0, 0});
    missing->drawMasked(&context, Rect{0, 0, 4, 4}, Point{0, 0});
    // Both draws leave the surface equal to a fresh paper image.
    EXPECT_EQ(surface, Image(4, 4, kPaper));
    missing->dropReference();
}

TEST(Bitmap, DrawCopiesTheSourceBlockUnscaled) {
    // Image 2 of the 4 x 3 x 3 strip (rows 6 to 8) to (1, 2).
    auto* strip = new Bitmap(129);
    Image surface(6, 6, kPaper);
    Device device(surface);
    DrawContext context(&device, nullptr);
    const Rect dest{1, 2, 4, 5};
    strip->draw(&context, dest, Point{0, 2 * kStripFrameHeight});
    expectCopied(surface, *strip->getImage(), dest, Point{0, 6});
    EXPECT_EQ(surface.pixel(1, 2), stripColour(0, 6));
    strip->dropReference();
}

TEST(Bitmap, MaskedDrawingLetsOnlyTheExactKeyColourThrough) {
    auto* keyed = new Bitmap(140);
    const Image original = *keyed->getImage();
    const uint32_t masksBefore = platform::Mask::buildCount();
    Image results[2];
    // Drawing onto two fresh surfaces shows that the mask is built on the first masked draw and
    // then reused, and that the bitmap's own pixels are not altered.
    for (Image& surface : results) {
        surface = Image(6, 5, kPaper);
        Device device(surface);
        DrawContext context(&device, nullptr);
        // The whole 4 x 3 image from (0, 0), then its right part from (1, 0).
        keyed->drawMasked(&context, Rect{0, 0, 4, 3}, Point{0, 0});
        keyed->drawMasked(&context, Rect{3, 3, 6, 5}, Point{1, 0});
        EXPECT_EQ(*keyed->getImage(), original);
    }
    EXPECT_TRUE(keyed->hasMask());
    EXPECT_EQ(platform::Mask::buildCount(), masksBefore + 1);  // made once, then reused
    EXPECT_EQ(results[0], results[1]);

    const Image& surface = results[0];
    EXPECT_EQ(surface.pixel(0, 0), kPaper);                 // (255, 255, 255)
    EXPECT_EQ(surface.pixel(1, 0), kNearKeyColour);         // (255, 255, 254) is drawn
    EXPECT_EQ(surface.pixel(2, 1), kPaper);
    EXPECT_EQ(surface.pixel(3, 2), keyedColour(3, 2));
    EXPECT_EQ(surface.pixel(3, 3), kNearKeyColour);         // source (1, 0)
    EXPECT_EQ(surface.pixel(4, 4), kPaper);                 // source (2, 1)
    // Surface (5, 4) is offset (2, 1) into the second draw, which started at source (1, 0), hence
    // source (3, 1).
    EXPECT_EQ(surface.pixel(5, 4), keyedColour(3, 1));
    keyed->dropReference();
}

TEST(Bitmap, ASharedBitmapLivesUntilItsLastHolderLetsGo) {
    auto* panel = new Bitmap(128);
    auto* frame = new Frame(Rect{0, 0, 10, 8}, nullptr, nullptr);
    frame->setBackground(panel);
    auto* control = new OnOffButton(Rect{0, 0, 10, 4}, nullptr, 0, panel);
    // Three references: the creator's, the frame's background and the button's.
    EXPECT_EQ(panel->getReferenceCount(), 3);

    panel->dropReference();  // the creator lets go first
    delete frame;
    // Only the button's reference is left.
    EXPECT_EQ(panel->getReferenceCount(), 1);
    Image surface(10, 8, kPaper);
    Device device(surface);
    DrawContext context(&device, nullptr);
    control->draw(&context);  // still drawable
    EXPECT_EQ(surface.pixel(9, 3), panelColour(9, 3));
    delete control;  // the last reference: the bitmap goes (a leak would show under the sanitizer)
}

}  // namespace
}  // namespace zelta::testing
