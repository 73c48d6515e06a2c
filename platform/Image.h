#pragma once
// A 32-bit pixel image (the pixels of a window, or a decoded bitmap resource)
// and the transparency mask made from it for masked drawing.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Types.h"

namespace zelta::platform {

class Image {
public:
    Image() = default;
    // Negative sizes give an empty image.
    Image(int32_t width, int32_t height, PlatformColor fill = 0);

    int32_t width() const { return imageWidth; }
    int32_t height() const { return imageHeight; }
    bool empty() const { return imageWidth <= 0 || imageHeight <= 0; }
    bool contains(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < imageWidth && y < imageHeight; }

    // Unchecked access: callers test contains() first.
    PlatformColor pixel(int32_t x, int32_t y) const { return pixels[index(x, y)]; }
    void setPixel(int32_t x, int32_t y, PlatformColor color) { pixels[index(x, y)] = color; }

    // Row-major, top row first.
    const std::vector<PlatformColor>& data() const { return pixels; }
    std::vector<PlatformColor>& data() { return pixels; }

    bool operator==(const Image&) const = default;

private:
    size_t index(int32_t x, int32_t y) const {
        return static_cast<size_t>(y) * static_cast<size_t>(imageWidth) + static_cast<size_t>(x);
    }

    int32_t imageWidth = 0;
    int32_t imageHeight = 0;
    std::vector<PlatformColor> pixels;
};

// One bit per pixel of an image: set where the pixel has the key colour and
// so lets the background show through. Built once per bitmap and kept.
class Mask {
public:
    // Null when the mask's memory cannot be had.
    static std::unique_ptr<Mask> build(const Image& image, PlatformColor key);

    int32_t width() const { return maskWidth; }
    int32_t height() const { return maskHeight; }
    bool transparentAt(int32_t x, int32_t y) const {
        const size_t i = static_cast<size_t>(y) * static_cast<size_t>(maskWidth) + static_cast<size_t>(x);
        return (bits[i >> 6] >> (i & 63)) & 1u;
    }

    // How many masks this library has built so far; lets tests see that a
    // bitmap's mask is made once and then reused.
    static uint32_t buildCount();

private:
    Mask() = default;

    int32_t maskWidth = 0;
    int32_t maskHeight = 0;
    std::vector<uint64_t> bits;
};

}  // namespace zelta::platform
