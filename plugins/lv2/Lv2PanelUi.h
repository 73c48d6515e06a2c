#pragma once
// The panel of an LV2 build: the same plug-in class (effect and panel editor)
// the other format ships, made here as the model behind the panel only; it
// never processes audio, the DSP binary does. The host's port events reach
// the model through setParameter, exactly as a host's parameter changes do,
// and the panel follows at its next idle. What the panel sends to its host
// (an automated change, the begin and end of a drag) arrives at our host
// callback and becomes a write to the matching control port and, where the
// host offers them, touch events.
//
// Threads: every function here runs on the host's user-interface thread,
// which owns the model, its editor and every window of it.

#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>

#include <cstdint>
#include <cstring>
#include <new>

#include "frame/AEffect.h"
#include "frame/EffectEditor.h"
#include "frame/ModuleState.h"
#include "gui/Frame.h"
#include "platform/Module.h"
#include "platform/x11/NativeWindow.h"
#include "plugins/lv2/Lv2Ports.h"

namespace zelta::lv2 {

template <class Plugin>
class Lv2PanelUi {
public:
    Lv2PanelUi(LV2UI_Write_Function write, LV2UI_Controller controller, const LV2UI_Touch* touch)
        : model(&hostCallback), write(write), controller(controller), touch(touch) {
        model.getAEffect()->user = this;
    }
    ~Lv2PanelUi() {
        model.dispatch(effEditClose, 0, 0, nullptr, 0.0f);
        model.getAEffect()->user = nullptr;
    }
    Lv2PanelUi(const Lv2PanelUi&) = delete;
    Lv2PanelUi& operator=(const Lv2PanelUi&) = delete;

    // Opens the panel in the host's window; the panel's own window, or 0.
    uintptr_t open(void* parentWindow) {
        if (!model.panelEditor()) return 0;
        model.dispatch(effEditOpen, 0, 0, parentWindow, 0.0f);
        const Frame* frame = model.panelEditor()->getFrame();
        return frame ? platform::x11::nativeWindowId(frame->getWindow()) : 0;
    }

    bool size(int32_t& width, int32_t& height) {
        ERect* rect = nullptr;
        if (model.dispatch(effEditGetRect, 0, 0, &rect, 0.0f) == 0 || !rect) return false;
        width = rect->right - rect->left;
        height = rect->bottom - rect->top;
        return true;
    }

    void portEvent(uint32_t port, uint32_t bufferSize, uint32_t format, const void* buffer) {
        const int32_t parameter = parameterOfPort(port);
        if (format != 0 || bufferSize != sizeof(float) || !buffer || parameter < 0 ||
            parameter >= Plugin::kNumParameters)
            return;
        float value;
        std::memcpy(&value, buffer, sizeof value);
        model.setParameter(parameter, value);
    }

    void idle() { model.dispatch(effEditIdle, 0, 0, nullptr, 0.0f); }

    Plugin& getModel() { return model; }

private:
    // The model's host: it is the panel that calls, on the UI thread.
    static intptr_t ZELTA_INTERFACE_CALL hostCallback(AEffect* record, int32_t opcode, int32_t index, intptr_t,
                                                      void*, float opt) {
        if (opcode == audioMasterVersion) return 2400;
        auto* self = record ? static_cast<Lv2PanelUi*>(record->user) : nullptr;
        if (!self || index < 0 || index >= Plugin::kNumParameters) return 0;
        const uint32_t port = controlPort(index);
        switch (opcode) {
            case audioMasterAutomate:
                if (self->write) self->write(self->controller, port, sizeof(float), 0, &opt);
                return 0;
            case audioMasterBeginEdit:
            case audioMasterEndEdit:
                if (!self->touch || !self->touch->touch) return 0;
                self->touch->touch(self->touch->handle, port, opcode == audioMasterBeginEdit);
                return 1;
            default:
                return 0;
        }
    }

    Plugin model;
    LV2UI_Write_Function write;
    LV2UI_Controller controller;
    const LV2UI_Touch* touch;
};

// The UI descriptor of one plug-in class; every function is a C entry point,
// so nothing may leave it as an exception.
template <class Plugin>
struct Lv2PanelUiEntry {
    using Instance = Lv2PanelUi<Plugin>;

    static const void* feature(const LV2_Feature* const* features, const char* uri) {
        if (!features) return nullptr;
        for (const LV2_Feature* const* f = features; *f; ++f)
            if ((*f)->URI && std::strcmp((*f)->URI, uri) == 0) return (*f)->data;
        return nullptr;
    }

    static LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char*, const char*, LV2UI_Write_Function write,
                                    LV2UI_Controller controller, LV2UI_Widget* widget,
                                    const LV2_Feature* const* features) {
        // The panel lives inside the host's window; without one there is
        // nothing to show it in.
        void* parent = const_cast<void*>(feature(features, LV2_UI__parent));
        if (!parent || !widget) return nullptr;
        const auto* touch = static_cast<const LV2UI_Touch*>(feature(features, LV2_UI__touch));
        const auto* resize = static_cast<const LV2UI_Resize*>(feature(features, LV2_UI__resize));
        Instance* ui = nullptr;
        try {
            ui = new (std::nothrow) Instance(write, controller, touch);
            if (!ui) return nullptr;
            const uintptr_t window = ui->open(parent);
            if (window == 0) {
                delete ui;
                return nullptr;
            }
            *widget = reinterpret_cast<LV2UI_Widget>(window);
            int32_t width = 0;
            int32_t height = 0;
            if (resize && resize->ui_resize && ui->size(width, height))
                resize->ui_resize(resize->handle, width, height);
            return ui;
        } catch (...) {
            // The model or its panel could not be made.
            delete ui;
            return nullptr;
        }
    }
    static void cleanup(LV2UI_Handle handle) {
        try {
            delete static_cast<Instance*>(handle);
        } catch (...) {
        }
    }
    static void portEvent(LV2UI_Handle handle, uint32_t port, uint32_t bufferSize, uint32_t format,
                          const void* buffer) {
        try {
            static_cast<Instance*>(handle)->portEvent(port, bufferSize, format, buffer);
        } catch (...) {
        }
    }
    static int idle(LV2UI_Handle handle) {
        try {
            static_cast<Instance*>(handle)->idle();
        } catch (...) {
        }
        return 0;
    }
    static const void* extensionData(const char* uri) {
        static const LV2UI_Idle_Interface idleInterface{&idle};
        if (uri && std::strcmp(uri, LV2_UI__idleInterface) == 0) return &idleInterface;
        return nullptr;
    }

    static const LV2UI_Descriptor* descriptor(const BundleInfo& bundle) {
        static const LV2UI_Descriptor record{bundle.uiUri, &instantiate, &cleanup, &portEvent, &extensionData};
        return &record;
    }
};

}  // namespace zelta::lv2

// The one symbol a UI binary exports; the library records its own handle
// when it is loaded, as the panel's window class and artwork need it.
#define ZELTA_LV2_PANEL_ENTRY(PluginClass, bundleInfo)                                           \
    extern "C" __attribute__((visibility("default"))) const LV2UI_Descriptor* lv2ui_descriptor(   \
        uint32_t index) {                                                                         \
        return index == 0 ? zelta::lv2::Lv2PanelUiEntry<PluginClass>::descriptor(bundleInfo) : nullptr; \
    }                                                                                             \
    __attribute__((constructor)) static void zeltaRecordUiModule() {                              \
        zelta::setModuleInstance(zelta::platform::thisModule());                                  \
    }
