// Host action sequences that hosts really send, in orders that used to crash
// the host: the panel opened twice, the editor closed (or the whole plug-in
// deleted) from inside a callback the panel makes during a drag or a click,
// and an open into a parent window that is gone. Each runs against every
// plug-in through its record, in a window of a test client playing the host;
// afterwards no panel window may be left, and (under ASan) nothing leaked or
// was used after being freed.
// GoogleTest first: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/PanelLayout.h"
#include "frame/AEffect.h"
#include "frame/EffectEditor.h"
#include "frame/PanelSnapshot.h"
#include "tests/platform/x11/X11TestHost.h"
#include "tests/support/LoadedPlugin.h"

namespace zelta::testing {
namespace {

constexpr int kHostX = 40;
constexpr int kHostY = 50;
constexpr int kPanelWidth = 724;
constexpr int kPanelHeight = 199;

struct PluginCase {
    const char* plugin;
    const PanelLayout* layout;
};

class HostileHost;

// One sequence: what the host does, and whether the plug-in instance must
// still be there afterwards (the sequences that send effClose end it).
struct Sequence {
    const char* name;
    void (*play)(HostileHost& host);
    bool instanceSurvives;
};

class HostileHost : public ::testing::TestWithParam<PluginCase> {
public:
    void SetUp() override {
        ASSERT_TRUE(client.ok());
        std::string error;
        library = host::PluginLibrary::load(pluginPath(GetParam().plugin), error);
        ASSERT_TRUE(library) << error;
    }

    // A fresh instance and host window for every sequence.
    void begin() {
        effect.reset();
        std::string error;
        effect = host::HostedEffect::create(library->entry(), error);
        ASSERT_TRUE(effect) << error;
        hostWindow = client.createTopLevel(kHostX, kHostY, kPanelWidth, kPanelHeight);
        closedInside = false;
    }

    const PanelLayout& layout() const { return *GetParam().layout; }
    intptr_t open(Window parent) { return effect->dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent)); }
    void idle() {
        if (effect->record()) effect->dispatch(effEditIdle);
    }
    bool idleUntil(const std::function<bool()>& done) { return pumpUntil([this] { idle(); }, done); }
    size_t panelsIn(Window parent) { return client.childrenOf(parent).size(); }
    int calls(int32_t opcode) {
        return static_cast<int>(std::count_if(effect->calls.begin(), effect->calls.end(),
                                              [&](const host::HostCall& c) { return c.opcode == opcode; }));
    }
    bool showsSnapshot() {
        std::vector<uint32_t> pixels(static_cast<size_t>(kPanelWidth) * kPanelHeight);
        PanelSnapshot request = makePanelSnapshot(kPanelWidth, kPanelHeight, pixels.data());
        if (effect->dispatch(effVendorSpecific, kPanelSnapshotRequest, 0, &request) != 1) return false;
        const Window panel = client.childrenOf(hostWindow).front();
        return client.readPixels(panel, 0, 0, kPanelWidth, kPanelHeight) == pixels;
    }

    // The host's answer to the first call of `opcode`: `action` (closing the
    // editor, or the plug-in) from inside the callback.
    void onFirstCall(int32_t opcode, std::function<void()> action) {
        effect->responder = [this, opcode, action](const host::HostCall& call) -> intptr_t {
            if (call.opcode == opcode && !closedInside) {
                closedInside = true;
                action();
            }
            return 0;
        };
    }

    // Presses on the first knob and moves up until the host has been asked to
    // idle; the button stays down until the test releases it.
    void startKnobDrag() {
        const KnobPlacement& knob = layout().knobs.front();
        const int x = kHostX + knob.x + 40;
        const int y = kHostY + (kKnobTop + kKnobBottom) / 2;
        client.movePointer(x, y);
        client.pressButton(Button1);
        client.movePointer(x, y - 20);
    }
    void clickSwitch() {
        client.movePointer(kHostX + layout().switchX + 10, kHostY + layout().switchY + 10);
        client.pressButton(Button1);
        client.releaseButton(Button1);
    }

    X11TestClient client;
    std::unique_ptr<host::PluginLibrary> library;
    std::unique_ptr<host::HostedEffect> effect;
    Window hostWindow = 0;
    bool closedInside = false;
};

void openTwice(HostileHost& h) {
    ASSERT_EQ(h.open(h.hostWindow), 1);
    ASSERT_TRUE(h.idleUntil([&] { return h.showsSnapshot(); }));
    // The same parent again: the panel stays, still one window.
    EXPECT_EQ(h.open(h.hostWindow), 1);
    EXPECT_EQ(h.panelsIn(h.hostWindow), 1u);
    EXPECT_TRUE(h.idleUntil([&] { return h.showsSnapshot(); }));
    // Another parent: the panel moves there.
    const Window other = h.client.createTopLevel(kHostX, kHostY, kPanelWidth, kPanelHeight);
    EXPECT_EQ(h.open(other), 1);
    h.client.sync();
    EXPECT_EQ(h.panelsIn(h.hostWindow), 0u);
    EXPECT_EQ(h.panelsIn(other), 1u);
    h.effect->dispatch(effEditClose);
    EXPECT_EQ(h.panelsIn(other), 0u);
    h.client.destroy(other);
}

void closeInsideDragIdle(HostileHost& h) {
    ASSERT_EQ(h.open(h.hostWindow), 1);
    ASSERT_TRUE(h.idleUntil([&] { return h.showsSnapshot(); }));
    h.onFirstCall(audioMasterIdle, [&] { h.effect->dispatch(effEditClose); });
    h.startKnobDrag();
    EXPECT_TRUE(h.idleUntil([&] { return h.closedInside; }));
    h.client.releaseButton(Button1);
    h.idle();
    h.effect->responder = nullptr;
    // The gesture the drag began is ended for the host.
    EXPECT_EQ(h.calls(audioMasterBeginEdit), 1);
    EXPECT_EQ(h.calls(audioMasterEndEdit), 1);
}

void closeInsideSwitchAutomate(HostileHost& h) {
    ASSERT_EQ(h.open(h.hostWindow), 1);
    ASSERT_TRUE(h.idleUntil([&] { return h.showsSnapshot(); }));
    const float before = h.effect->getParameter(h.layout().powerTag);
    h.onFirstCall(audioMasterAutomate, [&] { h.effect->dispatch(effEditClose); });
    h.clickSwitch();
    EXPECT_TRUE(h.idleUntil([&] { return h.closedInside; }));
    h.effect->responder = nullptr;
    EXPECT_NE(h.effect->getParameter(h.layout().powerTag), before);
}

void deleteInsideDragIdle(HostileHost& h) {
    ASSERT_EQ(h.open(h.hostWindow), 1);
    ASSERT_TRUE(h.idleUntil([&] { return h.showsSnapshot(); }));
    h.onFirstCall(audioMasterIdle, [&] { h.effect->close(); });
    h.startKnobDrag();
    EXPECT_TRUE(h.idleUntil([&] { return h.closedInside; }));
    h.client.releaseButton(Button1);
}

void deleteInsideSwitchAutomate(HostileHost& h) {
    ASSERT_EQ(h.open(h.hostWindow), 1);
    ASSERT_TRUE(h.idleUntil([&] { return h.showsSnapshot(); }));
    h.onFirstCall(audioMasterAutomate, [&] { h.effect->close(); });
    h.clickSwitch();
    EXPECT_TRUE(h.idleUntil([&] { return h.closedInside; }));
}

void effCloseWithThePanelOpen(HostileHost& h) {
    ASSERT_EQ(h.open(h.hostWindow), 1);
    ASSERT_TRUE(h.idleUntil([&] { return h.showsSnapshot(); }));
    h.effect->close();
}

void openAfterTheParentWasDestroyed(HostileHost& h) {
    const Window gone = h.client.createTopLevel(kHostX, kHostY, kPanelWidth, kPanelHeight);
    h.client.destroy(gone);
    // Nothing to embed into: the open fails and leaves the editor closed.
    EXPECT_EQ(h.open(gone), 0);
    h.idle();
    h.effect->dispatch(effEditClose);
    // Open, the host destroys its window, and opens into it once more.
    const Window doomed = h.client.createTopLevel(kHostX, kHostY, kPanelWidth, kPanelHeight);
    ASSERT_EQ(h.open(doomed), 1);
    h.client.destroy(doomed);
    h.idle();
    EXPECT_EQ(h.open(doomed), 0);
    h.idle();
}

const Sequence kSequences[] = {
    {"open twice", openTwice, true},
    {"close inside the idle request of a knob drag", closeInsideDragIdle, true},
    {"close inside the automate report of a switch click", closeInsideSwitchAutomate, true},
    {"effClose inside the idle request of a knob drag", deleteInsideDragIdle, false},
    {"effClose inside the automate report of a switch click", deleteInsideSwitchAutomate, false},
    {"effClose with the panel open", effCloseWithThePanelOpen, false},
    {"open after the parent window was destroyed", openAfterTheParentWasDestroyed, true},
};

TEST_P(HostileHost, SequencesLeaveNoWindowAndAUsablePlugin) {
    for (const Sequence& sequence : kSequences) {
        SCOPED_TRACE(sequence.name);
        begin();
        ASSERT_TRUE(effect);
        sequence.play(*this);
        if (HasFatalFailure()) return;
        client.sync();
        EXPECT_EQ(panelsIn(hostWindow), 0u) << "a panel window was left behind";
        if (sequence.instanceSurvives) {
            ASSERT_NE(effect->record(), nullptr);
            // Still a working plug-in: it opens again and shows its values.
            effect->setParameter(0, 0.3f);
            ASSERT_EQ(open(hostWindow), 1);
            EXPECT_EQ(panelsIn(hostWindow), 1u);
            EXPECT_TRUE(idleUntil([&] { return showsSnapshot(); }));
            effect->dispatch(effEditClose);
            EXPECT_EQ(panelsIn(hostWindow), 0u);
        } else {
            EXPECT_EQ(effect->record(), nullptr);
        }
        effect.reset();
        client.destroy(hostWindow);
    }
}

INSTANTIATE_TEST_SUITE_P(Plugins, HostileHost,
                         ::testing::Values(PluginCase{"Glidra", &kSweeperLayout}, PluginCase{"Varnix", &kPhaserLayout},
                                           PluginCase{"Wobbel", &kTremoloLayout}),
                         [](const ::testing::TestParamInfo<PluginCase>& info) { return info.param.plugin; });

}  // namespace
}  // namespace zelta::testing
