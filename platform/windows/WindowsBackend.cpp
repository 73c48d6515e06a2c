// The Windows backend: the editor's child window is a real window of the
// host's process, the window class is registered with the system, and the
// system's message loop (the host's) delivers paint and mouse messages to
// the real window procedure below, which hands them to the toolkit's.
//
// Drawing stays in the software device over a per-window pixel surface;
// ending a paint or releasing a device copies the drawn part to the window
// as a device-independent bitmap.

#include <algorithm>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Input.h"
#include "platform/Window.h"
#include "platform/windows/Win32.h"
#include "platform/windows/WindowsBackend.h"

namespace zelta::platform {
namespace {

struct WindowClass {
    std::string name;
    HINSTANCE module;
    WindowProcedure procedure;
};

struct NativeWindow {
    WindowProcedure procedure = nullptr;
    Image surface;
    // The part of the surface being shown, in the system's pixel order. Kept
    // with the window (not per thread): a host may unload the library while
    // its threads live on.
    std::vector<uint32_t> converted;
    // Between beginPaint and endPaint.
    PAINTSTRUCT paint{};
    HDC paintDevice = nullptr;
    // Devices handed out and not yet given back: the surface they draw on
    // stays until the last one is back, even when the window goes first.
    int32_t devicesOut = 0;
    bool destroyed = false;
    windows::DropRegistration drop;
};

// Everything here is this library's own (every plug-in links its own copy)
// and is touched only on the user-interface thread that owns the windows.
std::vector<WindowClass> classes;
std::map<HWND, NativeWindow> windowsByHandle;

HWND nativeOf(WindowHandle window) { return static_cast<HWND>(window); }

// A live window of ours, or null.
NativeWindow* find(WindowHandle window) {
    auto it = windowsByHandle.find(nativeOf(window));
    if (it == windowsByHandle.end() || it->second.destroyed) return nullptr;
    return &it->second;
}

WindowClass* findClass(const char* name, HINSTANCE module) {
    for (WindowClass& c : classes)
        if (c.module == module && lstrcmpiA(c.name.c_str(), name) == 0) return &c;
    return nullptr;
}

// Forgets a destroyed window once no device draws on its surface any more.
void forgetIfUnused(HWND window) {
    auto it = windowsByHandle.find(window);
    if (it != windowsByHandle.end() && it->second.destroyed && it->second.devicesOut == 0)
        windowsByHandle.erase(it);
}

PixelRect intersect(PixelRect a, PixelRect b) {
    PixelRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
    return r.empty() ? PixelRect{} : r;
}

PixelRect unite(PixelRect a, PixelRect b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// Copies area of the window's surface to the device context. The surface
// holds 0x00BBGGRR; a 32-bit device-independent bitmap wants 0x00RRGGBB.
void showPixels(HDC target, NativeWindow& window, PixelRect area) {
    const Image& surface = window.surface;
    std::vector<uint32_t>& converted = window.converted;
    area = intersect(area, PixelRect{0, 0, surface.width(), surface.height()});
    if (!target || area.empty()) return;
    const int32_t width = area.right - area.left;
    const int32_t height = area.bottom - area.top;
    try {
        converted.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    } catch (const std::bad_alloc&) {
        return;
    }
    uint32_t* out = converted.data();
    for (int32_t y = area.top; y < area.bottom; ++y) {
        for (int32_t x = area.left; x < area.right; ++x) {
            const PlatformColor c = surface.pixel(x, y);
            *out++ = ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
        }
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first, as the surface
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(target, area.left, area.top, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                      static_cast<UINT>(height), converted.data(), &info, DIB_RGB_COLORS);
}

// Hands a message to the toolkit's procedure of the window; false when the
// window has none or the procedure asks for the default handling.
bool deliver(HWND window, const WindowMessage& message) {
    NativeWindow* state = find(window);
    if (!state || !state->procedure) return false;
    const WindowProcedure procedure = state->procedure;
    // Nothing may unwind into the system's message dispatch.
    try {
        return procedure(window, message);
    } catch (...) {
        return false;
    }
}

// The window procedure of every class the toolkit registers.
LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            if (deliver(window, {MessageKind::Paint, MouseButton::Left, 0, 0})) return 0;
            break;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN: {
            const MouseButton button = message == WM_LBUTTONDOWN   ? MouseButton::Left
                                       : message == WM_RBUTTONDOWN ? MouseButton::Right
                                                                   : MouseButton::Middle;
            // The position word holds two unsigned 16-bit halves.
            const auto position = static_cast<uint32_t>(lParam);
            const WindowMessage down{MessageKind::ButtonDown, button, static_cast<int32_t>(position & 0xFFFFu),
                                     static_cast<int32_t>(position >> 16)};
            if (deliver(window, down)) return 0;
            break;
        }
        case WM_DESTROY:
            deliver(window, {MessageKind::Destroy, MouseButton::Left, 0, 0});
            // The registration must go while the window still exists.
            windows::withdrawDrop(window);
            break;
        case WM_NCDESTROY: {
            auto it = windowsByHandle.find(window);
            if (it != windowsByHandle.end()) {
                it->second.destroyed = true;
                forgetIfUnused(window);
            }
            break;
        }
        default:
            break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

// ---- windows ---------------------------------------------------------------

bool registerWindowClass(const char* name, void* module, WindowProcedure procedure) {
    if (!name || !procedure) return false;
    const auto instance = static_cast<HINSTANCE>(module);
    if (findClass(name, instance)) return false;
    WNDCLASSA windowClass{};
    // Global, so that windows of the class can be made in any module of the
    // host's process, as hosts that create their editors' windows expect.
    windowClass.style = CS_GLOBALCLASS;
    windowClass.lpfnWndProc = &windowProcedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = name;
    if (RegisterClassA(&windowClass) == 0) return false;
    try {
        classes.push_back({name, instance, procedure});
    } catch (const std::bad_alloc&) {
        UnregisterClassA(name, instance);
        return false;
    }
    return true;
}

void unregisterWindowClass(const char* name, void* module) {
    if (!name) return;
    const auto instance = static_cast<HINSTANCE>(module);
    for (auto it = classes.begin(); it != classes.end(); ++it) {
        if (it->module == instance && lstrcmpiA(it->name.c_str(), name) == 0) {
            classes.erase(it);
            UnregisterClassA(name, instance);
            return;
        }
    }
}

WindowHandle createChildWindow(const char* className, void* module, WindowHandle parent, int32_t width,
                               int32_t height) {
    if (!className || !parent || !IsWindow(nativeOf(parent)) || width <= 0 || height <= 0) return nullptr;
    const auto instance = static_cast<HINSTANCE>(module);
    WindowClass* windowClass = findClass(className, instance);
    if (!windowClass) return nullptr;
    NativeWindow state;
    state.procedure = windowClass->procedure;
    try {
        state.surface = Image(width, height);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    HWND window = CreateWindowExA(0, className, "Window", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                                  nativeOf(parent), nullptr, instance, nullptr);
    if (!window) return nullptr;
    try {
        windowsByHandle[window] = std::move(state);
    } catch (const std::bad_alloc&) {
        DestroyWindow(window);
        return nullptr;
    }
    // A fresh window needs its first paint; the system has already marked it
    // (WS_VISIBLE), the paint message arrives through the host's loop.
    return window;
}

void destroyWindow(WindowHandle window) {
    if (!find(window)) return;
    // Sends WM_DESTROY to the window and then to its children; our window
    // procedure turns each into the toolkit's Destroy.
    DestroyWindow(nativeOf(window));
}

void setWindowUserData(WindowHandle window, void* data) {
    NativeWindow* state = find(window);
    if (!state) return;
    SetWindowLongPtrA(nativeOf(window), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(data));
}

void* windowUserData(WindowHandle window) {
    // Only our windows carry a toolkit pointer; whatever another window keeps
    // in its user data is none of ours.
    if (!find(window)) return nullptr;
    return reinterpret_cast<void*>(GetWindowLongPtrA(nativeOf(window), GWLP_USERDATA));
}

PixelRect windowScreenRect(WindowHandle window) {
    RECT r{};
    if (!window || !GetWindowRect(nativeOf(window), &r)) return {};
    return {static_cast<int32_t>(r.left), static_cast<int32_t>(r.top), static_cast<int32_t>(r.right),
            static_cast<int32_t>(r.bottom)};
}

bool hasUpdateRegion(WindowHandle window) {
    if (!find(window)) return false;
    return GetUpdateRect(nativeOf(window), nullptr, FALSE) != FALSE;
}

Device* beginPaint(WindowHandle window) {
    NativeWindow* state = find(window);
    if (!state || state->paintDevice) return nullptr;
    state->paintDevice = BeginPaint(nativeOf(window), &state->paint);
    if (!state->paintDevice) return nullptr;
    Device* device = new (std::nothrow) Device(state->surface);
    if (device) ++state->devicesOut;
    return device;
}

void endPaint(WindowHandle window, Device* device) {
    auto it = windowsByHandle.find(nativeOf(window));
    if (it == windowsByHandle.end()) {
        delete device;
        return;
    }
    NativeWindow& state = it->second;
    if (device) {
        // What the paint asked for and whatever was drawn beyond it.
        const RECT& asked = state.paint.rcPaint;
        const PixelRect area =
            unite(device->touchedArea(), PixelRect{static_cast<int32_t>(asked.left), static_cast<int32_t>(asked.top),
                                                   static_cast<int32_t>(asked.right), static_cast<int32_t>(asked.bottom)});
        if (!state.destroyed) showPixels(state.paintDevice, state, area);
        delete device;
        --state.devicesOut;
    }
    if (state.paintDevice) {
        if (!state.destroyed) EndPaint(nativeOf(window), &state.paint);
        state.paintDevice = nullptr;
    }
    forgetIfUnused(nativeOf(window));
}

Device* getDevice(WindowHandle window) {
    NativeWindow* state = find(window);
    if (!state) return nullptr;
    Device* device = new (std::nothrow) Device(state->surface);
    if (device) ++state->devicesOut;
    return device;
}

void releaseDevice(WindowHandle window, Device* device) {
    if (!device) return;
    auto it = windowsByHandle.find(nativeOf(window));
    if (it == windowsByHandle.end()) {
        delete device;
        return;
    }
    NativeWindow& state = it->second;
    if (!state.destroyed && !device->touchedArea().empty()) {
        if (HDC target = GetDC(nativeOf(window))) {
            showPixels(target, state, device->touchedArea());
            ReleaseDC(nativeOf(window), target);
        }
    }
    delete device;
    --state.devicesOut;
    forgetIfUnused(nativeOf(window));
}

bool dispatchOnePendingPaint() {
    MSG message;
    if (!PeekMessageA(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) return false;
    DispatchMessageA(&message);
    return true;
}

void pumpWindowEvents() {
    // The host's message loop delivers every message of our windows.
}

// ---- input and time -------------------------------------------------------------

int32_t readButtonsAndModifiers() {
    // The key state reports the physical buttons; with the buttons swapped
    // for a left hand, the logical left button (the one that sent the
    // button-down message) is the physical right one.
    const bool swapped = GetSystemMetrics(SM_SWAPBUTTON) != 0;
    struct Key {
        int virtualKey;
        int32_t bit;
    };
    const Key keys[] = {
        {swapped ? VK_RBUTTON : VK_LBUTTON, kButtonLeft},
        {VK_MBUTTON, kButtonMiddle},
        {swapped ? VK_LBUTTON : VK_RBUTTON, kButtonRight},
        {VK_SHIFT, kModifierShift},
        {VK_CONTROL, kModifierControl},
        {VK_MENU, kModifierAlt},
    };
    int32_t state = 0;
    for (const Key& key : keys)
        if (GetAsyncKeyState(key.virtualKey) & 0x8000) state |= key.bit;
    return state;
}

PixelPoint cursorScreenPosition() {
    POINT p{};
    if (!GetCursorPos(&p)) return {};
    return {static_cast<int32_t>(p.x), static_cast<int32_t>(p.y)};
}

uint32_t tickCount() { return GetTickCount(); }

void sleepMilliseconds(uint32_t milliseconds) { Sleep(milliseconds); }

// ---- shared with the drop half ------------------------------------------------------

namespace windows {

DropRegistration* dropRegistrationOf(WindowHandle window) {
    NativeWindow* state = find(window);
    return state ? &state->drop : nullptr;
}

}  // namespace windows
}  // namespace zelta::platform
