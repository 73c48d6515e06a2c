#pragma once
// A request our own tools (the offline renderer, the tests) send through the
// vendor-specific opcode to get a picture of a plug-in's panel without a
// window: index = kPanelSnapshotRequest, ptr = a PanelSnapshot whose pixel
// buffer the caller provides. The plug-in answers 1 when it drew the panel,
// 0 otherwise (no editor, wrong size). Other hosts never send this index.

#include <cstdint>

#include "frame/AEffect.h"

namespace zelta {

inline constexpr int32_t kPanelSnapshotRequest = fourCharCode("ZLpx");

struct PanelSnapshot {
    int32_t width;      // of the buffer; must equal the editor's width
    int32_t height;     // of the buffer; must equal the editor's height
    uint32_t* pixels;   // width * height pixels, rows top first, 0x00BBGGRR
};

}  // namespace zelta
