/*
 * Tests decoding of indexed BMP data, both as whole files through decodeBmp and as packed DIBs
 * without the file header through decodePackedDib. Each test starts from one valid 3 x 4 indexed
 * image that writeBmp builds from the sample colours. It then decodes that image as is, patches
 * single header fields with put16 or put32 at the bmp offsets, or cuts the bytes short. The result
 * is checked pixel by pixel with expectSample, or must be an empty Image, which is the only way a
 * failure shows.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/BmpReader.h"
#include "tests/support/BmpWriter.h"
#include "tests/support/GuiFixtures.h"

namespace zelta::platform {
namespace {

using testing::indexImage;
using testing::put16;
using testing::put32;
using testing::writeBmp;
namespace bmp = testing::bmp;

// Three pixels wide, so that every row carries one byte of padding.
uint32_t sample(int32_t x, int32_t y) { return testing::rgb(10u + 50u * x, 20u * y, 255u - 30u * y); }

// topDown picks which of the two row orders writeBmp stores; the default, false, is the order the
// first test calls bottom-up.
std::vector<uint8_t> validFile(bool topDown = false) { return writeBmp(indexImage(3, 4, sample), topDown); }

// The size is checked with ASSERT first, so a wrong size ends the helper before the pixel loop can
// index outside the image.
void expectSample(const Image& image) {
    ASSERT_EQ(image.width(), 3);
    ASSERT_EQ(image.height(), 4);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(image.pixel(x, y), sample(x, y)) << x << "," << y;
}

// Passes the vector's own size, so the decoder sees exactly the bytes of the copy and nothing past
// them.
Image decode(const std::vector<uint8_t>& bytes) { return decodeBmp(bytes.data(), bytes.size()); }

TEST(BmpReader, DecodesBottomUpAndTopDownRowsThroughThePalette) {
    expectSample(decode(validFile(false)));
    expectSample(decode(validFile(true)));
}

TEST(BmpReader, AcceptsLongerInfoHeadersAndAFullImplicitPalette) {
    // A 108-byte header (as newer writers produce): the palette follows it.
    std::vector<uint8_t> bytes = validFile();
    // Inserting 68 zero bytes where the palette began moves the palette and the rows back by 68,
    // so the info size becomes 108 = 40 + 68.
    bytes.insert(bytes.begin() + bmp::kPaletteStart, 68, 0);
    put32(bytes, bmp::kInfoSize, 108);
    // Only the low byte of the stored offset is read back; it holds the whole offset while that is
    // below 256, as it is for this small palette.
    put32(bytes, bmp::kPixelOffset, bytes[bmp::kPixelOffset] + 68u);
    expectSample(decode(bytes));

    // Colours-used 0 means all 256 entries are present.
    testing::IndexedImage image = indexImage(3, 4, sample);
    // Zero-filled entries pad the palette to 256, so the file really holds all 256 entries that
    // colours-used 0 stands for.
    image.palette.resize(256, 0);
    std::vector<uint8_t> full = writeBmp(image);
    put32(full, bmp::kColorsUsed, 0);
    expectSample(decode(full));
}

// Every prefix from 0 bytes up to one byte short of the whole file must decode to an empty image.
TEST(BmpReader, EveryTruncationIsRejected) {
    const std::vector<uint8_t> bytes = validFile();
    for (size_t size = 0; size < bytes.size(); ++size) {
        // A copy of exactly that size, so that a read past it is caught.
        const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_TRUE(decode(cut).empty()) << "size " << size;
    }
    // A null pointer with a non-zero size must be refused rather than read.
    EXPECT_TRUE(decodeBmp(nullptr, 100).empty());
}

TEST(BmpReader, MalformedHeadersGiveAnEmptyImage) {
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> corrupt;
    };
    // Each row is 3 index bytes plus 1 padding byte, so the last 8 bytes are the last two stored
    // rows, and size - 8 is the first index of the second-last row; 200 palette entries and an
    // implicit 256 both need more bytes than the file holds.
    const Case cases[] = {
        {"signature", [](auto& b) { b[1] = 'A'; }},
        {"zero width", [](auto& b) { put32(b, bmp::kWidth, 0); }},
        {"negative width", [](auto& b) { put32(b, bmp::kWidth, static_cast<uint32_t>(-3)); }},
        {"zero height", [](auto& b) { put32(b, bmp::kHeight, 0); }},
        {"most negative height", [](auto& b) { put32(b, bmp::kHeight, 0x80000000u); }},
        {"absurd width", [](auto& b) { put32(b, bmp::kWidth, 1u << 30); }},
        {"absurd height", [](auto& b) { put32(b, bmp::kHeight, 1u << 30); }},
        {"width x height overflows", [](auto& b) { put32(b, bmp::kWidth, 0x7FFFFFFFu); put32(b, bmp::kHeight, 0x7FFFFFFFu); }},
        {"just too wide", [](auto& b) { put32(b, bmp::kWidth, kMaxBmpSide + 1); }},
        {"rows past the end", [](auto& b) { put32(b, bmp::kHeight, 5); }},
        {"24 bits per pixel", [](auto& b) { put16(b, bmp::kBitCount, 24); }},
        {"run-length compressed", [](auto& b) { put32(b, bmp::kCompression, 1); }},
        {"two planes", [](auto& b) { put16(b, bmp::kPlanes, 2); }},
        {"palette over 256", [](auto& b) { put32(b, bmp::kColorsUsed, 257); }},
        {"palette past the end", [](auto& b) { put32(b, bmp::kColorsUsed, 200); }},
        {"palette count huge", [](auto& b) { put32(b, bmp::kColorsUsed, 0xFFFFFFFFu); }},
        {"implicit 256 palette missing", [](auto& b) { put32(b, bmp::kColorsUsed, 0); }},
        {"pixels offset past the end", [](auto& b) { put32(b, bmp::kPixelOffset, static_cast<uint32_t>(b.size()) + 1); }},
        {"pixels offset huge", [](auto& b) { put32(b, bmp::kPixelOffset, 0xFFFFFFF0u); }},
        {"pixels inside the header", [](auto& b) { put32(b, bmp::kPixelOffset, 20); }},
        {"info header too short", [](auto& b) { put32(b, bmp::kInfoSize, 12); }},
        {"info header past the end", [](auto& b) { put32(b, bmp::kInfoSize, 0xFFFFFFF0u); }},
        {"index beyond the palette", [](auto& b) { b[b.size() - 8] = 0xFF; }},  // first pixel of the second-last stored row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh file for each case, so the corruptions never add up.
        std::vector<uint8_t> bytes = validFile();
        c.corrupt(bytes);
        EXPECT_TRUE(decode(bytes).empty());
    }
}

// The form Windows keeps bitmap resources in: the file without its file
// header, the rows right after the palette.
Image decodePacked(const std::vector<uint8_t>& file) {
    // The info header starts where the file header ends.
    return decodePackedDib(file.data() + bmp::kInfoSize, file.size() - bmp::kInfoSize);
}

// The packed form must decode to the same pixels for both row orders and for an implicit 256-entry
// palette.
TEST(PackedDib, DecodesLikeTheFileItCameFrom) {
    expectSample(decodePacked(validFile(false)));
    expectSample(decodePacked(validFile(true)));
    // An implicit palette of 256 entries.
    testing::IndexedImage image = indexImage(3, 4, sample);
    image.palette.resize(256, 0);
    std::vector<uint8_t> full = writeBmp(image);
    put32(full, bmp::kColorsUsed, 0);
    expectSample(decodePacked(full));
}

TEST(PackedDib, TruncatedOrInconsistentDataGivesNothing) {
    const std::vector<uint8_t> file = validFile();
    // Cuts the file at the same place decodePacked does, so that each prefix of the packed bytes
    // can be tried on its own.
    const std::vector<uint8_t> packed(file.begin() + bmp::kInfoSize, file.end());
    for (size_t size = 0; size < packed.size(); ++size) {
        const std::vector<uint8_t> cut(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_TRUE(decodePackedDib(cut.data(), cut.size()).empty()) << "size " << size;
    }
    EXPECT_TRUE(decodePackedDib(nullptr, 100).empty());
    struct Case {
        const char* name;
        size_t at;
        uint32_t value;
    };
    const Case cases[] = {
        {"info header too short", bmp::kInfoSize, 12},
        {"info header past the end", bmp::kInfoSize, 0xFFFFFFF0u},
        {"palette past the end", bmp::kColorsUsed, 200},
        {"palette count huge", bmp::kColorsUsed, 0xFFFFFFFFu},
    };
    // The offsets are file offsets, because decodePacked strips the file header only after the
    // field has been patched.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bad = file;
        put32(bad, c.at, c.value);
        EXPECT_TRUE(decodePacked(bad).empty());
    }
    // A depth beyond 8 bits has no palette and is refused like in a file.
    std::vector<uint8_t> deep = file;
    // 32 bits per pixel, so a packed DIB with no palette to read is still refused.
    put16(deep, bmp::kBitCount, 32);
    EXPECT_TRUE(decodePacked(deep).empty());
}

}  // namespace
}  // namespace zelta::platform
