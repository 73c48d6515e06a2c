// One plug-in (chosen at build time) as a busy host drives it: automation on
// one thread, audio blocks on another, program changes on a third (when the
// plug-in has programs), while the window thread opens, idles, clicks, drags
// and closes the panel over and over. Nothing may crash, and under the
// sanitizers (CI runs this under AddressSanitizer and ThreadSanitizer)
// nothing may be used after it was freed and no two threads may race. At the
// end the panel still shows exactly what the effect holds.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "editor/PanelEditor.h"
#include "frame/PluginEntry.h"
#include "gui/FilmstripKnob.h"
#include "gui/OnOffButton.h"
#include "platform/offscreen/Offscreen.h"
#include "tests/editor/PluginUnderTest.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/StereoBlock.h"

namespace zelta::testing {
namespace {

namespace offscreen = platform::offscreen;

constexpr int32_t kHostX = 100;
constexpr int32_t kHostY = 80;
constexpr int kWindowCycles = 80;
constexpr int kBlockFrames = 64;

TEST(PanelUnderConcurrency, HostThreadsRunWhileTheWindowThreadOpensAndClosesThePanel) {
    offscreen::reset();
    RecordingHost host;
    host.answer = [](const RecordedCall& call) { return call.opcode == audioMasterVersion ? intptr_t{2400} : 0; };
    AEffect* record = createPlugin<PluginUnderTest>(&RecordingHost::callback);
    ASSERT_NE(record, nullptr);
    const platform::WindowHandle hostWindow = offscreen::createHostWindow(kHostX, kHostY, 800, 300);
    auto send = [&](int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr) {
        return record->dispatcher(record, opcode, index, value, ptr, 0.0f);
    };

    std::atomic<bool> stop{false};
    std::atomic<int> automationRounds{0};
    std::vector<std::thread> threads;
    threads.emplace_back([&] {  // host automation, every parameter
        for (uint32_t step = 0; !stop.load(std::memory_order_relaxed); ++step) {
            for (int32_t i = 0; i < record->numParams; ++i)
                record->setParameter(record, i, static_cast<float>((step * 7 + static_cast<uint32_t>(i)) % 101) / 100.0f);
            automationRounds.fetch_add(1, std::memory_order_relaxed);
            // Flat out, but leaving the window thread its share of a small
            // machine (under the sanitizers above all).
            std::this_thread::yield();
        }
    });
    threads.emplace_back([&] {  // the audio thread, with both entries the record offers
        StereoBlock block(kBlockFrames);
        for (uint32_t seed = 1; !stop.load(std::memory_order_relaxed); ++seed) {
            block.fillNoise(seed);
            record->process(record, block.inputs(), block.outputs(), kBlockFrames);
            if (record->flags & effFlagsCanReplacing)
                record->processReplacing(record, block.inputs(), block.outputs(), kBlockFrames);
            std::this_thread::yield();
        }
    });
    if (record->numPrograms > 1) {
        threads.emplace_back([&] {  // program changes (each one sets every parameter)
            for (int32_t program = 0; !stop.load(std::memory_order_relaxed); ++program) {
                record->dispatcher(record, effSetProgram, 0, program % record->numPrograms, nullptr, 0.0f);
                std::this_thread::yield();
            }
        });
    }

    // The window thread: this one, as everything GUI stays here.
    const ExpectedKnob& knob = kExpected.knobs[0];
    for (int cycle = 0; cycle < kWindowCycles; ++cycle) {
        ASSERT_EQ(send(effEditOpen, 0, 0, hostWindow), 1);
        ASSERT_EQ(offscreen::childrenOf(hostWindow).size(), 1u);
        const platform::WindowHandle window = offscreen::childrenOf(hostWindow)[0];
        offscreen::sendPaint(window);
        send(effEditIdle);
        if (cycle % 3 == 0) {  // the power switch
            const int32_t x = kExpected.switchX + 5, y = kExpected.switchY + 5;
            offscreen::scriptInput({{platform::kButtonLeft, kHostX + x, kHostY + y}, {0, kHostX + x, kHostY + y}});
            offscreen::sendButtonDown(window, platform::MouseButton::Left, x, y);
        } else if (cycle % 3 == 1) {  // a short drag on the first knob
            const int32_t x = knob.x + 40, y = 97;
            offscreen::scriptInput({{platform::kButtonLeft, kHostX + x, kHostY + y},
                                    {platform::kButtonLeft, kHostX + x, kHostY + y - 5},
                                    {0, kHostX + x, kHostY + y - 5}});
            offscreen::sendButtonDown(window, platform::MouseButton::Left, x, y);
        }
        send(effEditIdle);
        send(effEditClose);
        send(effEditIdle);
    }

    // Let the host threads make at least one more round after the last close.
    const int roundsAtEnd = automationRounds.load();
    while (automationRounds.load() < roundsAtEnd + 2) std::this_thread::yield();
    stop.store(true);
    for (std::thread& thread : threads) thread.join();
    EXPECT_TRUE(offscreen::childrenOf(hostWindow).empty());

    // Quiet again: the reopened panel shows what the effect holds, and a
    // host change after that shows at the next idle.
    ASSERT_EQ(send(effEditOpen, 0, 0, hostWindow), 1);
    send(effEditIdle);
    auto& plugin = *static_cast<PluginUnderTest*>(record->object);
    PanelEditor& editor = *plugin.panelEditor();
    for (int32_t i = 0; i < kExpected.knobCount; ++i) {
        const int32_t tag = kExpected.knobs[static_cast<size_t>(i)].tag;
        EXPECT_EQ(editor.getKnob(tag)->getValue(), plugin.getParameter(tag)) << tag;
    }
    EXPECT_EQ(editor.getPowerSwitch()->getValue(), plugin.getParameter(kExpected.powerTag));
    record->setParameter(record, knob.tag, 0.123f);
    send(effEditIdle);
    EXPECT_EQ(editor.getKnob(knob.tag)->getValue(), plugin.getParameter(knob.tag));
    send(effEditClose);
    EXPECT_EQ(send(effClose), 1);
    offscreen::reset();
}

}  // namespace
}  // namespace zelta::testing
