#pragma once
// The drop receiver of a frame's window: collects the dropped file names
// (shortcuts resolved to their targets) and offers them to the frame's views
// at the cursor. Reference-counted; deletes itself on the last release.

#include <cstdint>

#include "platform/FileDrop.h"

namespace zelta {

class Frame;

// Room for one dropped path, terminator included.
inline constexpr int32_t kDropPathCapacity = 1024;

class DropTarget final : public platform::DropReceiver {
public:
    explicit DropTarget(Frame* frame);

    int32_t queryInterface(const platform::InterfaceId& id, void** out) override;
    int32_t addReference() override;
    int32_t release() override;
    // Dragging anything over the window offers to move it.
    int32_t dragEnter(platform::DropData* data, uint32_t keys, platform::PixelPoint screen, uint32_t* effect) override;
    int32_t dragOver(uint32_t keys, platform::PixelPoint screen, uint32_t* effect) override;
    int32_t dragLeave() override;
    int32_t drop(platform::DropData* data, uint32_t keys, platform::PixelPoint screen, uint32_t* effect) override;

    int32_t getReferenceCount() const { return refCount; }

private:
    ~DropTarget() override = default;

    int32_t refCount = 0;
    Frame* frame;
};

}  // namespace zelta
