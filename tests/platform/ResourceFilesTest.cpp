// The artwork the plug-ins embed: every committed resource file decodes at
// the size the editor's layout depends on, and one deliverable's set
// survives embedding byte for byte.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/BmpReader.h"
#include "platform/Resources.h"

namespace zelta::platform {
namespace {

// Paths are under resources/ in the source tree; a missing file gives an empty vector, which the
// test's first check catches.
std::vector<uint8_t> readFile(const std::string& relative) {
    std::ifstream in(std::string(ZELTA_SOURCE_DIR) + "/resources/" + relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct ResourceFile {
    const char* path;
    int32_t width;
    int32_t height;
};

// The width and height each file must decode to.
constexpr ResourceFile kResourceFiles[] = {
    {"glidra/panel.bmp", 724, 199},     {"varnix/panel.bmp", 724, 199},   {"wobbel/panel.bmp", 724, 199},
    {"common/knob-strip.bmp", 81, 8019}, {"glidra/switch.bmp", 32, 80},    {"varnix/switch.bmp", 30, 82},
    {"wobbel/switch.bmp", 34, 68},
};

TEST(ResourceFiles, EveryCommittedBitmapDecodesAtItsFixedSize) {
    for (const ResourceFile& file : kResourceFiles) {
        SCOPED_TRACE(file.path);
        const std::vector<uint8_t> bytes = readFile(file.path);
        ASSERT_FALSE(bytes.empty());
        const Image image = decodeBmp(bytes.data(), bytes.size());
        EXPECT_EQ(image.width(), file.width);
        EXPECT_EQ(image.height(), file.height);
    }
}

TEST(ResourceFiles, AnEmbeddedSetMatchesItsFiles) {
    // This executable embeds Glidra's three resources (see CMakeLists.txt).
    const struct {
        int32_t id;
        const char* path;
    } embedded[] = {{128, "glidra/panel.bmp"}, {129, "common/knob-strip.bmp"}, {130, "glidra/switch.bmp"}};
    for (const auto& e : embedded) {
        SCOPED_TRACE(e.path);
        const std::vector<uint8_t> bytes = readFile(e.path);
        const EmbeddedResource* resource = findResource(e.id);
        ASSERT_NE(resource, nullptr);
        // Sizes are compared first, so std::equal never reads past the end of the resource bytes.
        ASSERT_EQ(resource->size, bytes.size());
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), resource->bytes));
        // Loading through the resource table must give the same image as decoding the file
        // directly.
        std::unique_ptr<Image> image = loadBitmapResource(nullptr, e.id);
        ASSERT_TRUE(image);
        EXPECT_EQ(*image, decodeBmp(bytes.data(), bytes.size()));
    }
}

}  // namespace
}  // namespace zelta::platform
