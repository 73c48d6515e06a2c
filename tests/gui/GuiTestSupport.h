#pragma once
// Shared pieces of the toolkit tests: an effect and editor to hang frames on,
// views and listeners that record what reaches them, and a fixture that
// resets the offscreen backend and provides a host window at (300, 200).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/EffectExt.h"
#include "gui/Control.h"
#include "gui/Frame.h"
#include "gui/GuiEditor.h"
#include "gui/KnobMode.h"
#include "gui/View.h"
#include "platform/offscreen/Offscreen.h"
#include "tests/support/GuiFixtures.h"
#include "tests/support/RecordingHost.h"

namespace zelta::testing {

namespace offscreen = platform::offscreen;

class QuietEffect : public EffectExt {
public:
    explicit QuietEffect(HostCallback host = nullptr) : EffectExt(host, 1, 6) {}
    void process(float**, float**, int32_t) noexcept override {}
};

class TestEditor : public GuiEditor {
public:
    using GuiEditor::GuiEditor;
    void update() override { ++updates; }
    // What a concrete editor's open and close do with the frame.
    Frame* makeFrame(Rect size, void* parent) {
        frame = new Frame(size, parent, this);
        return frame;
    }
    void closeFrame() {
        delete frame;
        frame = nullptr;
    }
    void setLastIdleTicks(uint32_t ticks) { lastIdleTicks = ticks; }
    int updates = 0;
};

// A view that counts its draws and records clicks and drops.
class RecordingView : public View {
public:
    RecordingView(Rect size, std::string name, std::vector<std::string>* log = nullptr)
        : View(size), name(std::move(name)), log(log) {}
    ~RecordingView() override {
        if (log) log->push_back("deleted " + name);
    }
    void draw(DrawContext*) override {
        ++draws;
        if (log) log->push_back("draw " + name);
    }
    void onMouseDown(DrawContext*, Point& where) override {
        clicks.push_back(where);
        if (log) log->push_back("click " + name);
    }
    bool onFilesDropped(char** paths, int32_t count, int32_t kind, Point& where) override {
        if (log) log->push_back("drop " + name);
        dropped.assign(paths, paths + count);
        dropKind = kind;
        dropPoint = where;
        return acceptsDrops;
    }
    std::string name;
    std::vector<std::string>* log;
    int draws = 0;
    std::vector<Point> clicks;
    std::vector<std::string> dropped;
    int32_t dropKind = -1;
    Point dropPoint{-1, -1};
    bool acceptsDrops = false;
};

class RecordingListener : public ControlListener {
public:
    void valueChanged(DrawContext* context, Control* control) override {
        values.push_back(control->getValue());
        hadContext = hadContext && context != nullptr;
    }
    std::vector<float> values;
    bool hadContext = true;
};

class GuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        offscreen::reset();
        setGlobalKnobMode(0);
        host = offscreen::createHostWindow(300, 200, 200, 150);
    }
    void TearDown() override { offscreen::reset(); }

    // The pixel at (x, y) of a window's surface.
    static uint32_t pixel(platform::WindowHandle window, int32_t x, int32_t y) {
        return offscreen::surfaceOf(window)->pixel(x, y);
    }

    platform::WindowHandle host = nullptr;
};

}  // namespace zelta::testing
