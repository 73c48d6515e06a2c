#pragma once
// The small bitmap resources the toolkit tests embed, and the colour of each
// of their pixels. The build writes them with make_gui_fixtures, so the files
// and the tests' expectations come from the same formulas.

#include <cstdint>
#include <string>

namespace zelta::testing {

constexpr uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

inline constexpr uint32_t kKeyColour = rgb(255, 255, 255);
inline constexpr uint32_t kNearKeyColour = rgb(255, 255, 254);

// 128: a panel, 10 x 8.
inline uint32_t panelColour(int32_t x, int32_t y) { return rgb(20u * x, 30u * y, 90); }
// 129: a filmstrip of 4 images of 3 x 3.
inline constexpr int32_t kStripFrames = 4;
inline constexpr int32_t kStripFrameHeight = 3;
inline uint32_t stripColour(int32_t x, int32_t y) {
    return rgb(40u * static_cast<uint32_t>(y / kStripFrameHeight) + 10u, 10u * static_cast<uint32_t>(y % kStripFrameHeight) + x, 7);
}
// 130, 131, 132: switches 2 wide and 80, 82, 68 high.
inline uint32_t switchColour(int32_t x, int32_t y) { return rgb(static_cast<uint32_t>(y), 100u + x, 50); }
// 140: 4 x 3 with key-coloured pixels at (0, 0) and (2, 1) and a pixel one
// step off the key colour at (1, 0).
inline uint32_t keyedColour(int32_t x, int32_t y) {
    if ((x == 0 && y == 0) || (x == 2 && y == 1)) return kKeyColour;
    if (x == 1 && y == 0) return kNearKeyColour;
    return rgb(10u * x, 10u * y, 200);
}
// 141: a 3 x 3 knob handle, key-coloured except for a plus sign.
inline uint32_t handleColour(int32_t x, int32_t y) { return (x == 1 || y == 1) ? rgb(200, 0, 0) : kKeyColour; }

struct Fixture {
    int32_t id;
    const char* file;
    int32_t width;
    int32_t height;
    uint32_t (*colour)(int32_t, int32_t);
};

inline constexpr Fixture kFixtures[] = {
    {128, "panel.bmp", 10, 8, panelColour},
    {129, "strip.bmp", 3, kStripFrames * kStripFrameHeight, stripColour},
    {130, "switch80.bmp", 2, 80, switchColour},
    {131, "switch82.bmp", 2, 82, switchColour},
    {132, "switch68.bmp", 2, 68, switchColour},
    {140, "keyed.bmp", 4, 3, keyedColour},
    {141, "handle.bmp", 3, 3, handleColour},
};

}  // namespace zelta::testing
