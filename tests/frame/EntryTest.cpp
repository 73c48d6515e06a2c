/*
 * Checks createPlugin against a RecordingHost. The host is first asked for audioMasterVersion with
 * a null effect. An answer of 0, or a null callback, yields null and no object is built. Any other
 * version yields a record whose object points back to it.
 */
#include <gtest/gtest.h>

#include "frame/PluginEntry.h"
#include "tests/frame/ProbeEffect.h"

namespace zelta {
namespace {

using testing::ProbeEffect;
using testing::RecordingHost;

TEST(Entry, HostAnsweringVersionZeroGetsNothing) {
    RecordingHost host;
    host.defaultAnswer = 0;
    const int before = ProbeEffect::constructed;
    EXPECT_EQ(createPlugin<ProbeEffect>(&RecordingHost::callback), nullptr);
    // ProbeEffect's construction counter is unchanged, so no object was built before the refusal.
    EXPECT_EQ(ProbeEffect::constructed, before);
    ASSERT_EQ(host.calls.size(), 1u);
    EXPECT_EQ(host.calls[0].effect, nullptr);
    EXPECT_EQ(host.calls[0].opcode, audioMasterVersion);
}

TEST(Entry, AnyOtherVersionGetsARecordPointingAtItsObject) {
    for (intptr_t version : {1, 2, 2100}) {
        RecordingHost host;
        host.defaultAnswer = version;
        AEffect* record = createPlugin<ProbeEffect>(&RecordingHost::callback);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->magic, kEffectMagic);
        EXPECT_EQ(static_cast<EffectBase*>(record->object)->getAEffect(), record);
        // Closing deletes each created object, so the loop leaves none behind.
        EXPECT_EQ(record->dispatcher(record, effClose, 0, 0, nullptr, 0.0f), 1);
    }
}

TEST(Entry, NullCallbackGetsNothing) { EXPECT_EQ(createPlugin<ProbeEffect>(nullptr), nullptr); }

}  // namespace
}  // namespace zelta
