#pragma once
// Helpers of the Windows-only tests: a top-level window standing in for a
// host's, a message loop that runs until a condition holds, pixels read back
// from a window, and synthetic input through SendInput, as a user's mouse and
// keyboard would give it.

#include <cstdint>
#include <functional>

#include "platform/windows/Win32.h"

namespace zelta::testing {

// A visible top-level window whose client area is width x height, with its
// top-left client corner at (clientX, clientY) on the screen.
inline HWND makeHostWindow(int clientX, int clientY, int width, int height) {
    static const bool registered = [] {
        WNDCLASSA host{};
        host.lpfnWndProc = DefWindowProcA;
        host.hInstance = GetModuleHandleA(nullptr);
        host.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
        host.lpszClassName = "ZeltaTestHost";
        return RegisterClassA(&host) != 0;
    }();
    if (!registered) return nullptr;
    const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    RECT frame{clientX, clientY, clientX + width, clientY + height};
    AdjustWindowRect(&frame, style, FALSE);
    HWND window = CreateWindowExA(0, "ZeltaTestHost", "Zeltavox test host", style, frame.left, frame.top,
                                  frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    if (window) {
        ShowWindow(window, SW_SHOW);
        SetForegroundWindow(window);
    }
    return window;
}

// Dispatches this thread's messages until done() holds or timeoutMs have
// passed; every turn also calls idle (a host's editor timer, say). The
// answer is done()'s last.
inline bool pumpUntil(const std::function<bool()>& done, DWORD timeoutMs, const std::function<void()>& idle = {}) {
    const DWORD start = GetTickCount();
    for (;;) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        if (idle) idle();
        if (done()) return true;
        if (GetTickCount() - start > timeoutMs) return done();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

// Dispatches whatever is pending, for a short while.
inline void pumpFor(DWORD milliseconds) {
    pumpUntil([] { return false; }, milliseconds);
}

// A pixel as shown in the window, 0x00BBGGRR.
inline uint32_t windowPixel(HWND window, int x, int y) {
    HDC device = GetDC(window);
    const COLORREF colour = GetPixel(device, x, y);
    ReleaseDC(window, device);
    return static_cast<uint32_t>(colour);
}

inline bool sendMouse(DWORD flags) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    return SendInput(1, &input, sizeof(input)) == 1;
}

inline bool sendKey(WORD virtualKey, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return SendInput(1, &input, sizeof(input)) == 1;
}

// Moves the cursor to a point of a window's client area.
inline bool moveCursorTo(HWND window, int x, int y) {
    POINT p{x, y};
    ClientToScreen(window, &p);
    return SetCursorPos(p.x, p.y) != FALSE;
}

}  // namespace zelta::testing
