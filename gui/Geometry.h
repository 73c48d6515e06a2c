#pragma once
// The toolkit's value types and named colours.

#include <cstdint>

#include "platform/Types.h"

namespace zelta {

// A rectangle in window pixels, v growing downwards. Hit testing counts all
// four edges as inside; drawing uses width and height, so the right and
// bottom edges are hit but not painted.
struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

struct Point {
    int32_t h = 0;
    int32_t v = 0;

    bool operator==(const Point&) const = default;
};

inline bool pointInRect(const Point& p, const Rect& r) {
    return r.left <= p.h && p.h <= r.right && r.top <= p.v && p.v <= r.bottom;
}

// Passed by value as one 32-bit word with red in the lowest byte. spare is
// carried along but never interpreted and never reaches the platform.
struct Color {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t spare = 0;

    bool operator==(const Color&) const = default;
};
static_assert(sizeof(Color) == 4);

// The platform's 0x00BBGGRR value of a colour.
inline constexpr platform::PlatformColor toPlatformColor(Color c) {
    return platform::PlatformColor{c.red} | (platform::PlatformColor{c.green} << 8) |
           (platform::PlatformColor{c.blue} << 16);
}

inline constexpr Color whiteColor{255, 255, 255, 0};
inline constexpr Color blackColor{0, 0, 0, 0};
inline constexpr Color greyColor{127, 127, 127, 0};
// The key colour of masked drawing: the same value as white, but a constant
// of its own so that the two can never be confused in the code.
inline constexpr Color transparentColor{255, 255, 255, 0};

}  // namespace zelta
