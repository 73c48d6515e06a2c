/*
 * Adds the version-2 operations on top of EffectBase: each effect-side virtual defaults to
 * refusing or doing nothing (false, 0, null or an empty body), and each host service is a wrapper
 * around one callHost call. An effect class overrides only the operations it supports, and
 * EffectExt::dispatch turns the opcode's arguments into the typed parameters seen here. Key and
 * knob-mode opcodes bypass these virtuals and go to the registered editor.
 */
#pragma once
// The extended effect base: opcodes 25..68 of interface version 2 and the host
// services that came with it. Every other opcode goes on to EffectBase. The
// virtuals continue the published slot table of EffectBase.h (slots 46..131)
// and keep its order for the same reason given there.

#include "frame/EffectBase.h"

namespace zelta {

class EffectExt : public EffectBase {
public:
    // Adds no state of its own; the program and parameter counts go straight to EffectBase.
    EffectExt(HostCallback hostCallback, int32_t numPrograms, int32_t numParams)
        : EffectBase(hostCallback, numPrograms, numParams) {}

    intptr_t dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override;

    // slots 46..67
    virtual EffectEditor* getEditor() { return editor; }
    virtual int32_t hostWantMidi(int32_t filter);
    virtual TimeInfo* hostGetTime(int32_t filter);
    virtual int32_t hostTempoAt(int32_t position);
    // Receives the host's event list unchecked, so an override must cope with a null pointer.
    virtual int32_t processEvents(EventList*) { return 0; }
    virtual int32_t hostGetNumAutomatableParameters();
    virtual int32_t hostGetParameterQuantization();
    // With this default the dispatcher answers 1 for every parameter index, in range or not.
    virtual bool canBeAutomated(int32_t) { return true; }
    virtual bool string2Parameter(int32_t, char*) { return false; }
    virtual float getParameterOfChannel(int32_t, int32_t) { return 0.0f; }
    // Reports one category even when the effect defines none.
    virtual int32_t getNumProgramCategories() { return 1; }
    virtual bool getProgramNameIndexed(int32_t, int32_t, char*) { return false; }
    virtual bool copyProgram(int32_t) { return false; }
    virtual bool hostIoChanged();
    virtual bool hostNeedIdle();
    virtual bool hostSizeWindow(int32_t width, int32_t height);
    // Sends the query and then returns the cached rate, 44100 until set, so the value reflects
    // only what the host set through the dispatcher.
    virtual float hostGetSampleRate();
    virtual int32_t hostGetBlockSize();
    virtual int32_t hostGetInputLatency();
    virtual int32_t hostGetOutputLatency();
    virtual AEffect* hostGetPreviousPlug(int32_t input);
    virtual AEffect* hostGetNextPlug(int32_t output);

    // slots 68..79
    virtual void connectInput(int32_t, bool) {}
    virtual void connectOutput(int32_t, bool) {}
    virtual bool getInputProperties(int32_t, PinProperties*) { return false; }
    virtual bool getOutputProperties(int32_t, PinProperties*) { return false; }
    // Derived from the flag set by setFlagIsSynth: 2 when that flag is set, otherwise 0.
    virtual int32_t getPlugCategory() { return (effect.flags & effFlagsIsSynth) ? 2 : 0; }
    virtual int32_t hostWillReplaceOrAccumulate();
    virtual int32_t hostGetCurrentProcessLevel();
    virtual int32_t hostGetAutomationState();
    virtual void setFlagExtIsAsync(bool on) { setFlag(effFlagsExtIsAsync, on); }
    virtual void setFlagExtHasBuffer(bool on) { setFlag(effFlagsExtHasBuffer, on); }
    virtual int32_t getCurrentPosition() { return 0; }
    // A null result reaches the host as 0 through the dispatcher.
    virtual float* getDestinationBuffer() { return nullptr; }

    // slots 80..89: offline processing
    virtual bool hostOfflineRead(OfflineTask* task, int32_t option, bool readSource);
    virtual bool hostOfflineWrite(OfflineTask* task, int32_t option);
    virtual bool hostOfflineStart(AudioFileRecord* files, int32_t numFiles, int32_t numNewFiles);
    virtual int32_t hostOfflineGetCurrentPass();
    virtual int32_t hostOfflineGetCurrentMetaPass();
    virtual bool offlineNotify(AudioFileRecord*, int32_t, bool) { return false; }
    virtual bool offlinePrepare(OfflineTask*, int32_t) { return false; }
    virtual bool offlineRun(OfflineTask*, int32_t) { return false; }
    virtual int32_t getNumOfflinePasses() { return 0; }
    virtual int32_t getNumOfflineMetaPasses() { return 0; }

    // slots 90..103
    virtual int32_t hostSetOutputSampleRate(float rate);
    virtual bool hostGetSpeakerArrangement(SpeakerArrangement** input, SpeakerArrangement** output);
    virtual bool hostGetVendorString(char* text);
    virtual bool hostGetProductString(char* text);
    virtual int32_t hostGetVendorVersion();
    virtual int32_t hostVendorSpecific(int32_t a, intptr_t b, void* pointer, float number);
    virtual int32_t hostCanDo(char* text);
    virtual void setFlagIsSynth(bool on) { setFlag(effFlagsIsSynth, on); }
    virtual void setFlagNoSoundInStop(bool on) { setFlag(effFlagsNoSoundInStop, on); }
    virtual int32_t hostGetLanguage();
    virtual void* hostOpenWindow(WindowRecord* window);
    virtual bool hostCloseWindow(WindowRecord* window);
    virtual void* hostGetDirectory();
    virtual bool hostUpdateDisplay();

    // slots 104..128: effect side of the version-2 opcodes
    virtual bool processVarIo(VariableIo*) { return false; }
    virtual bool setSpeakerArrangement(SpeakerArrangement*, SpeakerArrangement*) { return false; }
    // Writes both fields directly instead of calling setBlockSize and setSampleRate, so overrides
    // of those two do not see changes made through this opcode.
    virtual void setBlockSizeAndSampleRate(int32_t size, float rate) {
        blockSize = size;
        sampleRate = rate;
    }
    virtual bool setBypass(bool) { return false; }
    virtual bool getEffectName(char*) { return false; }
    virtual bool getErrorText(char*) { return false; }
    virtual bool getVendorString(char*) { return false; }
    virtual bool getProductString(char*) { return false; }
    virtual int32_t getVendorVersion() { return 0; }
    virtual intptr_t vendorSpecific(int32_t, intptr_t, void*, float) { return 0; }
    virtual int32_t canDo(char*) { return 0; }
    virtual void* getIcon() { return nullptr; }
    virtual bool setViewPosition(int32_t, int32_t) { return false; }
    virtual int32_t getTailSize() { return 0; }
    virtual int32_t idle() { return 0; }
    virtual bool getParameterProperties(int32_t, ParameterProperties*) { return false; }
    // The dispatcher inverts this answer: false makes effKeysRequired return 1.
    virtual bool keysRequired() { return false; }
    // Reports the interface version constant unless overridden.
    virtual int32_t getVstVersion() { return kInterfaceVersion; }
    virtual int32_t getMidiProgramName(int32_t, MidiProgramNameRecord*) { return 0; }
    // The dispatcher passes -1 straight back to the host as the answer.
    virtual int32_t getCurrentMidiProgram(int32_t, MidiProgramNameRecord*) { return -1; }
    virtual int32_t getMidiProgramCategory(int32_t, MidiProgramCategoryRecord*) { return 0; }
    virtual bool hasMidiProgramsChanged(int32_t) { return false; }
    virtual bool getMidiKeyName(int32_t, MidiKeyNameRecord*) { return false; }
    virtual bool beginSetProgram() { return false; }
    virtual bool endSetProgram() { return false; }

    // slots 129..131: gestures and the host's file selector
    virtual bool hostBeginEdit(int32_t index);
    virtual bool hostEndEdit(int32_t index);
    // Fails without asking the host when record is null.
    virtual bool hostOpenFileSelector(FileSelectRecord* record);
};

}  // namespace zelta
