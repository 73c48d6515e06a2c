#pragma once
// The base of every effect: owns the record the host sees, turns host opcodes
// 0..24 into virtual operations, wraps every call into the host and offers the
// eight-character value-to-text helpers. Effect classes change behaviour only
// by overriding these operations.
//
// The virtual operations keep the order of the design's published slot table
// (the slot numbers in the comments below). No host ever sees that order:
// hosts reach an effect only through the record's entry points. The table is
// how the design names and documents each operation, so rearranging,
// inserting or removing a virtual here would make the code disagree with it.
//
// Threads: the processing and parameter operations run on whatever thread the
// host calls them from (usually the audio thread for process*, any thread for
// setParameter); the editor opcodes run on the host's user-interface thread.

#include <cstdint>

#include "frame/AEffect.h"

namespace zelta {

class EffectEditor;

class EffectBase {
public:
    EffectBase(HostCallback hostCallback, int32_t numPrograms, int32_t numParams);
    // slot 0: deletes the editor, if any.
    virtual ~EffectBase();

    EffectBase(const EffectBase&) = delete;
    EffectBase& operator=(const EffectBase&) = delete;

    // slots 1..5: parameters and audio.
    virtual void setParameter(int32_t index, float value) noexcept;
    virtual float getParameter(int32_t index) noexcept;
    virtual intptr_t automateParameter(int32_t index, float value);
    virtual void process(float** inputs, float** outputs, int32_t sampleFrames) noexcept = 0;
    virtual void processReplacing(float** inputs, float** outputs, int32_t sampleFrames) noexcept;

    // slot 6: opcodes 0..24; anything else answers 0.
    virtual intptr_t dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

    // slots 7..22: lifecycle, programs, parameter texts, setup.
    virtual void open() {}
    virtual void close() {}
    virtual int32_t getProgram() { return curProgram; }
    virtual void setProgram(int32_t program) { curProgram = program; }
    virtual void setProgramName(char* text);
    virtual void getProgramName(char* text);
    virtual void getParamLabel(int32_t index, char* text);
    virtual void getParamDisplay(int32_t index, char* text);
    virtual void getParamName(int32_t index, char* text);
    virtual float getVu() { return 0.0f; }
    virtual int32_t getChunk(void** data, bool isPreset);
    virtual int32_t setChunk(void* data, int32_t byteSize, bool isPreset);
    virtual void setSampleRate(float rate) { sampleRate = rate; }
    virtual void setBlockSize(int32_t size) { blockSize = size; }
    virtual void mainsOff() {}
    virtual void mainsOn() {}

    // slots 23..35: record setters and getters.
    virtual void setUniqueId(int32_t id) { effect.uniqueID = id; }
    virtual void setNumInputs(int32_t count) { effect.numInputs = count; }
    virtual void setNumOutputs(int32_t count) { effect.numOutputs = count; }
    virtual void setFlagHasVu(bool on) { setFlag(effFlagsHasVu, on); }
    virtual void setFlagHasClip(bool on) { setFlag(effFlagsHasClip, on); }
    virtual void setFlagCanMono(bool on) { setFlag(effFlagsCanMono, on); }
    virtual void setFlagCanReplacing(bool on) { setFlag(effFlagsCanReplacing, on); }
    virtual void setFlagProgramChunks(bool on) { setFlag(effFlagsProgramChunks, on); }
    virtual void setRealQualities(int32_t q) { effect.realQualities = q; }
    virtual void setOffQualities(int32_t q) { effect.offQualities = q; }
    virtual void setInitialDelay(int32_t delay) { effect.initialDelay = delay; }
    virtual float getSampleRate() { return sampleRate; }
    virtual int32_t getBlockSize() { return blockSize; }

    // slots 36..40: host services of interface version 1.
    virtual int32_t hostVersion();
    virtual int32_t hostCurrentId();
    virtual void hostIdle();
    virtual bool isInputPinConnected(int32_t input);
    virtual bool isOutputPinConnected(int32_t output);

    // slots 41..45: value-to-text helpers; each writes at most 8 characters
    // and a terminator into a buffer the caller provides.
    virtual void formatDecibels(float value, char* text);
    virtual void formatHertz(float samples, char* text);
    virtual void formatMilliseconds(float samples, char* text);
    virtual void formatFloat(float value, char* text);
    virtual void formatInteger(int32_t value, char* text);

    // Not virtual: the editor registers (or, with null, unregisters) itself.
    void setEditor(EffectEditor* newEditor);

    AEffect* getAEffect() { return &effect; }
    EffectEditor* editorPointer() const { return editor; }
    HostCallback getHostCallback() const { return hostCallback; }

    static EffectBase* fromRecord(AEffect* record) { return static_cast<EffectBase*>(record->object); }

protected:
    void setFlag(int32_t bit, bool on) {
        if (on)
            effect.flags |= bit;
        else
            effect.flags &= ~bit;
    }
    // One call into the host; 0 when there is no host callback.
    intptr_t callHost(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f);

    float sampleRate = 44100.0f;
    EffectEditor* editor = nullptr;
    HostCallback hostCallback;
    int32_t numPrograms;
    int32_t numParams;
    int32_t curProgram = 0;
    int32_t blockSize = 1024;
    AEffect effect;
};

}  // namespace zelta
