/*
 * Checks how the EffectExt host wrappers talk to the host callback, using a RecordingHost that
 * keeps every call and answers through answer or defaultAnswer. The tests pin down which argument
 * slot each wrapper fills and how raw answers are turned into results. They also cover the order
 * of side effects around a call and the fixed answer each wrapper gives when the effect has no
 * host.
 */
#include <gtest/gtest.h>

#include "tests/frame/ProbeEffect.h"
#include "tests/support/RecordingHost.h"

namespace zelta {
namespace {

using testing::ProbeEffect;
using testing::RecordedCall;
using testing::RecordingHost;

// The scalar arguments of one recorded host call, without its pointer.
struct Sent {
    int32_t opcode;
    int32_t index;
    intptr_t value;
    float opt;
};

// Requires exactly one call, made on behalf of this effect's AEffect; getAEffect is not const,
// hence the cast.
void expectSent(const RecordingHost& host, const ProbeEffect& effect, Sent expected) {
    ASSERT_EQ(host.calls.size(), 1u);
    const RecordedCall& call = host.calls[0];
    EXPECT_EQ(call.effect, const_cast<ProbeEffect&>(effect).getAEffect());
    EXPECT_EQ(call.opcode, expected.opcode);
    EXPECT_EQ(call.index, expected.index);
    EXPECT_EQ(call.value, expected.value);
    EXPECT_EQ(call.opt, expected.opt);
}

TEST(HostServices, AutomateSetsTheParameterBeforeTellingTheHost) {
    RecordingHost host;
    ProbeEffect effect(&RecordingHost::callback);
    // The answer runs inside the host call, so checking the log here proves setParameter ran
    // before the host heard of the change; 5 shows the host's answer passes straight back.
    host.answer = [&](const RecordedCall&) {
        EXPECT_EQ(effect.log.size(), 1u);  // setParameter already ran
        return intptr_t{5};
    };
    EXPECT_EQ(effect.automateParameter(2, 0.25f), 5);
    // std::to_string prints 0.25f as 0.250000, so only the prefix is compared.
    EXPECT_EQ(effect.log.at(0).rfind("setParameter 2 0.25", 0), 0u);
    expectSent(host, effect, {audioMasterAutomate, 2, 0, 0.25f});
    EXPECT_EQ(host.calls[0].ptr, nullptr);
}

TEST(HostServices, ArgumentsGoWhereTheOpcodeExpectsThem) {
    struct Case {
        const char* name;
        std::function<void(ProbeEffect&)> call;
        Sent sent;
    };
    // Pin wrappers put the pin in index, with 1 for output and 0 for input in value. The plug
    // wrappers send their argument in neither slot, and hostSizeWindow sends width then height.
    // The offline wrappers put their last argument in index and the middle one in value, and the
    // sample rate travels in opt.
    const Case cases[] = {
        {"isOutputPinConnected", [](ProbeEffect& e) { e.isOutputPinConnected(3); }, {audioMasterPinConnected, 3, 1, 0}},
        {"isInputPinConnected", [](ProbeEffect& e) { e.isInputPinConnected(2); }, {audioMasterPinConnected, 2, 0, 0}},
        {"hostGetPreviousPlug", [](ProbeEffect& e) { e.hostGetPreviousPlug(5); }, {audioMasterGetPreviousPlug, 0, 0, 0}},
        {"hostGetNextPlug", [](ProbeEffect& e) { e.hostGetNextPlug(5); }, {audioMasterGetNextPlug, 0, 0, 0}},
        {"hostSizeWindow", [](ProbeEffect& e) { e.hostSizeWindow(724, 199); }, {audioMasterSizeWindow, 724, 199, 0}},
        {"hostBeginEdit", [](ProbeEffect& e) { e.hostBeginEdit(4); }, {audioMasterBeginEdit, 4, 0, 0}},
        {"hostEndEdit", [](ProbeEffect& e) { e.hostEndEdit(4); }, {audioMasterEndEdit, 4, 0, 0}},
        {"hostIdle", [](ProbeEffect& e) { e.hostIdle(); }, {audioMasterIdle, 0, 0, 0}},
        {"hostWantMidi", [](ProbeEffect& e) { e.hostWantMidi(1); }, {audioMasterWantMidi, 0, 1, 0}},
        {"hostTempoAt", [](ProbeEffect& e) { e.hostTempoAt(1000); }, {audioMasterTempoAt, 0, 1000, 0}},
        {"hostOfflineRead", [](ProbeEffect& e) { e.hostOfflineRead(nullptr, 6, true); }, {audioMasterOfflineRead, 1, 6, 0}},
        {"hostOfflineStart", [](ProbeEffect& e) { e.hostOfflineStart(nullptr, 3, 2); }, {audioMasterOfflineStart, 2, 3, 0}},
        {"hostSetOutputSampleRate", [](ProbeEffect& e) { e.hostSetOutputSampleRate(48000.0f); }, {audioMasterSetOutputSampleRate, 0, 0, 48000.0f}},
        {"hostVendorSpecific", [](ProbeEffect& e) { e.hostVendorSpecific(7, 8, nullptr, 0.5f); }, {audioMasterVendorSpecific, 7, 8, 0.5f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh host and effect per case, so expectSent sees only that case's call.
        RecordingHost host;
        ProbeEffect effect(&RecordingHost::callback);
        c.call(effect);
        expectSent(host, effect, c.sent);
    }
}

TEST(HostServices, AnswersAreConverted) {
    RecordingHost host;
    ProbeEffect effect(&RecordingHost::callback);
    host.defaultAnswer = 0;
    // A zero answer is reported as version 1; the pin query reads 0 as connected and 1 as not.
    EXPECT_EQ(effect.hostVersion(), 1);
    EXPECT_TRUE(effect.isInputPinConnected(0));
    host.defaultAnswer = 1;
    EXPECT_FALSE(effect.isInputPinConnected(0));
    host.defaultAnswer = 2400;
    EXPECT_EQ(effect.hostVersion(), 2400);
    host.defaultAnswer = 77;
    // With 77, hostNeedIdle, hostCanDo and hostOfflineGetCurrentPass come back as true or 1, while
    // hostCurrentId returns the number unchanged.
    EXPECT_TRUE(effect.hostNeedIdle());
    EXPECT_EQ(effect.hostCanDo(const_cast<char*>("sizeWindow")), 1);
    EXPECT_EQ(effect.hostOfflineGetCurrentPass(), 1);
    EXPECT_EQ(effect.hostCurrentId(), 77);
}

TEST(HostServices, SampleRateIsReadAfterTheHostSetsIt) {
    RecordingHost host;
    ProbeEffect effect(&RecordingHost::callback);
    host.answer = [](const RecordedCall&) { return intptr_t{48000}; };
    // The wrapper returns the effect's stored rate, still the 44100 default, not the host's
    // answer.
    EXPECT_EQ(effect.hostGetSampleRate(), 44100.0f);  // the answer alone changes nothing
    host.answer = [&](const RecordedCall& call) {
        // The returned rate changes only when the host sets it through the dispatcher during the
        // call.
        call.effect->dispatcher(call.effect, effSetSampleRate, 0, 0, nullptr, 48000.0f);
        return intptr_t{0};
    };
    EXPECT_EQ(effect.hostGetSampleRate(), 48000.0f);
}

TEST(HostServices, WithoutHostEveryWrapperAnswersItsDefault) {
    // With no host callback each wrapper sends nothing and returns its default; automateParameter
    // still sets the parameter, as lastValue shows.
    ProbeEffect effect(nullptr);
    char text[8] = "keep";
    EXPECT_EQ(effect.automateParameter(1, 0.75f), 0);
    EXPECT_EQ(effect.lastValue, 0.75f);
    EXPECT_EQ(effect.hostVersion(), 1);
    EXPECT_EQ(effect.hostCurrentId(), 0);
    EXPECT_TRUE(effect.isInputPinConnected(0));
    EXPECT_TRUE(effect.isOutputPinConnected(0));
    EXPECT_EQ(effect.hostGetTime(0), nullptr);
    EXPECT_FALSE(effect.hostSizeWindow(1, 1));
    EXPECT_EQ(effect.hostGetSampleRate(), 44100.0f);
    EXPECT_EQ(effect.hostGetBlockSize(), 1024);
    EXPECT_EQ(effect.hostGetPreviousPlug(0), nullptr);
    // The vendor-string buffer is left as it was.
    EXPECT_FALSE(effect.hostGetVendorString(text));
    EXPECT_STREQ(text, "keep");
    EXPECT_EQ(effect.hostCanDo(text), 0);
    EXPECT_EQ(effect.hostGetDirectory(), nullptr);
    EXPECT_FALSE(effect.hostBeginEdit(0));
    EXPECT_FALSE(effect.hostEndEdit(0));
    effect.hostIdle();
}

TEST(HostServices, FileSelectorWithoutRecordSendsNothing) {
    RecordingHost host;
    host.defaultAnswer = 1;
    ProbeEffect effect(&RecordingHost::callback);
    // A null record is not sent and gives false; a non-null one reaches the host once, and its
    // answer of 1 comes back as true.
    EXPECT_FALSE(effect.hostOpenFileSelector(nullptr));
    EXPECT_TRUE(host.calls.empty());
    EXPECT_TRUE(effect.hostOpenFileSelector(reinterpret_cast<FileSelectRecord*>(&host)));
    EXPECT_EQ(host.calls.size(), 1u);
}

}  // namespace
}  // namespace zelta
