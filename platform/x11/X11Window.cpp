// Windows of the X11 backend: the editor's child window inside the host's
// window, on this library's own display connection. Expose, ButtonPress and
// DestroyNotify events become the window procedure's Paint, ButtonDown and
// Destroy messages when the editor idles (pumpWindowEvents); the window's
// pixels live in an Image the devices draw into and are put to the server
// with XPutImage.

#include <X11/Xutil.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <utility>

#include "platform/Window.h"
#include "platform/x11/ButtonState.h"
#include "platform/x11/X11Backend.h"
#include "platform/x11/X11State.h"

namespace zelta::platform::x11 {
namespace {

// Exposures, presses, releases and structure changes such as DestroyNotify are selected on each
// child window. Releases are selected so readButtonsAndModifiers can find them in the queue.
constexpr long kEventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;

// Returns the smallest rectangle holding both; an empty one contributes nothing. For example,
// {0,0,10,10} with {5,5,20,8} gives {0,0,20,10}.
PixelRect unite(PixelRect a, PixelRect b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// Clamps to the window. The result can be empty, with left ≥ right or top ≥ bottom, when the area
// lies wholly outside.
PixelRect clipped(PixelRect area, int32_t width, int32_t height) {
    return {std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, width),
            std::min(area.bottom, height)};
}

// Class names are looked up per module, so two modules may register the same name.
WindowClassEntry* findClass(const char* name, void* module) {
    for (WindowClassEntry& entry : backend().classes)
        if (entry.module == module && std::strcmp(entry.name.data(), name) == 0) return &entry;
    return nullptr;
}

struct VisualChoice {
    Visual* visual = nullptr;
    int depth = 0;
    Colormap colormap = 0;  // made for the choice; 0 when the parent's is used
};

// The parent's own visual when it is TrueColor (the usual case, and the only
// one where a child can share the parent's colormap); otherwise a 24-bit
// TrueColor visual of the same screen with a colormap of its own.
bool chooseVisual(Display* display, const XWindowAttributes& parent, VisualChoice& choice) {
    // Only 24- and 32-bit TrueColor parents are used directly. Any other parent gets a 24-bit
    // TrueColor visual of the same screen, with a new colormap owned by the record.
    if (parent.visual && parent.visual->c_class == TrueColor && (parent.depth == 24 || parent.depth == 32)) {
        choice = {parent.visual, parent.depth, 0};
        return true;
    }
    XVisualInfo info{};
    if (!XMatchVisualInfo(display, XScreenNumberOfScreen(parent.screen), 24, TrueColor, &info)) return false;
    // The colormap is made on the parent's root, because a colormap must belong to the screen of
    // the window that uses it.
    const Colormap colormap = XCreateColormap(display, parent.root, info.visual, AllocNone);
    choice = {info.visual, 24, colormap};
    return true;
}

// Same as in the pixel-upload path: the image rows live in record.imageBytes, and the format comes
// from the visual's masks.
bool makeServerImage(Display* display, WindowRecord& record, Visual* visual, int depth) {
    XImage* image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                                 static_cast<unsigned>(record.width), static_cast<unsigned>(record.height), 32, 0);
    if (!image) return false;
    try {
        record.imageBytes.assign(static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(record.height), 0);
    } catch (const std::bad_alloc&) {
        XDestroyImage(image);
        return false;
    }
    image->data = record.imageBytes.data();
    record.image = image;
    record.format = PixelFormat(static_cast<uint32_t>(visual->red_mask), static_cast<uint32_t>(visual->green_mask),
                                static_cast<uint32_t>(visual->blue_mask), depth);
    return true;
}

// The data pointer is cleared so XDestroyImage does not free the vector's memory.
void freeServerImage(WindowRecord& record) {
    if (record.image) {
        record.image->data = nullptr;  // the bytes belong to the record
        XDestroyImage(record.image);
        record.image = nullptr;
    }
    record.imageBytes.clear();
}

bool hostIsLittleEndian() { return std::endian::native == std::endian::little; }

}  // namespace

// ---- shared with the other source files -------------------------------------

bool deliverMessage(uintptr_t id, const WindowMessage& message) {
    // Looks the window up by id. It fails when the window is unknown or has no procedure.
    WindowRecord* record = findWindow(id);
    if (!record || !record->procedure) return false;
    // The procedure is copied before the callout because the record may be gone once it returns.
    const WindowProcedure procedure = record->procedure;
    Callout callout;
    return procedure(handleOf(id), message);
}

void putPixels(WindowRecord& record, PixelRect area) {
    Display* display = liveDisplay();
    area = clipped(area, record.width, record.height);
    if (!display || area.empty() || !record.image || !record.pixels || record.xid == 0) return;
    XImage* image = record.image;
    const Image& pixels = *record.pixels;
    const bool direct = image->bits_per_pixel == 32 &&
                        (image->byte_order == LSBFirst) == hostIsLittleEndian();
    for (int32_t y = area.top; y < area.bottom; ++y) {
        const PlatformColor* source = pixels.data().data() + static_cast<size_t>(y) * static_cast<size_t>(record.width);
        if (direct) {
            char* row = image->data + static_cast<size_t>(y) * static_cast<size_t>(image->bytes_per_line);
            record.format.convertRow(source + area.left, row + static_cast<size_t>(area.left) * 4,
                                     area.right - area.left);
        } else {
            for (int32_t x = area.left; x < area.right; ++x) XPutPixel(image, x, y, record.format.pixelOf(source[x]));
        }
    }
    Backend& b = backend();
    ++b.uploads;
    b.lastUpload = area;
    ErrorScope scope;
    XPutImage(display, record.xid, record.gc, image, area.left, area.top, area.left, area.top,
              static_cast<unsigned>(area.right - area.left), static_cast<unsigned>(area.bottom - area.top));
}

// Takes the record out of the table before anything else, so lookups during the callouts below
// miss it. X resources are freed, then the drag and the registered receiver are ended.
void retireWindow(uintptr_t id, bool serverWindowExists) {
    Backend& b = backend();
    auto it = b.windows.find(id);
    if (it == b.windows.end()) return;
    std::unique_ptr<WindowRecord> record = std::move(it->second);
    b.windows.erase(it);
    // The held press no longer names this window, so button polling stops searching the queue for
    // its release.
    if (b.held.active && b.held.window == record->xid) b.held.window = 0;
    if (b.display) {
        HandlerInstall handlers;
        // Each request checks liveDisplay again, because an I/O error during an earlier one marks
        // the connection broken. The sync then makes sure any errors arrive while our handlers are
        // in place.
        if (serverWindowExists && liveDisplay()) XDestroyWindow(b.display, record->xid);
        if (record->gc) XFreeGC(b.display, record->gc);
        if (record->colormap && liveDisplay()) XFreeColormap(b.display, record->colormap);
        if (Display* display = liveDisplay()) XSync(display, False);
    }
    record->gc = nullptr;
    freeServerImage(*record);
    DragSession drag = std::exchange(record->drag, {});
    DropReceiver* receiver = std::exchange(record->dropReceiver, nullptr);
    // The drag and receiver were taken out of the record first, so their callouts see neither of
    // them.
    abandonDrag(drag);
    if (receiver) {
        Callout callout;
        receiver->release();
    }
}

// ---- test and diagnostic access ---------------------------------------------

Display* connection() { return backend().display; }
// Reports whether a connection is held, even when liveDisplay would call it broken.
bool connectionOpen() { return backend().display != nullptr; }
::Window windowId(WindowHandle window) {
    WindowRecord* record = findWindow(window);
    return record ? record->xid : 0;
}
int32_t windowCount() { return static_cast<int32_t>(backend().windows.size()); }
uint32_t trappedErrors() { return backend().trappedErrors; }
uint32_t uploadCount() { return backend().uploads; }
PixelRect lastUploadArea() { return backend().lastUpload; }

}  // namespace zelta::platform::x11

namespace zelta::platform {

using namespace x11;

// ---- classes --------------------------------------------------------------------

// X has no window classes; this registry gives the toolkit the same contract
// as the other backends: a name (per module) stands for a procedure.
bool registerWindowClass(const char* name, void* module, WindowProcedure procedure) {
    // A null name or procedure, or a name already registered for this module, is refused.
    if (!name || !procedure || findClass(name, module)) return false;
    try {
        WindowClassEntry entry;
        // The name is copied with its terminating zero so strcmp can use it later.
        entry.name.assign(name, name + std::strlen(name) + 1);
        entry.module = module;
        entry.procedure = procedure;
        backend().classes.push_back(std::move(entry));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void unregisterWindowClass(const char* name, void* module) {
    if (!name) return;
    auto& classes = backend().classes;
    for (auto it = classes.begin(); it != classes.end(); ++it) {
        if (it->module == module && std::strcmp(it->name.data(), name) == 0) {
            classes.erase(it);
            return;
        }
    }
}

// ---- windows --------------------------------------------------------------------

WindowHandle createChildWindow(const char* className, void* module, WindowHandle parent, int32_t width,
                               int32_t height) {
    // Sizes must be positive and no larger than 0x7FFF in each direction, the largest positive
    // value of X's 16-bit signed coordinates.
    if (!className || !parent || width <= 0 || height <= 0 || width > 0x7FFF || height > 0x7FFF) return nullptr;
    const WindowClassEntry* windowClass = findClass(className, module);
    if (!windowClass) return nullptr;
    const WindowProcedure procedure = windowClass->procedure;
    // May open the connection. Every failure path below calls closeConnectionIfUnused so that a
    // connection opened only for this call does not stay open.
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
    // The whole window starts as needing paint, so the first pump paints all of it.
    record->updateArea = {0, 0, width, height};

    bool created = false;
    {
        ErrorScope scope;
        XWindowAttributes parentAttributes{};
        VisualChoice choice;
        // The sync turns a bad parent XID into a failure here, before anything is created on it.
        // Only InputOutput parents can hold a drawable child.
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
            // With no colormap at all, the attribute is left out and the child inherits one from
            // the parent.
            if (!attributes.colormap) valueMask &= ~static_cast<unsigned long>(CWColormap);
            record->colormap = choice.colormap;
            record->root = parentAttributes.root;
            record->xid = XCreateWindow(display, parentXid, 0, 0, static_cast<unsigned>(width),
                                        static_cast<unsigned>(height), 0, choice.depth, InputOutput, choice.visual,
                                        valueMask, &attributes);
            if (record->xid) {
                record->gc = XCreateGC(display, record->xid, 0, nullptr);
                XMapWindow(display, record->xid);
                // The final sync catches errors from window, GC or map creation. Any failure rolls
                // back everything made so far.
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
    // The id is taken only for a window that was created, and ids are never reused.
    const uintptr_t id = b.nextId++;
    record->id = id;
    b.windows.emplace(id, std::move(record));
    return handleOf(id);
}

// The destroying flag makes a repeated destroyWindow, or the DestroyNotify that follows, return at
// once instead of retiring the window twice.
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
    // Translates the window's origin into root coordinates. A failed translation, such as a window
    // on another screen, gives an empty rectangle.
    if (!XTranslateCoordinates(display, record->xid, record->root, 0, 0, &x, &y, &child)) return {};
    return {x, y, x + record->width, y + record->height};
}

bool hasUpdateRegion(WindowHandle window) {
    WindowRecord* record = findWindow(window);
    return record && record->needsPaint;
}

Device* beginPaint(WindowHandle window) {
    WindowRecord* record = findWindow(window);
    if (!record) return nullptr;
    record->paintArea = unite(record->paintArea, record->updateArea);
    record->updateArea = {};
    record->needsPaint = false;
    return getDevice(window);
}

void endPaint(WindowHandle window, Device* device) {
    if (WindowRecord* record = findWindow(window)) {
        // What was exposed is shown again whether or not it was drawn.
        const PixelRect exposed = std::exchange(record->paintArea, PixelRect{});
        putPixels(*record, exposed);
    }
    releaseDevice(window, device);
}

Device* getDevice(WindowHandle window) {
    WindowRecord* record = findWindow(window);
    if (!record) return nullptr;
    try {
        auto holder = std::make_unique<DeviceHolder>(record->id, record->pixels);
        Device* device = &holder->device;
        backend().devices.push_back(std::move(holder));
        return device;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void releaseDevice(WindowHandle, Device* device) {
    if (!device) return;
    auto& devices = backend().devices;
    auto it = std::find_if(devices.begin(), devices.end(), [device](const auto& h) { return &h->device == device; });
    if (it == devices.end()) return;  // not one of ours
    std::unique_ptr<DeviceHolder> holder = std::move(*it);
    devices.erase(it);
    WindowRecord* record = findWindow(holder->window);
    if (record && record->pixels == holder->pixels) putPixels(*record, holder->device.touchedArea());
}

// ---- events -----------------------------------------------------------------------

namespace {

// Adds one Expose rectangle, clipped to the window, to the update area. Several exposes merge into
// their bounding box.
void collectExpose(const XExposeEvent& expose) {
    WindowRecord* record = findWindowByXid(expose.window);
    if (!record) return;
    record->updateArea =
        unite(record->updateArea, clipped({expose.x, expose.y, expose.x + expose.width, expose.y + expose.height},
                                          record->width, record->height));
    record->needsPaint = true;
}

// Only buttons 1 to 3 reach this and buttonBit, because dispatchPress drops the others. Anything
// other than 2 or 3 is treated as button 1.
MouseButton buttonOf(unsigned int button) {
    return button == Button2 ? MouseButton::Middle : button == Button3 ? MouseButton::Right : MouseButton::Left;
}

int32_t buttonBit(unsigned int button) {
    return button == Button1 ? kButtonLeft : button == Button2 ? kButtonMiddle : kButtonRight;
}

void dispatchPress(const XButtonEvent& press) {
    if (press.button < Button1 || press.button > Button3) return;  // wheel and extra buttons
    WindowRecord* record = findWindowByXid(press.window);
    if (!record || record->destroying) return;
    Backend& b = backend();
    // The held press in place before is saved and restored afterwards, so a press delivered while
    // another is being handled leaves the outer one intact.
    const HeldPress outer = b.held;
    // press.state holds the state from before the press, so the pressed button's own bit is added.
    // For example, a Control-click with button 1 holds the Control modifier bit together with
    // kButtonLeft.
    b.held = {true, press.window, press.button, buttonsAndModifiersOf(press.state) | buttonBit(press.button), 0,
              false};
    deliverMessage(record->id, {MessageKind::ButtonDown, buttonOf(press.button), press.x, press.y});
    b.held = outer;
}

// Handles a window the server destroyed along with its parent. The procedure still hears Destroy,
// but nothing is destroyed on the server.
void handleDestroyed(::Window xid) {
    WindowRecord* record = findWindowByXid(xid);
    if (!record || record->destroying) return;
    // The server destroyed it (the host destroyed its own window first).
    record->destroying = true;
    const uintptr_t id = record->id;
    deliverMessage(id, {MessageKind::Destroy, MouseButton::Left, 0, 0});
    retireWindow(id, false);
}

void handleEvent(const XEvent& event) {
    switch (event.type) {
        case Expose:
            collectExpose(event.xexpose);
            break;
        case ButtonPress:
            dispatchPress(event.xbutton);
            break;
        case DestroyNotify:
            // Only the notice about the window itself counts, not one reported about some other
            // window.
            if (event.xdestroywindow.event == event.xdestroywindow.window) handleDestroyed(event.xdestroywindow.window);
            break;
        case ClientMessage:
        case SelectionNotify:
            // Drag traffic is handed on. Events that are no part of a drag are dropped.
            handleDragEvent(event);
            break;
        default:
            break;
    }
}

// Windows' default handling of a paint (the procedure declined it): what was
// exposed shows the window's pixels as they are.
void deliverPaint(uintptr_t id) {
    // A procedure that handled the paint is left alone. Otherwise, or when it never called
    // beginPaint, the exposed and in-progress areas are shown as they are.
    const bool handled = deliverMessage(id, {MessageKind::Paint, MouseButton::Left, 0, 0});
    WindowRecord* record = findWindow(id);
    if (handled || !record || !record->needsPaint) return;
    const PixelRect exposed = unite(std::exchange(record->updateArea, PixelRect{}), record->paintArea);
    record->paintArea = {};
    record->needsPaint = false;
    putPixels(*record, exposed);
}

// Moves every Expose waiting in the queue into its window's update area,
// leaving all other events where they are.
void collectPendingExposes(Display* display) {
    // XCheckTypedEvent removes only Expose events, so presses and drag messages keep their place
    // in the queue.
    XEvent event;
    while (liveDisplay() && XCheckTypedEvent(display, Expose, &event)) collectExpose(event.xexpose);
}

// Counts nested event handling so that neither pumpWindowEvents nor closeConnectionIfUnused acts
// while a procedure is running.
struct BusyScope {
    BusyScope() { ++backend().busy; }
    ~BusyScope() { --backend().busy; }
};

}  // namespace

// Paints at most one window: the first, in handle order, that needs a paint, has a procedure and
// is not being destroyed. It returns whether one was painted.
bool dispatchOnePendingPaint() {
    Display* display = liveDisplay();
    if (!display) return false;
    uintptr_t id = 0;
    {
        BusyScope busy;
        {
            ErrorScope scope;
            collectPendingExposes(display);
        }
        for (auto& [candidate, record] : backend().windows) {
            if (record->needsPaint && record->procedure && !record->destroying) {
                id = candidate;
                break;
            }
        }
        if (id != 0) deliverPaint(id);
    }
    // Runs after BusyScope ends, so a window the paint destroyed can close the connection.
    closeConnectionIfUnused();
    return id != 0;
}

void pumpWindowEvents() {
    Backend& b = backend();
    // Called again from inside a window procedure (another editor idled by
    // the host while a knob tracks a drag): the outer pump goes on later.
    if (b.busy > 0) return;
    if (b.broken) {
        retireBrokenConnection();
        return;
    }
    Display* display = liveDisplay();
    if (!display) return;
    {
        BusyScope busy;
        {
            ErrorScope scope;
            // Events arriving while these are handled wait for the next idle.
            int pending = XEventsQueued(display, QueuedAfterFlush);
            // XQLength is checked first so that XNextEvent never blocks, even if a handler already
            // took events out of the queue.
            while (pending-- > 0 && liveDisplay() && XQLength(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                handleEvent(event);
            }
        }
        // In handle order, looked up afresh after every call out: a
        // procedure may create or destroy windows.
        for (uintptr_t after = 0;;) {
            // upper_bound on the last handled id goes on correctly even when a paint inserted or
            // erased map entries.
            auto it = b.windows.upper_bound(after);
            if (it == b.windows.end()) break;
            after = it->first;
            // Windows that are being destroyed are skipped. deliverPaint looks the record up again
            // after its callout.
            if (it->second->needsPaint && !it->second->destroying) deliverPaint(after);
        }
    }
    if (b.broken)
        retireBrokenConnection();
    else
        closeConnectionIfUnused();
}

}  // namespace zelta::platform
