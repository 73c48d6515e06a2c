#pragma once
// What every plug-in class adds to its effect: the panel editor, made when
// the instance is made, and the forwarding of every parameter change to it so
// that the panel follows the host, program changes and itself.

#include <new>

#include "editor/PanelEditor.h"
#include "frame/ModuleState.h"
#include "frame/PanelSnapshot.h"

namespace zelta {

template <class Effect>
class PanelPlugin : public Effect {
public:
    PanelPlugin(HostCallback hostCallback, const PanelLayout& layout) : Effect(hostCallback) {
        // The editor base registers itself with the effect; the pointer is
        // stored once more so that a failed allocation leaves it null.
        PanelEditor* panel = nullptr;
        try {
            panel = new (std::nothrow) PanelEditor(this, layout);
        } catch (...) {
            // The editor had registered itself before it failed; the
            // setEditor below takes the dangling pointer back.
            panel = nullptr;
        }
        this->setEditor(panel);
        if (!panel) setOutOfMemory();
    }

    // Any thread: the effect first, then the panel, which only marks the
    // parameter for its next idle (lock-free; it never touches a control).
    void setParameter(int32_t index, float value) noexcept override {
        Effect::setParameter(index, value);
        if (PanelEditor* panel = panelEditor()) panel->setParameter(index, value);
    }

    // Window thread. The snapshot request only when the record is ours
    // (magic and size); it answers 0 when the drawing cannot be made.
    intptr_t vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt) override {
        if (index == kPanelSnapshotRequest && isPanelSnapshot(ptr)) {
            auto* snapshot = static_cast<PanelSnapshot*>(ptr);
            PanelEditor* panel = panelEditor();
            return panel && panel->renderSnapshot(snapshot->pixels, snapshot->width, snapshot->height) ? 1 : 0;
        }
        return Effect::vendorSpecific(index, value, ptr, opt);
    }

    PanelEditor* panelEditor() const { return static_cast<PanelEditor*>(this->editor); }
};

}  // namespace zelta
