#include "editor/PanelLayout.h"

namespace zelta {
namespace {

// Glidra and Wobbel space their knobs 106 pixels apart, Varnix 92.
constexpr KnobPlacement kSweeperKnobs[] = {
    {0, 66, 0.65f},   // LFO Speed
    {1, 172, 0.8f},   // Depth
    {2, 278, 0.3f},   // Frequency
    {3, 384, 0.7f},   // Mix
};
constexpr KnobPlacement kPhaserKnobs[] = {
    {0, 46, 0.5f},    // LFO Speed
    {1, 138, 0.5f},   // Depth
    {2, 230, 0.5f},   // Feedback
    {3, 322, 0.5f},   // Color
    {4, 414, 0.5f},   // Mix
};
constexpr KnobPlacement kTremoloKnobs[] = {
    {0, 66, 0.8f},    // LFO Speed
    {1, 172, 0.7f},   // Depth
    {2, 278, 0.5f},   // Color
    {3, 384, 0.8f},   // Volume
};

}  // namespace

const PanelLayout kSweeperLayout{kSweeperKnobs, 4, 637, 79};
const PanelLayout kPhaserLayout{kPhaserKnobs, 5, 639, 79};
const PanelLayout kTremoloLayout{kTremoloKnobs, 4, 635, 83};

}  // namespace zelta
