#pragma once
// What every effect answers the same way apart from its data: the parameter
// values and their texts, the identity strings, the capability query and, for
// an effect with a single program, that program's name. An effect class
// derives from EffectShell (or OneProgramEffect) with a traits struct that
// holds its data, and keeps only its sound and its setParameter.
//
// The two layers override operations of EffectBase and EffectExt and declare
// no virtual operation of their own, so the slot table of the frame stays
// what it is and the effect's own slots still follow the frame's.
//
// A traits struct provides:
//   enum Parameter : int32_t { ..., kNumParameters };
//   static constexpr std::array<ParameterInfo, kNumParameters> kParameters;
//   static constexpr int32_t kNumPrograms;
//   static constexpr int32_t kUniqueId;            // fourCharCode of the record
//   static constexpr const char* kEffectName;      // also the product string
//   static constexpr const char* kVendorName;
//   static constexpr const char* kCapabilities[]; // the texts canDo answers 1 to
//
// Threads: getParameter and the texts run on whatever thread the host asks
// from; values are relaxed atomics written by the effect's setParameter.

#include <array>
#include <cstdint>
#include <type_traits>

#include "frame/EffectExt.h"
#include "frame/ParameterTable.h"

namespace zelta {

// Traits is a second base only so that its names (the parameter enumerators,
// the table, the counts) read as the effect's own: it is empty and has no
// virtual operation, so the EffectExt part stays first in the object and the
// record and slot table are untouched.
template <class Traits>
class EffectShell : public EffectExt, public Traits {
    static_assert(std::is_empty_v<Traits>, "traits hold names and constants only");

public:
    using Traits::kNumParameters;
    using Traits::kParameters;

    explicit EffectShell(HostCallback hostCallback)
        : EffectExt(hostCallback, Traits::kNumPrograms, Traits::kNumParameters) {
        // Every effect here is a stereo insert that also runs on a mono track.
        setNumInputs(2);
        setNumOutputs(2);
        setFlagCanMono(true);
        setUniqueId(Traits::kUniqueId);
    }
    ~EffectShell() override = default;

    float getParameter(int32_t index) noexcept override {
        return isParameterIndex(index, kNumParameters) ? values[static_cast<std::size_t>(index)].get() : 0.0f;
    }

    // Labels stay whatever the host had in its buffer.
    void getParamLabel(int32_t, char*) override {}

    void getParamDisplay(int32_t index, char* text) override {
        writeParameterDisplay(*this, kParameters, index, getParameter(index), text);
    }

    void getParamName(int32_t index, char* text) override { writeParameterName(kParameters, index, text); }

    bool getEffectName(char* text) override {
        copyText(text, Traits::kEffectName);
        return true;
    }
    bool getVendorString(char* text) override {
        copyText(text, Traits::kVendorName);
        return true;
    }
    // The product is named like the effect: one operation in both slots.
    bool getProductString(char* text) override { return getEffectName(text); }

    int32_t canDo(char* text) override { return answerCapability(text, Traits::kCapabilities); }

protected:
    // The values getParameter answers with; the effect's setParameter stores
    // them.
    std::array<SharedFloat, kNumParameters> values;
};

// An effect with exactly one program, whose name is all the program holds.
template <class Traits>
class OneProgramEffect : public EffectShell<Traits> {
    static_assert(Traits::kNumPrograms == 1);

public:
    using EffectShell<Traits>::EffectShell;
    ~OneProgramEffect() override = default;

    void setProgramName(char* text) override { copyTextBounded(programName, text, sizeof programName); }
    void getProgramName(char* text) override { copyText(text, programName); }

protected:
    char programName[32] = {};
};

}  // namespace zelta
