#include "editor/PanelEditor.h"

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

#include "frame/EffectExt.h"
#include "gui/Bitmap.h"
#include "gui/FilmstripKnob.h"
#include "gui/KnobMode.h"
#include "gui/OnOffButton.h"
#include "platform/Device.h"
#include "platform/Image.h"
#include "platform/Window.h"

namespace zelta {
namespace {

void release(Bitmap*& bitmap) {
    if (bitmap) bitmap->dropReference();
    bitmap = nullptr;
}

// Holds the one reference a new bitmap comes with until release().
class BitmapHolder {
public:
    explicit BitmapHolder(Bitmap* bitmap_) : bitmap(bitmap_) {}
    ~BitmapHolder() {
        if (bitmap) bitmap->dropReference();
    }
    BitmapHolder(const BitmapHolder&) = delete;
    BitmapHolder& operator=(const BitmapHolder&) = delete;
    Bitmap* get() const { return bitmap; }
    Bitmap* release() { return std::exchange(bitmap, nullptr); }

private:
    Bitmap* bitmap;
};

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
    // The effect is being destroyed, so the host hears nothing more of it.
    closePanel(false);
    release(panelBitmap);
}

int32_t PanelEditor::open(void* parentWindow) {
    if (frame) {
        // Hosts that send the open request twice mean the panel they have,
        // as long as its window still exists (asked of the system: the host
        // may have destroyed its own window just before).
        if (frame->getParentWindow() == parentWindow && frame->isWindowOpen() &&
            !platform::windowScreenRect(frame->getWindow()).empty())
            return 1;
        close();
    }
    // From here on every parameter change is marked, so a change that comes
    // while the controls are being built is shown at the first idle.
    pendingParameters.store(0, std::memory_order_relaxed);
    panelOpen.store(true, std::memory_order_relaxed);
    try {
        // Everything is built into owners of its own first and handed to the
        // editor only once the whole panel stands; anything that fails on
        // the way takes what was built with it.
        BitmapHolder strip(new Bitmap(kKnobStripBitmapId));
        BitmapHolder lever(new Bitmap(kSwitchBitmapId));
        auto newFrame = std::make_unique<Frame>(Rect{0, 0, panelBitmap->getWidth(), panelBitmap->getHeight()},
                                                static_cast<platform::WindowHandle>(parentWindow), this);
        // A parent that no longer exists (the host destroyed it already).
        if (parentWindow && !newFrame->getWindow()) throw std::bad_alloc();
        newFrame->setBackground(panelBitmap);

        auto newSwitch = std::make_unique<OnOffButton>(
            Rect{layout.switchX, layout.switchY, layout.switchX + lever.get()->getWidth(),
                 layout.switchY + lever.get()->getHeight() / 2},
            this, layout.powerTag, lever.get());
        if (!newFrame->addView(newSwitch.get())) throw std::bad_alloc();
        OnOffButton* addedSwitch = newSwitch.release();
        addedSwitch->setValue(effect->getParameter(layout.powerTag));

        std::array<FilmstripKnob*, kMaxKnobs> addedKnobs{};
        for (std::size_t i = 0; i < layout.knobs.size(); ++i) {
            const KnobPlacement& placement = layout.knobs[i];
            auto knob = std::make_unique<FilmstripKnob>(
                Rect{placement.x, kKnobTop, placement.x + strip.get()->getWidth(), kKnobBottom}, this, placement.tag,
                kKnobImages, kKnobImageHeight, strip.get(), Point{0, 0});
            knob->setValue(effect->getParameter(placement.tag));
            knob->setDefaultValue(placement.resetValue);
            if (!newFrame->addView(knob.get())) throw std::bad_alloc();
            addedKnobs[i] = knob.release();
        }

        GuiEditor::open(parentWindow);
        setKnobMode(linearKnobMode);
        knobStrip = strip.release();
        switchBitmap = lever.release();
        frame = newFrame.release();
        powerSwitch = addedSwitch;
        knobs = addedKnobs;
        return 1;
    } catch (...) {
        panelOpen.store(false, std::memory_order_relaxed);
        pendingParameters.store(0, std::memory_order_relaxed);
        return 0;
    }
}

void PanelEditor::close() { closePanel(true); }

void PanelEditor::closePanel(bool effectAlive) {
    panelOpen.store(false, std::memory_order_relaxed);
    // Taken out of the editor before anything is called, so that a host
    // closing the editor again from inside the call below finds it closed.
    Frame* doomed = std::exchange(frame, nullptr);
    knobs.fill(nullptr);
    powerSwitch = nullptr;
    // Closed from inside the idle request of a drag: the idle that made the
    // request never gets back to the editor to clear this.
    inTrackingIdle = false;
    // Closed in the middle of a drag: the host hears the gesture end, as the
    // knob that began it cannot tell it any more.
    const bool endGesture = doomed && effectAlive && doomed->hasOpenGesture();
    const int32_t gestureTag = doomed ? doomed->getOpenGestureTag() : 0;
    delete doomed;  // deletes the controls, which drop their bitmap references
    release(knobStrip);
    release(switchBitmap);
    pendingParameters.store(0, std::memory_order_relaxed);
    // Last: the host may do anything inside this call, deleting the plug-in
    // included.
    if (endGesture) static_cast<EffectExt*>(effect)->hostEndEdit(gestureTag);
}

void PanelEditor::setParameter(int32_t index, float) noexcept {
    if (!panelOpen.load(std::memory_order_relaxed)) return;
    if (index >= 0 && index <= layout.powerTag && index < 32) {
        // Release, so that the window thread, which takes the word with
        // acquire, reads the value the effect stored before this mark (and
        // not an older one) on every processor.
        pendingParameters.fetch_or(uint32_t{1} << index, std::memory_order_release);
    }
    postUpdate();
}

void PanelEditor::followEffect() {
    const uint32_t pending = pendingParameters.exchange(0, std::memory_order_acquire);
    if (pending == 0) return;
    for (int32_t tag = 0; tag <= layout.powerTag && tag < 32; ++tag) {
        // The control shows what the effect stores, which may differ from
        // what was sent (the phaser keeps its LFO speed at 0.01 or more).
        if ((pending & (uint32_t{1} << tag)) != 0)
            if (Control* control = controlFor(tag)) control->setValue(effect->getParameter(tag));
    }
}

void PanelEditor::idle() {
    // The marks are taken at every idle, whether or not the update flag was
    // seen: both are relaxed, and a mark must never wait for another change.
    if (!inTrackingIdle) followEffect();
    GuiEditor::idle();
}

void PanelEditor::update() { followEffect(); }

void PanelEditor::valueChanged(DrawContext* context, Control* control) {
    const int32_t tag = control->getTag();
    if (tag < 0 || tag > layout.powerTag) return;
    // The automation report calls the host, which may close the editor.
    LivenessGuard guard(frame);
    static_cast<EffectExt*>(effect)->automateParameter(tag, control->getValue());
    if (!guard.alive()) return;
    // The panel's own change shows at once, as the effect stored it.
    followEffect();
    control->redrawIfDirty(context);
}

bool PanelEditor::renderSnapshot(uint32_t* pixels, int32_t width, int32_t height) noexcept {
    if (!pixels || width != rect.right - rect.left || height != rect.bottom - rect.top || width <= 0 || height <= 0)
        return false;
    const bool wasOpen = frame != nullptr;
    bool drawn = false;
    try {
        platform::Image image(width, height);
        if (wasOpen) followEffect();
        if (wasOpen || open(nullptr) == 1) {
            {
                platform::Device device(image);
                DrawContext context(&device, nullptr);
                frame->draw(&context);
            }
            std::copy(image.data().begin(), image.data().end(), pixels);
            drawn = true;
        }
    } catch (...) {
        drawn = false;
    }
    if (!wasOpen) close();
    return drawn;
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

}  // namespace zelta
