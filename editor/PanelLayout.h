#pragma once
// Where each plug-in's controls sit on its panel, as data: one table row per
// knob (in tag order) and the power switch. The panel editor builds any of
// the three panels from such a table.

#include <cstdint>
#include <span>

namespace zelta {

struct KnobPlacement {
    int32_t tag;        // the parameter the knob drives
    int32_t x;          // left edge; every knob sits in the same row
    float resetValue;   // what Control-click restores
};

struct PanelLayout {
    std::span<const KnobPlacement> knobs;  // in tag order
    int32_t powerTag;                      // the Power parameter
    int32_t switchX;
    int32_t switchY;
};

// Bitmap resources every panel uses.
inline constexpr int32_t kPanelBitmapId = 128;
inline constexpr int32_t kKnobStripBitmapId = 129;
inline constexpr int32_t kSwitchBitmapId = 130;

// The knob row and the filmstrip's geometry.
inline constexpr int32_t kKnobTop = 57;
inline constexpr int32_t kKnobBottom = 138;
inline constexpr int32_t kKnobImages = 99;
inline constexpr int32_t kKnobImageHeight = 81;

// Most knobs any layout has.
inline constexpr int32_t kMaxKnobs = 5;

extern const PanelLayout kSweeperLayout;
extern const PanelLayout kPhaserLayout;
extern const PanelLayout kTremoloLayout;

}  // namespace zelta
