/*
 * Default editor behaviour: registering with the effect, reporting no size, remembering the parent
 * window, and turning a pending update flag into one update() call.
 */
#include "frame/EffectEditor.h"

#include "frame/EffectBase.h"

namespace zelta {

EffectEditor::EffectEditor(EffectBase* effect_) : effect(effect_) {
    if (effect) effect->setEditor(this);
}

int32_t EffectEditor::getRect(ERect** rect) {
    if (rect) *rect = nullptr;
    return 0;
}

int32_t EffectEditor::open(void* parent) {
    parentWindow = parent;
    return 0;
}

void EffectEditor::idle() {
    // The flag is cleared before update(), so a postUpdate() made while update() runs stays set
    // for the next idle().
    if (updatePending.load(std::memory_order_relaxed)) {
        updatePending.store(0, std::memory_order_relaxed);
        update();
    }
}

int32_t EffectEditor::onKeyDown(KeyCode) { return -1; }
int32_t EffectEditor::onKeyUp(KeyCode) { return -1; }
int32_t EffectEditor::setKnobMode(int32_t) { return 0; }

}  // namespace zelta
