/*
 * Turns the bytes of an 8-bit palettised BMP into an Image, checking every offset and length
 * against the buffer before reading it. decodeBmp checks the headers, then the palette, then the
 * row area. Only after that does it build the palette and copy the rows, flipping bottom-up files.
 * decodePackedDib rebuilds a file header in front of header-less data, so both forms pass the same
 * checks.
 */
#include "platform/BmpReader.h"

#include <algorithm>
#include <new>
#include <vector>

namespace zelta::platform {
namespace {

// The file header: "BM", file size, reserved bytes, and the pixel offset at byte 10.
constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint16_t kUncompressed = 0;  // BI_RGB
constexpr uint32_t kMaxPaletteEntries = 256;

uint16_t readU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t readU32(const uint8_t* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
int32_t readI32(const uint8_t* p) { return static_cast<int32_t>(readU32(p)); }

}  // namespace

Image decodeBmp(const uint8_t* data, size_t size) {
    if (!data || size < kFileHeaderSize + kInfoHeaderSize) return {};
    if (data[0] != 'B' || data[1] != 'M') return {};
    // Offsets and sizes are held in 64 bits, so the sums below cannot wrap.
    const uint64_t pixelOffset = readU32(data + 10);

    const uint8_t* info = data + kFileHeaderSize;
    const uint64_t infoSize = readU32(info);
    if (infoSize < kInfoHeaderSize || kFileHeaderSize + infoSize > size) return {};
    const int64_t width = readI32(info + 4);
    // Widened to 64 bits, so negating a height of INT32_MIN cannot overflow; such a height then
    // fails the side limit.
    const int64_t signedHeight = readI32(info + 8);
    const uint16_t planes = readU16(info + 12);
    const uint16_t bitCount = readU16(info + 14);
    const uint32_t compression = readU32(info + 16);
    const uint32_t colorsUsed = readU32(info + 32);
    if (planes != 1 || bitCount != 8 || compression != kUncompressed) return {};

    // A negative height stores the rows top-down.
    const bool topDown = signedHeight < 0;
    const int64_t height = topDown ? -signedHeight : signedHeight;
    if (width <= 0 || height <= 0 || width > kMaxBmpSide || height > kMaxBmpSide) return {};

    // A count of 0 means a full 256-entry palette, whose 1024 bytes must then be present.
    const uint64_t paletteEntries = colorsUsed == 0 ? kMaxPaletteEntries : colorsUsed;
    if (paletteEntries > kMaxPaletteEntries) return {};
    const uint64_t paletteStart = kFileHeaderSize + infoSize;
    const uint64_t paletteEnd = paletteStart + paletteEntries * 4;
    if (paletteEnd > size) return {};

    // Rows are padded to four bytes: width 5 gives a stride of 8, and width 8 stays 8.
    const uint64_t stride = (static_cast<uint64_t>(width) + 3) & ~uint64_t{3};
    if (pixelOffset < paletteEnd || pixelOffset > size) return {};
    // size - pixelOffset cannot underflow after the check above; a 5 x 3 image needs 24 bytes of
    // rows.
    if (stride * static_cast<uint64_t>(height) > size - pixelOffset) return {};

    PlatformColor palette[kMaxPaletteEntries];
    for (uint64_t i = 0; i < paletteEntries; ++i) {
        const uint8_t* entry = data + paletteStart + 4 * i;  // blue, green, red, reserved
        // Stored as blue, green, red; packed with red in the low byte, green next and blue above.
        palette[i] = PlatformColor{entry[2]} | (PlatformColor{entry[1]} << 8) | (PlatformColor{entry[0]} << 16);
    }

    Image image;
    // An allocation failure yields an empty image instead of an exception.
    try {
        image = Image(static_cast<int32_t>(width), static_cast<int32_t>(height));
    } catch (const std::bad_alloc&) {
        return {};
    }
    for (int64_t row = 0; row < height; ++row) {
        const uint8_t* source = data + pixelOffset + stride * static_cast<uint64_t>(row);
        // In a bottom-up file the first stored row is y = height - 1.
        const auto y = static_cast<int32_t>(topDown ? row : height - 1 - row);
        for (int64_t x = 0; x < width; ++x) {
            const uint8_t index = source[x];
            // An index beyond the palette makes the file inconsistent.
            if (index >= paletteEntries) return {};
            image.setPixel(static_cast<int32_t>(x), y, palette[index]);
        }
    }
    return image;
}

Image decodePackedDib(const uint8_t* data, size_t size) {
    if (!data || size < kInfoHeaderSize) return {};
    const uint32_t infoSize = readU32(data);
    if (infoSize < kInfoHeaderSize || infoSize > size) return {};
    const uint16_t bitCount = readU16(data + 14);
    const uint32_t colorsUsed = readU32(data + 32);
    // Only palettised files are read; any other depth fails in decodeBmp.
    const uint64_t paletteEntries = colorsUsed != 0 ? colorsUsed : bitCount <= 8 ? (uint64_t{1} << bitCount) : 0;
    const uint64_t pixelOffset = kFileHeaderSize + uint64_t{infoSize} + paletteEntries * 4;
    const uint64_t fileSize = kFileHeaderSize + uint64_t{size};
    if (pixelOffset > fileSize || fileSize > UINT32_MAX) return {};

    // Put the file header back in front and read it as a file.
    std::vector<uint8_t> file;
    try {
        // resize zero-fills, so the reserved bytes 6 to 9 stay zero.
        file.resize(static_cast<size_t>(fileSize));
    } catch (const std::bad_alloc&) {
        return {};
    }
    const auto put32 = [&](size_t at, uint64_t value) {
        for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, fileSize);
    put32(10, pixelOffset);
    std::copy(data, data + size, file.begin() + kFileHeaderSize);
    return decodeBmp(file.data(), file.size());
}

}  // namespace zelta::platform
