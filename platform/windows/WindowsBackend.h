#pragma once
// What the two halves of the Windows backend share (windows and painting in
// WindowsBackend.cpp; drag and drop and shell links in WindowsDrop.cpp), and
// the views into it that the Windows-only tests use. No system header here:
// windows are the backend's opaque WindowHandle (an HWND), system objects
// are void pointers.

#include "platform/FileDrop.h"
#include "platform/Window.h"

namespace zelta::platform::windows {

// The drop registration of one of our windows.
struct DropRegistration {
    void* target = nullptr;  // the IDropTarget registered with the system; we hold one reference
    bool ownsOle = false;    // OLE was started for this registration and is stopped with it
};

// Null for windows that are not ours (or are being destroyed).
DropRegistration* dropRegistrationOf(WindowHandle window);

// Withdraws the window's drop registration, if it has one, and gives up the
// receiver; revokeDropReceiver, and the window's destruction, end here.
void withdrawDrop(WindowHandle window);

// The system drop-target object (IDropTarget*) that registerDropReceiver
// made for the window, or null: tests drive it the way the system's
// drag-and-drop loop does.
void* dropTargetOf(WindowHandle window);

// A system drop-target object (IDropTarget*) forwarding to receiver, with one
// reference owned by the caller; it holds a reference to the receiver until
// its own last reference goes. Null when it cannot be made.
void* makeDropTarget(DropReceiver* receiver);

}  // namespace zelta::platform::windows
