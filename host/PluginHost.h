#pragma once
// Our own small host: loads a plug-in library through its entry point exactly
// as a digital audio workstation does and drives its record. The offline
// renderer and the tests both use it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frame/AEffect.h"

namespace zelta::host {

using EntryFunction = AEffect* (*)(HostCallback);

// One call the plug-in made into the host.
struct HostCall {
    int32_t opcode;
    int32_t index;
    intptr_t value;
    void* ptr;
    float opt;
};

// A loaded plug-in library. Unloads on destruction; every instance made from
// it must have been closed by then.
class PluginLibrary {
public:
    // Null with `error` set when the file is missing, is not a loadable
    // library, or exports no entry point.
    static std::unique_ptr<PluginLibrary> load(const std::string& path, std::string& error);
    ~PluginLibrary();

    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    EntryFunction entry() const { return entryFunction; }
    // Looks up any exported symbol (null when absent).
    void* symbol(const char* name) const;
    const std::string& path() const { return libraryPath; }

private:
    PluginLibrary(void* handle, EntryFunction entry, std::string path);
    void* handle;
    EntryFunction entryFunction;
    std::string libraryPath;
};

// One effect instance as the host holds it. Records every host call the
// plug-in makes and answers them like a plain host; tests may answer
// differently through `responder`.
class HostedEffect {
public:
    // Null with `error` set when the entry point returns null or a record
    // that is not an effect record.
    static std::unique_ptr<HostedEffect> create(EntryFunction entry, std::string& error, intptr_t hostVersion = 2400);
    // Sends effClose unless close() was called.
    ~HostedEffect();

    HostedEffect(const HostedEffect&) = delete;
    HostedEffect& operator=(const HostedEffect&) = delete;

    AEffect* record() const { return effect; }
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f);
    void close();

    // Convenience wrappers over the record.
    std::string effectName();
    std::string vendorString();
    std::string productString();
    std::string parameterName(int32_t index);
    std::string parameterDisplay(int32_t index);
    std::string programName();
    std::string programNameIndexed(int32_t index);
    int32_t numParameters() const { return effect->numParams; }
    int32_t numPrograms() const { return effect->numPrograms; }
    bool canReplace() const { return (effect->flags & effFlagsCanReplacing) != 0; }
    int32_t canDo(const char* capability);
    void setParameter(int32_t index, float value) { effect->setParameter(effect, index, value); }
    float getParameter(int32_t index) { return effect->getParameter(effect, index); }
    void setProgram(int32_t program) { dispatch(effSetProgram, 0, program); }
    void process(float** in, float** out, int32_t frames) { effect->process(effect, in, out, frames); }
    void processReplacing(float** in, float** out, int32_t frames) {
        effect->processReplacing(effect, in, out, frames);
    }
    // Finds a parameter by its name with the blanks around it ignored; -1
    // when none has that name.
    int32_t findParameter(const std::string& name);

    std::vector<HostCall> calls;                          // every call, in order (while recordCalls)
    bool recordCalls = true;  // a long render must not collect a call per block forever
    std::function<intptr_t(const HostCall&)> responder;  // overrides the default answers
    float hostSampleRate = 44100.0f;
    int32_t hostBlockSize = 512;

private:
    HostedEffect() = default;
    static intptr_t callback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
    intptr_t answer(const HostCall& call);
    std::string text(int32_t opcode, int32_t index = 0, intptr_t value = 0);

    AEffect* effect = nullptr;
    intptr_t versionAnswer = 2400;
};

// Trims blanks around a name (" Depth  " -> "Depth").
std::string trimmed(const std::string& text);

}  // namespace zelta::host
