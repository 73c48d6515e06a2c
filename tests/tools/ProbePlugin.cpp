// The logging test plug-in of ProbePlugin.h. One instance at a time.
#include "tests/tools/ProbePlugin.h"

#include <cstring>
#include <vector>

#include "frame/AEffect.h"

namespace {

using zelta::AEffect;
using zelta::testing::ProbeCall;
using zelta::testing::ProbeEvent;

// Every call the host makes, in order; cleared when a new instance is created and read back
// through zeltaProbeEvents.
std::vector<ProbeEvent> events;
// Shape of the next instance, set through zeltaProbeConfigure and copied into the record by
// VSTPluginMain.
int32_t configuredInputs = 2;
int32_t configuredOutputs = 2;
int32_t configuredFlags = zelta::effFlagsCanReplacing;
// Reset to 0 for each instance; effSetProgram ignores numbers outside 0 to kPrograms - 1.
int32_t currentProgram = 0;
float parameters[2] = {0.5f, 0.5f};
// The single record handed to the host; creating another instance overwrites it.
AEffect record;

constexpr int32_t kPrograms = 3;
constexpr int32_t kParameters = 2;

void log(ProbeEvent event) { events.push_back(event); }

intptr_t dispatcher(AEffect*, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    // Logged before handling, so queries such as name reads appear in the log too;
    // Probe::lifecycle leaves them out.
    log({ProbeCall::Dispatch, opcode, index, value, opt, 0});
    char* text = static_cast<char*>(ptr);
    switch (opcode) {
        case zelta::effSetProgram:
            if (value >= 0 && value < kPrograms) currentProgram = static_cast<int32_t>(value);
            return 0;
        case zelta::effGetProgram:
            return currentProgram;
        case zelta::effGetProgramName:
            // The name comes from the selected program, not from index, so a host must select each
            // program to learn its name.
            std::strcpy(text, zelta::testing::kProbeProgramNames[currentProgram]);
            return 0;
        case zelta::effGetParamName:
            if (index >= 0 && index < kParameters) std::strcpy(text, zelta::testing::kProbeParameterNames[index]);
            return 0;
        case zelta::effGetEffectName:
            std::strcpy(text, "Probe");
            // Only the effect-name query returns 1; apart from effGetProgram every other opcode
            // returns 0.
            return 1;
        default:
            return 0;
    }
}

// Output k carries input k (input 0 when there are fewer inputs).
template <bool Accumulate>
void copyThrough(AEffect*, float** inputs, float** outputs, int32_t frames) {
    log({Accumulate ? ProbeCall::Process : ProbeCall::ProcessReplacing, 0, 0, 0, 0.0f, frames});
    for (int32_t k = 0; k < configuredOutputs; ++k) {
        // With fewer inputs than outputs the extra outputs take input 0, e.g. 1 input and 2
        // outputs copies input 0 to both; with no inputs x is 0, so accumulating leaves outputs
        // unchanged and replacing clears them.
        const float* in = configuredInputs > 0 ? inputs[k < configuredInputs ? k : 0] : nullptr;
        for (int32_t i = 0; i < frames; ++i) {
            const float x = in ? in[i] : 0.0f;
            // The accumulating variant serves the process entry and adds into the host's buffers;
            // the other serves processReplacing and overwrites them.
            if constexpr (Accumulate)
                outputs[k][i] += x;
            else
                outputs[k][i] = x;
        }
    }
}

void setParameter(AEffect*, int32_t index, float value) {
    log({ProbeCall::SetParameter, 0, index, 0, value, 0});
    // Logged even when the index is out of range, so a test can see what the host sent.
    if (index >= 0 && index < kParameters) parameters[index] = value;
}

float getParameter(AEffect*, int32_t index) { return index >= 0 && index < kParameters ? parameters[index] : 0.0f; }

}  // namespace

// Looked up by tests with dlsym and called before an instance is created; it affects only
// instances created afterwards.
extern "C" __attribute__((visibility("default"))) void zeltaProbeConfigure(int32_t inputs, int32_t outputs,
                                                                            int32_t flags) {
    configuredInputs = inputs;
    configuredOutputs = outputs;
    configuredFlags = flags;
}

// The returned pointer goes into the event vector and is invalidated when a later push_back
// reallocates, so callers copy the events at once.
extern "C" __attribute__((visibility("default"))) const ProbeEvent* zeltaProbeEvents(int32_t* count) {
    *count = static_cast<int32_t>(events.size());
    return events.data();
}

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(zelta::HostCallback host) {
    // Creates no instance unless a host callback is given and answers a nonzero version.
    if (!host || host(nullptr, zelta::audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
    // Each instance starts with an empty log and program 0; parameter values carry over from
    // earlier instances.
    events.clear();
    currentProgram = 0;
    record = AEffect{};
    record.magic = zelta::kEffectMagic;
    record.dispatcher = dispatcher;
    record.process = copyThrough<true>;
    record.processReplacing = copyThrough<false>;
    record.setParameter = setParameter;
    record.getParameter = getParameter;
    record.numPrograms = kPrograms;
    record.numParams = kParameters;
    record.numInputs = configuredInputs;
    record.numOutputs = configuredOutputs;
    record.flags = configuredFlags;
    record.uniqueID = zelta::fourCharCode("ZLpb");
    record.version = 1;
    return &record;
}
