// Each built plug-in draws its panel, through our snapshot request, exactly
// as the stored reference pictures at the default values show it.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/LoadedPlugin.h"
#include "tools/render/PanelSnapshot.h"

namespace zelta {
namespace {

using render::PanelPicture;
using testing::LoadedPlugin;

// Reads the stored PNG for one plug-in from the source tree; a read failure is recorded with its
// message and the picture comes back as read, so the caller's size checks stop the test.
PanelPicture reference(const std::string& name) {
    PanelPicture picture;
    std::string error;
    EXPECT_TRUE(render::readPng(std::string(ZELTA_SOURCE_DIR) + "/docs/panels/" + name + ".png", picture, error))
        << error;
    return picture;
}

// Walks a's width and height, indexing b by its own width; firstX and firstY are set only for the
// first difference in row order and are left untouched when the count is 0.
int32_t differingPixels(const PanelPicture& a, const PanelPicture& b, int32_t& firstX, int32_t& firstY) {
    int32_t count = 0;
    for (int32_t y = 0; y < a.height; ++y)
        for (int32_t x = 0; x < a.width; ++x)
            if (a.pixels[static_cast<size_t>(y * a.width + x)] != b.pixels[static_cast<size_t>(y * b.width + x)]) {
                if (count++ == 0) {
                    firstX = x;
                    firstY = y;
                }
            }
    return count;
}

// The trailing underscore keeps the suite's name apart from render::PanelPicture.
class PanelPicture_ : public ::testing::TestWithParam<const char*> {};

TEST_P(PanelPicture_, DefaultPanelMatchesTheReferencePixelForPixel) {
    LoadedPlugin plugin(GetParam());
    PanelPicture drawn;
    std::string error;
    // The picture is taken through the plug-in's snapshot request at its default values.
    ASSERT_TRUE(render::takePanelPicture(*plugin, drawn, error)) << error;
    const PanelPicture expected = reference(GetParam());
    ASSERT_EQ(drawn.width, 724);
    ASSERT_EQ(drawn.height, 199);
    ASSERT_EQ(expected.width, drawn.width);
    ASSERT_EQ(expected.height, drawn.height);
    int32_t x = -1, y = -1;
    EXPECT_EQ(differingPixels(drawn, expected, x, y), 0) << "first difference at " << x << ", " << y;
}

TEST_P(PanelPicture_, PictureFollowsTheParameters) {
    LoadedPlugin plugin(GetParam());
    plugin->setParameter(1, 1.0f);  // Depth, the second knob, all the way up
    PanelPicture drawn;
    std::string error;
    ASSERT_TRUE(render::takePanelPicture(*plugin, drawn, error)) << error;
    const PanelPicture expected = reference(GetParam());
    int32_t x = -1, y = -1;
    EXPECT_GT(differingPixels(drawn, expected, x, y), 0);
    // Only inside the second knob's box.
    for (int32_t py = 0; py < drawn.height; ++py)
        for (int32_t px = 0; px < drawn.width; ++px) {
            const size_t i = static_cast<size_t>(py * drawn.width + px);
            if (drawn.pixels[i] == expected.pixels[i]) continue;
            EXPECT_TRUE(py >= 57 && py < 138) << px << ", " << py;
            if (!(py >= 57 && py < 138)) return;
        }
}

// One run per plug-in name, which picks both the library to load and its reference picture.
INSTANTIATE_TEST_SUITE_P(AllPlugins, PanelPicture_, ::testing::Values("Glidra", "Varnix", "Wobbel"));

}  // namespace
}  // namespace zelta
