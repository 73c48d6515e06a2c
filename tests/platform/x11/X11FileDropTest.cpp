// GoogleTest first: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <string>
#include <vector>

#include "platform/FileDrop.h"
#include "platform/x11/UriList.h"
#include "tests/platform/x11/EmbeddedWindow.h"

namespace zelta::testing {
namespace {

using platform::DropData;
using platform::PixelPoint;
using platform::WindowHandle;

TEST(X11UriList, LocalFileUrisBecomePaths) {
    struct Case {
        const char* list;
        std::vector<std::string> paths;
    };
    const Case cases[] = {
        {"file:///tmp/a.wav\r\nfile:///tmp/b.wav\r\n", {"/tmp/a.wav", "/tmp/b.wav"}},
        {"file:///tmp/last-line-without-end", {"/tmp/last-line-without-end"}},
        {"file:///home/u/take%201%20%28final%29.wav\n", {"/home/u/take 1 (final).wav"}},
        {"file:///home/u/B%C3%A9se%23%25.wav", {"/home/u/B\xC3\xA9se#%.wav"}},
        {"FILE://localhost/x\r\nfile://studio/y\r\nfile:/z", {"/x", "/y", "/z"}},
        {"# a comment\r\nhttp://example.org/a.wav\r\nfile://elsewhere/c.wav\r\nfile:///ok", {"/ok"}},
        {"file:///bad%2\r\nfile:///bad%zz\r\nfile:///a%2Fb\r\nfile:///nul%00\r\nfile:///frag#x\r\nfile://host", {}},
        {"file:relative/path\r\n\r\nfile:///padded\0\0", {"/padded"}},
    };
    for (const Case& c : cases) {
        std::string_view list = c.list;
        // The padded literal ends in two NUL bytes that its C-string length stops short of, so the
        // view is widened by 2 to pass them in; that list must still yield only "/padded", with
        // the relative entry and the empty line skipped.
        if (list.find("padded") != std::string_view::npos) list = std::string_view(c.list, list.size() + 2);
        EXPECT_EQ(platform::x11::localPathsFromUriList(list, "studio"), c.paths) << c.list;
    }
}

// A drop receiver that keeps what it is told; it is owned by the test, so a
// release to zero only counts.
class RecordingReceiver : public platform::DropReceiver {
public:
    // Every interface id is answered with this object and success, so any query the drop code
    // makes gets this receiver back.
    int32_t queryInterface(const platform::InterfaceId&, void** out) override {
        *out = this;
        return platform::kResultOk;
    }
    // References are only counted, never freed, because the receiver lives on the test's stack;
    // the tests read the count to see whether the registration or a drag in progress still holds
    // it.
    int32_t addReference() override { return ++references; }
    int32_t release() override { return --references; }
    int32_t dragEnter(DropData* data, uint32_t, PixelPoint screen, uint32_t* effect) override {
        ++enters;
        // -2 marks a dragEnter that came with no data, kept apart from the -3 that the field
        // starts with when dragEnter never ran.
        enterFileCount = data ? data->fileCount() : -2;
        lastPoint = screen;
        *effect = platform::kDropEffectMove;
        return platform::kResultOk;
    }
    int32_t dragOver(uint32_t, PixelPoint screen, uint32_t* effect) override {
        ++overs;
        lastPoint = screen;
        *effect = platform::kDropEffectMove;
        return platform::kResultOk;
    }
    int32_t dragLeave() override {
        ++leaves;
        return platform::kResultOk;
    }
    int32_t drop(DropData* data, uint32_t, PixelPoint screen, uint32_t*) override {
        ++drops;
        lastPoint = screen;
        // Each name that fileName writes into the 1024-byte buffer is kept in order; an index for
        // which fileName returns false is skipped.
        for (int32_t i = 0; i < data->fileCount(); ++i) {
            char name[1024];
            if (data->fileName(i, name, sizeof(name))) names.emplace_back(name);
        }
        return platform::kResultOk;
    }

    int references = 0;
    int enters = 0;
    int overs = 0;
    int leaves = 0;
    int drops = 0;
    // Stays -3 until the first dragEnter.
    int enterFileCount = -3;
    PixelPoint lastPoint{};
    std::vector<std::string> names;
};

// The dragging application, on a connection of its own.
class DragSource {
public:
    // A 1x1 unmapped window serves as the XDND source window and becomes owner of XdndSelection,
    // so the target's request for the dragged data comes to this connection; the sync makes the
    // ownership take effect before any message is sent.
    explicit DragSource(X11TestClient& client_) : client(client_), display(client_.connection()) {
        window = XCreateSimpleWindow(display, client.root(), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(display, atom("XdndSelection"), window, CurrentTime);
        client.sync();
    }

    Atom atom(const char* name) { return XInternAtom(display, name, False); }

    // XDND wants the source window in data.l[0]; the other four longs go in as given. The event is
    // sent with no event mask, so it reaches the client that created the target, and the sync
    // flushes it before the caller pumps the target's events.
    void send(Window target, const char* type, long l1, long l2, long l3, long l4) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = target;
        event.xclient.message_type = atom(type);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(window);
        event.xclient.data.l[1] = l1;
        event.xclient.data.l[2] = l2;
        event.xclient.data.l[3] = l3;
        event.xclient.data.l[4] = l4;
        XSendEvent(display, target, False, NoEventMask, &event);
        client.sync();
    }

    // l1 carries protocol version 5 in its top byte with bit 0 clear, which says the offered types
    // are listed in l2 to l4: here text/uri-list and text/plain.
    void enter(Window target) {
        send(target, "XdndEnter", 5L << 24, static_cast<long>(atom("text/uri-list")),
             static_cast<long>(atom("text/plain")), 0);
    }
    void position(Window target, int rootX, int rootY, const char* action) {
        // The root position goes in one long as x in the high 16 bits and y in the low 16: (140,
        // 70) becomes 140 << 16 | 70 = 9175110. l3 is the timestamp and l4 the proposed action.
        send(target, "XdndPosition", 0, (static_cast<long>(rootX) << 16) | rootY, CurrentTime,
             static_cast<long>(atom(action)));
    }

    // The next client message of a type sent to us, editor idles going on.
    bool awaitMessage(const char* type, XClientMessageEvent& out) {
        const Atom wanted = atom(type);
        // Each round first pumps the platform's window events so the target can answer, then
        // drains ClientMessages sent to the source window; messages of other types are thrown away
        // while searching, so a later wait can no longer find them.
        return pumpUntil([] { platform::pumpWindowEvents(); },
                         [&] {
                             XEvent event;
                             while (XCheckTypedWindowEvent(display, window, ClientMessage, &event)) {
                                 if (event.xclient.message_type == wanted) {
                                     out = event.xclient;
                                     return true;
                                 }
                             }
                             return false;
                         });
    }

    // Answers the target's request for the dragged data with list.
    bool serveSelection(const std::string& list) {
        // Each round pumps the target's events, then takes at most one SelectionRequest. Only a
        // text/uri-list request gets the list, written as an 8-bit property on the requestor; any
        // other target is answered with property None, which marks a refused conversion. It
        // returns true after answering the first request, whatever its target.
        return pumpUntil([] { platform::pumpWindowEvents(); },
                         [&] {
                             XEvent event;
                             if (!XCheckTypedEvent(display, SelectionRequest, &event)) return false;
                             const XSelectionRequestEvent& request = event.xselectionrequest;
                             XEvent reply{};
                             reply.xselection.type = SelectionNotify;
                             reply.xselection.requestor = request.requestor;
                             reply.xselection.selection = request.selection;
                             reply.xselection.target = request.target;
                             reply.xselection.time = request.time;
                             reply.xselection.property = None;
                             if (request.target == atom("text/uri-list")) {
                                 XChangeProperty(display, request.requestor, request.property, request.target, 8,
                                                 PropModeReplace,
                                                 reinterpret_cast<const unsigned char*>(list.data()),
                                                 static_cast<int>(list.size()));
                                 reply.xselection.property = request.property;
                             }
                             XSendEvent(display, request.requestor, False, NoEventMask, &reply);
                             client.sync();
                             return true;
                         });
    }

    X11TestClient& client;
    Display* display;
    Window window = 0;
};

using X11FileDrop = EmbeddedWindowTest;

// Runs one whole drag: the XdndAware check, enter and position with their status, a second
// position, then the drop, the selection transfer and XdndFinished.
TEST_F(X11FileDrop, DroppedFileUrisReachTheReceiverAsLocalPaths) {
    Recorder recorder;
    WindowHandle target = makeChild(recorder);
    ASSERT_NE(target, nullptr);
    RecordingReceiver receiver;
    ASSERT_TRUE(platform::registerDropReceiver(target, &receiver));
    // Registering a window that already has a receiver fails.
    EXPECT_FALSE(platform::registerDropReceiver(target, &receiver));
    const Window xid = xidOf(target);

    X11TestClient sourceClient;
    DragSource source(sourceClient);
    // The window says it takes drops, by XDND version 5.
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    // Only the first long of XdndAware is read, which holds the version the window supports.
    ASSERT_EQ(XGetWindowProperty(source.display, xid, source.atom("XdndAware"), 0, 1, False, XA_ATOM, &type, &format,
                                 &count, &remaining, &data),
              Success);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(*reinterpret_cast<const long*>(data), 5);
    XFree(data);

    source.enter(xid);
    source.position(xid, kHostX + 100, kHostY + 40, "XdndActionCopy");
    XClientMessageEvent status{};
    ASSERT_TRUE(source.awaitMessage("XdndStatus", status));
    EXPECT_EQ(static_cast<Window>(status.data.l[0]), xid);
    // Bit 0 of l[1] is the accept flag. l[4] is the action the target will perform: Move, because
    // the receiver answers kDropEffectMove although the source proposed Copy.
    EXPECT_EQ(status.data.l[1] & 1, 1) << "the drop was not accepted";
    EXPECT_EQ(static_cast<Atom>(status.data.l[4]), source.atom("XdndActionMove"));
    EXPECT_EQ(receiver.enters, 1);
    // A count of 0 on enter means the file names are only fetched with the drop's selection
    // transfer.
    EXPECT_EQ(receiver.enterFileCount, 0) << "a file list whose names come with the drop";
    EXPECT_EQ(receiver.lastPoint.x, kHostX + 100);
    EXPECT_EQ(receiver.lastPoint.y, kHostY + 40);

    source.position(xid, kHostX + 120, kHostY + 44, "XdndActionCopy");
    ASSERT_TRUE(source.awaitMessage("XdndStatus", status));
    EXPECT_EQ(receiver.overs, 1);

    source.send(xid, "XdndDrop", 0, CurrentTime, 0, 0);
    // Of three entries, the http one is left out and the localhost one keeps only its path, so
    // exactly two names reach drop.
    ASSERT_TRUE(source.serveSelection("file:///tmp/take%201.wav\r\n"
                                      "http://example.org/stream.wav\r\n"
                                      "file://localhost/home/user/B%C3%A9se.wav\r\n"));
    XClientMessageEvent finished{};
    ASSERT_TRUE(source.awaitMessage("XdndFinished", finished));
    EXPECT_EQ(receiver.drops, 1);
    EXPECT_EQ(receiver.names, (std::vector<std::string>{"/tmp/take 1.wav", "/home/user/B\xC3\xA9se.wav"}));
    EXPECT_EQ(receiver.lastPoint.x, kHostX + 120);
    EXPECT_EQ(static_cast<Window>(finished.data.l[0]), xid);
    EXPECT_EQ(finished.data.l[1] & 1, 1);
    // Reported as a copy: the source must keep its files.
    EXPECT_EQ(static_cast<Atom>(finished.data.l[2]), source.atom("XdndActionCopy"));
    EXPECT_EQ(receiver.leaves, 0) << "the receiver's drop ends the drag itself";

    // Once the drop is done, the drag has released its reference, and only the one from
    // registration is left.
    EXPECT_EQ(receiver.references, 1) << "only the registration holds it now";
    platform::destroyWindow(target);
    made.clear();
    EXPECT_EQ(receiver.references, 0);
}

TEST_F(X11FileDrop, ADragThatLeavesOrFindsNoReceiver) {
    Recorder withReceiverRecorder;
    Recorder withoutRecorder;
    WindowHandle withReceiver = makeChild(withReceiverRecorder);
    WindowHandle without = makeChild(withoutRecorder, 0, 100, 100);
    RecordingReceiver receiver;
    ASSERT_TRUE(platform::registerDropReceiver(withReceiver, &receiver));

    X11TestClient sourceClient;
    DragSource source(sourceClient);
    source.enter(xidOf(withReceiver));
    source.position(xidOf(withReceiver), kHostX + 300, kHostY + 10, "XdndActionMove");
    XClientMessageEvent status{};
    ASSERT_TRUE(source.awaitMessage("XdndStatus", status));
    // One reference comes from the registration and one from the drag that entered.
    EXPECT_EQ(receiver.references, 2) << "held by the drag in progress";
    source.send(xidOf(withReceiver), "XdndLeave", 0, 0, 0, 0);
    // The leave is handled at a later idle, so the test waits for it rather than checking at once.
    ASSERT_TRUE(idleUntil([&] { return receiver.leaves == 1; }));
    EXPECT_EQ(receiver.drops, 0);
    EXPECT_EQ(receiver.references, 1);

    // A window without a receiver declines.
    source.enter(xidOf(without));
    source.position(xidOf(without), kHostX + 5, kHostY + 5, "XdndActionCopy");
    ASSERT_TRUE(source.awaitMessage("XdndStatus", status));
    // A window with no receiver clears the accept bit in its status and again in its XdndFinished
    // after a drop.
    EXPECT_EQ(status.data.l[1] & 1, 0);
    source.send(xidOf(without), "XdndDrop", 0, CurrentTime, 0, 0);
    XClientMessageEvent finished{};
    ASSERT_TRUE(source.awaitMessage("XdndFinished", finished));
    EXPECT_EQ(finished.data.l[1] & 1, 0);

    platform::revokeDropReceiver(withReceiver);
    EXPECT_EQ(receiver.references, 0);
    // resolveShellLink is expected to return false for a null link.
    EXPECT_FALSE(platform::resolveShellLink(nullptr, 0));
}

}  // namespace
}  // namespace zelta::testing
