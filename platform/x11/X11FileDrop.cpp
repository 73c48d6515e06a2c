// Files dropped onto our windows, by the XDND protocol (version 5) from the
// target's side: the window advertises XdndAware while a receiver is
// registered; XdndPosition messages become dragEnter/dragOver of the
// receiver and are answered with XdndStatus; on XdndDrop the file list is
// asked for as "text/uri-list", turned into local paths and handed to the
// receiver's drop, and the source hears XdndFinished.
//
// The names arrive only with the drop (the selection is read once, then);
// while the drag is still moving, the receiver sees a list without names.
// The finished drop is reported to the source as a copy whatever effect the
// receiver chose: the files are only read by name, and a source told that
// they were moved may delete its originals.

#include <X11/Xatom.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/FileDrop.h"
#include "platform/x11/UriList.h"
#include "platform/x11/X11State.h"

namespace zelta::platform::x11 {
namespace {

// XDND version announced in the XdndAware property when a receiver is registered.
constexpr long kXdndVersion = 5;
constexpr uint32_t kDropEffectCopy = 1;
constexpr uint32_t kDropEffectLink = 4;
// Larger file lists than this (in 32-bit units) are refused.
constexpr long kMaxListLongs = 1L << 20;

// Gives a drop receiver the file list of a drag: a null list means the drag carries no file list,
// and an empty one means the names are not known yet. The pointer is borrowed, so the vector must
// outlive every call into this object.
class FileListData final : public DropData {
public:
    // null: the dragged data carries no file list at all.
    explicit FileListData(const std::vector<std::string>* names_) : names(names_) {}

    // -1 tells the receiver that no file list is offered, which is different from a list of zero
    // names.
    int32_t fileCount() override { return names ? static_cast<int32_t>(names->size()) : -1; }

    // Copies one name with its terminating zero. It fails for a missing list, a null buffer, an
    // index out of range or a buffer too small. For example, "a.wav" needs a capacity of at least
    // 6.
    bool fileName(int32_t index, char* buffer, size_t capacity) override {
        if (!names || !buffer || index < 0 || static_cast<size_t>(index) >= names->size()) return false;
        const std::string& name = (*names)[static_cast<size_t>(index)];
        if (name.size() + 1 > capacity) return false;
        std::memcpy(buffer, name.c_str(), name.size() + 1);
        return true;
    }

private:
    const std::vector<std::string>* names;
};

// Maps the action the source proposes to the receiver's effect bits. An action that is not copy,
// move or link offers copy and move together, so the receiver may choose.
uint32_t effectOfAction(Atom action) {
    const Atoms& atoms = backend().atoms;
    if (action == atoms.xdndActionCopy) return kDropEffectCopy;
    if (action == atoms.xdndActionMove) return kDropEffectMove;
    if (action == atoms.xdndActionLink) return kDropEffectLink;
    return kDropEffectCopy | kDropEffectMove;
}

// Move is tested before copy, so an effect holding both, such as one from an unknown action, is
// answered as a move. No bit at all gives None, which sendStatus turns into a refusal.
Atom actionOfEffect(uint32_t effect) {
    const Atoms& atoms = backend().atoms;
    if (effect & kDropEffectMove) return atoms.xdndActionMove;
    if (effect & kDropEffectCopy) return atoms.xdndActionCopy;
    if (effect & kDropEffectLink) return atoms.xdndActionLink;
    return None;
}

// Sends one 32-bit client message to the drag source. It does nothing without a live connection or
// a source window. Errors from a source that has already gone are caught by the scope.
void sendToSource(::Window source, Atom type, long l0, long l1, long l2, long l3, long l4) {
    Display* display = liveDisplay();
    if (!display || !source) return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = source;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = l0;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    ErrorScope scope;
    XSendEvent(display, source, False, NoEventMask, &event);
}

// Answers an XdndPosition. data.l[1] bit 0 accepts the drop when an action was chosen. The zero
// rectangle in l[2] and l[3] asks for a new position on every move. l[4] names the chosen action.
void sendStatus(::Window source, ::Window target, uint32_t effect) {
    const Atom action = actionOfEffect(effect);
    // Bit 1: positions wanted on every move (the empty rectangle says the same).
    const long flags = (action != None ? 1 : 0) | 2;
    sendToSource(source, backend().atoms.xdndStatus, static_cast<long>(target), flags, 0, 0,
                 static_cast<long>(action));
}

// Accepted drops always report copy as the action, whatever effect the receiver returned. A
// refusal reports no action.
void sendFinished(::Window source, ::Window target, bool accepted) {
    sendToSource(source, backend().atoms.xdndFinished, static_cast<long>(target), accepted ? 1 : 0,
                 accepted ? static_cast<long>(backend().atoms.xdndActionCopy) : 0, 0, 0);
}

// The types the source offers. When bit 0 of data.l[1] is set, the full list is read from the
// source's XdndTypeList property, up to 4096 atoms. Otherwise up to three types come in
// data.l[2..4], with None for empty slots. A failed read gives an empty list.
std::vector<Atom> offeredTypes(Display* display, const XClientMessageEvent& enter) {
    std::vector<Atom> types;
    if (enter.data.l[1] & 1) {
        Atom actualType = None;
        int actualFormat = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        ErrorScope scope;
        // The property belongs to the source window named in data.l[0]. It is read without
        // deleting it, and only a 32-bit ATOM list is accepted.
        if (XGetWindowProperty(display, static_cast<::Window>(enter.data.l[0]), backend().atoms.xdndTypeList, 0,
                               4096, False, XA_ATOM, &actualType, &actualFormat, &count, &remaining,
                               &data) == Success &&
            data && actualType == XA_ATOM && actualFormat == 32) {
            const auto* atoms = reinterpret_cast<const Atom*>(data);
            types.assign(atoms, atoms + count);
        }
        if (data) XFree(data);
    } else {
        for (int i = 2; i <= 4; ++i)
            if (enter.data.l[i] != None) types.push_back(static_cast<Atom>(enter.data.l[i]));
    }
    return types;
}

// The local host name, used to pick out file URIs that name this machine. On failure it returns an
// empty string.
std::string thisHostName() {
    char name[256] = {};
    // One byte is kept back from gethostname, and the buffer is zero-filled, so the result stays
    // terminated even when the name is truncated.
    if (gethostname(name, sizeof(name) - 1) != 0) return {};
    return name;
}

// The file list the source put into our property, as local paths; false
// when there is none (the source refused, or sent it incrementally).
bool readDroppedFiles(Display* display, ::Window window, std::vector<std::string>& paths) {
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    ErrorScope scope;
    // Reads the whole property and deletes it in the same request. kMaxListLongs counts 32-bit
    // units, so at most 4 MiB of list is read.
    const bool read = XGetWindowProperty(display, window, backend().atoms.dropProperty, 0, kMaxListLongs, True,
                                         AnyPropertyType, &actualType, &actualFormat, &count, &remaining,
                                         &data) == Success;
    // The list must be 8-bit text, not an INCR transfer, and must arrive entirely in one read
    // (nothing remaining). For format 8, count is the byte length.
    bool ok = read && data && actualFormat == 8 && actualType != backend().atoms.incremental && remaining == 0;
    if (ok) paths = localPathsFromUriList({reinterpret_cast<const char*>(data), count}, thisHostName());
    if (data) XFree(data);
    return ok;
}

// Starts a drag session from XdndEnter. Any earlier session is abandoned first, which calls out to
// its receiver.
void onEnter(WindowRecord& record, const XClientMessageEvent& message) {
    Display* display = liveDisplay();
    if (!display) return;
    const uintptr_t id = record.id;
    // A new drag replaces one whose end we never heard of.
    abandonDrag(std::exchange(record.drag, DragSession{}));
    const std::vector<Atom> types = offeredTypes(display, message);
    // abandonDrag called out to host code, which may have destroyed this window, so the record is
    // looked up again by its never-reused id instead of using record.
    WindowRecord* again = findWindow(id);
    if (!again) return;
    again->drag.source = static_cast<::Window>(message.data.l[0]);
    // The source's protocol version sits in the top byte of data.l[1]. For example, 0x05000001
    // gives version 5, with the type-list bit set.
    again->drag.version = static_cast<int32_t>((static_cast<unsigned long>(message.data.l[1]) >> 24) & 0xFF);
    for (Atom type : types)
        if (type == backend().atoms.uriList) again->drag.offersUriList = true;
}

// Handles XdndPosition. Messages from any other source, or messages that arrive after the drop
// while the file list is awaited, are ignored without an answer.
void onPosition(WindowRecord& record, const XClientMessageEvent& message) {
    const ::Window source = static_cast<::Window>(message.data.l[0]);
    if (source != record.drag.source || record.drag.awaitingData) return;
    const ::Window target = record.xid;
    const uintptr_t id = record.id;
    const unsigned long packed = static_cast<unsigned long>(message.data.l[2]);
    // The source packs the pointer as x in the high 16 bits and y in the low 16 bits. For example,
    // 0x00640032 gives the point (100, 50).
    const PixelPoint point{static_cast<int32_t>((packed >> 16) & 0xFFFF), static_cast<int32_t>(packed & 0xFFFF)};
    record.drag.lastPoint = point;
    // The session's own receiver wins once dragEnter has been sent. Before that, the window's
    // currently registered receiver is used. With neither, the drag is refused.
    DropReceiver* receiver = record.drag.receiver ? record.drag.receiver : record.dropReceiver;
    if (!receiver) {
        sendStatus(source, target, 0);
        return;
    }
    // During the drag the receiver sees an empty name list when a URI list is offered, or no list
    // at all when it is not. The real names come only with the drop.
    const std::vector<std::string> noNames;
    FileListData data(record.drag.offersUriList ? &noNames : nullptr);
    uint32_t effect = effectOfAction(static_cast<Atom>(message.data.l[4]));
    const bool entering = record.drag.receiver == nullptr;
    // The session takes the receiver before the callout. The reference added in dragEnter is
    // released when the drag is dropped or abandoned.
    if (entering) record.drag.receiver = receiver;
    {
        Callout callout;
        if (entering) {
            receiver->addReference();
            receiver->dragEnter(&data, 0, point, &effect);
        } else {
            receiver->dragOver(0, point, &effect);
        }
    }
    // The receiver may have destroyed the window during the callout, so the chosen effect is
    // stored only if the record still exists. The status is still sent, using the copied source
    // and target.
    if (WindowRecord* again = findWindow(id)) again->drag.effect = effect;
    sendStatus(source, target, effect);
}

// Ends a session already taken out of its record: the receiver gets drop with the names, then
// loses the session's reference. The finish is accepted only on kResultOk with at least one name
// and a non-zero effect.
void deliverDrop(DragSession session, ::Window target, const std::vector<std::string>* names) {
    int32_t result = -1;
    uint32_t effect = session.effect;
    {
        Callout callout;
        FileListData data(names);
        result = session.receiver->drop(&data, 0, session.lastPoint, &effect);
        session.receiver->release();
    }
    sendFinished(session.source, target, result == kResultOk && names && !names->empty() && effect != 0);
}

// Handles XdndDrop. Without a receiver that has been entered, the session is cleared and refused.
// Without an offered URI list, it is delivered at once with no names. Otherwise the list is
// requested and the drop completes in onSelection.
void onDrop(WindowRecord& record, const XClientMessageEvent& message) {
    const ::Window source = static_cast<::Window>(message.data.l[0]);
    if (source != record.drag.source || record.drag.awaitingData) return;
    Display* display = liveDisplay();
    if (!display) return;
    if (!record.drag.receiver) {
        record.drag = {};
        sendFinished(source, record.xid, false);
        return;
    }
    if (!record.drag.offersUriList) {
        deliverDrop(std::exchange(record.drag, DragSession{}), record.xid, nullptr);
        return;
    }
    // Set before the request, so positions and repeated drops from the source are ignored until
    // the SelectionNotify answer arrives.
    record.drag.awaitingData = true;
    ErrorScope scope;
    // Asks the source to put the text/uri-list into dropProperty on our window. The timestamp is
    // the one the drop carried in data.l[2].
    XConvertSelection(display, backend().atoms.xdndSelection, backend().atoms.uriList, backend().atoms.dropProperty,
                      record.xid, static_cast<Time>(message.data.l[2]));
}

// Ends the drag only when XdndLeave comes from the current source, so a leftover message from a
// replaced drag leaves the new one alone.
void onLeave(WindowRecord& record, const XClientMessageEvent& message) {
    if (static_cast<::Window>(message.data.l[0]) != record.drag.source) return;
    abandonDrag(std::exchange(record.drag, DragSession{}));
}

// Completes a pending drop. A property of None means the source could not convert the list, and
// the drop is then delivered with no names, which is reported to the source as refused.
void onSelection(WindowRecord& record, const XSelectionEvent& selection) {
    if (!record.drag.awaitingData || selection.selection != backend().atoms.xdndSelection) return;
    Display* display = liveDisplay();
    if (!display) return;
    std::vector<std::string> paths;
    const bool read = selection.property != None && readDroppedFiles(display, record.xid, paths);
    const ::Window target = record.xid;
    // The session is taken out of the record before deliverDrop calls the receiver. The paths
    // vector lives until the call returns.
    deliverDrop(std::exchange(record.drag, DragSession{}), target, read ? &paths : nullptr);
}

}  // namespace

// Routes XDND traffic to the handlers. SelectionNotify is matched by its requestor window and
// client messages by their target window. Windows being destroyed and unknown message types are
// left to the caller.
bool handleDragEvent(const XEvent& event) {
    const Atoms& atoms = backend().atoms;
    if (event.type == SelectionNotify) {
        WindowRecord* record = findWindowByXid(event.xselection.requestor);
        if (!record || record->destroying) return false;
        onSelection(*record, event.xselection);
        return true;
    }
    // Every XDND message uses 32-bit data, so other formats cannot be part of a drag.
    if (event.type != ClientMessage || event.xclient.format != 32) return false;
    WindowRecord* record = findWindowByXid(event.xclient.window);
    if (!record || record->destroying) return false;
    const XClientMessageEvent& message = event.xclient;
    if (message.message_type == atoms.xdndEnter)
        onEnter(*record, message);
    else if (message.message_type == atoms.xdndPosition)
        onPosition(*record, message);
    else if (message.message_type == atoms.xdndDrop)
        onDrop(*record, message);
    else if (message.message_type == atoms.xdndLeave)
        onLeave(*record, message);
    else
        return false;
    return true;
}

// Tells the receiver the drag left it and drops the session's reference. A session that never
// reached dragEnter has no receiver and is ignored.
void abandonDrag(DragSession session) {
    if (!session.receiver) return;
    Callout callout;
    session.receiver->dragLeave();
    session.receiver->release();
}

}  // namespace zelta::platform::x11

namespace zelta::platform {

using namespace x11;

// Registers one receiver per window. A second registration, a null receiver, an unknown window or
// no live connection is refused. The window keeps its own reference until it is revoked or
// retired.
bool registerDropReceiver(WindowHandle window, DropReceiver* receiver) {
    WindowRecord* record = findWindow(window);
    Display* display = liveDisplay();
    if (!record || !receiver || record->dropReceiver || !display) return false;
    record->dropReceiver = receiver;
    const ::Window xid = record->xid;
    {
        Callout callout;
        receiver->addReference();
    }
    // A format-32 property is passed to Xlib as an array of long, so the version is held in a
    // long.
    const long version = kXdndVersion;
    ErrorScope scope;
    XChangeProperty(display, xid, backend().atoms.xdndAware, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&version), 1);
    return true;
}

// Removes XdndAware so that sources stop offering new drags to this window, then releases the
// window's reference.
void revokeDropReceiver(WindowHandle window) {
    WindowRecord* record = findWindow(window);
    if (!record || !record->dropReceiver) return;
    DropReceiver* receiver = std::exchange(record->dropReceiver, nullptr);
    if (Display* display = liveDisplay()) {
        ErrorScope scope;
        XDeleteProperty(display, record->xid, backend().atoms.xdndAware);
    }
    // A drag in progress keeps its own reference until it ends.
    Callout callout;
    // This release is made outside our error handlers because the receiver may run host code.
    receiver->release();
}

// Linux has no shell links; a dropped file is always taken as it is.
bool resolveShellLink(char*, size_t) { return false; }

}  // namespace zelta::platform
