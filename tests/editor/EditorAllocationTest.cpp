// An editor that cannot be allocated: the instance is refused, and so is
// every later one of the same library. Its own executable, because the
// refusal lasts for the life of the loaded code.

#include <gtest/gtest.h>

#include <new>

#include "frame/PluginEntry.h"
#include "plugins/glidra/SweeperPlugin.h"
#include "tests/support/RecordingHost.h"

namespace {
bool failEditorAllocation = false;
}

// Fails the one allocation of the size of a panel editor while asked to.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (failEditorAllocation && size == sizeof(zelta::PanelEditor)) return nullptr;
    try {
        return ::operator new(size);  // the ordinary allocator, so the ordinary delete matches
    } catch (...) {
        return nullptr;
    }
}

namespace zelta {
namespace {

using testing::RecordingHost;

TEST(EditorAllocation, FailureRefusesThisAndEveryLaterInstance) {
    RecordingHost host;
    host.defaultAnswer = 2400;
    AEffect* healthy = createPlugin<SweeperPlugin>(&RecordingHost::callback);
    ASSERT_NE(healthy, nullptr);
    EXPECT_EQ(healthy->flags, 0x19);

    failEditorAllocation = true;
    EXPECT_EQ(createPlugin<SweeperPlugin>(&RecordingHost::callback), nullptr);
    failEditorAllocation = false;
    EXPECT_EQ(createPlugin<SweeperPlugin>(&RecordingHost::callback), nullptr);

    // The instance made before keeps working.
    EXPECT_EQ(healthy->getParameter(healthy, 3), 0.7f);
    EXPECT_EQ(healthy->dispatcher(healthy, effClose, 0, 0, nullptr, 0.0f), 1);
}

}  // namespace
}  // namespace zelta
