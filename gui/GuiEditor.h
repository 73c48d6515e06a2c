#pragma once
// The base of editors built from this toolkit: the editor's rectangle as the
// host reads it, the Frame the concrete editor makes on open, the idle redraw
// of dirty views, the library's knob mode, and idleWhileTracking, which keeps
// the host and the panel alive while a knob follows a drag.
//
// Threads: the host's user-interface thread, except setParameter, which
// arrives on whatever thread changes a parameter and only posts an update.

#include <cstdint>

#include "frame/EffectEditor.h"
#include "gui/Frame.h"
#include "gui/LivenessGuard.h"

namespace zelta {

class EffectExt;

class GuiEditor : public EffectEditor, public Guarded {
public:
    // Registers with the effect (which then owns the editor).
    explicit GuiEditor(EffectExt* effect);
    // The concrete editor's close deletes the frame; one still present here
    // means the host destroyed the effect without closing the editor, and it
    // goes too, so that its window cannot outlive the editor it calls.
    ~GuiEditor() override;

    // Always 1, with rect's address.
    int32_t getRect(ERect** out) override;
    // Posts an update and keeps the host's window; 0.
    int32_t open(void* parentWindow) override;
    // Handles pending window events, runs a posted update and redraws the
    // dirty views; nothing at all while idleWhileTracking runs.
    void idle() override;
    // Sets the knob mode of every knob of this library; 1.
    int32_t setKnobMode(int32_t mode) override;
    // A parameter changed: posts an update (the concrete editor moves its
    // controls).
    virtual void setParameter(int32_t index, float value) noexcept;
    // A full redraw at once. Nothing in these plug-ins calls it; it stays
    // because it holds its place in the editor's published slot table.
    virtual void draw(void* unused);

    // Called between the polls of a drag: redraws dirty views every time;
    // sleeps 10 ms while less than 100 ms have passed since the host last
    // idled; asks the host to idle and lets one pending paint through at
    // most every 40 to 50 ms.
    void idleWhileTracking();
    static void pause(int32_t milliseconds);

    Frame* getFrame() const { return frame; }
    EffectExt* getEffectExt() const;
    const ERect& getEditorRect() const { return rect; }
    uint32_t getLastIdleTicks() const { return lastIdleTicks; }
    bool isInTrackingIdle() const { return inTrackingIdle; }

protected:
    ERect rect{};
    Frame* frame = nullptr;
    uint32_t lastIdleTicks;
    bool inTrackingIdle = false;
};

}  // namespace zelta
