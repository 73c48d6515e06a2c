#include "gui/Frame.h"

#include <atomic>
#include <cstdio>
#include <new>

#include "frame/EffectExt.h"
#include "frame/ModuleState.h"
#include "gui/DropTarget.h"
#include "gui/GuiEditor.h"
#include "platform/Clock.h"

namespace zelta {
namespace {

// One window class per library, shared by all of its frames: registered by
// the first frame and removed with the last. Globals of this library (hidden
// symbols), so each plug-in in a host has its own. Editors of one library may
// be opened and closed on different host threads at once, so the use count is
// atomic, and the two transitions that call the system (0 -> 1 registers,
// 1 -> 0 unregisters) run while the count carries kClassBusy: any other
// thread that wants the class meanwhile waits for the transition to finish.
// Only window threads ever come here; the audio path never waits on it.
// Acquire and release make the registration (and the name) visible to the
// thread that takes the class next.
std::atomic<int32_t> windowClassUsers{0};
constexpr int32_t kClassBusy = 0x40000000;
char windowClassName[16] = {};

constexpr int32_t kViewListGrowth = 10;

// A device and a context on it for one message; the context is null when
// either could not be had.
class ScopedWindowContext {
public:
    explicit ScopedWindowContext(platform::WindowHandle window_) : window(window_) {
        device = platform::getDevice(window);
        if (device) context = new (std::nothrow) DrawContext(device, window);
    }
    ~ScopedWindowContext() {
        delete context;
        if (device) platform::releaseDevice(window, device);
    }
    ScopedWindowContext(const ScopedWindowContext&) = delete;
    ScopedWindowContext& operator=(const ScopedWindowContext&) = delete;

    DrawContext* get() const { return context; }

private:
    platform::WindowHandle window;
    platform::Device* device = nullptr;
    DrawContext* context = nullptr;
};

}  // namespace

const char* frameWindowClassName() { return windowClassName; }
int32_t frameWindowClassUsers() { return windowClassUsers.load(std::memory_order_relaxed) & ~kClassBusy; }

Frame::Frame(Rect size_, platform::WindowHandle parent, GuiEditor* editor_)
    : View(size_), editor(editor_), parentWindow(parent) {
    createWindow(parent);
}

Frame::~Frame() {
    // A control tracking a drag inside a host callback that closed the
    // editor learns it here, before anything it uses goes.
    retireGuards();
    removeAllViews();
    setBackground(nullptr);
    if (window) {
        // Detached first, so that the window's destruction no longer reaches
        // a frame that is going away.
        platform::setWindowUserData(window, nullptr);
        platform::destroyWindow(window);
        unregisterWindowClass();
    }
}

namespace {

// Moves the use count from `users` to step(users) once no transition is under
// way, and answers the count it moved from; a step that answers `users`
// unchanged leaves the count alone.
template <class Step>
int32_t changeWindowClassUsers(Step step) {
    int32_t users = windowClassUsers.load(std::memory_order_acquire);
    for (;;) {
        if (users & kClassBusy) {
            platform::sleepMilliseconds(1);
            users = windowClassUsers.load(std::memory_order_acquire);
            continue;
        }
        const int32_t next = step(users);
        if (next == users) return users;
        if (windowClassUsers.compare_exchange_weak(users, next, std::memory_order_acq_rel,
                                                   std::memory_order_acquire))
            return users;
    }
}

}  // namespace

void Frame::registerWindowClass() {
    const int32_t users = changeWindowClassUsers([](int32_t n) { return n == 0 ? kClassBusy : n + 1; });
    if (users != 0) return;
    void* module = moduleInstance();
    std::snprintf(windowClassName, sizeof(windowClassName), "Plugin%08x",
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(module) & 0xFFFFFFFFu));
    platform::registerWindowClass(windowClassName, module, &Frame::windowProcedure);
    windowClassUsers.store(1, std::memory_order_release);
}

void Frame::unregisterWindowClass() {
    const int32_t users =
        changeWindowClassUsers([](int32_t n) { return n <= 0 ? n : n == 1 ? kClassBusy : n - 1; });
    if (users != 1) return;
    platform::unregisterWindowClass(windowClassName, moduleInstance());
    windowClassUsers.store(0, std::memory_order_release);
}

bool Frame::createWindow(platform::WindowHandle parent) {
    if (!parent) return false;
    registerWindowClass();
    window = platform::createChildWindow(windowClassName, moduleInstance(), parent, size.right - size.left,
                                         size.bottom - size.top);
    if (!window) {
        // Nothing holds the class for this frame then, and the caller learns
        // that the frame has no window.
        unregisterWindowClass();
        return false;
    }
    platform::setWindowUserData(window, this);
    enableFileDrop(true);
    return true;
}

bool Frame::enableFileDrop(bool on) {
    if (!window) return false;
    if (on) {
        DropTarget* target = new (std::nothrow) DropTarget(this);
        if (target) {
            // Held across the registration, so that a refused registration
            // frees the receiver instead of leaking it.
            target->addReference();
            platform::registerDropReceiver(window, target);
            target->release();
        }
        fileDropEnabled = true;
    } else {
        platform::revokeDropReceiver(window);
        fileDropEnabled = false;
    }
    return true;
}

void Frame::setBackground(Bitmap* bitmap) {
    if (background) background->dropReference();
    background = bitmap;
    if (background) background->addReference();
}

bool Frame::addView(View* view) {
    if (viewCount == viewCapacity) {
        const int32_t newCapacity = viewCount + kViewListGrowth;
        std::unique_ptr<View*[]> grown(new (std::nothrow) View*[static_cast<size_t>(newCapacity)]);
        if (!grown) return false;
        for (int32_t i = 0; i < viewCount; ++i) grown[i] = views[i];
        views = std::move(grown);
        viewCapacity = newCapacity;
    }
    views[viewCount++] = view;
    if (view) view->setFrame(this);
    return true;
}

bool Frame::removeView(View* view) {
    for (int32_t i = 0; i < viewCount; ++i) {
        if (views[i] != view) continue;
        for (int32_t j = i + 1; j < viewCount; ++j) views[j - 1] = views[j];
        --viewCount;
        break;
    }
    return true;
}

bool Frame::removeAllViews() {
    // Emptied before the views go, so none of them can be reached while it
    // is being destroyed.
    std::unique_ptr<View*[]> list = std::move(views);
    const int32_t count = viewCount;
    viewCount = 0;
    viewCapacity = 0;
    for (int32_t i = 0; i < count; ++i) delete list[i];
    return true;
}

bool Frame::containsView(View* view) {
    for (int32_t i = 0; i < viewCount; ++i)
        if (views[i] == view) return true;
    return false;
}

void Frame::draw(DrawContext* context) {
    firstDrawPending = false;
    if (background)
        background->draw(context, Rect{0, 0, background->getWidth(), background->getHeight()}, Point{0, 0});
    for (int32_t i = 0; i < viewCount; ++i) {
        View* view = views[i];
        if (!view) continue;
        const bool wasDirty = view->isDirty();
        view->draw(context);
        view->setDirty(wasDirty);
    }
}

void Frame::redrawIfDirty(DrawContext* context) {
    if (!isOpen) return;
    for (int32_t i = 0; i < viewCount; ++i)
        if (views[i]) views[i]->redrawIfDirty(context);
}

void Frame::redrawDirtyViews() {
    if (!isOpen || firstDrawPending) return;
    // Hosts idle every open panel 30 to 60 times a second, and almost always
    // nothing has changed: then no device is fetched and nothing at all goes
    // to the window system.
    if (!hasDirtyView()) return;
    ScopedWindowContext context(window);
    if (context.get()) redrawIfDirty(context.get());
}

bool Frame::hasDirtyView() {
    for (int32_t i = 0; i < viewCount; ++i)
        if (views[i] && views[i]->isDirty()) return true;
    return false;
}

void Frame::drawNow(View* view) {
    ScopedWindowContext context(window);
    if (!context.get()) return;
    if (view && containsView(view))
        view->draw(context.get());
    else
        draw(context.get());
}

void Frame::onMouseDown(DrawContext* context, Point& where) {
    for (int32_t i = viewCount - 1; i >= 0; --i) {
        View* view = views[i];
        if (view && view->isClickable() && pointInRect(where, view->getSize())) {
            view->onMouseDown(context, where);
            return;
        }
    }
}

bool Frame::onFilesDropped(char** paths, int32_t count, int32_t kind, Point& where) {
    for (int32_t i = viewCount - 1; i >= 0; --i) {
        View* view = views[i];
        if (view && view->isClickable() && pointInRect(where, view->getSize()) &&
            view->onFilesDropped(paths, count, kind, where))
            return true;
    }
    return false;
}

void Frame::readCursorPosition(Point& where) {
    ScopedWindowContext context(window);
    if (context.get()) {
        context.get()->readMouseLocation(where);
        return;
    }
    // Without a device the cursor is still known; the window's origin is
    // all a context would add.
    DrawContext bare(nullptr, window);
    bare.readMouseLocation(where);
}

void Frame::beginEdit(int32_t tag) {
    if (!editor) return;
    gestureOpen = true;
    gestureTag = tag;
    if (EffectExt* effect = editor->getEffectExt()) effect->hostBeginEdit(tag);
}

void Frame::endEdit(int32_t tag) {
    if (!editor) return;
    gestureOpen = false;
    if (EffectExt* effect = editor->getEffectExt()) effect->hostEndEdit(tag);
}

bool Frame::windowProcedure(platform::WindowHandle window, const platform::WindowMessage& message) {
    Frame* frame = static_cast<Frame*>(platform::windowUserData(window));
    if (!frame) return false;
    switch (message.kind) {
        case platform::MessageKind::Paint: {
            if (!platform::hasUpdateRegion(window)) return false;
            platform::Device* device = platform::beginPaint(window);
            if (device) {
                if (DrawContext* context = new (std::nothrow) DrawContext(device, window)) {
                    frame->draw(context);
                    delete context;
                }
            }
            platform::endPaint(window, device);
            return true;
        }
        case platform::MessageKind::ButtonDown: {
            ScopedWindowContext context(window);
            // Positions arrive as two unsigned 16-bit halves.
            Point where{message.x & 0xFFFF, message.y & 0xFFFF};
            if (context.get()) frame->onMouseDown(context.get(), where);
            return true;
        }
        case platform::MessageKind::Destroy:
            frame->isOpen = false;
            frame->parentWindow = nullptr;
            return false;
    }
    return false;
}

}  // namespace zelta
