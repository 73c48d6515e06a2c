#include "editor/PanelEditor.h"

#include <algorithm>

#include "frame/EffectExt.h"
#include "gui/Bitmap.h"
#include "gui/FilmstripKnob.h"
#include "gui/KnobMode.h"
#include "gui/OnOffButton.h"
#include "platform/Device.h"
#include "platform/Image.h"

namespace zelta {
namespace {

void release(Bitmap*& bitmap) {
    if (bitmap) bitmap->dropReference();
    bitmap = nullptr;
}

}  // namespace

PanelEditor::PanelEditor(EffectExt* effect, const PanelLayout& layout_) : GuiEditor(effect), layout(layout_) {
    panelBitmap = new Bitmap(kPanelBitmapId);
    rect.top = 0;
    rect.left = 0;
    rect.bottom = static_cast<int16_t>(panelBitmap->getHeight());
    rect.right = static_cast<int16_t>(panelBitmap->getWidth());
}

PanelEditor::~PanelEditor() {
    // A host that deletes the effect with the editor still open: take the
    // window down first so that nothing can reach the controls afterwards.
    close();
    release(panelBitmap);
}

int32_t PanelEditor::open(void* parentWindow) {
    GuiEditor::open(parentWindow);
    setKnobMode(linearKnobMode);
    if (!knobStrip) knobStrip = new Bitmap(kKnobStripBitmapId);
    if (!switchBitmap) switchBitmap = new Bitmap(kSwitchBitmapId);

    frame = new Frame(Rect{0, 0, panelBitmap->getWidth(), panelBitmap->getHeight()},
                      static_cast<platform::WindowHandle>(parentWindow), this);
    frame->setBackground(panelBitmap);

    powerSwitch = new OnOffButton(switchRect(), this, layout.powerTag, switchBitmap);
    frame->addView(powerSwitch);
    powerSwitch->setValue(effect->getParameter(layout.powerTag));

    for (std::size_t i = 0; i < layout.knobs.size(); ++i) {
        const KnobPlacement& placement = layout.knobs[i];
        auto* knob = new FilmstripKnob(knobRect(placement), this, placement.tag, kKnobImages, kKnobImageHeight,
                                       knobStrip, Point{0, 0});
        knobs[i] = knob;
        knob->setValue(effect->getParameter(placement.tag));
        knob->setDefaultValue(placement.resetValue);
        frame->addView(knob);
    }
    return 1;
}

void PanelEditor::close() {
    delete frame;  // deletes the controls, which drop their bitmap references
    frame = nullptr;
    release(knobStrip);
    release(switchBitmap);
    knobs.fill(nullptr);
    powerSwitch = nullptr;
}

void PanelEditor::setParameter(int32_t index, float) {
    if (!frame) return;
    // The control shows what the effect stores, which may differ from what
    // was sent (the phaser keeps its LFO speed at 0.01 or more).
    if (Control* control = controlFor(index)) control->setValue(effect->getParameter(index));
    postUpdate();
}

void PanelEditor::valueChanged(DrawContext* context, Control* control) {
    const int32_t tag = control->getTag();
    if (tag < 0 || tag > layout.powerTag) return;
    static_cast<EffectExt*>(effect)->automateParameter(tag, control->getValue());
    control->redrawIfDirty(context);
}

bool PanelEditor::renderSnapshot(uint32_t* pixels, int32_t width, int32_t height) {
    if (!pixels || width != rect.right - rect.left || height != rect.bottom - rect.top || width <= 0 || height <= 0)
        return false;
    const bool wasOpen = frame != nullptr;
    if (!wasOpen) open(nullptr);
    platform::Image image(width, height);
    {
        platform::Device device(image);
        DrawContext context(&device, nullptr);
        frame->draw(&context);
    }
    if (!wasOpen) close();
    std::copy(image.data().begin(), image.data().end(), pixels);
    return true;
}

FilmstripKnob* PanelEditor::getKnob(int32_t tag) const {
    for (std::size_t i = 0; i < layout.knobs.size(); ++i)
        if (layout.knobs[i].tag == tag) return knobs[i];
    return nullptr;
}

Control* PanelEditor::controlFor(int32_t tag) const {
    if (tag < 0 || tag > layout.powerTag) return nullptr;
    if (tag == layout.powerTag) return powerSwitch;
    return getKnob(tag);
}

Rect PanelEditor::knobRect(const KnobPlacement& placement) const {
    return Rect{placement.x, kKnobTop, placement.x + knobStrip->getWidth(), kKnobBottom};
}

Rect PanelEditor::switchRect() const {
    return Rect{layout.switchX, layout.switchY, layout.switchX + switchBitmap->getWidth(),
                layout.switchY + switchBitmap->getHeight() / 2};
}

}  // namespace zelta
