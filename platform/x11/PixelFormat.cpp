#include "platform/x11/PixelFormat.h"

#include <bit>

namespace zelta::platform::x11 {

PixelFormat::Channel PixelFormat::channelOf(uint32_t mask) {
    if (mask == 0) return {};
    const uint32_t shift = static_cast<uint32_t>(std::countr_zero(mask));
    // Only the contiguous run of bits from the lowest one counts.
    const uint32_t bits = static_cast<uint32_t>(std::countr_one(mask >> shift));
    return {shift, bits > 16 ? 16u : bits};
}

PixelFormat::PixelFormat(uint32_t redMask, uint32_t greenMask, uint32_t blueMask, int32_t depth)
    : red(channelOf(redMask)), green(channelOf(greenMask)), blue(channelOf(blueMask)) {
    const uint32_t depthBits = depth >= 32 ? 0xFFFFFFFFu : depth <= 0 ? 0u : (uint32_t{1} << depth) - 1;
    extraBits = depthBits & ~(redMask | greenMask | blueMask);
}

}  // namespace zelta::platform::x11
