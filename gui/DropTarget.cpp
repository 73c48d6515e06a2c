/*
 * Answers every drag with a move effect. A drop copies each readable file name into its own
 * buffer, resolves shortcuts in place and hands the list to the frame at the current cursor. The
 * object counts its own references from 0 and deletes itself when a release leaves the count at or
 * below zero.
 */
#include "gui/DropTarget.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "gui/Frame.h"
#include "gui/Shortcut.h"

namespace zelta {

DropTarget::DropTarget(Frame* frame_) : frame(frame_) {}

int32_t DropTarget::queryInterface(const platform::InterfaceId& id, void** out) {
    if (!out) return platform::kResultNoInterface;
    // Each pointer handed out carries its own reference, which the receiver must release.
    if (id == platform::kUnknownInterface || id == platform::kDropTargetInterface) {
        *out = this;
        addReference();
        return platform::kResultOk;
    }
    *out = nullptr;
    return platform::kResultNoInterface;
}

int32_t DropTarget::addReference() { return ++refCount; }

int32_t DropTarget::release() {
    const int32_t count = --refCount;
    if (count <= 0) delete this;
    return count;
}

int32_t DropTarget::dragEnter(platform::DropData*, uint32_t keys, platform::PixelPoint screen, uint32_t* effect) {
    return dragOver(keys, screen, effect);
}

int32_t DropTarget::dragOver(uint32_t, platform::PixelPoint, uint32_t* effect) {
    if (effect) *effect = platform::kDropEffectMove;
    return platform::kResultOk;
}

int32_t DropTarget::dragLeave() { return platform::kResultOk; }

int32_t DropTarget::drop(platform::DropData* data, uint32_t, platform::PixelPoint, uint32_t*) {
    // Without a frame or data the count is -1, and nothing is offered.
    const int32_t count = frame && data ? data->fileCount() : -1;
    if (count > 0) {
        std::vector<std::unique_ptr<char[]>> names;
        std::vector<char*> pointers;
        try {
            for (int32_t i = 0; i < count; ++i) {
                char buffer[kDropPathCapacity];
                if (!data->fileName(i, buffer, sizeof(buffer))) continue;
                // Terminated at the last byte in case the name filled the whole buffer.
                buffer[sizeof(buffer) - 1] = '\0';
                resolveShortcut(buffer, sizeof(buffer));
                std::unique_ptr<char[]> name(new char[kDropPathCapacity]);
                std::memcpy(name.get(), buffer, sizeof(buffer));
                // The pointer goes in before ownership moves to names; if the second push throws,
                // the catch trims pointers back to names.size().
                pointers.push_back(name.get());
                names.push_back(std::move(name));
            }
        } catch (const std::bad_alloc&) {
            // Offer the names read so far.
            pointers.resize(names.size());
        }
        // The cursor at the time of the drop; the point the drop carries is
        // not used.
        Point where;
        frame->readCursorPosition(where);
        // The copies are freed when drop returns, so a view that keeps a path must copy it.
        frame->onFilesDropped(pointers.data(), static_cast<int32_t>(pointers.size()), 0, where);
    }
    dragLeave();
    return platform::kResultOk;
}

}  // namespace zelta
