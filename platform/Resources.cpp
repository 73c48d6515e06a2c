/*
 * Keeps embedded resource tables in a singly linked list in registration order and searches it by
 * identifier, first table first. A found resource's bytes are decoded as a BMP into a newly
 * allocated image.
 */
#include "platform/Resources.h"

#include <new>

#include "platform/BmpReader.h"

namespace zelta::platform {
namespace {
ResourceTable* tables = nullptr;
}  // namespace

bool registerResourceTable(ResourceTable* table) {
    if (!table) return false;
    // Keep registration order, so that the first registered table wins.
    ResourceTable** slot = &tables;
    while (*slot) {
        // Registering a table twice succeeds without moving it, so its place in the order stays.
        if (*slot == table) return true;
        slot = &(*slot)->next;
    }
    table->next = nullptr;
    *slot = table;
    return true;
}

const EmbeddedResource* findResource(int32_t id) {
    for (const ResourceTable* table = tables; table; table = table->next)
        for (size_t i = 0; i < table->count; ++i)
            if (table->entries[i].id == id) return &table->entries[i];
    return nullptr;
}

std::unique_ptr<Image> loadEmbeddedBitmap(int32_t id) {
    const EmbeddedResource* resource = findResource(id);
    if (!resource) return nullptr;
    Image decoded = decodeBmp(resource->bytes, resource->size);
    // A decode that yields an empty image counts as unreadable.
    if (decoded.empty()) return nullptr;
    return std::unique_ptr<Image>(new (std::nothrow) Image(std::move(decoded)));
}

}  // namespace zelta::platform
