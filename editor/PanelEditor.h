#pragma once
// The editor of every plug-in: the panel bitmap with one filmstrip knob per
// continuous parameter and a two-state power switch, placed by a layout
// table. It binds the controls to the effect's parameters both ways: a
// control the user moves becomes an automated parameter change, and a
// parameter changed by the host, a program change or the panel moves its
// control at the next idle.
//
// Threads: the host's user-interface thread, except setParameter, which
// arrives on whatever thread changes a parameter and only stores the
// control's value and posts an update.

#include <array>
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
    // always answers 1 (the panel opens even without artwork).
    int32_t open(void* parentWindow) override;
    void close() override;
    void setParameter(int32_t index, float value) override;
    void valueChanged(DrawContext* context, Control* control) override;

    // Draws the whole panel with the current values into pixels (width x
    // height, rows top first, 0x00BBGGRR), without touching the window; opens
    // a window-less frame for it when the editor is closed. false when the
    // size is not the editor's.
    bool renderSnapshot(uint32_t* pixels, int32_t width, int32_t height);

    const PanelLayout& getLayout() const { return layout; }
    FilmstripKnob* getKnob(int32_t tag) const;
    OnOffButton* getPowerSwitch() const { return powerSwitch; }
    Bitmap* getPanelBitmap() const { return panelBitmap; }

private:
    Rect knobRect(const KnobPlacement& placement) const;
    Rect switchRect() const;
    Control* controlFor(int32_t tag) const;

    const PanelLayout& layout;
    std::array<FilmstripKnob*, kMaxKnobs> knobs{};
    OnOffButton* powerSwitch = nullptr;
    Bitmap* panelBitmap = nullptr;
    Bitmap* knobStrip = nullptr;
    Bitmap* switchBitmap = nullptr;
};

}  // namespace zelta
