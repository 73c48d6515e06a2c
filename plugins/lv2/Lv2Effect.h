#pragma once
// The audio side of an LV2 build: one of our effect classes, unchanged,
// behind LV2's instance functions. The effect is made and driven through its
// C++ interface exactly as a host of the other format drives it through the
// record: open, the host's sample rate, the power-on call, setParameter for
// every changed value, then the replacing routine (the tremolo has one too,
// though its record does not announce it). So both builds sound the same,
// bit for bit.
//
// Threads: instantiate, activate, deactivate and cleanup run on the host's
// instantiation thread; connect_port and run on the audio thread. run neither
// allocates, locks nor calls the system.

#include <lv2/core/lv2.h>

#include <array>
#include <bit>
#include <cstdint>
#include <new>

#include "frame/AEffect.h"
#include "plugins/lv2/Lv2Ports.h"

namespace zelta::lv2 {

// The host as the effect sees it: a host of interface version 2.4 that
// offers nothing beyond that.
inline intptr_t ZELTA_INTERFACE_CALL effectHostCallback(AEffect*, int32_t opcode, int32_t, intptr_t, void*,
                                                        float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

template <class Effect>
class Lv2Effect {
public:
    static constexpr int32_t kNumParameters = Effect::kNumParameters;
    // Longest block handed to the effect at once (its frame count is signed).
    static constexpr uint32_t kLongestBlock = 1u << 30;

    explicit Lv2Effect(double sampleRate) : effect(&effectHostCallback) {
        effect.open();
        effect.setSampleRate(static_cast<float>(sampleRate));
        // What the effect holds now is what it was made with: only values
        // that differ from it are sent, as a host that loads the plug-in and
        // then moves a control sends only that change.
        for (int32_t i = 0; i < kNumParameters; ++i) applied[static_cast<size_t>(i)] = effect.getParameter(i);
    }

    void connect(uint32_t port, void* data) noexcept {
        switch (port) {
            case kInputLeft:
                inputs[0] = static_cast<float*>(data);
                return;
            case kInputRight:
                inputs[1] = static_cast<float*>(data);
                return;
            case kOutputLeft:
                outputs[0] = static_cast<float*>(data);
                return;
            case kOutputRight:
                outputs[1] = static_cast<float*>(data);
                return;
            default:
                break;
        }
        const int32_t parameter = parameterOfPort(port);
        if (parameter >= 0 && parameter < kNumParameters)
            controls[static_cast<size_t>(parameter)] = static_cast<const float*>(data);
    }

    void activate() { effect.mainsOn(); }
    void deactivate() { effect.mainsOff(); }

    void run(uint32_t frames) noexcept {
        applyControls();
        if (!inputs[0] || !inputs[1] || !outputs[0] || !outputs[1]) return;
        float* in[2] = {inputs[0], inputs[1]};
        float* out[2] = {outputs[0], outputs[1]};
        while (frames > 0) {
            const uint32_t block = frames < kLongestBlock ? frames : kLongestBlock;
            effect.processReplacing(in, out, static_cast<int32_t>(block));
            for (int c = 0; c < 2; ++c) {
                in[c] += block;
                out[c] += block;
            }
            frames -= block;
        }
    }

    Effect& getEffect() { return effect; }

private:
    // Each changed value once, compared bit for bit so that a value that
    // never equals itself (NaN) is not sent again every block.
    void applyControls() noexcept {
        for (int32_t i = 0; i < kNumParameters; ++i) {
            const float* port = controls[static_cast<size_t>(i)];
            if (!port) continue;
            const float value = *port;
            float& last = applied[static_cast<size_t>(i)];
            if (std::bit_cast<uint32_t>(value) == std::bit_cast<uint32_t>(last)) continue;
            last = value;
            effect.setParameter(i, value);
        }
    }

    Effect effect;
    std::array<const float*, kNumParameters> controls{};
    std::array<float, kNumParameters> applied{};
    float* inputs[2] = {};
    float* outputs[2] = {};
};

// The descriptor of one effect; every function is a C entry point, so
// nothing may leave it as an exception.
template <class Effect>
struct Lv2EffectEntry {
    using Instance = Lv2Effect<Effect>;

    static LV2_Handle instantiate(const LV2_Descriptor*, double rate, const char*, const LV2_Feature* const*) {
        if (!(rate > 0.0)) return nullptr;
        try {
            return new (std::nothrow) Instance(rate);
        } catch (...) {
            // A buffer the effect needed could not be had.
            return nullptr;
        }
    }
    static void connectPort(LV2_Handle handle, uint32_t port, void* data) {
        static_cast<Instance*>(handle)->connect(port, data);
    }
    static void activate(LV2_Handle handle) {
        try {
            static_cast<Instance*>(handle)->activate();
        } catch (...) {
        }
    }
    static void run(LV2_Handle handle, uint32_t frames) { static_cast<Instance*>(handle)->run(frames); }
    static void deactivate(LV2_Handle handle) {
        try {
            static_cast<Instance*>(handle)->deactivate();
        } catch (...) {
        }
    }
    static void cleanup(LV2_Handle handle) { delete static_cast<Instance*>(handle); }
    static const void* extensionData(const char*) { return nullptr; }

    static const LV2_Descriptor* descriptor(const BundleInfo& bundle) {
        static const LV2_Descriptor record{bundle.uri, &instantiate, &connectPort, &activate, &run,
                                           &deactivate, &cleanup,    &extensionData};
        return &record;
    }
};

}  // namespace zelta::lv2

// The one symbol a DSP binary exports.
#define ZELTA_LV2_EFFECT_ENTRY(EffectClass, bundleInfo)                                           \
    extern "C" __attribute__((visibility("default"))) const LV2_Descriptor* lv2_descriptor(        \
        uint32_t index) {                                                                          \
        return index == 0 ? zelta::lv2::Lv2EffectEntry<EffectClass>::descriptor(bundleInfo) : nullptr; \
    }
