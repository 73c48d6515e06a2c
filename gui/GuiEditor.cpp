#include "gui/GuiEditor.h"

#include "frame/EffectExt.h"
#include "gui/KnobMode.h"
#include "platform/Clock.h"
#include "platform/Window.h"

namespace zelta {
namespace {

// During a drag: sleep between polls until the host has been idle this long
// ago, and ask it to idle again once this much time has passed (counting the
// sleep).
constexpr uint32_t kSleepUntilMs = 100;
constexpr uint32_t kPollSleepMs = 10;
constexpr uint32_t kHostIdleEveryMs = 50;

}  // namespace

GuiEditor::GuiEditor(EffectExt* effect_) : EffectEditor(effect_), lastIdleTicks(platform::tickCount()) {}

GuiEditor::~GuiEditor() {
    retireGuards();
    delete frame;
    frame = nullptr;
}

EffectExt* GuiEditor::getEffectExt() const {
    // Constructed from an EffectExt, so the base pointer is one.
    return static_cast<EffectExt*>(effect);
}

int32_t GuiEditor::getRect(ERect** out) {
    if (out) *out = &rect;
    return 1;
}

int32_t GuiEditor::open(void* parent) {
    postUpdate();
    parentWindow = parent;
    return 0;
}

void GuiEditor::idle() {
    if (inTrackingIdle) return;
    // The events may reach a control whose callbacks end in the host
    // deleting this editor.
    LivenessGuard guard(this);
    platform::pumpWindowEvents();
    if (!guard.alive()) return;
    if (updatePending.load(std::memory_order_relaxed)) {
        updatePending.store(0, std::memory_order_relaxed);
        update();
    }
    if (frame) frame->redrawDirtyViews();
}

int32_t GuiEditor::setKnobMode(int32_t mode) {
    setGlobalKnobMode(mode);
    return 1;
}

void GuiEditor::setParameter(int32_t, float) noexcept { postUpdate(); }

void GuiEditor::draw(void*) {
    if (frame) frame->drawNow(nullptr);
}

void GuiEditor::pause(int32_t milliseconds) {
    if (milliseconds > 0) platform::sleepMilliseconds(static_cast<uint32_t>(milliseconds));
}

void GuiEditor::idleWhileTracking() {
    inTrackingIdle = true;
    uint32_t now = platform::tickCount();
    if (updatePending.load(std::memory_order_relaxed)) {
        updatePending.store(0, std::memory_order_relaxed);
        update();
    }
    if (frame) frame->redrawDirtyViews();
    // Unsigned 32-bit comparisons, as the tick count wraps.
    if (now < lastIdleTicks + kSleepUntilMs) {
        pause(static_cast<int32_t>(kPollSleepMs));
        now += kPollSleepMs;
        if (now < lastIdleTicks + kHostIdleEveryMs) {
            inTrackingIdle = false;
            return;
        }
    }
    platform::dispatchOnePendingPaint();
    lastIdleTicks = now;
    // The host may close the editor, or delete the plug-in with it, from
    // inside its idle; then nothing of this editor may be touched any more
    // (the editor's close clears inTrackingIdle itself).
    LivenessGuard guard(this);
    if (effect) effect->hostIdle();
    if (!guard.alive()) return;
    inTrackingIdle = false;
}

}  // namespace zelta
