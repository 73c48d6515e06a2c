// The LV2 panels through their UI descriptor, as an LV2 host embeds them:
// a test client plays the host's window, hands it over as the parent
// feature, idles the panel through the idle interface, sends port events
// and records what the panel writes back. The VST build of the same plug-in
// draws the expected picture (its snapshot request).
// GoogleTest first: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <lv2/ui/ui.h>

#include <cstring>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "editor/PanelLayout.h"
#include "frame/EffectEditor.h"
#include "frame/PanelSnapshot.h"
#include "plugins/lv2/Lv2Ports.h"
#include "tests/platform/x11/X11TestHost.h"
#include "tests/support/LoadedPlugin.h"

namespace zelta::testing {
namespace {

// The layout gives the knob, switch and Power positions the tests aim the pointer at.
struct PanelCase {
    const lv2::BundleInfo* bundle;
    const char* vst;
    const PanelLayout* layout;
};

// The host window sits at (30, 40), and pointer positions are given with this offset added to the
// panel's layout coordinates.
constexpr int kHostX = 30;
constexpr int kHostY = 40;

// One call of the panel's write function; value is filled only for float-sized writes and stays 0
// otherwise.
struct PortWrite {
    uint32_t port;
    uint32_t size;
    uint32_t format;
    float value;
};

class Lv2Panel : public ::testing::TestWithParam<PanelCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(client.ok());
        ASSERT_TRUE(vst.effect);
        const std::string path =
            std::string(ZELTA_LV2_DIR) + "/" + bundle().name + ".lv2/" + bundle().uiBinary;
        // The UI binary is opened straight from the build tree, as a host opens it. RTLD_LOCAL
        // keeps its symbols out of the global namespace.
        library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        auto entry = reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(library, "lv2ui_descriptor"));
        ASSERT_NE(entry, nullptr);
        descriptor = entry(0);
        ASSERT_NE(descriptor, nullptr);
        // Index 0 must be this bundle's UI, and index 1 must return nothing, so the binary offers
        // exactly one UI.
        EXPECT_EQ(entry(1), nullptr);
        EXPECT_STREQ(descriptor->URI, bundle().uiUri);
        ERect* rect = nullptr;
        // The VST editor's rectangle fixes the size of the host window that the panel is embedded
        // in.
        ASSERT_EQ(vst->dispatch(effEditGetRect, 0, 0, &rect), 1);
        width = rect->right - rect->left;
        height = rect->bottom - rect->top;
        host = client.createTopLevel(kHostX, kHostY, width, height);
    }

    void TearDown() override {
        cleanup();
        // cleanup runs before dlclose because the descriptor's code lives in the library.
        if (library) dlclose(library);
    }

    const lv2::BundleInfo& bundle() const { return *GetParam().bundle; }
    const PanelLayout& layout() const { return *GetParam().layout; }

    void instantiate() {
        // The parent feature carries the host's X window id cast to a pointer. The touch and
        // resize features point at fixture members that live as long as the panel.
        parentFeature = {LV2_UI__parent, reinterpret_cast<void*>(host)};
        touchFeature = {LV2_UI__touch, &touch};
        resizeFeature = {LV2_UI__resize, &resize};
        const LV2_Feature* features[] = {&parentFeature, &touchFeature, &resizeFeature, nullptr};
        widget = nullptr;
        handle = descriptor->instantiate(descriptor, bundle().uri, "", &recordWrite, this, &widget, features);
        ASSERT_NE(handle, nullptr);
        const auto* idleInterface =
            static_cast<const LV2UI_Idle_Interface*>(descriptor->extension_data(LV2_UI__idleInterface));
        ASSERT_NE(idleInterface, nullptr);
        idleFunction = idleInterface->idle;
        // The panel must have created exactly one child window of the host.
        const std::vector<Window> children = client.childrenOf(host);
        ASSERT_EQ(children.size(), 1u);
        panel = children.front();
        EXPECT_EQ(reinterpret_cast<Window>(widget), panel) << "the widget is the panel's own window";
    }
    // The handle is nulled, so TearDown does not clean up again after a test has already done so.
    void cleanup() {
        if (handle) descriptor->cleanup(handle);
        handle = nullptr;
    }
    // Under the LV2 idle interface, a nonzero return means the UI has closed, so every idle must
    // return 0.
    void idle() { EXPECT_EQ(idleFunction(handle), 0); }
    // Format 0 with a float-sized buffer, the form a host uses for control ports.
    void portEvent(int32_t parameter, float value) {
        descriptor->port_event(handle, lv2::controlPort(parameter), sizeof value, 0, &value);
    }

    std::vector<uint32_t> expected() {
        std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
        PanelSnapshot request = makePanelSnapshot(width, height, pixels.data());
        // The VST build draws its panel into pixels through the vendor-specific snapshot request;
        // the dispatch returns 1 when it has drawn.
        EXPECT_EQ(vst->dispatch(effVendorSpecific, kPanelSnapshotRequest, 0, &request), 1);
        return pixels;
    }
    // The whole panel must match pixel for pixel.
    bool showsExpected() { return client.readPixels(panel, 0, 0, width, height) == expected(); }

    static void recordWrite(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t format,
                            const void* buffer) {
        PortWrite write{port, size, format, 0.0f};
        if (size == sizeof(float)) std::memcpy(&write.value, buffer, sizeof(float));
        static_cast<Lv2Panel*>(controller)->writes.push_back(write);
    }
    // touched is atomic because the hand thread polls it while this thread idles the panel.
    static void recordTouch(LV2UI_Feature_Handle handle, uint32_t port, bool grabbed) {
        static_cast<Lv2Panel*>(handle)->touches.emplace_back(port, grabbed);
        static_cast<Lv2Panel*>(handle)->touched.store(true);
    }
    static int recordResize(LV2UI_Feature_Handle handle, int w, int h) {
        static_cast<Lv2Panel*>(handle)->resized.emplace_back(w, h);
        return 0;
    }

    X11TestClient client;
    LoadedPlugin vst{GetParam().vst};
    void* library = nullptr;
    const LV2UI_Descriptor* descriptor = nullptr;
    LV2UI_Handle handle = nullptr;
    LV2UI_Widget widget = nullptr;
    int (*idleFunction)(LV2UI_Handle) = nullptr;
    // Both carry the fixture as their handle, so the static callbacks can find it.
    LV2UI_Touch touch{this, &recordTouch};
    LV2UI_Resize resize{this, &recordResize};
    LV2_Feature parentFeature{};
    LV2_Feature touchFeature{};
    LV2_Feature resizeFeature{};
    int width = 0;
    int height = 0;
    Window host = 0;
    Window panel = 0;
    std::vector<PortWrite> writes;
    std::vector<std::pair<uint32_t, bool>> touches;
    std::atomic<bool> touched{false};
    std::vector<std::pair<int, int>> resized;
};

TEST_P(Lv2Panel, ShowsTheVstPanelAndMovesAKnobAtTheNextIdleAfterAPortEvent) {
    instantiate();
    // Exactly one resize request, made during instantiate, at the VST editor's size.
    EXPECT_EQ(resized, (std::vector<std::pair<int, int>>{{width, height}}));
    ASSERT_TRUE(pumpUntil([this] { idle(); }, [this] { return showsExpected(); }));

    const int32_t tag = layout().knobs.front().tag;
    // The new value sits far from the current one, so the knob visibly moves.
    const float value = vst->getParameter(tag) > 0.5f ? 0.1f : 0.9f;
    portEvent(tag, value);
    // The VST build is set as well, so expected() draws the knob at the new value.
    vst->setParameter(tag, value);
    // One idle moves it; then only the server is waited for.
    idle();
    // No pumping, only waiting for the server to show what the single idle drew.
    EXPECT_TRUE(pumpUntil([] {}, [this] { return showsExpected(); }));
    EXPECT_TRUE(writes.empty()) << "a host's own change is not written back";
}

TEST_P(Lv2Panel, AClickOnTheSwitchWritesTheToggledPowerToItsPort) {
    instantiate();
    ASSERT_TRUE(pumpUntil([this] { idle(); }, [this] { return showsExpected(); }));
    const int32_t power = layout().powerTag;
    const float toggled = vst->getParameter(power) == 0.0f ? 1.0f : 0.0f;

    // Ten pixels into the switch, so the click lands inside it.
    client.movePointer(kHostX + layout().switchX + 10, kHostY + layout().switchY + 10);
    client.pressButton(Button1);
    client.releaseButton(Button1);
    ASSERT_TRUE(pumpUntil([this] { idle(); }, [this] { return !writes.empty(); }));
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].port, lv2::controlPort(power));
    EXPECT_EQ(writes[0].size, sizeof(float));
    // Format 0 marks a plain float value.
    EXPECT_EQ(writes[0].format, 0u);
    EXPECT_EQ(writes[0].value, toggled);

    // The host echoes the value; the panel shows the switched state.
    portEvent(power, toggled);
    vst->setParameter(power, toggled);
    EXPECT_TRUE(pumpUntil([this] { idle(); }, [this] { return showsExpected(); }));
    EXPECT_EQ(writes.size(), 1u);
}

TEST_P(Lv2Panel, ADraggedKnobWritesItsPortBetweenTouchEvents) {
    instantiate();
    ASSERT_TRUE(pumpUntil([this] { idle(); }, [this] { return showsExpected(); }));
    const KnobPlacement& knob = layout().knobs.front();
    // Puts the knob at a known 0.25 before the drag.
    portEvent(knob.tag, 0.25f);
    idle();
    const int x = kHostX + knob.x + 40;
    // Forty pixels right of the knob's x, at the vertical middle of the knob band.
    const int y = kHostY + (kKnobTop + kKnobBottom) / 2;

    // The knob follows the drag inside the idle that takes the press, so the
    // user's hand is a second client on a thread of its own.
    client.movePointer(x, y);
    client.pressButton(Button1);
    std::thread hand([this, x, y] {
        // The hand uses its own connection, so its pointer events reach the server while this
        // thread is busy inside idle.
        X11TestClient user;
        // Moves only once the knob has taken the press and begun its edit,
        // at a hand's pace: the knob reads the pointer between short pauses,
        // and must see where it ended before the button comes up.
        while (!touched.load()) std::this_thread::yield();
        for (int step = 1; step <= 4; ++step) {
            user.movePointer(x, y - 10 * step);
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        user.releaseButton(Button1);
    });
    // Waits for the touch to begin and end; the thread is joined before any assert, so it never
    // outlives the fixture.
    const bool ended = pumpUntil([this] { idle(); }, [this] { return touches.size() >= 2; });
    hand.join();
    ASSERT_TRUE(ended);

    const uint32_t port = lv2::controlPort(knob.tag);
    EXPECT_EQ(touches, (std::vector<std::pair<uint32_t, bool>>{{port, true}, {port, false}}));
    ASSERT_FALSE(writes.empty());
    for (const PortWrite& write : writes) EXPECT_EQ(write.port, port);
    // Four steps of 10 pixels upward give 40 pixels, so the value goes from 0.25 to 0.45.
    EXPECT_FLOAT_EQ(writes.back().value, 0.45f) << "40 pixels at 1/200 each";
}

TEST_P(Lv2Panel, OpeningAndClosingManyTimesLeavesNoWindow) {
    // The number of top-level windows before the rounds must be the same after them.
    const size_t topLevels = client.childrenOf(client.root()).size();
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE(round);
        instantiate();
        idle();
        // Values run from 0 to 0.95 in steps of 0.05.
        portEvent(layout().knobs.front().tag, 0.05f * static_cast<float>(round % 20));
        idle();
        cleanup();
        // Makes sure the server has handled the window destruction before the host's children are
        // queried.
        client.sync();
        ASSERT_TRUE(client.childrenOf(host).empty());
    }
    EXPECT_EQ(client.childrenOf(client.root()).size(), topLevels);
}

TEST_P(Lv2Panel, RefusesAHostWithoutAParentWindow) {
    const LV2_Feature* features[] = {nullptr};
    LV2UI_Widget none = nullptr;
    // With no parent feature, instantiate must return null and create no window.
    EXPECT_EQ(descriptor->instantiate(descriptor, bundle().uri, "", &recordWrite, this, &none, features), nullptr);
    EXPECT_TRUE(client.childrenOf(host).empty());
}

// Each plug-in is paired with its own layout and named after its VST build.
INSTANTIATE_TEST_SUITE_P(Plugins, Lv2Panel,
                         ::testing::Values(PanelCase{&lv2::kGlidraBundle, "Glidra", &kSweeperLayout},
                                           PanelCase{&lv2::kVarnixBundle, "Varnix", &kPhaserLayout},
                                           PanelCase{&lv2::kWobbelBundle, "Wobbel", &kTremoloLayout}),
                         [](const ::testing::TestParamInfo<PanelCase>& info) { return info.param.vst; });

}  // namespace
}  // namespace zelta::testing
