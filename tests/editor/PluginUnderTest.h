#pragma once
// The plug-in a build of the panel-editor tests is about, and what its panel
// must look like, written out independently of the layout tables. Each
// plug-in gets its own test executable because each embeds its own artwork.

#include <array>
#include <cstdint>

#if defined(ZELTA_TEST_GLIDRA)
#include "plugins/glidra/SweeperPlugin.h"
#elif defined(ZELTA_TEST_VARNIX)
#include "plugins/varnix/PhaserPlugin.h"
#elif defined(ZELTA_TEST_WOBBEL)
#include "plugins/wobbel/TremoloPlugin.h"
#endif

namespace zelta::testing {

struct ExpectedKnob {
    int32_t tag;
    int32_t x;
    float reset;
};

struct ExpectedPanel {
    const char* name;
    int32_t flags;
    int32_t powerTag;
    int32_t knobCount;
    std::array<ExpectedKnob, 5> knobs;
    int32_t switchX, switchY, switchWidth, switchHeight;  // one switch image
    bool powerZeroRuns;                                   // whether Power 0 means "effect on"
};

#if defined(ZELTA_TEST_GLIDRA)
using PluginUnderTest = SweeperPlugin;
inline constexpr ExpectedPanel kExpected{
    "Glidra", 0x19, 4, 4, {{{0, 66, 0.65f}, {1, 172, 0.8f}, {2, 278, 0.3f}, {3, 384, 0.7f}}}, 637, 79, 32, 40, true};
#elif defined(ZELTA_TEST_VARNIX)
using PluginUnderTest = PhaserPlugin;
inline constexpr ExpectedPanel kExpected{
    "Varnix", 0x19, 5, 5, {{{0, 46, 0.5f}, {1, 138, 0.5f}, {2, 230, 0.5f}, {3, 322, 0.5f}, {4, 414, 0.5f}}},
    639, 79, 30, 41, true};
#elif defined(ZELTA_TEST_WOBBEL)
using PluginUnderTest = TremoloPlugin;
inline constexpr ExpectedPanel kExpected{
    "Wobbel", 0x09, 4, 4, {{{0, 66, 0.8f}, {1, 172, 0.7f}, {2, 278, 0.5f}, {3, 384, 0.8f}}}, 635, 83, 34, 34, false};
#endif

}  // namespace zelta::testing
