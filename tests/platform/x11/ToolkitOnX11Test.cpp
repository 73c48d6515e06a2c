// The toolkit on the X11 backend: a frame with a switch and a knob inside a
// host window, played with XTest as a user would, the host idling the editor.
// GoogleTest first: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include "frame/EffectExt.h"
#include "gui/Control.h"
#include "gui/Frame.h"
#include "gui/GuiEditor.h"
#include "gui/Knob.h"
#include "gui/KnobMode.h"
#include "gui/OnOffButton.h"
#include "platform/Device.h"
#include "platform/Image.h"
#include "platform/x11/X11Backend.h"
#include "tests/platform/x11/EmbeddedWindow.h"
#include "tests/support/RecordingHost.h"

namespace zelta::testing {
namespace {

class QuietEffect : public EffectExt {
public:
    explicit QuietEffect(HostCallback host) : EffectExt(host, 1, 6) {}
    void process(float**, float**, int32_t) noexcept override {}
};

class TestEditor : public GuiEditor {
public:
    using GuiEditor::GuiEditor;
    Frame* makeFrame(Rect size, void* parent) { return frame = new Frame(size, parent, this); }
    void closeFrame() {
        delete frame;
        frame = nullptr;
    }
};

class Listener : public ControlListener {
public:
    void valueChanged(DrawContext*, Control* control) override { values.push_back(control->getValue()); }
    std::vector<float> values;
};

TEST(ToolkitOnX11, ClickSwitchControlClickAndDragKnob) {
    X11TestClient client;
    ASSERT_TRUE(client.ok());
    const int hx = 40;
    const int hy = 30;
    Window host = client.createTopLevel(hx, hy, 764, 239);
    RecordingHost recording;
    QuietEffect effect(&RecordingHost::callback);
    auto* editor = new TestEditor(&effect);
    editor->open(asParent(host));
    Frame* frame = editor->makeFrame(Rect{0, 0, 724, 199}, asParent(host));
    Listener listener;
    auto* button = new OnOffButton(Rect{10, 10, 40, 40}, &listener, 0, nullptr);
    auto* knob = new Knob(Rect{100, 20, 181, 101}, &listener, 1, nullptr, nullptr, Point{0, 0});
    frame->addView(button);
    frame->addView(knob);
    setGlobalKnobMode(linearKnobMode);
    editor->idle();

    // A quick click, over before the editor idles.
    client.movePointer(hx + 20, hy + 20);
    client.pressButton(Button1);
    client.releaseButton(Button1);
    const auto idleUntil = [editor](const std::function<bool()>& done) {
        return pumpUntil([editor] { editor->idle(); }, done);
    };
    ASSERT_TRUE(idleUntil([&] { return !listener.values.empty(); }));
    EXPECT_EQ(listener.values, (std::vector<float>{1.0f}));

    // A quick Control-click on the knob sets its default.
    client.movePointer(hx + 140, hy + 60);
    client.pressKey(XK_Control_L);
    client.pressButton(Button1);
    client.releaseButton(Button1);
    client.releaseKey(XK_Control_L);
    EXPECT_TRUE(idleUntil([&] { return knob->getValue() == 0.5f; }));

    // A drag: the host idles while the knob tracks; the user moves up.
    int idles = 0;
    recording.answer = [&](const RecordedCall& call) -> intptr_t {
        if (call.opcode == audioMasterIdle) {
            ++idles;
            if (idles <= 4)
                client.movePointer(hx + 140, hy + 60 - 10 * idles);
            else if (idles == 5)
                client.releaseButton(Button1);
        }
        return 0;
    };
    client.pressButton(Button1);
    // The idle that takes the press returns once the drag is over.
    ASSERT_TRUE(idleUntil([&] { return idles >= 5; }));
    EXPECT_FLOAT_EQ(knob->getValue(), 0.7f);
    int begins = 0;
    int ends = 0;
    for (const RecordedCall& call : recording.calls) {
        begins += call.opcode == audioMasterBeginEdit;
        ends += call.opcode == audioMasterEndEdit;
    }
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);

    editor->closeFrame();
    EXPECT_FALSE(platform::x11::connectionOpen());
}

// A control that paints its whole area in a grey of its value.
class Swatch : public Control {
public:
    Swatch(Rect size, ControlListener* listener) : Control(size, listener, 2, nullptr) {}
    void draw(DrawContext* context) override {
        const int32_t width = size.right - size.left;
        const int32_t height = size.bottom - size.top;
        const auto level = static_cast<uint32_t>(getValue() * 255.0f) & 0xFFu;
        const platform::Image block(width, height, level * 0x010101u);
        context->getDevice()->copyBlock(size.left, size.top, width, height, block, 0, 0);
        setDirty(false);
    }
};

// A host idles an open panel many times a second. With nothing to redraw an
// idle sends nothing to the server and waits for nothing; a moved knob goes
// up as one upload of the knob's rectangle, and the server then shows the
// same picture as the window's own pixels.
TEST(ToolkitOnX11, IdlesSendNothingUnlessAControlChanged) {
    X11TestClient client;
    ASSERT_TRUE(client.ok());
    Window host = client.createTopLevel(20, 20, 300, 200);
    QuietEffect effect(&RecordingHost::callback);
    auto* editor = new TestEditor(&effect);
    editor->open(asParent(host));
    Frame* frame = editor->makeFrame(Rect{0, 0, 300, 200}, asParent(host));
    Listener listener;
    frame->addView(new Swatch(Rect{10, 10, 60, 60}, &listener));
    const Rect knobArea{100, 20, 181, 101};
    auto* knob = new Swatch(knobArea, &listener);
    frame->addView(knob);
    ASSERT_TRUE(pumpUntil([editor] { editor->idle(); }, [frame] { return !frame->isFirstDrawPending(); }));
    for (int i = 0; i < 3; ++i) editor->idle();

    Display* display = platform::x11::connection();
    ASSERT_NE(display, nullptr);
    const unsigned long requestsBefore = NextRequest(display);
    const uint32_t uploadsBefore = platform::x11::uploadCount();
    for (int i = 0; i < 5; ++i) editor->idle();
    EXPECT_EQ(NextRequest(display), requestsBefore) << "an idle without changes made requests";
    EXPECT_EQ(platform::x11::uploadCount(), uploadsBefore);

    knob->setValue(0.9f);
    editor->idle();
    EXPECT_EQ(platform::x11::uploadCount(), uploadsBefore + 1);
    const platform::PixelRect uploaded = platform::x11::lastUploadArea();
    EXPECT_EQ(uploaded.left, knobArea.left);
    EXPECT_EQ(uploaded.top, knobArea.top);
    EXPECT_EQ(uploaded.right, knobArea.right);
    EXPECT_EQ(uploaded.bottom, knobArea.bottom);
    EXPECT_FALSE(knob->isDirty());

    // What the server shows is the window's picture, drawn afresh.
    std::vector<uint32_t> expected(300u * 200u);
    {
        platform::Image image(300, 200);
        platform::Device device(image);
        DrawContext context(&device, nullptr);
        frame->draw(&context);
        expected = image.data();
    }
    const ::Window panel = platform::x11::windowId(frame->getWindow());
    EXPECT_TRUE(client.readPixels(panel, 0, 0, 300, 200) == expected);

    editor->closeFrame();
}

}  // namespace
}  // namespace zelta::testing
