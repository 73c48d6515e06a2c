/*
 * Drives the frame's record and dispatcher through ProbeEffect as a host would, by calling the
 * function pointers stored in the AEffect. The tests cover the record's starting fields, the fixed
 * answers for many opcodes, the program range check, mains and rate opcodes, and editor opcodes
 * both without an editor and with ProbeEditor attached. They also cover text opcodes with a null
 * buffer, close destroying the object and its editor, parameter forwarding, and how attaching an
 * editor sets the flags.
 */
#include <gtest/gtest.h>

#include "frame/EffectEditor.h"
#include "tests/frame/ProbeEffect.h"

namespace zelta {
namespace {

using testing::ProbeEditor;
using testing::ProbeEffect;

// Passes the record itself as the dispatcher's first argument. Every argument not given defaults
// to zero or null.
intptr_t send(ProbeEffect& effect, int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
              float opt = 0.0f) {
    AEffect* record = effect.getAEffect();
    return record->dispatcher(record, opcode, index, value, ptr, opt);
}

TEST(EffectRecord, FreshBaseHasDefaults) {
    // Three programs and two parameters are given to the constructor. The other fields are the
    // base's defaults, and every byte of future must be zero.
    ProbeEffect effect(nullptr, 3, 2);
    const AEffect& r = *effect.getAEffect();
    EXPECT_EQ(r.magic, 0x56737450);
    EXPECT_EQ(r.numPrograms, 3);
    EXPECT_EQ(r.numParams, 2);
    EXPECT_EQ(r.numInputs, 1);
    EXPECT_EQ(r.numOutputs, 2);
    EXPECT_EQ(r.ioRatio, 1.0f);
    EXPECT_EQ(r.version, 1);
    EXPECT_EQ(r.uniqueID, 0x4E6F4566);
    EXPECT_EQ(r.flags, 0);
    EXPECT_EQ(r.object, &effect);
    EXPECT_EQ(r.user, nullptr);
    EXPECT_EQ(r.reservedSlot, nullptr);
    for (char byte : r.future) EXPECT_EQ(byte, 0);
}

TEST(Dispatcher, FrameDefaults) {
    ProbeEffect effect;
    // Pairs of opcode and expected answer, all sent with zero arguments. The raw values 69, 100
    // and -1 also answer 0.
    const std::pair<int32_t, intptr_t> answers[] = {
        {effIdentify, 0x4E764566}, {effGetVstVersion, 2100},      {effGetPlugCategory, 0},
        {effGetVendorVersion, 0},  {effGetTailSize, 0},           {effGetNumProgramCategories, 1},
        {effKeysRequired, 1},      {effGetCurrentMidiProgram, -1}, {effGetParameterProperties, 0},
        {effGetChunk, 0},          {effGetVu, 0},                 {effCanBeAutomated, 1},
        {effConnectInput, 1},      {effConnectOutput, 1},          {effSetBlockSizeAndSampleRate, 1},
        {69, 0},                   {100, 0},                       {-1, 0},
    };
    for (const auto& [opcode, expected] : answers) EXPECT_EQ(send(effect, opcode), expected) << "opcode " << opcode;
    effect.setFlagIsSynth(true);
    // Marking the effect as a synth changes the category answer from 0 to 2.
    EXPECT_EQ(send(effect, effGetPlugCategory), 2);
}

TEST(Dispatcher, VuIsScaledAndTruncated) {
    ProbeEffect effect;
    effect.vu = 0.5f;
    // 0.5 must come out as 16383, so any fraction of the scaled value is dropped, never rounded
    // up.
    EXPECT_EQ(send(effect, effGetVu), 16383);
}

TEST(Dispatcher, SetProgramRespectsTheProgramCount) {
    ProbeEffect effect(nullptr, 3, 2);
    // A value of 3 equals the program count and -1 is negative. Neither reaches setProgram, while
    // 2 does and is then reported by effGetProgram.
    send(effect, effSetProgram, 0, 3);
    EXPECT_TRUE(effect.log.empty());
    send(effect, effSetProgram, 0, -1);
    EXPECT_TRUE(effect.log.empty());
    send(effect, effSetProgram, 0, 2);
    ASSERT_EQ(effect.log.size(), 1u);
    EXPECT_EQ(effect.log[0], "setProgram 2");
    EXPECT_EQ(send(effect, effGetProgram), 2);
}

TEST(Dispatcher, MainsChangedAndRates) {
    ProbeEffect effect;
    send(effect, effMainsChanged, 0, 0);
    // The value 0 turns the mains off, and any non-zero value, 7 included, turns them on.
    send(effect, effMainsChanged, 0, 1);
    send(effect, effMainsChanged, 0, 7);
    EXPECT_EQ(effect.log, (std::vector<std::string>{"mainsOff", "mainsOn", "mainsOn"}));
    // The sample rate travels in the float argument and the block size in the value. The combined
    // opcode sets both at once.
    send(effect, effSetSampleRate, 0, 0, nullptr, 48000.0f);
    send(effect, effSetBlockSize, 0, 256);
    EXPECT_EQ(effect.getSampleRate(), 48000.0f);
    EXPECT_EQ(effect.getBlockSize(), 256);
    send(effect, effSetBlockSizeAndSampleRate, 0, 64, nullptr, 96000.0f);
    EXPECT_EQ(effect.getSampleRate(), 96000.0f);
    EXPECT_EQ(effect.getBlockSize(), 64);
}

TEST(Dispatcher, EditorOpcodesWithoutEditorAnswerZero) {
    ProbeEffect effect;
    // A sentinel pointer that is never dereferenced. It must come back unchanged when no editor is
    // attached.
    ERect* rect = reinterpret_cast<ERect*>(0x1);
    for (int32_t opcode : {effEditGetRect, effEditOpen, effEditClose, effEditIdle, effEditKeyDown, effEditKeyUp,
                           effSetEditKnobMode})
        EXPECT_EQ(send(effect, opcode, 65, 1, &rect), 0) << opcode;
    EXPECT_EQ(rect, reinterpret_cast<ERect*>(0x1));
}

TEST(Dispatcher, KeyDownBuildsTheKeyCode) {
    ProbeEffect effect;
    // Constructing the editor on the effect attaches it, which sets the editor flag checked next.
    auto* editor = new ProbeEditor(&effect);
    EXPECT_EQ(effect.getAEffect()->flags & effFlagsHasEditor, effFlagsHasEditor);
    // Index 65 becomes the character. Only the low byte 0x34 of the value is kept as the virtual
    // key, and the float 3.7 loses its fraction to give modifiers 3.
    EXPECT_EQ(send(effect, effEditKeyDown, 65, 0x1234, nullptr, 3.7f), 7);
    EXPECT_EQ(editor->lastKey.character, 65);
    EXPECT_EQ(editor->lastKey.virtualKey, 0x34);
    EXPECT_EQ(editor->lastKey.modifiers, 3);
    // The bare editor base handles no keys and no knob mode.
    EXPECT_EQ(send(effect, effEditKeyUp, 65), -1);
    EXPECT_EQ(send(effect, effSetEditKnobMode, 0, 2), 0);
    ERect* rect = reinterpret_cast<ERect*>(0x1);
    // With an editor attached, effEditGetRect writes the editor's rect pointer, null here, over
    // the sentinel.
    EXPECT_EQ(send(effect, effEditGetRect, 0, 0, &rect), 0);
    EXPECT_EQ(rect, nullptr);
}

TEST(Dispatcher, TextOpcodesWithoutBufferAreIgnored) {
    ProbeEffect effect;
    // Each text opcode must answer 0 instead of writing through a null buffer.
    for (int32_t opcode : {effGetProgramName, effSetProgramName, effGetParamName, effGetParamDisplay,
                           effGetParamLabel, effGetEffectName, effGetVendorString, effCanDo})
        EXPECT_EQ(send(effect, opcode, 0, 0, nullptr), 0) << opcode;
}

TEST(Dispatcher, CloseAnswersOneAndDeletesEditorWithObject) {
    bool editorDestroyed = false;
    auto* effect = new ProbeEffect();
    // The editor is heap-allocated and never deleted here. effClose must destroy it together with
    // the effect, which the flag then records.
    new ProbeEditor(effect, &editorDestroyed);
    AEffect* record = effect->getAEffect();
    EXPECT_EQ(record->dispatcher(record, effClose, 0, 0, nullptr, 0.0f), 1);
    EXPECT_TRUE(editorDestroyed);
}

TEST(Dispatcher, EntriesForwardParameters) {
    ProbeEffect effect;
    AEffect* record = effect.getAEffect();
    // The record's setParameter entry reaches the object with its index and value. ProbeEffect's
    // getParameter answers 0.
    record->setParameter(record, 1, 0.25f);
    EXPECT_EQ(effect.lastValue, 0.25f);
    EXPECT_EQ(record->getParameter(record, 1), 0.0f);
}

TEST(Dispatcher, SetEditorTogglesTheFlag) {
    ProbeEffect effect;
    // Attaching an editor adds the editor bit to the mono flag, and setEditor(nullptr) clears only
    // that bit.
    effect.setFlagCanMono(true);
    ProbeEditor editor(&effect);
    EXPECT_EQ(effect.getAEffect()->flags, effFlagsHasEditor | effFlagsCanMono);
    effect.setEditor(nullptr);
    EXPECT_EQ(effect.getAEffect()->flags, effFlagsCanMono);
}

}  // namespace
}  // namespace zelta
