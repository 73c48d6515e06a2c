#pragma once
// The editor of every plug-in: the panel bitmap with one filmstrip knob per
// continuous parameter and a two-state power switch, placed by a layout
// table. It binds the controls to the effect's parameters both ways: a
// control the user moves becomes an automated parameter change, and a
// parameter changed by the host, a program change or the panel moves its
// control at the next idle.
//
// Threads: the host's user-interface thread (the window thread), except
// setParameter, which arrives on whatever thread changes a parameter (the
// audio thread for host automation, a program change, the window thread for
// the panel's own drags).
//
// How the panel follows the effect (the contract every host adapter relies
// on): setParameter never touches the frame, a control or a view, since the
// window thread may be deleting them at that very moment. It only marks the
// parameter in one atomic word (no lock, no allocation, no system call) and
// posts an update. The next idle() on the window thread moves each marked
// control to the value the effect then holds (getParameter), and redraws
// what changed. So: set the effect's parameter (through the plug-in), then
// call idle() from the window thread, and the panel shows it. While the
// panel is closed nothing is marked; open() builds the controls from the
// effect's current values.

#include <array>
#include <atomic>
#include <cstdint>

#include "editor/PanelLayout.h"
#include "gui/ControlListener.h"
#include "gui/GuiEditor.h"

namespace zelta {

class Bitmap;
class Control;
class EffectExt;
class FilmstripKnob;
class OnOffButton;

class PanelEditor : public GuiEditor, public ControlListener {
public:
    PanelEditor(EffectExt* effect, const PanelLayout& layout);
    ~PanelEditor() override;

    // Builds the frame and the controls from the effect's current values;
    // answers 1. Open already: with the same parent window the panel stays as
    // it is; with another one the old panel is closed first, so there is
    // never more than one. Answers 0, and stays closed, when a part cannot
    // be made (memory, or a window in a parent that no longer exists).
    int32_t open(void* parentWindow) override;
    // Safe from inside any host callback the panel makes (a drag's idle
    // request, an automation report): the control that called out notices
    // and returns without touching what went.
    void close() override;
    // Moves the controls the effect changed since the last idle, then does
    // what every editor's idle does.
    void idle() override;
    void update() override;
    // Any thread; lock-free. Marks the parameter for the next idle.
    void setParameter(int32_t index, float value) noexcept override;
    void valueChanged(DrawContext* context, Control* control) override;

    // Draws the whole panel with the current values into pixels (width x
    // height, rows top first, 0x00BBGGRR), without touching the window; opens
    // a window-less frame for it when the editor is closed. false when the
    // size is not the editor's or memory runs out.
    bool renderSnapshot(uint32_t* pixels, int32_t width, int32_t height) noexcept;

    const PanelLayout& getLayout() const { return layout; }
    FilmstripKnob* getKnob(int32_t tag) const;
    OnOffButton* getPowerSwitch() const { return powerSwitch; }
    Bitmap* getPanelBitmap() const { return panelBitmap; }

    // Whether a parameter change is waiting for the next idle.
    bool hasPendingParameters() const { return pendingParameters.load(std::memory_order_relaxed) != 0; }

private:
    // Window thread: moves every marked control to the effect's value.
    void followEffect();
    void closePanel(bool effectAlive);
    Control* controlFor(int32_t tag) const;

    const PanelLayout& layout;
    std::array<FilmstripKnob*, kMaxKnobs> knobs{};
    OnOffButton* powerSwitch = nullptr;
    Bitmap* panelBitmap = nullptr;
    Bitmap* knobStrip = nullptr;
    Bitmap* switchBitmap = nullptr;
    // One bit per parameter (index = bit) changed since the window thread
    // last looked, and whether there is a panel to follow at all. Shared
    // with every thread that changes parameters.
    std::atomic<uint32_t> pendingParameters{0};
    std::atomic<bool> panelOpen{false};
};

}  // namespace zelta
