#pragma once
// Turns the platform's 0x00BBGGRR colours into pixel values of a TrueColor
// visual, whatever its channel masks: 24-bit depths (8 bits a channel) as
// well as 32-bit ones with an alpha channel, and narrower channels too.

#include <cstdint>

#include "platform/Types.h"

namespace zelta::platform::x11 {

class PixelFormat {
public:
    PixelFormat() = default;
    // depth is the visual's depth; its bits outside the three masks (the
    // alpha channel of 32-bit visuals) are set in every pixel, so that a
    // compositing server shows the panel opaque.
    PixelFormat(uint32_t redMask, uint32_t greenMask, uint32_t blueMask, int32_t depth);

    uint32_t pixelOf(PlatformColor color) const {
        return scale(color & 0xFFu, red) | scale((color >> 8) & 0xFFu, green) | scale((color >> 16) & 0xFFu, blue) |
               extraBits;
    }

    // pixelOf for count colours, written as 32-bit pixels in host byte
    // order to out (4 bytes each, no alignment needed). The common visuals,
    // 8 bits a channel, take a path without per-channel scaling that the
    // compiler can vectorise; a panel upload converts thousands of pixels.
    void convertRow(const PlatformColor* colors, char* out, int32_t count) const;

private:
    struct Channel {
        uint32_t shift = 0;
        uint32_t bits = 0;
    };
    static Channel channelOf(uint32_t mask);
    // An 8-bit value spread over the channel's bits, rounding to nearest.
    static uint32_t scale(uint32_t value, Channel channel) {
        if (channel.bits == 8) return value << channel.shift;
        const uint64_t top = (uint64_t{1} << channel.bits) - 1;
        return static_cast<uint32_t>((value * top + 127) / 255) << channel.shift;
    }

    Channel red;
    Channel green;
    Channel blue;
    uint32_t extraBits = 0;
};

}  // namespace zelta::platform::x11
