// Bitmaps on Windows are real bitmap resources of the module (the build
// compiles a resource script listing them). They are decoded by our own
// reader, so that the pixels are exactly those of the other platforms;
// bitmaps embedded the portable way (tests) are found as well.

#include "platform/BmpReader.h"
#include "platform/Resources.h"
#include "platform/windows/Win32.h"

namespace zelta::platform {

std::unique_ptr<Image> loadBitmapResource(void* module, int32_t id) {
    const auto instance = static_cast<HMODULE>(module);
    // RT_BITMAP; a null module means the executable.
    HRSRC found = FindResourceA(instance, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(2));
    if (!found) return loadEmbeddedBitmap(id);
    HGLOBAL loaded = LoadResource(instance, found);
    const DWORD size = SizeofResource(instance, found);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes || size == 0) return nullptr;
    Image decoded = decodePackedDib(static_cast<const uint8_t*>(bytes), size);
    if (decoded.empty()) return nullptr;
    return std::unique_ptr<Image>(new (std::nothrow) Image(std::move(decoded)));
}

}  // namespace zelta::platform
