/*
 * Fills an image with one colour, and packs a mask with one bit per pixel, set where the pixel
 * matches a key colour. Each mask built bumps a relaxed atomic counter.
 */
#include "platform/Image.h"

#include <atomic>
#include <new>

namespace zelta::platform {
namespace {
// Editors of one library may draw on different host threads at once.
std::atomic<uint32_t> masksBuilt{0};
}  // namespace

Image::Image(int32_t width, int32_t height, PlatformColor fill) {
    // A zero or negative size leaves the default image: 0 by 0, with no pixels.
    if (width <= 0 || height <= 0) return;
    pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), fill);
    imageWidth = width;
    imageHeight = height;
}

std::unique_ptr<Mask> Mask::build(const Image& image, PlatformColor key) {
    std::unique_ptr<Mask> mask(new (std::nothrow) Mask());
    if (!mask) return nullptr;
    const size_t count = image.data().size();
    try {
        // One bit per pixel, rounded up to whole words: 100 pixels take (100 + 63) / 64 = 2 words.
        mask->bits.assign((count + 63) / 64, 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    mask->maskWidth = image.width();
    mask->maskHeight = image.height();
    // Only the low 24 colour bits are compared, so any top byte on either side is ignored.
    const PlatformColor wanted = key & kColorBits;
    const std::vector<PlatformColor>& pixels = image.data();
    for (size_t i = 0; i < count; ++i) {
        if ((pixels[i] & kColorBits) == wanted) mask->bits[i >> 6] |= uint64_t{1} << (i & 63);
    }
    masksBuilt.fetch_add(1, std::memory_order_relaxed);
    return mask;
}

uint32_t Mask::buildCount() { return masksBuilt.load(std::memory_order_relaxed); }

}  // namespace zelta::platform
