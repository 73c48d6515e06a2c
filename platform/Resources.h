#pragma once
// Bitmap resources embedded in the library that uses them. The build turns
// each resource file into a generated source (see cmake/ZeltaResources.cmake)
// that registers a table of {identifier, bytes, size} when the library is
// loaded. The registry is a plain global of the statically linked platform
// code, so every plug-in sees its own resources and no other's.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/Image.h"

namespace zelta::platform {

struct EmbeddedResource {
    int32_t id;
    const unsigned char* bytes;
    size_t size;
};

// One generated source's resources; linked into the registry's list.
struct ResourceTable {
    const EmbeddedResource* entries;
    size_t count;
    ResourceTable* next;
};

// Called from generated sources during static initialisation. The list head
// is constant-initialised, so the order of initialisation does not matter.
bool registerResourceTable(ResourceTable* table);

// The raw bytes of resource id, or null (size 0) when there is none. When
// several tables carry the same identifier, the one registered first wins.
const EmbeddedResource* findResource(int32_t id);

// The embedded resource id, decoded; null when there is none or it is not a
// readable bitmap.
std::unique_ptr<Image> loadEmbeddedBitmap(int32_t id);

// The bitmap resource id of the calling library, decoded; null when there is
// no such resource or it is not a readable bitmap. module is the library's
// handle (moduleInstance). Where the system has no resources of its own the
// embedded tables (which already belong to the library) are all there is;
// on Windows the module's bitmap resources come first (a null module meaning
// the executable), then the embedded tables.
std::unique_ptr<Image> loadBitmapResource(void* module, int32_t id);

}  // namespace zelta::platform
