/*
 * EffectBase zeroes an AEffect, fills its fields with the entry types declared here and stores its
 * own address in object, so every host call arrives with the record and finds the instance again.
 * The static_asserts pin each field's offset for 32-bit and 64-bit pointers, so a layout that
 * padded or ordered differently fails to build rather than reaching the host shifted. The two
 * opcode enums name the integers that travel through DispatcherEntry and HostCallback; only their
 * numeric values cross the boundary.
 */
#pragma once
// The binary record a host sees for every effect instance, the opcodes of the
// two call directions and the flag bits. Layouts follow the published plug-in
// interface: the same field order on every target, with natural alignment, so
// the 32-bit record is 144 bytes and the 64-bit one 192 bytes.

#include <cstddef>
#include <cstdint>

namespace zelta {

// Declared ahead because every entry type below takes an AEffect* before the record itself is
// defined.
struct AEffect;

// 32-bit x86 knows several calling conventions; the interface's is the C
// one (the caller removes the arguments). Stated on every function type that
// crosses between host and plug-in, so that no compiler default can change
// it: a function of another convention no longer fits these types.
#if defined(__i386__) && defined(__GNUC__)
#define ZELTA_INTERFACE_CALL __attribute__((cdecl))
#else
#define ZELTA_INTERFACE_CALL
#endif

// Calls that carry a "value" or return an answer use pointer-sized integers:
// hosts pass pointers through them on 64-bit systems.
using HostCallback = intptr_t(ZELTA_INTERFACE_CALL*)(AEffect* effect, int32_t opcode, int32_t index,
                                                     intptr_t value, void* ptr, float opt);
using DispatcherEntry = intptr_t(ZELTA_INTERFACE_CALL*)(AEffect* effect, int32_t opcode, int32_t index,
                                                        intptr_t value, void* ptr, float opt);
using ProcessEntry = void(ZELTA_INTERFACE_CALL*)(AEffect* effect, float** inputs, float** outputs,
                                                 int32_t sampleFrames);
using SetParameterEntry = void(ZELTA_INTERFACE_CALL*)(AEffect* effect, int32_t index, float value);
using GetParameterEntry = float(ZELTA_INTERFACE_CALL*)(AEffect* effect, int32_t index);

// Packs four characters into one integer, the first in the top byte: "ABCD" gives 0x41424344. The
// uint8_t cast stops a character of 0x80 or more from sign-extending over the higher bytes, and
// the array size of 5 accepts only a literal of exactly four characters plus its terminator.
constexpr int32_t fourCharCode(const char (&code)[5]) {
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint8_t>(code[0])) << 24) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 16) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 8) |
                                static_cast<uint32_t>(static_cast<uint8_t>(code[3])));
}

// EffectBase writes kEffectMagic into magic and kNoEffectId into uniqueID at construction, and
// answers effIdentify with kIdentifyAnswer.
constexpr int32_t kEffectMagic = fourCharCode("VstP");
constexpr int32_t kIdentifyAnswer = fourCharCode("NvEf");
constexpr int32_t kNoEffectId = fourCharCode("NoEf");
constexpr int32_t kInterfaceVersion = 2100;

// Field order is part of the binary contract; moving or resizing any field here trips the
// static_asserts below.
struct AEffect {
    int32_t magic;
    DispatcherEntry dispatcher;
    ProcessEntry process;
    SetParameterEntry setParameter;
    GetParameterEntry getParameter;
    int32_t numPrograms;
    int32_t numParams;
    int32_t numInputs;
    int32_t numOutputs;
    int32_t flags;
    // Pointer-sized, so on 64-bit targets these two move the following int fields from 48 to 80.
    intptr_t resvd1;
    intptr_t resvd2;
    int32_t initialDelay;
    int32_t realQualities;
    int32_t offQualities;
    float ioRatio;
    // object holds the EffectBase that owns this record; user is left null by EffectBase's memset.
    void* object;
    void* user;
    int32_t uniqueID;
    int32_t version;
    ProcessEntry processReplacing;
    void* reservedSlot;  // always null
    // Pads the record to its full size: 88 + 56 = 144 bytes on 32-bit targets, 136 + 56 = 192 on
    // 64-bit ones.
    char future[56];
};

// Offsets of the leading fields as multiples of the pointer size P. With P = 8 the dispatcher sits
// at 8, leaving four bytes of padding after magic, and flags lands at 56; with P = 4 flags lands
// at 36.
#define ZELTA_RECORD_OFFSETS(P)                                                                  \
    static_assert(offsetof(AEffect, magic) == 0);                                                \
    static_assert(offsetof(AEffect, dispatcher) == P);                                           \
    static_assert(offsetof(AEffect, process) == 2 * P);                                          \
    static_assert(offsetof(AEffect, setParameter) == 3 * P);                                     \
    static_assert(offsetof(AEffect, getParameter) == 4 * P);                                     \
    static_assert(offsetof(AEffect, numPrograms) == 5 * P);                                      \
    static_assert(offsetof(AEffect, numParams) == 5 * P + 4);                                    \
    static_assert(offsetof(AEffect, numInputs) == 5 * P + 8);                                    \
    static_assert(offsetof(AEffect, numOutputs) == 5 * P + 12);                                  \
    static_assert(offsetof(AEffect, flags) == 5 * P + 16);

#if UINTPTR_MAX == 0xFFFFFFFFu
// UINTPTR_MAX selects the 32-bit table: there resvd1 follows flags directly at 40.
ZELTA_RECORD_OFFSETS(4)
static_assert(offsetof(AEffect, resvd1) == 40);
static_assert(offsetof(AEffect, resvd2) == 44);
static_assert(offsetof(AEffect, initialDelay) == 48);
static_assert(offsetof(AEffect, realQualities) == 52);
static_assert(offsetof(AEffect, offQualities) == 56);
static_assert(offsetof(AEffect, ioRatio) == 60);
static_assert(offsetof(AEffect, object) == 64);
static_assert(offsetof(AEffect, user) == 68);
static_assert(offsetof(AEffect, uniqueID) == 72);
static_assert(offsetof(AEffect, version) == 76);
static_assert(offsetof(AEffect, processReplacing) == 80);
static_assert(offsetof(AEffect, reservedSlot) == 84);
static_assert(offsetof(AEffect, future) == 88);
static_assert(sizeof(AEffect) == 144);
#else
// Here flags ends at 60, so resvd1 is aligned up to 64, and object follows ioRatio at 96 with no
// gap because 92 + 4 is already a multiple of 8.
ZELTA_RECORD_OFFSETS(8)
static_assert(offsetof(AEffect, resvd1) == 64);
static_assert(offsetof(AEffect, resvd2) == 72);
static_assert(offsetof(AEffect, initialDelay) == 80);
static_assert(offsetof(AEffect, realQualities) == 84);
static_assert(offsetof(AEffect, offQualities) == 88);
static_assert(offsetof(AEffect, ioRatio) == 92);
static_assert(offsetof(AEffect, object) == 96);
static_assert(offsetof(AEffect, user) == 104);
static_assert(offsetof(AEffect, uniqueID) == 112);
static_assert(offsetof(AEffect, version) == 116);
static_assert(offsetof(AEffect, processReplacing) == 120);
static_assert(offsetof(AEffect, reservedSlot) == 128);
static_assert(offsetof(AEffect, future) == 136);
static_assert(sizeof(AEffect) == 192);
#endif
#undef ZELTA_RECORD_OFFSETS

// Flag bits of AEffect::flags.
enum EffectFlags : int32_t {
    effFlagsHasEditor = 1,
    effFlagsHasClip = 2,
    effFlagsHasVu = 4,
    effFlagsCanMono = 8,
    // SweeperEffect sets this bit through setFlagCanReplacing(true); TremoloEffect never does,
    // though both implement processReplacing.
    effFlagsCanReplacing = 16,
    effFlagsProgramChunks = 32,
    effFlagsIsSynth = 256,
    effFlagsNoSoundInStop = 512,
    effFlagsExtIsAsync = 1024,
    effFlagsExtHasBuffer = 2048,
};

// Opcodes the host sends to the effect's dispatcher.
enum EffectOpcode : int32_t {
    // Only effOpen is numbered; every later name counts up by one, so inserting, dropping or
    // reordering a name renumbers all that follow. EffectBase::dispatch handles a subset and
    // answers 0 to the rest.
    effOpen = 0,
    effClose,
    effSetProgram,
    effGetProgram,
    effSetProgramName,
    effGetProgramName,
    effGetParamLabel,
    effGetParamDisplay,
    effGetParamName,
    effGetVu,
    effSetSampleRate,
    effSetBlockSize,
    effMainsChanged,
    effEditGetRect,
    effEditOpen,
    effEditClose,
    effEditDraw,
    effEditMouse,
    effEditKey,
    effEditIdle,
    effEditTop,
    effEditSleep,
    effIdentify,
    effGetChunk,
    effSetChunk,
    effProcessEvents,
    effCanBeAutomated,
    effString2Parameter,
    effGetNumProgramCategories,
    effGetProgramNameIndexed,
    effCopyProgram,
    effConnectInput,
    effConnectOutput,
    effGetInputProperties,
    effGetOutputProperties,
    effGetPlugCategory,
    effGetCurrentPosition,
    effGetDestinationBuffer,
    effOfflineNotify,
    effOfflinePrepare,
    effOfflineRun,
    effProcessVarIo,
    effSetSpeakerArrangement,
    effSetBlockSizeAndSampleRate,
    effSetBypass,
    effGetEffectName,
    effGetErrorText,
    effGetVendorString,
    effGetProductString,
    effGetVendorVersion,
    effVendorSpecific,
    effCanDo,
    effGetTailSize,
    effIdle,
    effGetIcon,
    effSetViewPosition,
    effGetParameterProperties,
    effKeysRequired,
    effGetVstVersion,
    effEditKeyDown,
    effEditKeyUp,
    effSetEditKnobMode,
    effGetMidiProgramName,
    effGetCurrentMidiProgram,
    effGetMidiProgramCategory,
    effHasMidiProgramsChanged,
    effGetMidiKeyName,
    effBeginSetProgram,
    effEndSetProgram,
};
// Guards the implicit numbering: with 69 names from 0, the last must be 68.
static_assert(effEndSetProgram == 68);

// Opcodes the effect sends to the host callback.
enum HostOpcode : int32_t {
    audioMasterAutomate = 0,
    audioMasterVersion = 1,
    audioMasterCurrentId = 2,
    audioMasterIdle = 3,
    audioMasterPinConnected = 4,
    // Numbered explicitly because the sequence has gaps: 5 has no name here.
    audioMasterWantMidi = 6,
    audioMasterGetTime = 7,
    // 8 and 9 are likewise skipped.
    audioMasterTempoAt = 10,
    audioMasterGetNumAutomatableParameters = 11,
    audioMasterGetParameterQuantization = 12,
    audioMasterIOChanged = 13,
    audioMasterNeedIdle = 14,
    audioMasterSizeWindow = 15,
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17,
    audioMasterGetInputLatency = 18,
    audioMasterGetOutputLatency = 19,
    audioMasterGetPreviousPlug = 20,
    audioMasterGetNextPlug = 21,
    audioMasterWillReplaceOrAccumulate = 22,
    audioMasterGetCurrentProcessLevel = 23,
    audioMasterGetAutomationState = 24,
    audioMasterOfflineStart = 25,
    audioMasterOfflineRead = 26,
    audioMasterOfflineWrite = 27,
    audioMasterOfflineGetCurrentPass = 28,
    audioMasterOfflineGetCurrentMetaPass = 29,
    audioMasterSetOutputSampleRate = 30,
    audioMasterGetSpeakerArrangement = 31,
    audioMasterGetVendorString = 32,
    audioMasterGetProductString = 33,
    audioMasterGetVendorVersion = 34,
    audioMasterVendorSpecific = 35,
    // 36 is skipped as well.
    audioMasterCanDo = 37,
    audioMasterGetLanguage = 38,
    audioMasterOpenWindow = 39,
    audioMasterCloseWindow = 40,
    audioMasterGetDirectory = 41,
    audioMasterUpdateDisplay = 42,
    audioMasterBeginEdit = 43,
    audioMasterEndEdit = 44,
    audioMasterOpenFileSelector = 45,
};

// Records of the host interface that the frame only hands on between host and
// effect. Their fields are never read here, so they stay incomplete types.
struct TimeInfo;
// Used only as pointer targets in calls passed between host and effect, so no size or layout is
// needed for them.
struct EventList;
struct SpeakerArrangement;
struct VariableIo;
struct PinProperties;
struct ParameterProperties;
struct OfflineTask;
struct AudioFileRecord;
struct FileSelectRecord;
struct WindowRecord;
struct MidiProgramNameRecord;
struct MidiProgramCategoryRecord;
struct MidiKeyNameRecord;

}  // namespace zelta
