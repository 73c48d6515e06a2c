// Window lifetime in the X11 backend: the editor's child window made inside
// the host's window on this library's own display connection, its record
// (user data, screen position), message delivery to its procedure, and its
// end, whether we destroy it or the host destroyed its own window first.

#include <X11/Xutil.h>

#include <memory>
#include <new>
#include <utility>

#include "platform/Window.h"
#include "platform/x11/X11Backend.h"
#include "platform/x11/X11State.h"

namespace zelta::platform::x11 {
namespace {

constexpr long kEventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;

struct VisualChoice {
    Visual* visual = nullptr;
    int depth = 0;
    Colormap colormap = 0;  // made for the choice; 0 when the parent's is used
};

// The parent's own visual when it is TrueColor (the usual case, and the only
// one where a child can share the parent's colormap); otherwise a 24-bit
// TrueColor visual of the same screen with a colormap of its own.
bool chooseVisual(Display* display, const XWindowAttributes& parent, VisualChoice& choice) {
    if (parent.visual && parent.visual->c_class == TrueColor && (parent.depth == 24 || parent.depth == 32)) {
        choice = {parent.visual, parent.depth, 0};
        return true;
    }
    XVisualInfo info{};
    if (!XMatchVisualInfo(display, XScreenNumberOfScreen(parent.screen), 24, TrueColor, &info)) return false;
    const Colormap colormap = XCreateColormap(display, parent.root, info.visual, AllocNone);
    choice = {info.visual, 24, colormap};
    return true;
}

}  // namespace

// ---- shared with the other source files -------------------------------------

bool deliverMessage(uintptr_t id, const WindowMessage& message) {
    WindowRecord* record = findWindow(id);
    if (!record || !record->procedure) return false;
    const WindowProcedure procedure = record->procedure;
    Callout callout;
    return procedure(handleOf(id), message);
}

void retireWindow(uintptr_t id, bool serverWindowExists) {
    Backend& b = backend();
    auto it = b.windows.find(id);
    if (it == b.windows.end()) return;
    std::unique_ptr<WindowRecord> record = std::move(it->second);
    b.windows.erase(it);
    if (b.held.active && b.held.window == record->xid) b.held.window = 0;
    if (b.display) {
        HandlerInstall handlers;
        if (serverWindowExists && liveDisplay()) XDestroyWindow(b.display, record->xid);
        if (record->gc) XFreeGC(b.display, record->gc);
        if (record->colormap && liveDisplay()) XFreeColormap(b.display, record->colormap);
        if (Display* display = liveDisplay()) XSync(display, False);
    }
    record->gc = nullptr;
    freeServerImage(*record);
    DragSession drag = std::exchange(record->drag, {});
    DropReceiver* receiver = std::exchange(record->dropReceiver, nullptr);
    abandonDrag(drag);
    if (receiver) {
        Callout callout;
        receiver->release();
    }
}

// ---- test and diagnostic access ---------------------------------------------

Display* connection() { return backend().display; }
bool connectionOpen() { return backend().display != nullptr; }
::Window windowId(WindowHandle window) {
    WindowRecord* record = findWindow(window);
    return record ? record->xid : 0;
}
int32_t windowCount() { return static_cast<int32_t>(backend().windows.size()); }
uint32_t trappedErrors() { return backend().trappedErrors; }

}  // namespace zelta::platform::x11

namespace zelta::platform {

using namespace x11;

WindowHandle createChildWindow(const char* className, void* module, WindowHandle parent, int32_t width,
                               int32_t height) {
    if (!className || !parent || width <= 0 || height <= 0 || width > 0x7FFF || height > 0x7FFF) return nullptr;
    const WindowClassEntry* windowClass = findClass(className, module);
    if (!windowClass) return nullptr;
    const WindowProcedure procedure = windowClass->procedure;
    if (!ensureConnection()) return nullptr;
    Backend& b = backend();
    Display* display = b.display;
    // On this platform the host hands over the XID of its window.
    const ::Window parentXid = static_cast<::Window>(reinterpret_cast<uintptr_t>(parent));

    std::unique_ptr<WindowRecord> record;
    try {
        record = std::make_unique<WindowRecord>();
        record->pixels = std::make_shared<Image>(width, height);
    } catch (const std::bad_alloc&) {
        closeConnectionIfUnused();
        return nullptr;
    }
    record->procedure = procedure;
    record->width = width;
    record->height = height;
    record->needsPaint = true;
    record->updateArea = {0, 0, width, height};

    bool created = false;
    {
        ErrorScope scope;
        XWindowAttributes parentAttributes{};
        VisualChoice choice;
        if (XGetWindowAttributes(display, parentXid, &parentAttributes) && scope.sync() &&
            parentAttributes.c_class == InputOutput && chooseVisual(display, parentAttributes, choice)) {
            XSetWindowAttributes attributes{};
            unsigned long valueMask = CWEventMask | CWBackPixmap | CWBorderPixel | CWColormap;
            attributes.event_mask = kEventMask;
            // Every exposed pixel is put by us: no background for the server
            // to clear to first, so nothing flickers.
            attributes.background_pixmap = None;
            attributes.border_pixel = 0;
            attributes.colormap = choice.colormap ? choice.colormap : parentAttributes.colormap;
            if (!attributes.colormap) valueMask &= ~static_cast<unsigned long>(CWColormap);
            record->colormap = choice.colormap;
            record->root = parentAttributes.root;
            record->xid = XCreateWindow(display, parentXid, 0, 0, static_cast<unsigned>(width),
                                        static_cast<unsigned>(height), 0, choice.depth, InputOutput, choice.visual,
                                        valueMask, &attributes);
            if (record->xid) {
                record->gc = XCreateGC(display, record->xid, 0, nullptr);
                XMapWindow(display, record->xid);
                created = makeServerImage(display, *record, choice.visual, choice.depth) && scope.sync();
            }
        }
        if (!created) {
            if (record->xid) XDestroyWindow(display, record->xid);
            if (record->gc) XFreeGC(display, record->gc);
            if (record->colormap) XFreeColormap(display, record->colormap);
            record->gc = nullptr;
            freeServerImage(*record);
        }
    }
    if (!created) {
        closeConnectionIfUnused();
        return nullptr;
    }
    const uintptr_t id = b.nextId++;
    record->id = id;
    b.windows.emplace(id, std::move(record));
    return handleOf(id);
}

void destroyWindow(WindowHandle window) {
    WindowRecord* record = findWindow(window);
    if (!record || record->destroying) return;
    record->destroying = true;
    const uintptr_t id = record->id;
    // As on other platforms, the procedure hears of it while the window
    // still exists.
    deliverMessage(id, {MessageKind::Destroy, MouseButton::Left, 0, 0});
    retireWindow(id, true);
    closeConnectionIfUnused();
}

void setWindowUserData(WindowHandle window, void* data) {
    if (WindowRecord* record = findWindow(window)) record->userData = data;
}

void* windowUserData(WindowHandle window) {
    WindowRecord* record = findWindow(window);
    return record ? record->userData : nullptr;
}

PixelRect windowScreenRect(WindowHandle window) {
    WindowRecord* record = findWindow(window);
    Display* display = liveDisplay();
    if (!record || !display) return {};
    int x = 0;
    int y = 0;
    ::Window child = 0;
    ErrorScope scope;
    if (!XTranslateCoordinates(display, record->xid, record->root, 0, 0, &x, &y, &child)) return {};
    return {x, y, x + record->width, y + record->height};
}

}  // namespace zelta::platform
