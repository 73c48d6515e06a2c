#pragma once
// A fixture for the X11 backend: a test client plays the host with a
// top-level window, and our child windows are made in it through the
// platform interface. Each window's procedure is a Recorder (its user data)
// that keeps every message and may act on it.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/Window.h"
#include "platform/x11/X11Backend.h"
#include "tests/platform/x11/X11TestHost.h"

namespace zelta::testing {

struct Recorder {
    std::vector<platform::WindowMessage> messages;
    // Acts on a message after it is recorded; its answer is the procedure's.
    std::function<bool(platform::WindowHandle, const platform::WindowMessage&)> onMessage;

    int count(platform::MessageKind kind) const {
        int n = 0;
        for (const platform::WindowMessage& m : messages) n += m.kind == kind;
        return n;
    }
};

inline bool recordingProcedure(platform::WindowHandle window, const platform::WindowMessage& message) {
    auto* recorder = static_cast<Recorder*>(platform::windowUserData(window));
    if (!recorder) return false;
    recorder->messages.push_back(message);
    return recorder->onMessage ? recorder->onMessage(window, message) : false;
}

inline platform::WindowHandle asParent(Window xid) { return reinterpret_cast<platform::WindowHandle>(xid); }

class EmbeddedWindowTest : public ::testing::Test {
protected:
    static constexpr int kHostX = 40;
    static constexpr int kHostY = 30;
    static constexpr int kWidth = 724;
    static constexpr int kHeight = 199;
    static constexpr const char* kClassName = "Plugin0badf00d";

    void SetUp() override {
        ASSERT_TRUE(client.ok());
        ASSERT_TRUE(platform::registerWindowClass(kClassName, module(), &recordingProcedure));
        host = client.createTopLevel(kHostX, kHostY, kWidth + 40, kHeight + 40);
    }

    void TearDown() override {
        // The recorders were the test's locals: detach them first, as the
        // toolkit detaches its frame.
        for (platform::WindowHandle window : made) {
            platform::setWindowUserData(window, nullptr);
            platform::destroyWindow(window);
        }
        platform::unregisterWindowClass(kClassName, module());
        EXPECT_FALSE(platform::x11::connectionOpen()) << "the connection outlived the last window";
    }

    static void* module() {
        static int tag;
        return &tag;
    }

    platform::WindowHandle makeChild(Recorder& recorder, Window parent = 0, int width = kWidth,
                                     int height = kHeight) {
        platform::WindowHandle window =
            platform::createChildWindow(kClassName, module(), asParent(parent ? parent : host), width, height);
        if (window) {
            platform::setWindowUserData(window, &recorder);
            made.push_back(window);
        }
        return window;
    }

    Window xidOf(platform::WindowHandle window) { return platform::x11::windowId(window); }

    // Editor idles until done() holds.
    bool idleUntil(const std::function<bool()>& done) {
        return pumpUntil([] { platform::pumpWindowEvents(); }, done);
    }

    X11TestClient client;
    Window host = 0;
    std::vector<platform::WindowHandle> made;
};

}  // namespace zelta::testing
