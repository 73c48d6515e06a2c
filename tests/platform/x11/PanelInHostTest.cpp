// The plug-ins' panels inside a host window, end to end: each library is
// loaded as a host loads it, its editor opened in a window of a test client
// playing the host, and played with XTest while the host idles the editor.
// GoogleTest first: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <vector>

#include "editor/PanelLayout.h"
#include "frame/AEffect.h"
#include "frame/EffectEditor.h"
#include "frame/PanelSnapshot.h"
#include "tests/platform/x11/X11TestHost.h"
#include "tests/support/LoadedPlugin.h"

namespace zelta::testing {
namespace {

struct PanelCase {
    const char* plugin;
    const PanelLayout* layout;
};

constexpr int kHostX = 50;
constexpr int kHostY = 60;
constexpr int kKnobWidth = 81;  // the filmstrip's width

class PanelInHost : public ::testing::TestWithParam<PanelCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(client.ok());
        ASSERT_TRUE(plugin.effect);
        ERect* rect = nullptr;
        ASSERT_EQ(plugin->dispatch(effEditGetRect, 0, 0, &rect), 1);
        ASSERT_NE(rect, nullptr);
        width = rect->right - rect->left;
        height = rect->bottom - rect->top;
        host = client.createTopLevel(kHostX, kHostY, width, height);
    }

    void TearDown() override {
        if (plugin.effect) plugin->dispatch(effEditClose);
    }

    const PanelLayout& layout() const { return *GetParam().layout; }

    void open() {
        plugin->dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(host));
        const std::vector<Window> children = client.childrenOf(host);
        ASSERT_EQ(children.size(), 1u);
        panel = children.front();
    }

    void idle() { plugin->dispatch(effEditIdle); }
    bool idleUntil(const std::function<bool()>& done) {
        return pumpUntil([this] { idle(); }, done);
    }

    std::vector<uint32_t> snapshot() {
        std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
        PanelSnapshot request = makePanelSnapshot(width, height, pixels.data());
        EXPECT_EQ(plugin->dispatch(effVendorSpecific, kPanelSnapshotRequest, 0, &request), 1);
        return pixels;
    }
    std::vector<uint32_t> shown() { return client.readPixels(panel, 0, 0, width, height); }
    bool showsSnapshot() { return shown() == snapshot(); }

    int hostCalls(int32_t opcode, int32_t index) {
        return static_cast<int>(std::count_if(plugin->calls.begin(), plugin->calls.end(), [&](const host::HostCall& c) {
            return c.opcode == opcode && c.index == index;
        }));
    }

    void clickAt(int x, int y) {
        client.movePointer(kHostX + x, kHostY + y);
        client.pressButton(Button1);
        client.releaseButton(Button1);
    }

    X11TestClient client;
    LoadedPlugin plugin{GetParam().plugin};
    int width = 0;
    int height = 0;
    Window host = 0;
    Window panel = 0;
};

TEST_P(PanelInHost, ShowsTheSamePanelAsItsSnapshotAndFollowsTheHost) {
    open();
    ASSERT_TRUE(client.isViewable(panel));
    ASSERT_TRUE(idleUntil([this] { return showsSnapshot(); }));

    // Automation from the host: the knob moves at the next idle.
    const int32_t tag = layout().knobs.front().tag;
    plugin->setParameter(tag, plugin->getParameter(tag) > 0.5f ? 0.1f : 0.9f);
    ASSERT_TRUE(idleUntil([this] { return showsSnapshot(); }));

    plugin->dispatch(effEditClose);
    EXPECT_TRUE(client.childrenOf(host).empty());
}

TEST_P(PanelInHost, AQuickClickOnThePowerSwitchTogglesPower) {
    open();
    ASSERT_TRUE(idleUntil([this] { return showsSnapshot(); }));
    const int32_t power = layout().powerTag;
    const float before = plugin->getParameter(power);
    // Pressed and released well before the host idles the editor again.
    clickAt(layout().switchX + 10, layout().switchY + 10);
    ASSERT_TRUE(idleUntil([&] { return plugin->getParameter(power) != before; }));
    EXPECT_EQ(hostCalls(audioMasterAutomate, power), 1);
    EXPECT_TRUE(idleUntil([this] { return showsSnapshot(); }));
    clickAt(layout().switchX + 10, layout().switchY + 10);
    EXPECT_TRUE(idleUntil([&] { return plugin->getParameter(power) == before; }));
    EXPECT_EQ(hostCalls(audioMasterAutomate, power), 2);
}

TEST_P(PanelInHost, KnobsFollowADragAndResetOnControlClick) {
    open();
    ASSERT_TRUE(idleUntil([this] { return showsSnapshot(); }));
    const KnobPlacement& knob = layout().knobs.front();
    const int x = knob.x + kKnobWidth / 2;
    const int y = (kKnobTop + kKnobBottom) / 2;
    plugin->setParameter(knob.tag, 0.25f);
    idle();

    // The user drags 40 pixels up while the knob tracks; the host idles
    // whenever the knob asks it to.
    int hostIdles = 0;
    plugin->responder = [&](const host::HostCall& call) -> intptr_t {
        if (call.opcode == audioMasterIdle) {
            ++hostIdles;
            if (hostIdles <= 4)
                client.movePointer(kHostX + x, kHostY + y - 10 * hostIdles);
            else if (hostIdles == 5)
                client.releaseButton(Button1);
        }
        return 0;
    };
    client.movePointer(kHostX + x, kHostY + y);
    client.pressButton(Button1);
    // The idle that takes the press returns once the drag is over.
    ASSERT_TRUE(idleUntil([&] { return hostIdles >= 5; }));
    plugin->responder = nullptr;
    EXPECT_FLOAT_EQ(plugin->getParameter(knob.tag), 0.45f) << "40 pixels at 1/200 each";
    EXPECT_EQ(hostCalls(audioMasterBeginEdit, knob.tag), 1);
    EXPECT_EQ(hostCalls(audioMasterEndEdit, knob.tag), 1);
    EXPECT_GE(hostCalls(audioMasterAutomate, knob.tag), 1);
    EXPECT_TRUE(idleUntil([this] { return showsSnapshot(); }));

    // A quick Control-click restores the knob's reset value, with Num Lock on.
    client.tapKey(XK_Num_Lock);
    client.movePointer(kHostX + x, kHostY + y);
    client.pressKey(XK_Control_L);
    client.pressButton(Button1);
    client.releaseButton(Button1);
    client.releaseKey(XK_Control_L);
    EXPECT_TRUE(idleUntil([&] { return plugin->getParameter(knob.tag) == knob.resetValue; }))
        << plugin->getParameter(knob.tag);
}

TEST_P(PanelInHost, AHostThatDestroysItsWindowFirst) {
    open();
    ASSERT_TRUE(idleUntil([this] { return showsSnapshot(); }));
    client.destroy(host);
    // The editor may still be idled, and is closed afterwards.
    idle();
    idle();
    plugin->dispatch(effEditClose);
    // And opened again in a new window.
    host = client.createTopLevel(kHostX, kHostY, width, height);
    open();
    EXPECT_TRUE(idleUntil([this] { return showsSnapshot(); }));
}

INSTANTIATE_TEST_SUITE_P(Plugins, PanelInHost,
                         ::testing::Values(PanelCase{"Glidra", &kSweeperLayout}, PanelCase{"Varnix", &kPhaserLayout},
                                           PanelCase{"Wobbel", &kTremoloLayout}),
                         [](const ::testing::TestParamInfo<PanelCase>& info) { return info.param.plugin; });

}  // namespace
}  // namespace zelta::testing
