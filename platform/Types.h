#pragma once
// Plain values shared by every part of the platform layer. The toolkit keeps
// its own geometry types; these are what crosses into the platform.

#include <cstdint>

namespace zelta::platform {

// A colour as the platform stores it: 0x00BBGGRR (red in the lowest byte).
// The top byte is always 0 in pixels this layer writes.
using PlatformColor = uint32_t;
inline constexpr PlatformColor kColorBits = 0x00FFFFFFu;

struct PixelPoint {
    int32_t x = 0;
    int32_t y = 0;
};

// Half-open in both directions: a pixel (x, y) is inside when
// left <= x < right and top <= y < bottom.
struct PixelRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    bool empty() const { return right <= left || bottom <= top; }
};

}  // namespace zelta::platform
