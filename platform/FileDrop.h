#pragma once
// Files dropped onto a window: the receiver a window registers, the dragged
// data as the receiver sees it, and shortcut resolution. Laid out after the
// drop-target interface of the Windows shell so that a Windows backend can
// wrap it; other backends call it from their own drag-and-drop handling.

#include <cstddef>
#include <cstdint>

#include "platform/Types.h"
#include "platform/Window.h"

namespace zelta::platform {

inline constexpr int32_t kResultOk = 0;
inline constexpr int32_t kResultNoInterface = static_cast<int32_t>(0x80004002u);
inline constexpr uint32_t kDropEffectMove = 2;

struct InterfaceId {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];

    bool operator==(const InterfaceId&) const = default;
};

inline constexpr InterfaceId kUnknownInterface{0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr InterfaceId kDropTargetInterface{0x00000122, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// The dragged data.
class DropData {
public:
    virtual ~DropData() = default;
    // Number of files it carries; -1 when it carries no file list at all.
    virtual int32_t fileCount() = 0;
    // Copies the name of file index, terminator included, into buffer of
    // capacity bytes; false when the name cannot be read (or does not fit).
    virtual bool fileName(int32_t index, char* buffer, size_t capacity) = 0;
};

// A reference-counted receiver; the backend takes a reference while the
// receiver is registered and releases it when the registration is withdrawn
// or the window is destroyed.
class DropReceiver {
public:
    virtual int32_t queryInterface(const InterfaceId& id, void** out) = 0;
    virtual int32_t addReference() = 0;
    // Deletes the receiver when the count reaches 0.
    virtual int32_t release() = 0;
    // effect: in, the effects the source allows; out, the one the target picks.
    virtual int32_t dragEnter(DropData* data, uint32_t keys, PixelPoint screen, uint32_t* effect) = 0;
    virtual int32_t dragOver(uint32_t keys, PixelPoint screen, uint32_t* effect) = 0;
    virtual int32_t dragLeave() = 0;
    virtual int32_t drop(DropData* data, uint32_t keys, PixelPoint screen, uint32_t* effect) = 0;

protected:
    virtual ~DropReceiver() = default;
};

// false when the window is unknown or already has a receiver.
bool registerDropReceiver(WindowHandle window, DropReceiver* receiver);
void revokeDropReceiver(WindowHandle window);

// Replaces the shortcut file at path by its target (at most capacity bytes,
// terminator included); false, with path unchanged, when it cannot be
// resolved. Backends without shell links always answer false.
bool resolveShellLink(char* path, size_t capacity);

}  // namespace zelta::platform
