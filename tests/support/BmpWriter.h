#pragma once
// Writes the 8-bit palettised BMP files the plug-ins embed, for fixtures and
// for breaking them on purpose. Colours are platform values (0x00BBGGRR).

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <stdexcept>
#include <vector>

namespace zelta::testing {

// Offsets of header fields, for tests that corrupt them.
namespace bmp {
inline constexpr size_t kPixelOffset = 10;
inline constexpr size_t kInfoSize = 14;
inline constexpr size_t kWidth = 18;
inline constexpr size_t kHeight = 22;
inline constexpr size_t kPlanes = 26;
inline constexpr size_t kBitCount = 28;
inline constexpr size_t kCompression = 30;
inline constexpr size_t kColorsUsed = 46;
inline constexpr size_t kPaletteStart = 54;
}  // namespace bmp

struct IndexedImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> palette;  // platform colours
    std::vector<uint8_t> indices;   // top row first
};

// Builds the palette of an image from a colour per pixel.
inline IndexedImage indexImage(int32_t width, int32_t height, const std::function<uint32_t(int32_t, int32_t)>& colourAt) {
    IndexedImage image{width, height, {}, {}};
    std::map<uint32_t, uint8_t> known;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t colour = colourAt(x, y);
            auto it = known.find(colour);
            if (it == known.end()) {
                if (image.palette.size() == 256) throw std::runtime_error("more than 256 colours");
                it = known.emplace(colour, static_cast<uint8_t>(image.palette.size())).first;
                image.palette.push_back(colour);
            }
            image.indices.push_back(it->second);
        }
    }
    return image;
}

inline void put16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// The whole file. topDown stores the rows top row first with a negative
// height; otherwise bottom-up as most files are.
inline std::vector<uint8_t> writeBmp(const IndexedImage& image, bool topDown = false) {
    const size_t stride = (static_cast<size_t>(image.width) + 3) & ~size_t{3};
    const size_t paletteBytes = image.palette.size() * 4;
    const size_t pixelOffset = bmp::kPaletteStart + paletteBytes;
    const size_t fileSize = pixelOffset + stride * static_cast<size_t>(image.height);
    std::vector<uint8_t> out(fileSize, 0);
    out[0] = 'B';
    out[1] = 'M';
    put32(out, 2, static_cast<uint32_t>(fileSize));
    put32(out, bmp::kPixelOffset, static_cast<uint32_t>(pixelOffset));
    put32(out, bmp::kInfoSize, 40);
    put32(out, bmp::kWidth, static_cast<uint32_t>(image.width));
    put32(out, bmp::kHeight, static_cast<uint32_t>(topDown ? -image.height : image.height));
    put16(out, bmp::kPlanes, 1);
    put16(out, bmp::kBitCount, 8);
    put32(out, bmp::kCompression, 0);
    put32(out, 34, static_cast<uint32_t>(stride * static_cast<size_t>(image.height)));
    put32(out, bmp::kColorsUsed, static_cast<uint32_t>(image.palette.size()));
    for (size_t i = 0; i < image.palette.size(); ++i) {
        const uint32_t c = image.palette[i];
        out[bmp::kPaletteStart + 4 * i] = static_cast<uint8_t>(c >> 16);     // blue
        out[bmp::kPaletteStart + 4 * i + 1] = static_cast<uint8_t>(c >> 8);  // green
        out[bmp::kPaletteStart + 4 * i + 2] = static_cast<uint8_t>(c);       // red
        out[bmp::kPaletteStart + 4 * i + 3] = 0x5A;  // reserved byte, never part of a colour
    }
    for (int32_t row = 0; row < image.height; ++row) {
        const int32_t y = topDown ? row : image.height - 1 - row;
        std::memcpy(out.data() + pixelOffset + stride * static_cast<size_t>(row),
                    image.indices.data() + static_cast<size_t>(y) * static_cast<size_t>(image.width),
                    static_cast<size_t>(image.width));
    }
    return out;
}

}  // namespace zelta::testing
