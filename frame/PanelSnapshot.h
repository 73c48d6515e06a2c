#pragma once
// A request our own tools (the offline renderer, the tests) send through the
// vendor-specific opcode to get a picture of a plug-in's panel without a
// window: index = kPanelSnapshotRequest, ptr = a PanelSnapshot whose pixel
// buffer the caller provides. The plug-in answers 1 when it drew the panel,
// 0 otherwise (no editor, wrong size, no memory for the drawing).
//
// Any host can send any vendor-specific index, so the plug-in writes through
// the pointer only when the record starts with kPanelSnapshotMagic and
// carries this record's size: a foreign record that happens to use the same
// index is left alone.

#include <cstdint>

#include "frame/AEffect.h"

namespace zelta {

inline constexpr int32_t kPanelSnapshotRequest = fourCharCode("ZLpx");
inline constexpr uint32_t kPanelSnapshotMagic = 0x5A4C536Eu;  // "ZLSn"

struct PanelSnapshot {
    uint32_t magic = kPanelSnapshotMagic;
    uint32_t size = sizeof(PanelSnapshot);
    int32_t width = 0;            // of the buffer; must equal the editor's width
    int32_t height = 0;           // of the buffer; must equal the editor's height
    uint32_t* pixels = nullptr;   // width * height pixels, rows top first, 0x00BBGGRR
};

// A request for a width x height picture into `pixels`, magic and size set.
inline PanelSnapshot makePanelSnapshot(int32_t width, int32_t height, uint32_t* pixels) {
    PanelSnapshot request;
    request.width = width;
    request.height = height;
    request.pixels = pixels;
    return request;
}

// Whether ptr holds a request this build understands.
inline bool isPanelSnapshot(const void* ptr) {
    if (!ptr) return false;
    const auto* request = static_cast<const PanelSnapshot*>(ptr);
    return request->magic == kPanelSnapshotMagic && request->size == sizeof(PanelSnapshot);
}

}  // namespace zelta
