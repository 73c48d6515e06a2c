#include "frame/EffectBase.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "frame/EffectEditor.h"

namespace zelta {
namespace {

// The five entries the host calls. Each finds the object through the record
// and makes one virtual call. The four audio and parameter entries call
// noexcept operations; the dispatcher reaches the editor and the effect
// classes' own operations, so it stops whatever they throw (a failed
// allocation, say) and answers 0: an exception must never unwind through the
// host's C frames.
intptr_t dispatcherEntry(AEffect* record, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                         float opt) noexcept {
    EffectBase* object = EffectBase::fromRecord(record);
    if (opcode == effClose) {
        try {
            object->dispatch(opcode, index, value, ptr, opt);
        } catch (...) {
            // The object goes all the same: the host has let go of it.
        }
        delete object;
        return 1;
    }
    try {
        return object->dispatch(opcode, index, value, ptr, opt);
    } catch (...) {
        return 0;
    }
}

void processEntry(AEffect* record, float** inputs, float** outputs, int32_t sampleFrames) noexcept {
    EffectBase::fromRecord(record)->process(inputs, outputs, sampleFrames);
}

void processReplacingEntry(AEffect* record, float** inputs, float** outputs, int32_t sampleFrames) noexcept {
    EffectBase::fromRecord(record)->processReplacing(inputs, outputs, sampleFrames);
}

void setParameterEntry(AEffect* record, int32_t index, float value) noexcept {
    EffectBase::fromRecord(record)->setParameter(index, value);
}

float getParameterEntry(AEffect* record, int32_t index) noexcept {
    return EffectBase::fromRecord(record)->getParameter(index);
}

void writeText(char* text, const char* value) { std::memcpy(text, value, std::strlen(value) + 1); }

}  // namespace

EffectBase::EffectBase(HostCallback callback, int32_t programs, int32_t params)
    : hostCallback(callback), numPrograms(programs), numParams(params) {
    std::memset(&effect, 0, sizeof(effect));
    effect.magic = kEffectMagic;
    effect.dispatcher = dispatcherEntry;
    effect.process = processEntry;
    effect.setParameter = setParameterEntry;
    effect.getParameter = getParameterEntry;
    effect.numPrograms = programs;
    effect.numParams = params;
    effect.numInputs = 1;
    effect.numOutputs = 2;
    effect.ioRatio = 1.0f;
    effect.object = this;
    effect.uniqueID = kNoEffectId;
    effect.version = 1;
    effect.processReplacing = processReplacingEntry;
}

EffectBase::~EffectBase() { delete editor; }

void EffectBase::setEditor(EffectEditor* newEditor) {
    editor = newEditor;
    setFlag(effFlagsHasEditor, newEditor != nullptr);
}

void EffectBase::setParameter(int32_t, float) noexcept {}
float EffectBase::getParameter(int32_t) noexcept { return 0.0f; }
void EffectBase::processReplacing(float**, float**, int32_t) noexcept {}

intptr_t EffectBase::automateParameter(int32_t index, float value) {
    setParameter(index, value);
    return callHost(audioMasterAutomate, index, 0, nullptr, value);
}

void EffectBase::setProgramName(char* text) { text[0] = '\0'; }
void EffectBase::getProgramName(char* text) { text[0] = '\0'; }
void EffectBase::getParamLabel(int32_t, char* text) { text[0] = '\0'; }
void EffectBase::getParamDisplay(int32_t, char* text) { text[0] = '\0'; }
void EffectBase::getParamName(int32_t, char* text) { text[0] = '\0'; }
int32_t EffectBase::getChunk(void**, bool) { return 0; }
int32_t EffectBase::setChunk(void*, int32_t, bool) { return 0; }

intptr_t EffectBase::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    auto* text = static_cast<char*>(ptr);
    switch (opcode) {
        case effOpen:
            open();
            return 0;
        case effClose:
            close();
            return 0;
        case effSetProgram:
            // Negative numbers would end up as a current program no host can
            // index with, so they are refused along with those too large.
            if (value >= 0 && value < numPrograms) setProgram(static_cast<int32_t>(value));
            return 0;
        case effGetProgram:
            return getProgram();
        case effSetProgramName:
            if (text) setProgramName(text);
            return 0;
        case effGetProgramName:
            if (text) getProgramName(text);
            return 0;
        case effGetParamLabel:
            if (text) getParamLabel(index, text);
            return 0;
        case effGetParamDisplay:
            if (text) getParamDisplay(index, text);
            return 0;
        case effGetParamName:
            if (text) getParamName(index, text);
            return 0;
        case effGetVu:
            return static_cast<int32_t>(getVu() * 32767.0);
        case effSetSampleRate:
            setSampleRate(opt);
            return 0;
        case effSetBlockSize:
            setBlockSize(static_cast<int32_t>(value));
            return 0;
        case effMainsChanged:
            if (value == 0)
                mainsOff();
            else
                mainsOn();
            return 0;
        case effEditGetRect:
            return editor ? editor->getRect(static_cast<ERect**>(ptr)) : 0;
        case effEditOpen:
            return editor ? editor->open(ptr) : 0;
        case effEditClose:
            if (editor) editor->close();
            return 0;
        case effEditIdle:
            if (editor) editor->idle();
            return 0;
        case effIdentify:
            return kIdentifyAnswer;
        case effGetChunk:
            return getChunk(static_cast<void**>(ptr), index != 0);
        case effSetChunk:
            return setChunk(ptr, static_cast<int32_t>(value), index != 0);
        default:
            return 0;
    }
}

intptr_t EffectBase::callHost(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    if (!hostCallback) return 0;
    return hostCallback(&effect, opcode, index, value, ptr, opt);
}

int32_t EffectBase::hostVersion() {
    const auto answer = static_cast<int32_t>(callHost(audioMasterVersion));
    return answer == 0 ? 1 : answer;
}

int32_t EffectBase::hostCurrentId() { return static_cast<int32_t>(callHost(audioMasterCurrentId)); }

void EffectBase::hostIdle() { callHost(audioMasterIdle); }

bool EffectBase::isInputPinConnected(int32_t input) {
    return callHost(audioMasterPinConnected, input, 0) == 0;
}

bool EffectBase::isOutputPinConnected(int32_t output) {
    return callHost(audioMasterPinConnected, output, 1) == 0;
}

// Digits are produced one at a time in double precision and truncated, never
// rounded, so the text shows exactly the digits of the stored float: 0.7f
// reads 0.699999. Positive values get eight characters, negative ones a sign
// and seven. Every integer digit is always shown: an eight-digit positive or
// seven-digit negative value fills the width on its own and is written as a
// whole number without the decimal point (12345678, -1234567), since a text
// that dropped its leading digit would show a wrong number.
void EffectBase::formatFloat(float value, char* text) {
    double v = value;
    bool negative = false;
    int count = 0;
    double limit = 99999999.0;
    if (v < 0) {
        negative = true;
        v = -v;
        count = 1;
        limit = 9999999.0;
    }
    if (!(v <= limit)) return;  // also leaves the text alone for NaN

    // The limit keeps sign and integer digits within eight characters; the
    // count bound only guards the buffer.
    char integerDigits[8];
    int integerCount = 0;
    double ip = std::floor(v);
    do {
        integerDigits[integerCount++] = static_cast<char>('0' + static_cast<int>(std::fmod(ip, 10.0)));
        ip = ip * 0.1;
        ++count;
    } while (ip >= 1.0 && count < 8);

    char* out = text;
    if (negative) *out++ = '-';
    while (integerCount > 0) *out++ = integerDigits[--integerCount];
    *out = '\0';
    if (count >= 8) return;
    *out++ = '.';
    *out = '\0';
    ++count;
    if (count >= 8) return;

    const int n = 8 - count;
    double f = std::fmod(v, 1.0) * std::pow(10.0, n);
    char fraction[8];
    for (int i = n - 1; i >= 0; --i) {
        if (f <= 0.0) {
            fraction[i] = '0';
        } else {
            fraction[i] = static_cast<char>('0' + static_cast<int>(std::fmod(f, 10.0)));
            f = f * 0.1;
        }
    }
    for (int i = 0; i < n; ++i) *out++ = fraction[i];
    *out = '\0';
}

void EffectBase::formatInteger(int32_t value, char* text) {
    if (value >= 100000000) {
        writeText(text, " Huge!  ");
        return;
    }
    char printed[16];
    std::snprintf(printed, sizeof printed, "%7d", static_cast<int>(value));
    printed[8] = '\0';
    writeText(text, printed);
}

void EffectBase::formatDecibels(float value, char* text) {
    if (value <= 0.0f) {
        writeText(text, "  -oo   ");
        return;
    }
    formatFloat(static_cast<float>(20.0 * std::log10(static_cast<double>(value))), text);
}

void EffectBase::formatHertz(float samples, char* text) {
    const float rate = getSampleRate();
    if (samples == 0.0f)
        formatFloat(0.0f, text);
    else
        formatFloat(static_cast<float>(static_cast<double>(rate) / samples), text);
}

void EffectBase::formatMilliseconds(float samples, char* text) {
    formatFloat(static_cast<float>(static_cast<double>(samples) * 1000.0 / getSampleRate()), text);
}

}  // namespace zelta
