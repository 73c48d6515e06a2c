/*
 * Tests lookup in the embedded resource tables: findResource by identifier, and
 * loadBitmapResource, which decodes the bytes into an Image. Each fixture must load at its size
 * and with its own colour at the bottom-right pixel. An added table shows that undecodable bytes
 * load as nothing and that an identifier already taken keeps its first entry.
 */
#include <gtest/gtest.h>

#include "platform/Resources.h"
#include "tests/support/GuiFixtures.h"

namespace zelta::platform {
namespace {

// This executable embeds the toolkit fixtures (see CMakeLists.txt).
TEST(Resources, EmbeddedBitmapsDecodeAtTheirSizes) {
    for (const testing::Fixture& fixture : testing::kFixtures) {
        SCOPED_TRACE(fixture.file);
        std::unique_ptr<Image> image = loadBitmapResource(nullptr, fixture.id);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width(), fixture.width);
        EXPECT_EQ(image->height(), fixture.height);
        EXPECT_EQ(image->pixel(fixture.width - 1, fixture.height - 1),
                  fixture.colour(fixture.width - 1, fixture.height - 1));
    }
}

TEST(Resources, UnknownIdentifiersAndUnreadableBytesGiveNothing) {
    EXPECT_EQ(findResource(999), nullptr);
    EXPECT_EQ(loadBitmapResource(nullptr, 999), nullptr);

    static const unsigned char notABitmap[] = "definitely not a bitmap file, but long enough to be read as one..";
    // The 4-byte entry reuses 128, which an earlier table already holds, so loading 128 still
    // gives the 10-pixel-wide image.
    static const EmbeddedResource entries[] = {{500, notABitmap, sizeof(notABitmap)}, {128, notABitmap, 4}};
    static ResourceTable table{entries, 2, nullptr};
    ASSERT_TRUE(registerResourceTable(&table));
    ASSERT_TRUE(registerResourceTable(&table));  // a second registration changes nothing
    ASSERT_NE(findResource(500), nullptr);
    // The entry is found, but its text bytes do not decode, so loading it gives nullptr.
    EXPECT_EQ(loadBitmapResource(nullptr, 500), nullptr);
    // The table registered first keeps identifier 128.
    std::unique_ptr<Image> panel = loadBitmapResource(nullptr, 128);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->width(), 10);
}

}  // namespace
}  // namespace zelta::platform
