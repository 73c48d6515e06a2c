#pragma once
// Decodes the bitmap resources the plug-ins carry: uncompressed 8-bit
// palettised BMP files (file header, an info header of at least 40 bytes,
// a palette, rows bottom-up or top-down, each padded to four bytes).
// Anything else, and every file that is truncated or inconsistent, yields an
// empty image; the reader never reads outside the bytes it is given.

#include <cstddef>
#include <cstdint>

#include "platform/Image.h"

namespace zelta::platform {

// Larger images than this are refused as implausible for an editor panel.
inline constexpr int32_t kMaxBmpSide = 16384;

Image decodeBmp(const uint8_t* data, size_t size);

// The same bitmap as a packed device-independent bitmap: the info header,
// the palette and the rows, without the file header (the form in which
// Windows keeps bitmap resources). The rows follow the palette directly.
Image decodePackedDib(const uint8_t* data, size_t size);

}  // namespace zelta::platform
