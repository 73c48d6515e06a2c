// A small Windows host for the real plug-in DLLs: it loads each one with
// LoadLibrary, builds an effect through its exported `main`, opens the editor
// in a top-level window of its own and works the panel with synthetic mouse
// input (SendInput and the cursor position), the way a user does. What it
// checks is what a host sees: the exports, the record's published layout,
// the bitmap resources, the pixels on screen and the automation it receives.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "editor/PanelLayout.h"
#include "frame/AEffect.h"
#include "frame/EffectEditor.h"
#include "frame/PanelSnapshot.h"
#include "platform/BmpReader.h"
#include "tests/platform/windows/WinTestSupport.h"

namespace zelta {
namespace {

using testing::makeHostWindow;
using testing::pumpUntil;

constexpr int32_t kPanelWidth = 724;
constexpr int32_t kPanelHeight = 199;

struct PluginCase {
    const char* library;
    const char* art;  // resources/<art>/
    const PanelLayout* layout;
    int32_t uniqueId;
    int32_t numParams;
};

const PluginCase kPlugins[] = {
    {"Glidra", "glidra", &kSweeperLayout, fourCharCode("ZLsw"), 5},
    {"Varnix", "varnix", &kPhaserLayout, fourCharCode("ZLph"), 6},
    {"Wobbel", "wobbel", &kTremoloLayout, fourCharCode("ZLtr"), 5},
};

// Test names show the library.
void PrintTo(const PluginCase& plugin, std::ostream* out) { *out << plugin.library; }

std::string pluginPath(const char* library) {
    return std::string(ZELTA_PLUGIN_DIR) + "/" + library + ZELTA_PLUGIN_SUFFIX;
}

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

platform::Image readBitmapFile(const std::string& path) {
    const std::vector<uint8_t> bytes = readFile(path);
    return platform::decodeBmp(bytes.data(), bytes.size());
}

// ---- the host's side of the callback ----------------------------------------------------

struct HostCall {
    int32_t opcode;
    int32_t index;
    float opt;
};

// Plain C callbacks cannot capture: the calls go to this process-wide log.
struct CallLog {
    std::mutex mutex;
    std::vector<HostCall> calls;
    std::atomic<int32_t> beginEdits{0};
    std::atomic<int32_t> endEdits{0};

    void clear() {
        std::lock_guard<std::mutex> lock(mutex);
        calls.clear();
        beginEdits = 0;
        endEdits = 0;
    }
    std::vector<HostCall> snapshot() {
        std::lock_guard<std::mutex> lock(mutex);
        return calls;
    }
};
CallLog callLog;

intptr_t hostCallback(AEffect*, int32_t opcode, int32_t index, intptr_t, void*, float opt) {
    {
        std::lock_guard<std::mutex> lock(callLog.mutex);
        callLog.calls.push_back({opcode, index, opt});
    }
    if (opcode == audioMasterBeginEdit) ++callLog.beginEdits;
    if (opcode == audioMasterEndEdit) ++callLog.endEdits;
    if (opcode == audioMasterVersion) return 2400;
    return 0;
}

using EntryPoint = AEffect*(ZELTA_INTERFACE_CALL*)(HostCallback);

// The window's pixels, 0x00BBGGRR, rows top first.
std::vector<uint32_t> windowPixels(HWND window, int32_t width, int32_t height) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    HDC source = GetDC(window);
    HDC memory = CreateCompatibleDC(source);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, section);
    BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY);
    GdiFlush();
    const auto* rgb = static_cast<const uint32_t*>(bits);
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint32_t c = rgb[i];  // 0x00RRGGBB
        pixels[i] = ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
    }
    SelectObject(memory, previous);
    DeleteObject(section);
    DeleteDC(memory);
    ReleaseDC(window, source);
    return pixels;
}

// One plug-in loaded the way a host loads it, with an effect built.
class HostedPlugin : public ::testing::TestWithParam<PluginCase> {
protected:
    void SetUp() override {
        callLog.clear();
        module = LoadLibraryA(pluginPath(GetParam().library).c_str());
        ASSERT_NE(module, nullptr) << "LoadLibrary failed with error " << GetLastError();
        entry = reinterpret_cast<EntryPoint>(reinterpret_cast<void*>(GetProcAddress(module, "main")));
        ASSERT_NE(entry, nullptr);
        effect = entry(&hostCallback);
        ASSERT_NE(effect, nullptr);
    }
    void TearDown() override {
        if (effect) {
            if (editorOpen) dispatch(effEditClose);
            dispatch(effClose);
        }
        if (host) DestroyWindow(host);
        testing::pumpFor(10);
        if (module) FreeLibrary(module);
    }

    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f) {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }
    void idle() { dispatch(effEditIdle); }

    // Opens the editor in a host window and waits for its first paint.
    void openEditor() {
        host = makeHostWindow(120, 90, kPanelWidth + 40, kPanelHeight + 40);
        ASSERT_NE(host, nullptr);
        dispatch(effEditOpen, 0, 0, host);
        editorOpen = true;
        char name[32];
        std::snprintf(name, sizeof(name), "Plugin%08x",
                      static_cast<unsigned>(reinterpret_cast<uintptr_t>(module) & 0xFFFFFFFFu));
        className = name;
        editor = FindWindowExA(host, nullptr, name, nullptr);
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(pumpUntil([&] { return !GetUpdateRect(editor, nullptr, FALSE); }, 5000, [&] { idle(); }));
    }

    // The editor's picture as the plug-in draws it for its current values.
    std::vector<uint32_t> panelSnapshot() {
        std::vector<uint32_t> pixels(static_cast<size_t>(kPanelWidth) * kPanelHeight);
        PanelSnapshot request = makePanelSnapshot(kPanelWidth, kPanelHeight, pixels.data());
        EXPECT_EQ(dispatch(effVendorSpecific, kPanelSnapshotRequest, 0, &request), 1);
        return pixels;
    }

    // Holds the left button down at a point of the editor until pressed()
    // holds (the control acts on the button-down message), then lets go.
    void click(int32_t x, int32_t y, const std::function<bool()>& pressed) {
        ASSERT_TRUE(testing::moveCursorTo(editor, x, y));
        ASSERT_TRUE(testing::sendMouse(MOUSEEVENTF_LEFTDOWN));
        const bool acted = pumpUntil(pressed, 5000, [&] { idle(); });
        ASSERT_TRUE(testing::sendMouse(MOUSEEVENTF_LEFTUP));
        pumpUntil([] { return false; }, 50, [&] { idle(); });
        ASSERT_TRUE(acted);
    }

    HMODULE module = nullptr;
    EntryPoint entry = nullptr;
    AEffect* effect = nullptr;
    HWND host = nullptr;
    HWND editor = nullptr;
    bool editorOpen = false;
    std::string className;
};

std::string caseName(const ::testing::TestParamInfo<PluginCase>& info) { return info.param.library; }

// ---- the library -------------------------------------------------------------------------

TEST_P(HostedPlugin, BothEntryNamesBuildAnEffectWithThePublishedRecordLayout) {
    auto other = reinterpret_cast<EntryPoint>(reinterpret_cast<void*>(GetProcAddress(module, "VSTPluginMain")));
    ASSERT_NE(other, nullptr);
    AEffect* second = other(&hostCallback);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, effect);
    EXPECT_EQ(second->dispatcher(second, effClose, 0, 0, nullptr, 0.0f), 1);

    // Read at the byte offsets of the published record, not through our own
    // declaration of it: pointers are 4 bytes on 32-bit Windows, 8 on 64-bit.
    const auto* bytes = reinterpret_cast<const uint8_t*>(effect);
    const auto int32At = [&](size_t offset) {
        int32_t value;
        std::memcpy(&value, bytes + offset, sizeof(value));
        return value;
    };
    const auto pointerAt = [&](size_t offset) {
        void* value;
        std::memcpy(&value, bytes + offset, sizeof(value));
        return value;
    };
    constexpr bool narrow = sizeof(void*) == 4;
    EXPECT_EQ(int32At(0), fourCharCode("VstP"));
    EXPECT_EQ(int32At(narrow ? 24 : 44), GetParam().numParams);
    EXPECT_EQ(int32At(narrow ? 28 : 48), 2);  // inputs
    EXPECT_EQ(int32At(narrow ? 32 : 52), 2);  // outputs
    EXPECT_EQ(int32At(narrow ? 36 : 56) & effFlagsHasEditor, effFlagsHasEditor);
    EXPECT_NE(pointerAt(narrow ? 64 : 96), nullptr);  // object
    EXPECT_EQ(int32At(narrow ? 72 : 112), GetParam().uniqueId);
    EXPECT_EQ(int32At(narrow ? 76 : 116), 1);  // version
    EXPECT_EQ(pointerAt(narrow ? 80 : 120), reinterpret_cast<void*>(effect->processReplacing));
    // The 60 (or 56 after the 64-bit slot) reserved bytes at the end are zero.
    for (size_t i = narrow ? 84 : 128; i < (narrow ? 144u : 192u); ++i) EXPECT_EQ(bytes[i], 0) << i;
}

TEST_P(HostedPlugin, BitmapsAreResourcesOfTheDllHoldingTheArtworkFiles) {
    const std::string resources = std::string(ZELTA_SOURCE_DIR) + "/resources/";
    const struct {
        int id;
        std::string file;
    } bitmaps[] = {
        {kPanelBitmapId, resources + GetParam().art + "/panel.bmp"},
        {kKnobStripBitmapId, resources + "common/knob-strip.bmp"},
        {kSwitchBitmapId, resources + GetParam().art + "/switch.bmp"},
    };
    for (const auto& bitmap : bitmaps) {
        SCOPED_TRACE(bitmap.id);
        HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(bitmap.id), MAKEINTRESOURCEA(2));  // RT_BITMAP
        ASSERT_NE(found, nullptr);
        const auto* resource = static_cast<const uint8_t*>(LockResource(LoadResource(module, found)));
        const std::vector<uint8_t> file = readFile(bitmap.file);
        ASSERT_GT(file.size(), 14u);
        // A bitmap resource is the file without its 14-byte file header.
        ASSERT_EQ(SizeofResource(module, found), file.size() - 14);
        EXPECT_EQ(std::memcmp(resource, file.data() + 14, file.size() - 14), 0);
    }
}

// ---- the editor in a window ----------------------------------------------------------------

TEST_P(HostedPlugin, EditorOpensAsAChildWindowAndShowsThePanel) {
    ERect* rect = nullptr;
    ASSERT_EQ(dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, kPanelWidth);
    EXPECT_EQ(rect->bottom - rect->top, kPanelHeight);

    openEditor();
    WNDCLASSA info{};
    ASSERT_TRUE(GetClassInfoA(module, className.c_str(), &info));
    EXPECT_EQ(info.style & CS_GLOBALCLASS, static_cast<UINT>(CS_GLOBALCLASS));
    RECT client{};
    GetClientRect(editor, &client);
    EXPECT_EQ(client.right, kPanelWidth);
    EXPECT_EQ(client.bottom, kPanelHeight);
    EXPECT_EQ(GetWindowLongPtrA(editor, GWL_STYLE) & (WS_CHILD | WS_VISIBLE), WS_CHILD | WS_VISIBLE);

    // On screen: exactly the panel the plug-in draws, whose background is the
    // artwork file wherever no control covers it.
    const std::vector<uint32_t> shown = windowPixels(editor, kPanelWidth, kPanelHeight);
    EXPECT_TRUE(shown == panelSnapshot());
    const platform::Image panel =
        readBitmapFile(std::string(ZELTA_SOURCE_DIR) + "/resources/" + GetParam().art + "/panel.bmp");
    ASSERT_EQ(panel.width(), kPanelWidth);
    const PanelLayout& layout = *GetParam().layout;
    int32_t compared = 0;
    for (int32_t y = 0; y < kPanelHeight; y += 3) {
        for (int32_t x = 0; x < kPanelWidth; x += 3) {
            const bool inKnobRow = y >= kKnobTop && y < kKnobBottom && x < layout.knobs.back().x + 81;
            const bool nearSwitch = x >= layout.switchX && y >= layout.switchY - 1 && y < layout.switchY + 45;
            if (inKnobRow || nearSwitch) continue;
            ++compared;
            ASSERT_EQ(shown[static_cast<size_t>(y) * kPanelWidth + x], panel.pixel(x, y)) << x << "," << y;
        }
    }
    EXPECT_GT(compared, 10000);

    // Closing takes the window and, with the last editor, the class along.
    dispatch(effEditClose);
    editorOpen = false;
    EXPECT_FALSE(IsWindow(editor));
    EXPECT_FALSE(GetClassInfoA(module, className.c_str(), &info));
}

TEST_P(HostedPlugin, ClickingThePowerSwitchAtZeroAutomatesOne) {
    const PanelLayout& layout = *GetParam().layout;
    // From 0, whatever the effect's default, so that the click gives 1.
    effect->setParameter(effect, layout.powerTag, 0.0f);
    openEditor();
    const platform::Image switchArt =
        readBitmapFile(std::string(ZELTA_SOURCE_DIR) + "/resources/" + GetParam().art + "/switch.bmp");
    ASSERT_FALSE(switchArt.empty());
    const int32_t half = switchArt.height() / 2;
    callLog.clear();

    const auto automated = [&] {
        for (const HostCall& call : callLog.snapshot())
            if (call.opcode == audioMasterAutomate) return true;
        return false;
    };
    click(layout.switchX + switchArt.width() / 2, layout.switchY + half / 2, automated);

    std::vector<HostCall> automations;
    for (const HostCall& call : callLog.snapshot())
        if (call.opcode == audioMasterAutomate) automations.push_back(call);
    ASSERT_EQ(automations.size(), 1u);
    EXPECT_EQ(automations[0].index, layout.powerTag);
    EXPECT_EQ(automations[0].opt, 1.0f);
    EXPECT_EQ(effect->getParameter(effect, layout.powerTag), 1.0f);

    // The switch now shows its lower image.
    const std::vector<uint32_t> shown = windowPixels(editor, kPanelWidth, kPanelHeight);
    const std::vector<uint32_t> expected = panelSnapshot();
    EXPECT_TRUE(shown == expected);
    int32_t lowerImagePixels = 0;
    for (int32_t y = 0; y < half; ++y)
        for (int32_t x = 0; x < switchArt.width(); ++x)
            lowerImagePixels += shown[static_cast<size_t>(layout.switchY + y) * kPanelWidth + layout.switchX + x] ==
                                switchArt.pixel(x, half + y);
    EXPECT_EQ(lowerImagePixels, switchArt.width() * half);
}

TEST_P(HostedPlugin, DraggingAKnobUpwardsAutomatesRisingValuesInOneGesture) {
    const PanelLayout& layout = *GetParam().layout;
    const KnobPlacement& knob = layout.knobs[1];
    effect->setParameter(effect, knob.tag, 0.2f);
    openEditor();
    const std::vector<uint32_t> before = windowPixels(editor, kPanelWidth, kPanelHeight);
    callLog.clear();

    // The knob follows the drag inside its button-down message, polling the
    // live button state and the cursor; the user's hand is this thread.
    constexpr int kSteps = 10;
    constexpr int kStepPixels = 5;
    const int32_t x = knob.x + 40;
    const int32_t y = (kKnobTop + kKnobBottom) / 2;
    POINT start{x, y};
    ClientToScreen(editor, &start);
    ASSERT_TRUE(SetCursorPos(start.x, start.y));
    std::atomic<bool> released{false};
    std::thread hand([&] {
        const DWORD waitStart = GetTickCount();
        while (callLog.beginEdits == 0 && GetTickCount() - waitStart < 5000) Sleep(5);
        for (int step = 1; step <= kSteps; ++step) {
            Sleep(30);
            SetCursorPos(start.x, start.y - step * kStepPixels);
        }
        Sleep(60);
        testing::sendMouse(MOUSEEVENTF_LEFTUP);
        released = true;
    });
    ASSERT_TRUE(testing::sendMouse(MOUSEEVENTF_LEFTDOWN));
    const bool ended = pumpUntil([&] { return released && callLog.endEdits > 0; }, 10000, [&] { idle(); });
    hand.join();
    ASSERT_TRUE(ended);
    pumpUntil([] { return false; }, 50, [&] { idle(); });

    // One gesture: begin, rising automation of this knob's parameter, end.
    const std::vector<HostCall> calls = callLog.snapshot();
    std::vector<float> values;
    int32_t begins = 0, ends = 0, hostIdles = 0;
    bool orderKept = true;
    for (const HostCall& call : calls) {
        switch (call.opcode) {
            case audioMasterBeginEdit:
                ++begins;
                EXPECT_EQ(call.index, knob.tag);
                orderKept = orderKept && values.empty() && ends == 0;
                break;
            case audioMasterAutomate:
                EXPECT_EQ(call.index, knob.tag);
                orderKept = orderKept && begins == 1 && ends == 0;
                values.push_back(call.opt);
                break;
            case audioMasterEndEdit:
                ++ends;
                EXPECT_EQ(call.index, knob.tag);
                break;
            case audioMasterIdle:
                ++hostIdles;
                break;
            default:
                break;
        }
    }
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(orderKept);
    ASSERT_GE(values.size(), 2u);
    for (size_t i = 1; i < values.size(); ++i) EXPECT_GT(values[i], values[i - 1]) << i;
    EXPECT_GT(values.front(), 0.2f);
    // 50 pixels upwards at 200 pixels per full range.
    EXPECT_NEAR(values.back(), 0.2f + 0.25f, 0.03f);
    EXPECT_EQ(effect->getParameter(effect, knob.tag), values.back());
    // The host was kept alive during the drag.
    EXPECT_GT(hostIdles, 0);

    // The knob turned on screen, and the screen shows the panel as drawn.
    const std::vector<uint32_t> after = windowPixels(editor, kPanelWidth, kPanelHeight);
    EXPECT_FALSE(after == before);
    EXPECT_TRUE(after == panelSnapshot());
}

INSTANTIATE_TEST_SUITE_P(Plugins, HostedPlugin, ::testing::ValuesIn(kPlugins), caseName);

// ---- several plug-ins in one host -----------------------------------------------------------

TEST(HostedPlugins, EachLibraryRegistersAWindowClassOfItsOwn) {
    std::vector<HMODULE> modules;
    std::vector<AEffect*> effects;
    std::vector<HWND> hosts;
    std::vector<std::string> classes;
    for (const PluginCase& plugin : kPlugins) {
        HMODULE module = LoadLibraryA(pluginPath(plugin.library).c_str());
        ASSERT_NE(module, nullptr);
        modules.push_back(module);
        auto entry = reinterpret_cast<EntryPoint>(reinterpret_cast<void*>(GetProcAddress(module, "main")));
        ASSERT_NE(entry, nullptr);
        AEffect* effect = entry(&hostCallback);
        ASSERT_NE(effect, nullptr);
        effects.push_back(effect);
        HWND host = makeHostWindow(60 + 30 * static_cast<int>(hosts.size()), 60, kPanelWidth, kPanelHeight);
        hosts.push_back(host);
        effect->dispatcher(effect, effEditOpen, 0, 0, host, 0.0f);
        char name[32];
        std::snprintf(name, sizeof(name), "Plugin%08x",
                      static_cast<unsigned>(reinterpret_cast<uintptr_t>(module) & 0xFFFFFFFFu));
        classes.push_back(name);
        EXPECT_NE(FindWindowExA(host, nullptr, name, nullptr), nullptr) << name;
    }
    EXPECT_NE(classes[0], classes[1]);
    EXPECT_NE(classes[1], classes[2]);
    EXPECT_NE(classes[0], classes[2]);
    testing::pumpFor(50);
    for (size_t i = 0; i < effects.size(); ++i) {
        effects[i]->dispatcher(effects[i], effEditClose, 0, 0, nullptr, 0.0f);
        WNDCLASSA info{};
        EXPECT_FALSE(GetClassInfoA(modules[i], classes[i].c_str(), &info));
        effects[i]->dispatcher(effects[i], effClose, 0, 0, nullptr, 0.0f);
        DestroyWindow(hosts[i]);
        FreeLibrary(modules[i]);
    }
}

// Hosts unload libraries they scanned and load them again later: nothing of
// the first load (window class, windows, state) may stand in the way.
TEST(HostedPlugins, ALibraryLoadedAgainOpensItsEditorAgain) {
    const PluginCase& plugin = kPlugins[0];
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        HMODULE module = LoadLibraryA(pluginPath(plugin.library).c_str());
        ASSERT_NE(module, nullptr);
        auto entry = reinterpret_cast<EntryPoint>(reinterpret_cast<void*>(GetProcAddress(module, "main")));
        ASSERT_NE(entry, nullptr);
        AEffect* effect = entry(&hostCallback);
        ASSERT_NE(effect, nullptr);
        HWND host = makeHostWindow(80, 80, kPanelWidth, kPanelHeight);
        effect->dispatcher(effect, effEditOpen, 0, 0, host, 0.0f);
        char name[32];
        std::snprintf(name, sizeof(name), "Plugin%08x",
                      static_cast<unsigned>(reinterpret_cast<uintptr_t>(module) & 0xFFFFFFFFu));
        HWND editor = FindWindowExA(host, nullptr, name, nullptr);
        EXPECT_NE(editor, nullptr);
        EXPECT_TRUE(pumpUntil([&] { return editor && !GetUpdateRect(editor, nullptr, FALSE); }, 5000,
                              [&] { effect->dispatcher(effect, effEditIdle, 0, 0, nullptr, 0.0f); }));
        // The host closes its window first this time; the editor goes with it.
        DestroyWindow(host);
        EXPECT_FALSE(IsWindow(editor));
        effect->dispatcher(effect, effEditIdle, 0, 0, nullptr, 0.0f);
        effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
        effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
        WNDCLASSA info{};
        EXPECT_FALSE(GetClassInfoA(module, name, &info));
        EXPECT_TRUE(FreeLibrary(module));
    }
}

}  // namespace
}  // namespace zelta
