// The offscreen backend: every platform call of the toolkit, served from
// memory. Single-threaded like the user-interface thread it stands in for;
// the windows remember the thread that made them, so that paint dispatch
// keeps to "this thread's windows".

#include <cstring>
#include <deque>
#include <map>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/Clock.h"
#include "platform/FileDrop.h"
#include "platform/Input.h"
#include "platform/Window.h"
#include "platform/offscreen/Offscreen.h"

namespace zelta::platform {
namespace {

// One registered class. findClass matches both name and module, so several libraries can each
// register the same name.
struct WindowClass {
    std::string name;
    void* module;
    WindowProcedure procedure;
};

// Everything the backend knows about one window. Host windows have parent 0 and no procedure.
struct WindowState {
    uintptr_t parent = 0;
    std::string className;
    WindowProcedure procedure = nullptr;
    int32_t screenX = 0;
    int32_t screenY = 0;
    Image surface;
    void* userData = nullptr;
    // Set at child creation and by invalidate. Cleared by beginPaint or by a paint the procedure
    // declines.
    bool needsPaint = false;
    // Stops a second destroyWindow on this window while its Destroy message and its children are
    // handled. It also keeps paint dispatch away from the window.
    bool destroying = false;
    DropReceiver* dropReceiver = nullptr;
    // The creating thread. dispatchOnePendingPaint paints only windows of the calling thread.
    std::thread::id thread;
};

struct PostedMessage {
    uintptr_t window;
    WindowMessage message;
};

// Bound on drawnAreas: at the bound, the oldest entry is dropped before a new one is added.
constexpr size_t kDrawnAreasKept = 256;

// All backend state in one value, so reset() can replace it at once.
struct Backend {
    std::vector<WindowClass> classes;
    std::map<uintptr_t, WindowState> windows;  // ordered by creation
    // Ids start at 0x1000 and grow by 0x10, so no handle is null, and 0 can mean "no parent".
    uintptr_t nextId = 0x1000;
    int32_t registrations = 0;
    int32_t devices = 0;
    int32_t devicesHandedOut = 0;
    std::vector<PixelRect> drawnAreas;
    int32_t paints = 0;
    std::deque<PostedMessage> posted;
    // Starts as one all-zero step, so polls before any script read no buttons at (0, 0).
    std::vector<offscreen::InputStep> script{{0, 0, 0}};
    size_t step = 0;
    int32_t polls = 0;
    uint32_t ticks = 0;
    uint32_t slept = 0;
    int32_t sleeps = 0;
    std::map<std::string, std::string> shortcuts;
};

// A function-local static, built on first use, so it exists whenever any platform call runs.
Backend& backend() {
    static Backend state;
    return state;
}

uintptr_t idOf(WindowHandle window) { return reinterpret_cast<uintptr_t>(window); }
WindowHandle handleOf(uintptr_t id) { return reinterpret_cast<WindowHandle>(id); }

// Null for unknown or destroyed handles; every public call relies on this to do nothing. Map nodes
// do not move, so the pointer survives other insertions, but not erasure of this window.
WindowState* find(WindowHandle window) {
    auto it = backend().windows.find(idOf(window));
    return it == backend().windows.end() ? nullptr : &it->second;
}

WindowClass* findClass(const char* name, void* module) {
    for (WindowClass& c : backend().classes)
        if (c.name == name && c.module == module) return &c;
    return nullptr;
}

// Delivers a message to the window's procedure; false when there is none or
// it asked for default handling (which, for a paint, validates the window).
bool deliver(uintptr_t id, const WindowMessage& message) {
    // The procedure is copied before the call, and the window is looked up again afterwards,
    // because the procedure may destroy the window.
    WindowState* state = find(handleOf(id));
    if (!state || !state->procedure) return false;
    WindowProcedure procedure = state->procedure;
    // Counted before the call, so a paint the procedure declines still counts.
    if (message.kind == MessageKind::Paint) ++backend().paints;
    const bool handled = procedure(handleOf(id), message);
    // Default handling of a declined paint validates the window, if the window still exists.
    if (!handled && message.kind == MessageKind::Paint) {
        if (WindowState* still = find(handleOf(id))) still->needsPaint = false;
    }
    return handled;
}

// Serves a test's file list to a receiver. A null list stands for dragged data without a file
// list, so fileCount answers -1.
class OffscreenDropData : public DropData {
public:
    explicit OffscreenDropData(const std::vector<offscreen::DroppedFile>* files) : files(files) {}
    int32_t fileCount() override { return files ? static_cast<int32_t>(files->size()) : -1; }
    bool fileName(int32_t index, char* buffer, size_t capacity) override {
        if (!files || index < 0 || static_cast<size_t>(index) >= files->size()) return false;
        const offscreen::DroppedFile& file = (*files)[static_cast<size_t>(index)];
        // The name plus its terminator must fit: a 5-character name needs capacity 6.
        if (!file.readable || file.name.size() + 1 > capacity) return false;
        std::memcpy(buffer, file.name.c_str(), file.name.size() + 1);
        return true;
    }

private:
    const std::vector<offscreen::DroppedFile>* files;
};

}  // namespace

// ---- windows ---------------------------------------------------------------

bool registerWindowClass(const char* name, void* module, WindowProcedure procedure) {
    // Refuses a null name or procedure, and a name this module already registered.
    if (!name || !procedure || findClass(name, module)) return false;
    backend().classes.push_back({name, module, procedure});
    // Counts only successful registrations.
    ++backend().registrations;
    return true;
}

// Windows already created keep the procedure they copied, so they still receive messages after
// their class is gone.
void unregisterWindowClass(const char* name, void* module) {
    auto& classes = backend().classes;
    for (auto it = classes.begin(); it != classes.end(); ++it) {
        if (it->name == name && it->module == module) {
            classes.erase(it);
            return;
        }
    }
}

WindowHandle createChildWindow(const char* className, void* module, WindowHandle parent, int32_t width,
                               int32_t height) {
    if (!className) return nullptr;
    WindowClass* windowClass = findClass(className, module);
    WindowState* parentState = find(parent);
    // The parent must exist. The child takes the parent's screen position, since it sits at (0, 0)
    // inside it.
    if (!windowClass || !parentState) return nullptr;
    WindowState state;
    state.parent = idOf(parent);
    state.className = className;
    state.procedure = windowClass->procedure;
    state.screenX = parentState->screenX;
    state.screenY = parentState->screenY;
    state.needsPaint = true;
    state.thread = std::this_thread::get_id();
    // Allocation of the pixels may throw. On failure null is returned before any id is taken.
    try {
        state.surface = Image(width, height);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    const uintptr_t id = backend().nextId;
    backend().nextId += 0x10;
    backend().windows.emplace(id, std::move(state));
    return handleOf(id);
}

void destroyWindow(WindowHandle window) {
    WindowState* state = find(window);
    // destroying makes a nested destroyWindow from a Destroy handler return at once.
    if (!state || state->destroying) return;
    state->destroying = true;
    const uintptr_t id = idOf(window);
    // As on Windows: the window hears of it first, then its children.
    deliver(id, {MessageKind::Destroy, MouseButton::Left, 0, 0});
    // childrenOf returns a copy, so the recursion may erase windows while the loop walks it.
    for (WindowHandle child : offscreen::childrenOf(window)) destroyWindow(child);
    // Looked up again after the procedures ran. The receiver's reference is dropped before the
    // state is erased.
    if (WindowState* still = find(window)) {
        if (DropReceiver* receiver = std::exchange(still->dropReceiver, nullptr)) receiver->release();
    }
    backend().windows.erase(id);
}

void setWindowUserData(WindowHandle window, void* data) {
    if (WindowState* state = find(window)) state->userData = data;
}

void* windowUserData(WindowHandle window) {
    WindowState* state = find(window);
    return state ? state->userData : nullptr;
}

// Half-open rectangle: a window at (100, 50) sized 300 x 200 gives {100, 50, 400, 250}. An unknown
// window gives an empty rectangle.
PixelRect windowScreenRect(WindowHandle window) {
    WindowState* state = find(window);
    if (!state) return {};
    return {state->screenX, state->screenY, state->screenX + state->surface.width(),
            state->screenY + state->surface.height()};
}

bool hasUpdateRegion(WindowHandle window) {
    WindowState* state = find(window);
    return state && state->needsPaint;
}

Device* beginPaint(WindowHandle window) {
    WindowState* state = find(window);
    if (!state) return nullptr;
    // Validated before drawing, even when no device can be allocated. An invalidate made during
    // the paint therefore stays pending.
    state->needsPaint = false;
    // The device draws straight into the window's surface, so it must be released before the
    // window is destroyed.
    Device* device = new (std::nothrow) Device(state->surface);
    if (device) {
        // devices counts devices in use; devicesHandedOut only ever grows until reset.
        ++backend().devices;
        ++backend().devicesHandedOut;
    }
    return device;
}

// Validation already happened in beginPaint, so ending a paint only releases the device.
void endPaint(WindowHandle window, Device* device) { releaseDevice(window, device); }

Device* getDevice(WindowHandle window) {
    WindowState* state = find(window);
    if (!state) return nullptr;
    Device* device = new (std::nothrow) Device(state->surface);
    if (device) {
        ++backend().devices;
        ++backend().devicesHandedOut;
    }
    return device;
}

// The window argument is not used; the touched area comes from the device itself.
void releaseDevice(WindowHandle, Device* device) {
    if (!device) return;
    // What a real window system would be shown: the part the device drew.
    // Only the most recent areas are kept, so a long run stays small.
    std::vector<PixelRect>& drawn = backend().drawnAreas;
    // At 256 entries the oldest is dropped, so the latest 256 remain.
    if (drawn.size() >= kDrawnAreasKept) drawn.erase(drawn.begin());
    // Recorded even when empty, so each release leaves exactly one entry.
    drawn.push_back(device->touchedArea());
    delete device;
    --backend().devices;
}

// Windows are scanned in id order, so the oldest pending window is painted first.
bool dispatchOnePendingPaint() {
    const std::thread::id self = std::this_thread::get_id();
    for (auto& [id, state] : backend().windows) {
        if (state.needsPaint && state.procedure && state.thread == self && !state.destroying) {
            // The procedure's answer is ignored; the paint counts as dispatched either way.
            deliver(id, {MessageKind::Paint, MouseButton::Left, 0, 0});
            return true;
        }
    }
    return false;
}

void pumpWindowEvents() {
    // Messages posted while pumping wait for the next pump.
    std::deque<PostedMessage> pending;
    // Swapping out the queue means a message posted during delivery waits for the next pump.
    pending.swap(backend().posted);
    while (!pending.empty()) {
        const PostedMessage next = pending.front();
        pending.pop_front();
        deliver(next.window, next.message);
    }
    // Runs until no window of this thread is pending. A paint handler must therefore validate
    // through beginPaint or decline the message, or its window stays pending.
    while (dispatchOnePendingPaint()) {
    }
}

// ---- input and time -------------------------------------------------------------

int32_t readButtonsAndModifiers() {
    Backend& b = backend();
    // The first poll after a script reads step 0. Each later poll advances one step and stops at
    // the last. With steps A and B, polls read A, B, B, and so on.
    if (b.polls > 0 && b.step + 1 < b.script.size()) ++b.step;
    ++b.polls;
    return b.script[b.step].buttons;
}

PixelPoint cursorScreenPosition() {
    // Reads the current step without advancing, so a cursor read after a poll gives that poll's
    // position.
    const offscreen::InputStep& s = backend().script[backend().step];
    return {s.x, s.y};
}

uint32_t tickCount() { return backend().ticks; }

// No real wait: the scripted clock jumps ahead, wrapping modulo 2^32 like any uint32_t sum.
void sleepMilliseconds(uint32_t milliseconds) {
    backend().ticks += milliseconds;
    backend().slept += milliseconds;
    ++backend().sleeps;
}

// ---- file drop --------------------------------------------------------------------

bool registerDropReceiver(WindowHandle window, DropReceiver* receiver) {
    WindowState* state = find(window);
    if (!state || !receiver || state->dropReceiver) return false;
    // The backend's own reference. It is released by revoke, by window destruction or by reset.
    receiver->addReference();
    state->dropReceiver = receiver;
    return true;
}

void revokeDropReceiver(WindowHandle window) {
    WindowState* state = find(window);
    if (!state) return;
    // The field is cleared before release, so a release that deletes the receiver leaves no
    // pointer to it behind.
    if (DropReceiver* receiver = std::exchange(state->dropReceiver, nullptr)) receiver->release();
}

bool resolveShellLink(char* path, size_t capacity) {
    if (!path) return false;
    // Exact string match against addShortcut entries. The target must fit with its terminator, or
    // path is left as it was.
    auto it = backend().shortcuts.find(path);
    if (it == backend().shortcuts.end() || it->second.size() + 1 > capacity) return false;
    std::memcpy(path, it->second.c_str(), it->second.size() + 1);
    return true;
}

// ---- test controls ------------------------------------------------------------------

namespace offscreen {

void reset() {
    // Receivers hold a reference from registration, so they are released before their windows are
    // forgotten.
    for (auto& [id, state] : backend().windows) {
        if (state.dropReceiver) state.dropReceiver->release();
    }
    // Assigning a fresh Backend drops windows, classes, queue, script and shortcuts, and returns
    // counters and clock to 0.
    backend() = Backend{};
}

WindowHandle createHostWindow(int32_t screenX, int32_t screenY, int32_t width, int32_t height) {
    // No class, no procedure, parent 0 and no pending paint, so paint dispatch always skips host
    // windows.
    WindowState state;
    state.screenX = screenX;
    state.screenY = screenY;
    state.surface = Image(width, height);
    state.thread = std::this_thread::get_id();
    const uintptr_t id = backend().nextId;
    backend().nextId += 0x10;
    backend().windows.emplace(id, std::move(state));
    return handleOf(id);
}

bool windowExists(WindowHandle window) { return find(window) != nullptr; }

WindowHandle parentOf(WindowHandle window) {
    WindowState* state = find(window);
    // A host window answers null, since its parent id is 0.
    return state ? handleOf(state->parent) : nullptr;
}

std::vector<WindowHandle> childrenOf(WindowHandle window) {
    std::vector<WindowHandle> children;
    // Direct children only, in creation order. Called with null, it lists the windows whose parent
    // is 0, the host windows.
    for (auto& [id, state] : backend().windows)
        if (state.parent == idOf(window)) children.push_back(handleOf(id));
    return children;
}

std::string classNameOf(WindowHandle window) {
    WindowState* state = find(window);
    return state ? state->className : std::string();
}

const Image* surfaceOf(WindowHandle window) {
    WindowState* state = find(window);
    // The pointer stays valid until the window is destroyed or reset runs.
    return state ? &state->surface : nullptr;
}

int32_t devicesInUse() { return backend().devices; }
int32_t devicesHandedOut() { return backend().devicesHandedOut; }
std::vector<PixelRect> drawnAreas() { return backend().drawnAreas; }
void clearDrawnAreas() { backend().drawnAreas.clear(); }

// True if any module registered the name.
bool isClassRegistered(const std::string& name) {
    for (const WindowClass& c : backend().classes)
        if (c.name == name) return true;
    return false;
}

int32_t classRegistrations() { return backend().registrations; }

void invalidate(WindowHandle window) {
    if (WindowState* state = find(window)) state->needsPaint = true;
}

// Delivered at once, whether or not the window needs painting. An unknown window answers false.
bool sendPaint(WindowHandle window) { return deliver(idOf(window), {MessageKind::Paint, MouseButton::Left, 0, 0}); }

bool sendButtonDown(WindowHandle window, MouseButton button, int32_t x, int32_t y) {
    return deliver(idOf(window), {MessageKind::ButtonDown, button, x, y});
}

void postButtonDown(WindowHandle window, MouseButton button, int32_t x, int32_t y) {
    // The window is not checked until delivery; a press for a window gone by then is dropped.
    backend().posted.push_back({idOf(window), {MessageKind::ButtonDown, button, x, y}});
}

int32_t paintsDelivered() { return backend().paints; }

void scriptInput(std::vector<InputStep> steps) {
    // An empty script becomes one all-zero step, so there is always a current step to read.
    if (steps.empty()) steps.push_back({0, 0, 0});
    backend().script = std::move(steps);
    // Rewinding step and polls makes the next poll read step 0 again.
    backend().step = 0;
    backend().polls = 0;
}

void setInput(int32_t buttons, int32_t x, int32_t y) { scriptInput({{buttons, x, y}}); }

int32_t inputPolls() { return backend().polls; }

// Sets the clock only; the sleep totals are unchanged.
void setTickCount(uint32_t ticks) { backend().ticks = ticks; }
uint32_t sleptMilliseconds() { return backend().slept; }
int32_t sleepCalls() { return backend().sleeps; }

bool hasDropReceiver(WindowHandle window) {
    WindowState* state = find(window);
    return state && state->dropReceiver;
}

bool dropFiles(WindowHandle window, const std::vector<DroppedFile>& files, PixelPoint screen, uint32_t* effect) {
    WindowState* state = find(window);
    if (!state || !state->dropReceiver) return false;
    DropReceiver* receiver = state->dropReceiver;
    // Balanced by the release below, so a receiver revoked during the drop outlives the call.
    receiver->addReference();  // the drag loop holds the receiver while it works
    OffscreenDropData data(&files);
    // The offered effects are kDropEffectMove plus bit value 1. The receiver narrows them in
    // dragEnter.
    uint32_t chosen = kDropEffectMove | 1u;
    receiver->dragEnter(&data, 0, screen, &chosen);
    if (effect) *effect = chosen;
    // drop starts from dragEnter's choice; the receiver's answer to drop is not reported.
    uint32_t dropEffect = chosen;
    receiver->drop(&data, 0, screen, &dropEffect);
    receiver->release();
    return true;
}

uint32_t dragOverWithoutFiles(WindowHandle window, PixelPoint screen) {
    WindowState* state = find(window);
    if (!state || !state->dropReceiver) return 0;
    DropReceiver* receiver = state->dropReceiver;
    receiver->addReference();
    OffscreenDropData data(nullptr);
    // Nothing is offered. The value left after dragOver is returned, and dragLeave ends the drag
    // without a drop.
    uint32_t effect = 0;
    receiver->dragEnter(&data, 0, screen, &effect);
    receiver->dragOver(0, screen, &effect);
    receiver->dragLeave();
    receiver->release();
    return effect;
}

// A second call for the same path replaces its target.
void addShortcut(const std::string& path, const std::string& target) { backend().shortcuts[path] = target; }

}  // namespace offscreen
}  // namespace zelta::platform
