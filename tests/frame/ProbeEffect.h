/*
 * Test doubles for the frame. ProbeEffect logs each override the dispatcher reaches by name into
 * log and keeps the last parameter value. ProbeEditor records the last key and can flag its own
 * destruction through a bool the caller owns.
 */
#pragma once
// A minimal effect and editor that record which operations the dispatcher
// reached, for testing the frame on its own.

#include <string>
#include <vector>

#include "frame/EffectEditor.h"
#include "frame/EffectExt.h"
#include "tests/support/RecordingHost.h"

namespace zelta::testing {

class ProbeEffect : public EffectExt {
public:
    // Counts every ProbeEffect constructed in the process.
    static inline int constructed = 0;

    explicit ProbeEffect(HostCallback host = nullptr, int32_t programs = 3, int32_t params = 2)
        : EffectExt(host, programs, params) {
        ++constructed;
    }

    void process(float**, float**, int32_t) noexcept override {}
    void setParameter(int32_t index, float value) noexcept override {
        log.push_back("setParameter " + std::to_string(index) + " " + std::to_string(value));
        lastValue = value;
    }
    void setProgram(int32_t program) override {
        log.push_back("setProgram " + std::to_string(program));
        // Logs first, then lets EffectExt do its own program switch.
        EffectExt::setProgram(program);
    }
    void mainsOn() override { log.push_back("mainsOn"); }
    void mainsOff() override { log.push_back("mainsOff"); }
    void close() override { log.push_back("close"); }
    float getVu() override { return vu; }

    std::vector<std::string> log;
    float lastValue = 0.0f;
    float vu = 0.0f;
};

class ProbeEditor : public EffectEditor {
public:
    explicit ProbeEditor(EffectBase* effect, bool* destroyed = nullptr) : EffectEditor(effect), destroyedFlag(destroyed) {}
    ~ProbeEditor() override {
        if (destroyedFlag) *destroyedFlag = true;
    }
    int32_t onKeyDown(KeyCode key) override {
        lastKey = key;
        return 7;
    }
    KeyCode lastKey{};
    // Optional; when set, the destructor writes true through it, so the pointed-to bool must
    // outlive the editor.
    bool* destroyedFlag;
};

}  // namespace zelta::testing
