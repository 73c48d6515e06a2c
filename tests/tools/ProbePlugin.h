#pragma once
// A test plug-in that logs every call a host makes and copies its inputs to
// its outputs, so tests can see exactly how zelta-render drives a record.
// Its channel counts and flags are chosen by the test before each instance.

#include <cstdint>

namespace zelta::testing {

enum class ProbeCall : int32_t { Dispatch, Process, ProcessReplacing, SetParameter };

struct ProbeEvent {
    ProbeCall call;
    int32_t opcode;  // Dispatch
    int32_t index;   // Dispatch, SetParameter
    intptr_t value;  // Dispatch
    float opt;       // Dispatch: opt; SetParameter: the value
    int32_t frames;  // Process, ProcessReplacing
};

// Exported by the probe library (C names, looked up with dlsym).
using ProbeConfigureFunction = void (*)(int32_t inputs, int32_t outputs, int32_t flags);
using ProbeEventsFunction = const ProbeEvent* (*)(int32_t* count);

inline constexpr const char* kProbeConfigureSymbol = "zeltaProbeConfigure";
inline constexpr const char* kProbeEventsSymbol = "zeltaProbeEvents";

// Its programs, which it names only through effGetProgramName, so a host
// has to select each one to learn its name.
inline constexpr const char* kProbeProgramNames[] = {"Alpha", "Beta", "Gamma"};
inline constexpr const char* kProbeParameterNames[] = {" Level  ", " Tone  "};

}  // namespace zelta::testing
