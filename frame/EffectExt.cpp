/*
 * Routes the version-2 opcodes of the host's dispatcher call to the effect's virtual operations,
 * and wraps each version-2 host service as one callHost call. dispatch decodes the pointer and
 * integer arguments into typed ones, answers booleans as 1 or 0, sends the key and knob opcodes to
 * the registered editor, and hands every opcode it does not name to EffectBase::dispatch. The host
 * wrappers only place their arguments into the index, value, ptr and opt slots and convert the
 * answer, so without a host callback each one yields 0, false or null.
 */
#include "frame/EffectExt.h"

#include <cmath>

#include "frame/EffectEditor.h"

namespace zelta {
namespace {

// The key opcodes carry the modifiers as a float; anything that is not a
// small finite number becomes 0 rather than an undefined conversion.
uint8_t lowByteOf(float opt) {
    // A NaN fails the comparison, so the negated test catches it as well as infinities; the 2^31
    // bound keeps the int32 conversion defined.
    if (!(std::fabs(opt) < 2147483648.0f)) return 0;
    // Only the low byte survives: 3.0f gives 3, 258.0f gives 258 & 0xFF = 2, and -1.0f gives 255.
    return static_cast<uint8_t>(static_cast<int32_t>(opt) & 0xFF);
}

// The character comes from index and the virtual key from the low byte of value, so a value of
// 0x1234 yields virtual key 0x34.
KeyCode keyCodeFrom(int32_t index, intptr_t value, float opt) {
    return KeyCode{index, static_cast<uint8_t>(value & 0xFF), lowByteOf(opt)};
}

}  // namespace

intptr_t EffectExt::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    // Only the string opcodes read this pointer as text, and they test it for null first, so a
    // null ptr answers 0 without reaching the override.
    auto* text = static_cast<char*>(ptr);
    switch (opcode) {
        case effProcessEvents:
            // The event list and the other typed pointers below reach the overrides as the host
            // passed them, null included.
            return processEvents(static_cast<EventList*>(ptr));
        case effCanBeAutomated:
            return canBeAutomated(index) ? 1 : 0;
        case effString2Parameter:
            return text && string2Parameter(index, text) ? 1 : 0;
        case effGetNumProgramCategories:
            return getNumProgramCategories();
        case effGetProgramNameIndexed:
            // The category arrives in value and the program number in index, matching the
            // parameter order of getProgramNameIndexed.
            return text && getProgramNameIndexed(static_cast<int32_t>(value), index, text) ? 1 : 0;
        case effCopyProgram:
            return copyProgram(index) ? 1 : 0;
        case effConnectInput:
            // Connection changes always answer 1, whatever the override does.
            connectInput(index, value != 0);
            return 1;
        case effConnectOutput:
            connectOutput(index, value != 0);
            return 1;
        case effGetInputProperties:
            return getInputProperties(index, static_cast<PinProperties*>(ptr)) ? 1 : 0;
        case effGetOutputProperties:
            return getOutputProperties(index, static_cast<PinProperties*>(ptr)) ? 1 : 0;
        case effGetPlugCategory:
            return getPlugCategory();
        case effGetCurrentPosition:
            return getCurrentPosition();
        case effGetDestinationBuffer:
            return reinterpret_cast<intptr_t>(getDestinationBuffer());
        case effOfflineNotify:
            // index carries the start flag as an integer, so any non-zero index becomes true.
            return offlineNotify(static_cast<AudioFileRecord*>(ptr), static_cast<int32_t>(value), index != 0) ? 1
                                                                                                              : 0;
        case effOfflinePrepare:
            return offlinePrepare(static_cast<OfflineTask*>(ptr), static_cast<int32_t>(value)) ? 1 : 0;
        case effOfflineRun:
            return offlineRun(static_cast<OfflineTask*>(ptr), static_cast<int32_t>(value)) ? 1 : 0;
        case effProcessVarIo:
            return processVarIo(static_cast<VariableIo*>(ptr)) ? 1 : 0;
        case effSetSpeakerArrangement:
            // The input arrangement travels as an integer in value and the output one in ptr; both
            // reach the override unchecked.
            return setSpeakerArrangement(reinterpret_cast<SpeakerArrangement*>(value),
                                         static_cast<SpeakerArrangement*>(ptr))
                       ? 1
                       : 0;
        case effSetBlockSizeAndSampleRate:
            // The block size comes from value and the rate from opt; the answer is 1 in every
            // case.
            setBlockSizeAndSampleRate(static_cast<int32_t>(value), opt);
            return 1;
        case effSetBypass:
            return setBypass(value != 0) ? 1 : 0;
        case effGetEffectName:
            return text && getEffectName(text) ? 1 : 0;
        case effGetErrorText:
            return text && getErrorText(text) ? 1 : 0;
        case effGetVendorString:
            return text && getVendorString(text) ? 1 : 0;
        case effGetProductString:
            return text && getProductString(text) ? 1 : 0;
        case effGetVendorVersion:
            return getVendorVersion();
        case effVendorSpecific:
            return vendorSpecific(index, value, ptr, opt);
        case effCanDo:
            // canDo's own answer is passed through unchanged, so an override may return values
            // other than 0 and 1.
            return text ? canDo(text) : 0;
        case effGetTailSize:
            return getTailSize();
        case effIdle:
            return idle();
        case effGetIcon:
            return reinterpret_cast<intptr_t>(getIcon());
        case effSetViewPosition:
            return setViewPosition(index, static_cast<int32_t>(value)) ? 1 : 0;
        case effGetParameterProperties:
            return getParameterProperties(index, static_cast<ParameterProperties*>(ptr)) ? 1 : 0;
        case effKeysRequired:
            // The answer is inverted: 0 when the effect needs key events, 1 when it does not, so
            // the default keysRequired() yields 1.
            return keysRequired() ? 0 : 1;
        case effGetVstVersion:
            return getVstVersion();
        case effEditKeyDown:
            // Without a registered editor the key and knob opcodes answer 0; the default editor's
            // key handlers answer -1.
            return editor ? editor->onKeyDown(keyCodeFrom(index, value, opt)) : 0;
        case effEditKeyUp:
            return editor ? editor->onKeyUp(keyCodeFrom(index, value, opt)) : 0;
        case effSetEditKnobMode:
            return editor ? editor->setKnobMode(static_cast<int32_t>(value)) : 0;
        case effGetMidiProgramName:
            return getMidiProgramName(index, static_cast<MidiProgramNameRecord*>(ptr));
        case effGetCurrentMidiProgram:
            return getCurrentMidiProgram(index, static_cast<MidiProgramNameRecord*>(ptr));
        case effGetMidiProgramCategory:
            return getMidiProgramCategory(index, static_cast<MidiProgramCategoryRecord*>(ptr));
        case effHasMidiProgramsChanged:
            return hasMidiProgramsChanged(index) ? 1 : 0;
        case effGetMidiKeyName:
            return getMidiKeyName(index, static_cast<MidiKeyNameRecord*>(ptr)) ? 1 : 0;
        case effBeginSetProgram:
            return beginSetProgram() ? 1 : 0;
        case effEndSetProgram:
            return endSetProgram() ? 1 : 0;
        default:
            // Everything unmatched here, opcodes 0..24 included, goes to the base dispatcher.
            return EffectBase::dispatch(opcode, index, value, ptr, opt);
    }
}

int32_t EffectExt::hostWantMidi(int32_t filter) {
    // The filter travels in the value slot; index stays 0.
    return static_cast<int32_t>(callHost(audioMasterWantMidi, 0, filter));
}
TimeInfo* EffectExt::hostGetTime(int32_t filter) {
    // The host answers with a pointer to its time record, or 0, which becomes a null pointer.
    return reinterpret_cast<TimeInfo*>(callHost(audioMasterGetTime, 0, filter));
}
int32_t EffectExt::hostTempoAt(int32_t position) {
    return static_cast<int32_t>(callHost(audioMasterTempoAt, 0, position));
}
int32_t EffectExt::hostGetNumAutomatableParameters() {
    return static_cast<int32_t>(callHost(audioMasterGetNumAutomatableParameters));
}
int32_t EffectExt::hostGetParameterQuantization() {
    return static_cast<int32_t>(callHost(audioMasterGetParameterQuantization));
}
bool EffectExt::hostIoChanged() { return callHost(audioMasterIOChanged) != 0; }
bool EffectExt::hostNeedIdle() { return callHost(audioMasterNeedIdle) != 0; }
// Width goes in index and height in value.
bool EffectExt::hostSizeWindow(int32_t width, int32_t height) {
    return callHost(audioMasterSizeWindow, width, height) != 0;
}
// The host answers by setting the rate through the dispatcher while it handles
// the query; the answer itself is not the rate.
float EffectExt::hostGetSampleRate() {
    callHost(audioMasterGetSampleRate);
    return sampleRate;
}
int32_t EffectExt::hostGetBlockSize() {
    // Same pattern as hostGetSampleRate: the answer is ignored and blockSize is returned, which is
    // 1024 until something sets it.
    callHost(audioMasterGetBlockSize);
    return blockSize;
}
int32_t EffectExt::hostGetInputLatency() { return static_cast<int32_t>(callHost(audioMasterGetInputLatency)); }
int32_t EffectExt::hostGetOutputLatency() { return static_cast<int32_t>(callHost(audioMasterGetOutputLatency)); }
// The pin number is not sent; the host's answer is read as an effect record pointer.
AEffect* EffectExt::hostGetPreviousPlug(int32_t) {
    return reinterpret_cast<AEffect*>(callHost(audioMasterGetPreviousPlug));
}
AEffect* EffectExt::hostGetNextPlug(int32_t) { return reinterpret_cast<AEffect*>(callHost(audioMasterGetNextPlug)); }
int32_t EffectExt::hostWillReplaceOrAccumulate() {
    return static_cast<int32_t>(callHost(audioMasterWillReplaceOrAccumulate));
}
int32_t EffectExt::hostGetCurrentProcessLevel() {
    return static_cast<int32_t>(callHost(audioMasterGetCurrentProcessLevel));
}
int32_t EffectExt::hostGetAutomationState() {
    return static_cast<int32_t>(callHost(audioMasterGetAutomationState));
}
bool EffectExt::hostOfflineRead(OfflineTask* task, int32_t option, bool readSource) {
    // readSource becomes 1 or 0 in the index slot, option goes in value and the task in ptr.
    return callHost(audioMasterOfflineRead, readSource ? 1 : 0, option, task) != 0;
}
bool EffectExt::hostOfflineWrite(OfflineTask* task, int32_t option) {
    return callHost(audioMasterOfflineWrite, 0, option, task) != 0;
}
bool EffectExt::hostOfflineStart(AudioFileRecord* files, int32_t numFiles, int32_t numNewFiles) {
    // The new-file count travels in index and the total file count in value, the reverse of the
    // parameter order.
    return callHost(audioMasterOfflineStart, numNewFiles, numFiles, files) != 0;
}
// Any non-zero answer from the host collapses to 1, so only whether a pass is running survives,
// not its number.
int32_t EffectExt::hostOfflineGetCurrentPass() { return callHost(audioMasterOfflineGetCurrentPass) != 0 ? 1 : 0; }
int32_t EffectExt::hostOfflineGetCurrentMetaPass() {
    return callHost(audioMasterOfflineGetCurrentMetaPass) != 0 ? 1 : 0;
}
int32_t EffectExt::hostSetOutputSampleRate(float rate) {
    // The rate is the only float argument and goes in opt.
    return static_cast<int32_t>(callHost(audioMasterSetOutputSampleRate, 0, 0, nullptr, rate));
}
bool EffectExt::hostGetSpeakerArrangement(SpeakerArrangement** input, SpeakerArrangement** output) {
    // The input pointer is carried as an integer in value and the output pointer in ptr.
    return callHost(audioMasterGetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(input), output) != 0;
}
bool EffectExt::hostGetVendorString(char* text) { return callHost(audioMasterGetVendorString, 0, 0, text) != 0; }
bool EffectExt::hostGetProductString(char* text) { return callHost(audioMasterGetProductString, 0, 0, text) != 0; }
int32_t EffectExt::hostGetVendorVersion() { return static_cast<int32_t>(callHost(audioMasterGetVendorVersion)); }
int32_t EffectExt::hostVendorSpecific(int32_t a, intptr_t b, void* pointer, float number) {
    return static_cast<int32_t>(callHost(audioMasterVendorSpecific, a, b, pointer, number));
}
int32_t EffectExt::hostCanDo(char* text) { return callHost(audioMasterCanDo, 0, 0, text) != 0 ? 1 : 0; }
int32_t EffectExt::hostGetLanguage() { return static_cast<int32_t>(callHost(audioMasterGetLanguage)); }
void* EffectExt::hostOpenWindow(WindowRecord* window) {
    return reinterpret_cast<void*>(callHost(audioMasterOpenWindow, 0, 0, window));
}
bool EffectExt::hostCloseWindow(WindowRecord* window) { return callHost(audioMasterCloseWindow, 0, 0, window) != 0; }
void* EffectExt::hostGetDirectory() { return reinterpret_cast<void*>(callHost(audioMasterGetDirectory)); }
bool EffectExt::hostUpdateDisplay() { return callHost(audioMasterUpdateDisplay) != 0; }
bool EffectExt::hostBeginEdit(int32_t index) { return callHost(audioMasterBeginEdit, index) != 0; }
bool EffectExt::hostEndEdit(int32_t index) { return callHost(audioMasterEndEdit, index) != 0; }
bool EffectExt::hostOpenFileSelector(FileSelectRecord* record) {
    // A null record answers false without calling the host.
    if (!record) return false;
    return callHost(audioMasterOpenFileSelector, 0, 0, record) != 0;
}

}  // namespace zelta
