#pragma once
// Controls of the offscreen backend, for tests and tools: windows are pixel
// surfaces in memory, messages are injected, and the mouse, the keyboard
// modifiers and the clock follow a script instead of the hardware.
//
// Input script: every call of readButtonsAndModifiers() is one poll and moves
// to the next step; the cursor reads the current step's position. The first
// poll after scriptInput() reads step 0; after the last step the last one
// stays. Sleeping advances the scripted clock by the time slept.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/FileDrop.h"
#include "platform/Image.h"
#include "platform/Window.h"

namespace zelta::platform::offscreen {

// Forgets every window, class, queued message, shortcut and script, and sets
// the clock to 0; for a clean start between tests.
void reset();

// A window standing in for the host's: top-level at a screen position, with
// no window procedure of its own.
WindowHandle createHostWindow(int32_t screenX, int32_t screenY, int32_t width, int32_t height);

bool windowExists(WindowHandle window);
WindowHandle parentOf(WindowHandle window);
std::vector<WindowHandle> childrenOf(WindowHandle window);
std::string classNameOf(WindowHandle window);
// The window's pixels; null for unknown windows.
const Image* surfaceOf(WindowHandle window);
// Devices handed out and not given back yet.
int32_t devicesInUse();
// Devices handed out (for painting or drawing) since the last reset.
int32_t devicesHandedOut();
// The area each device given back had drawn into (empty when it drew
// nothing), oldest first: what a window system would have to show anew. The
// latest 256 are kept, since the last reset or clearDrawnAreas().
std::vector<PixelRect> drawnAreas();
void clearDrawnAreas();

bool isClassRegistered(const std::string& name);
// Successful registerWindowClass calls since the last reset.
int32_t classRegistrations();

// Marks the whole window as needing a paint.
void invalidate(WindowHandle window);
// Deliver a message now, as the system would; the procedure's answer.
bool sendPaint(WindowHandle window);
bool sendButtonDown(WindowHandle window, MouseButton button, int32_t x, int32_t y);
// Queue a button press for the next pumpWindowEvents().
void postButtonDown(WindowHandle window, MouseButton button, int32_t x, int32_t y);
// Paint messages delivered to window procedures since the last reset.
int32_t paintsDelivered();

struct InputStep {
    int32_t buttons;  // kButton* | kModifier* bits
    int32_t x;        // cursor, screen coordinates
    int32_t y;
};
void scriptInput(std::vector<InputStep> steps);
// A constant state: a script of one step.
void setInput(int32_t buttons, int32_t x, int32_t y);
// readButtonsAndModifiers() calls since the last script was set.
int32_t inputPolls();

void setTickCount(uint32_t ticks);
uint32_t sleptMilliseconds();
int32_t sleepCalls();

struct DroppedFile {
    std::string name;
    bool readable = true;
};
bool hasDropReceiver(WindowHandle window);
// Drags files over the window and drops them at a screen position, as the
// system's drag-and-drop loop would: dragEnter, then drop. false when the
// window has no receiver. effect receives the receiver's answer to dragEnter.
bool dropFiles(WindowHandle window, const std::vector<DroppedFile>& files, PixelPoint screen,
               uint32_t* effect = nullptr);
// Drags data that carries no file list over the window; the effect chosen.
uint32_t dragOverWithoutFiles(WindowHandle window, PixelPoint screen);

// A shortcut file and its target, for resolveShellLink().
void addShortcut(const std::string& path, const std::string& target);

}  // namespace zelta::platform::offscreen
