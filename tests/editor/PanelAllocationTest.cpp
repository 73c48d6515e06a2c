// Memory that cannot be had while the panel is being built or drawn: each
// request answers 0 instead of ending the host, leaves no window behind, and
// the plug-in works as before afterwards (the next open and the next snapshot
// succeed). Its own executable, as it replaces the process's allocator.

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "editor/PanelEditor.h"
#include "frame/PanelSnapshot.h"
#include "frame/PluginEntry.h"
#include "gui/Bitmap.h"
#include "gui/FilmstripKnob.h"
#include "gui/Frame.h"
#include "gui/OnOffButton.h"
#include "platform/offscreen/Offscreen.h"
#include "tests/editor/PluginUnderTest.h"
#include "tests/support/RecordingHost.h"

namespace {
// While non-zero, the next allocation of exactly this many bytes fails once.
std::size_t failingSize = 0;
int failures = 0;

void* allocate(std::size_t size) noexcept {
    if (failingSize != 0 && size == failingSize) {
        failingSize = 0;
        ++failures;
        return nullptr;
    }
    return std::malloc(size == 0 ? 1 : size);
}
}  // namespace

// This file is the allocator: new takes its memory from malloc, and delete
// gives it back with free. GCC, seeing both inlined into code that pairs new
// with delete, takes the free for a mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
    if (void* p = allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace zelta::testing {
namespace {

namespace offscreen = platform::offscreen;

constexpr int32_t kWidth = 724;
constexpr int32_t kHeight = 199;

enum class Request { Open, Snapshot };

struct FailedAllocation {
    const char* what;
    std::size_t size;
    Request request;
};

const FailedAllocation kCases[] = {
    {"the frame", sizeof(Frame), Request::Open},
    {"a bitmap", sizeof(Bitmap), Request::Open},
    {"the power switch", sizeof(OnOffButton), Request::Open},
    {"a knob", sizeof(FilmstripKnob), Request::Open},
    {"the snapshot image", sizeof(uint32_t) * kWidth * kHeight, Request::Snapshot},
    {"the snapshot's frame", sizeof(Frame), Request::Snapshot},
};

class PanelAllocation : public ::testing::Test {
protected:
    void SetUp() override {
        offscreen::reset();
        host.answer = [](const RecordedCall& call) { return call.opcode == audioMasterVersion ? intptr_t{2400} : 0; };
        record = createPlugin<PluginUnderTest>(&RecordingHost::callback);
        ASSERT_NE(record, nullptr);
        hostWindow = offscreen::createHostWindow(0, 0, 800, 300);
    }
    void TearDown() override {
        if (record) record->dispatcher(record, effClose, 0, 0, nullptr, 0.0f);
        offscreen::reset();
    }
    intptr_t send(int32_t opcode, intptr_t value = 0, void* ptr = nullptr, int32_t index = 0) {
        return record->dispatcher(record, opcode, index, value, ptr, 0.0f);
    }
    intptr_t snapshot() {
        pixels.assign(static_cast<size_t>(kWidth) * kHeight, 0);
        PanelSnapshot request = makePanelSnapshot(kWidth, kHeight, pixels.data());
        return send(effVendorSpecific, 0, &request, kPanelSnapshotRequest);
    }
    intptr_t perform(Request request) { return request == Request::Open ? send(effEditOpen, 0, hostWindow) : snapshot(); }

    RecordingHost host;
    AEffect* record = nullptr;
    platform::WindowHandle hostWindow = nullptr;
    std::vector<uint32_t> pixels;
};

TEST_F(PanelAllocation, EachFailureAnswersZeroAndLeavesThePluginUsable) {
    for (const FailedAllocation& c : kCases) {
        SCOPED_TRACE(c.what);
        failures = 0;
        failingSize = c.size;
        EXPECT_EQ(perform(c.request), 0);
        failingSize = 0;
        EXPECT_EQ(failures, 1) << "the allocation was not made";
        EXPECT_TRUE(offscreen::childrenOf(hostWindow).empty());
        auto* plugin = static_cast<PluginUnderTest*>(record->object);
        EXPECT_EQ(plugin->panelEditor()->getFrame(), nullptr) << "left half open";

        // Usable: parameters, a snapshot, and a panel that opens, follows and
        // closes again.
        record->setParameter(record, 0, 0.25f);
        EXPECT_EQ(snapshot(), 1);
        ASSERT_EQ(send(effEditOpen, 0, hostWindow), 1);
        EXPECT_EQ(offscreen::childrenOf(hostWindow).size(), 1u);
        send(effEditIdle);
        EXPECT_EQ(plugin->panelEditor()->getKnob(0)->getValue(), record->getParameter(record, 0));
        send(effEditClose);
        EXPECT_TRUE(offscreen::childrenOf(hostWindow).empty());
    }
}

TEST_F(PanelAllocation, ASnapshotRequestThatIsNotOursIsLeftAlone) {
    struct Foreign {
        uint32_t a, b;
        int32_t width, height;
        uint32_t* pixels;
    };
    std::vector<uint32_t> buffer(static_cast<size_t>(kWidth) * kHeight, 0xDEADBEEFu);
    const Foreign wrongMagic{0x12345678u, sizeof(PanelSnapshot), kWidth, kHeight, buffer.data()};
    const Foreign wrongSize{kPanelSnapshotMagic, sizeof(PanelSnapshot) - 4, kWidth, kHeight, buffer.data()};
    for (const Foreign& request : {wrongMagic, wrongSize}) {
        Foreign copy = request;
        EXPECT_EQ(send(effVendorSpecific, 0, &copy, kPanelSnapshotRequest), 0);
        EXPECT_EQ(buffer.front(), 0xDEADBEEFu);
        EXPECT_EQ(buffer.back(), 0xDEADBEEFu);
    }
    EXPECT_EQ(send(effVendorSpecific, 0, nullptr, kPanelSnapshotRequest), 0);
    EXPECT_EQ(snapshot(), 1);
    EXPECT_NE(pixels.front(), 0u);
}

}  // namespace
}  // namespace zelta::testing
