/*
 * Works out each channel's shift and width from a visual's masks once, then builds pixels from
 * them, one colour or a whole row at a time.
 */
#include "platform/x11/PixelFormat.h"

#include <bit>
#include <cstring>

namespace zelta::platform::x11 {

PixelFormat::Channel PixelFormat::channelOf(uint32_t mask) {
    if (mask == 0) return {};
    // Example: a mask of 0xF800 gives shift 11 and a run of 5 bits; 0x00FF0000 gives shift 16 and
    // 8 bits.
    const uint32_t shift = static_cast<uint32_t>(std::countr_zero(mask));
    // Only the contiguous run of bits from the lowest one counts.
    const uint32_t bits = static_cast<uint32_t>(std::countr_one(mask >> shift));
    // Runs wider than 16 bits are capped at 16; a zero mask gives width 0, so scale puts nothing
    // in that channel.
    return {shift, bits > 16 ? 16u : bits};
}

PixelFormat::PixelFormat(uint32_t redMask, uint32_t greenMask, uint32_t blueMask, int32_t depth)
    : red(channelOf(redMask)), green(channelOf(greenMask)), blue(channelOf(blueMask)) {
    // The separate branches avoid shifting by 32 or more; depth 32 with masks covering 0x00FFFFFF
    // leaves extraBits 0xFF000000, depth 24 leaves 0.
    const uint32_t depthBits = depth >= 32 ? 0xFFFFFFFFu : depth <= 0 ? 0u : (uint32_t{1} << depth) - 1;
    extraBits = depthBits & ~(redMask | greenMask | blueMask);
}

void PixelFormat::convertRow(const PlatformColor* colors, char* out, int32_t count) const {
    // Only exactly 8 bits in all three channels lets each byte be shifted into place unscaled.
    if (red.bits == 8 && green.bits == 8 && blue.bits == 8) {
        const uint32_t rs = red.shift, gs = green.shift, bs = blue.shift, extra = extraBits;
        for (int32_t i = 0; i < count; ++i) {
            const uint32_t c = colors[i];
            const uint32_t pixel =
                ((c & 0xFFu) << rs) | (((c >> 8) & 0xFFu) << gs) | (((c >> 16) & 0xFFu) << bs) | extra;
            std::memcpy(out + static_cast<size_t>(i) * 4, &pixel, 4);
        }
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t pixel = pixelOf(colors[i]);
        std::memcpy(out + static_cast<size_t>(i) * 4, &pixel, 4);
    }
}

}  // namespace zelta::platform::x11
