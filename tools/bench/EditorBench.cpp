// What an open panel costs its host, in microseconds per call: opening the
// editor (up to the first picture), an idle when nothing changed, an idle
// after the host moved one knob (the knob's repaint and upload), and a full
// repaint after the host's window was uncovered.
//
// Two sets of cases, both on Glidra's panel (the editor class is the same in
// every plug-in):
//   Offscreen/...  the editor in this process on the offscreen backend:
//                  drawing alone, no server.
//   X11/...        Glidra.so loaded as a host loads it, its panel in a
//                  window of ours on $DISPLAY. Skipped with a note when no
//                  server answers or the plug-in cannot be loaded.
// Options of ours (the rest go to Google Benchmark):
//   --plugin=PATH  the Glidra library to load (default: the build's).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "frame/PluginEntry.h"
#include "host/PluginHost.h"
#include "platform/offscreen/Offscreen.h"
#include "platform/x11/StandInHost.h"
#include "plugins/glidra/SweeperPlugin.h"

namespace {

using zelta::AEffect;
namespace offscreen = zelta::platform::offscreen;

constexpr int32_t kKnob = 0;  // LFO Speed
// Two values far enough apart to show different filmstrip images.
constexpr float kKnobValues[2] = {0.2f, 0.8f};

intptr_t quietHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == zelta::audioMasterVersion ? 2400 : 0;
}

// ---- offscreen ---------------------------------------------------------------------

struct OffscreenPanel {
    OffscreenPanel() {
        offscreen::reset();
        record = zelta::createPlugin<zelta::SweeperPlugin>(&quietHost);
        hostWindow = offscreen::createHostWindow(100, 100, 800, 300);
    }
    ~OffscreenPanel() {
        if (record) record->dispatcher(record, zelta::effClose, 0, 0, nullptr, 0.0f);
        offscreen::reset();
    }
    intptr_t send(int32_t opcode, void* ptr = nullptr) { return record->dispatcher(record, opcode, 0, 0, ptr, 0.0f); }
    void open() {
        send(zelta::effEditOpen, hostWindow);
        send(zelta::effEditIdle);
    }
    void settle() {
        for (int i = 0; i < 3; ++i) send(zelta::effEditIdle);
    }
    AEffect* record = nullptr;
    zelta::platform::WindowHandle hostWindow = nullptr;
};

void OffscreenOpen(benchmark::State& state) {
    OffscreenPanel panel;
    for (auto _ : state) {
        panel.open();
        state.PauseTiming();
        panel.send(zelta::effEditClose);
        state.ResumeTiming();
    }
}

void OffscreenIdleUnchanged(benchmark::State& state) {
    OffscreenPanel panel;
    panel.open();
    panel.settle();
    for (auto _ : state) panel.send(zelta::effEditIdle);
    panel.send(zelta::effEditClose);
}

void OffscreenIdleKnobMoved(benchmark::State& state) {
    OffscreenPanel panel;
    panel.open();
    panel.settle();
    int next = 0;
    for (auto _ : state) {
        panel.record->setParameter(panel.record, kKnob, kKnobValues[next ^= 1]);
        panel.send(zelta::effEditIdle);
    }
    panel.send(zelta::effEditClose);
}

void OffscreenFullRepaint(benchmark::State& state) {
    OffscreenPanel panel;
    panel.open();
    panel.settle();
    const auto children = offscreen::childrenOf(panel.hostWindow);
    if (children.empty()) {
        state.SkipWithError("the panel has no window");
        return;
    }
    for (auto _ : state) {
        offscreen::invalidate(children[0]);
        panel.send(zelta::effEditIdle);
    }
    panel.send(zelta::effEditClose);
}

// ---- X11 ------------------------------------------------------------------------------

std::string pluginPath = ZELTA_PLUGIN_DIR "/Glidra" ZELTA_PLUGIN_SUFFIX;

struct X11Panel {
    std::unique_ptr<zelta::host::PluginLibrary> library;
    std::unique_ptr<zelta::host::HostedEffect> effect;
    std::unique_ptr<zelta::platform::x11::StandInHost> host;

    // Loads the plug-in beside a stand-in host window, or marks the benchmark
    // skipped with the reason.
    bool startOrSkip(benchmark::State& state) {
        std::string error;
        if (start(error)) return true;
        state.SkipWithError(error.c_str());
        return false;
    }
    bool start(std::string& error) {
        host = zelta::platform::x11::StandInHost::open(800, 300);
        if (!host) {
            error = "no X server answers on $DISPLAY";
            return false;
        }
        library = zelta::host::PluginLibrary::load(pluginPath, error);
        if (!library) return false;
        effect = zelta::host::HostedEffect::create(library->entry(), error);
        if (!effect) return false;
        effect->recordCalls = false;
        return true;
    }
    ~X11Panel() {
        effect.reset();
        library.reset();
        host.reset();
    }
    void open() {
        effect->dispatch(zelta::effEditOpen, 0, 0, host->window());
        effect->dispatch(zelta::effEditIdle);
    }
    void settle() {
        for (int i = 0; i < 3; ++i) effect->dispatch(zelta::effEditIdle);
    }
    void close() { effect->dispatch(zelta::effEditClose); }
    void idle() { effect->dispatch(zelta::effEditIdle); }
};

void X11Open(benchmark::State& state) {
    X11Panel panel;
    if (!panel.startOrSkip(state)) return;
    for (auto _ : state) {
        panel.open();
        state.PauseTiming();
        panel.close();
        state.ResumeTiming();
    }
}

void X11IdleUnchanged(benchmark::State& state) {
    X11Panel panel;
    if (!panel.startOrSkip(state)) return;
    panel.open();
    panel.settle();
    for (auto _ : state) panel.idle();
    panel.close();
}

void X11IdleKnobMoved(benchmark::State& state) {
    X11Panel panel;
    if (!panel.startOrSkip(state)) return;
    panel.open();
    panel.settle();
    int next = 0;
    for (auto _ : state) {
        panel.effect->setParameter(kKnob, kKnobValues[next ^= 1]);
        panel.idle();
    }
    panel.close();
}

void X11FullRepaint(benchmark::State& state) {
    X11Panel panel;
    if (!panel.startOrSkip(state)) return;
    panel.open();
    panel.settle();
    for (auto _ : state) {
        state.PauseTiming();
        panel.host->exposeChildren();
        state.ResumeTiming();
        panel.idle();
    }
    panel.close();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strncmp(argv[i], "--plugin=", 9) == 0)
            pluginPath = argv[i] + 9;
        else
            rest.push_back(argv[i]);
    }
    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());

    benchmark::RegisterBenchmark("Offscreen/Open", OffscreenOpen)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Offscreen/IdleUnchanged", OffscreenIdleUnchanged)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Offscreen/IdleKnobMoved", OffscreenIdleKnobMoved)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Offscreen/FullRepaint", OffscreenFullRepaint)->Unit(benchmark::kMicrosecond);

    std::string error;
    {
        X11Panel probe;
        if (!probe.start(error)) {
            std::printf("X11 cases skipped: %s. Run under a server, e.g. xvfb-run -a %s\n", error.c_str(), argv[0]);
        } else {
            benchmark::RegisterBenchmark("X11/Open", X11Open)->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark("X11/IdleUnchanged", X11IdleUnchanged)->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark("X11/IdleKnobMoved", X11IdleKnobMoved)->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark("X11/FullRepaint", X11FullRepaint)->Unit(benchmark::kMicrosecond);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
