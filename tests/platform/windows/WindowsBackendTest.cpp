// The Windows backend against the real system (Wine in the cross build): the
// window class, the child window and its procedure, painting and devices,
// live input, the clock, OLE drag and drop and shell links.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/FileDrop.h"
#include "platform/Input.h"
#include "platform/Module.h"
#include "platform/Window.h"
#include "platform/windows/WindowsBackend.h"
#include "tests/platform/windows/WinTestSupport.h"

#include <ole2.h>
#include <shlobj.h>

namespace zelta::platform {
namespace {

using testing::makeHostWindow;
using testing::pumpFor;
using testing::pumpUntil;
using testing::windowPixel;

// Size of every child the fixture creates: the button case (119, 59) is the last client pixel, and
// the paint test reads (kWidth - 1, kHeight - 1) as the far corner.
constexpr int32_t kWidth = 120;
constexpr int32_t kHeight = 60;
// Colours are in the 0x00BBGGRR layout that windowPixel returns, so a read-back pixel compares
// directly with them; kRed sets only the low, red byte.
constexpr PlatformColor kRed = 0x000000FFu;
constexpr PlatformColor kTeal = 0x00AA8800u;

// What the toolkit's procedure saw, and what it answers.
struct Delivered {
    // The handle the procedure was called with, so a test with several children can tell which one
    // got a message.
    WindowHandle window;
    WindowMessage message;
};
// Shared with recordingProcedure, a plain function registered as the class's procedure. SetUp
// clears it, and several tests clear it mid-way to count only what follows.
std::vector<Delivered> delivered;
// When false, the procedure still records each message but answers false to everything, which
// leaves the message to the backend's default handling.
bool handleMessages = true;
// A paint handled the way the toolkit's frame does it, filling the surface.
PlatformColor paintColour = kRed;

// Records every message before deciding anything, so even declined messages are counted. A paint
// is answered true only when the window has an update region, after filling the whole surface with
// paintColour. Destroy is always answered false and every other kind true.
bool recordingProcedure(WindowHandle window, const WindowMessage& message) {
    delivered.push_back({window, message});
    if (!handleMessages) return false;
    if (message.kind == MessageKind::Paint) {
        // When nothing is invalid there is nothing to paint, so beginPaint is only reached for a
        // real paint.
        if (!hasUpdateRegion(window)) return false;
        Device* device = beginPaint(window);
        if (device) {
            Image fill(device->surface().width(), device->surface().height(), paintColour);
            device->copyBlock(0, 0, fill.width(), fill.height(), fill, 0, 0);
        }
        // Runs whether or not a device came back, so each beginPaint has its endPaint.
        endPaint(window, device);
        return true;
    }
    // A handled press answers true, and the button test expects SendMessageA to return 0 for it.
    return message.kind != MessageKind::Destroy;
}

// Counts recorded messages of one kind. For example, one handled paint followed by one declined
// paint gives 2, because both are recorded.
int32_t count(MessageKind kind) {
    int32_t n = 0;
    for (const Delivered& d : delivered) n += d.message.kind == kind ? 1 : 0;
    return n;
}

class WindowsBackend : public ::testing::Test {
protected:
    // Resets the shared state first, because a previous test may have left handleMessages false or
    // paintColour changed.
    void SetUp() override {
        delivered.clear();
        handleMessages = true;
        paintColour = kRed;
        // The class name carries the thread id, so classes registered from different threads do
        // not clash; thread 0x1A2B gives ZeltaTest00001a2b.
        std::snprintf(className, sizeof(className), "ZeltaTest%08x", static_cast<unsigned>(GetCurrentThreadId()));
        // A fatal failure in SetUp keeps the test body from running.
        ASSERT_TRUE(registerWindowClass(className, thisModule(), &recordingProcedure));
        // The host's client area starts at screen point (200, 150) and is 300 by 200.
        host = makeHostWindow(200, 150, 300, 200);
        ASSERT_NE(host, nullptr);
    }
    // Destroying the host also destroys any children still alive. Tests that destroyed it
    // themselves set host to null. The short pump then dispatches what is left in the queue.
    void TearDown() override {
        if (host) DestroyWindow(host);
        unregisterWindowClass(className, thisModule());
        pumpFor(10);
    }

    // Returns null when the class or the parent is refused.
    WindowHandle makeChild() { return createChildWindow(className, thisModule(), host, kWidth, kHeight); }

    // Holds "ZeltaTest" (9 chars), 8 hex digits and the terminator.
    char className[32] = {};
    HWND host = nullptr;
};

TEST_F(WindowsBackend, ClassIsRegisteredGloballyOncePerName) {
    WNDCLASSA info{};
    ASSERT_TRUE(GetClassInfoA(static_cast<HINSTANCE>(thisModule()), className, &info));
    EXPECT_EQ(info.style & CS_GLOBALCLASS, static_cast<UINT>(CS_GLOBALCLASS));
    EXPECT_NE(info.hCursor, nullptr);
    EXPECT_NE(info.hbrBackground, nullptr);
    // Global: found for any module of the process.
    EXPECT_TRUE(GetClassInfoA(nullptr, className, &info));
    // A second registration under the same name is refused.
    EXPECT_FALSE(registerWindowClass(className, thisModule(), &recordingProcedure));

    // Once unregistered, the class is gone and no child can be made from it. It is registered
    // again at the end so that TearDown has a class to remove.
    unregisterWindowClass(className, thisModule());
    EXPECT_FALSE(GetClassInfoA(static_cast<HINSTANCE>(thisModule()), className, &info));
    EXPECT_EQ(makeChild(), nullptr);
    ASSERT_TRUE(registerWindowClass(className, thisModule(), &recordingProcedure));
}

TEST_F(WindowsBackend, ChildWindowSitsVisibleAtTheParentsOriginAndNeedsAPaint) {
    WindowHandle child = makeChild();
    ASSERT_NE(child, nullptr);
    HWND native = static_cast<HWND>(child);
    EXPECT_EQ(GetParent(native), host);
    const LONG_PTR style = GetWindowLongPtrA(native, GWL_STYLE);
    EXPECT_EQ(style & (WS_CHILD | WS_VISIBLE), WS_CHILD | WS_VISIBLE);
    char name[64] = {};
    GetClassNameA(native, name, sizeof(name));
    EXPECT_STREQ(name, className);

    // The child's screen rectangle must start at the host's client origin, converted to screen
    // coordinates, and measure exactly kWidth by kHeight.
    POINT origin{0, 0};
    ClientToScreen(host, &origin);
    const PixelRect rect = windowScreenRect(child);
    EXPECT_EQ(rect.left, origin.x);
    EXPECT_EQ(rect.top, origin.y);
    EXPECT_EQ(rect.right - rect.left, kWidth);
    EXPECT_EQ(rect.bottom - rect.top, kHeight);
    // A freshly created child has not been painted yet, so it still has an update region.
    EXPECT_TRUE(hasUpdateRegion(child));

    // Refused: unknown classes and parents.
    EXPECT_EQ(createChildWindow("NoSuchZeltaClass", thisModule(), host, kWidth, kHeight), nullptr);
    EXPECT_EQ(createChildWindow(className, thisModule(), reinterpret_cast<WindowHandle>(uintptr_t{0x7FF0}), 10, 10),
              nullptr);
    EXPECT_EQ(createChildWindow(className, thisModule(), nullptr, 10, 10), nullptr);
}

// Checks that the pointer is stored only for the backend's own windows.
TEST_F(WindowsBackend, UserDataTravelsWithTheWindowOnly) {
    WindowHandle child = makeChild();
    ASSERT_NE(child, nullptr);
    int marker = 0;
    setWindowUserData(child, &marker);
    EXPECT_EQ(windowUserData(child), &marker);
    // The pointer lives in the window's GWLP_USERDATA slot.
    EXPECT_EQ(GetWindowLongPtrA(static_cast<HWND>(child), GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&marker));
    // Windows that are not ours carry nothing the toolkit could read.
    SetWindowLongPtrA(host, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&marker));
    // The host was not made by the backend. windowUserData therefore gives null even though the
    // host's slot holds a pointer, and setWindowUserData leaves that slot untouched.
    EXPECT_EQ(windowUserData(host), nullptr);
    setWindowUserData(host, nullptr);
    EXPECT_EQ(GetWindowLongPtrA(host, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&marker));
    // After destruction the dead handle no longer yields the pointer.
    destroyWindow(child);
    EXPECT_EQ(windowUserData(child), nullptr);
}

TEST_F(WindowsBackend, ButtonMessagesArriveWithTheirButtonAndUnsignedPosition) {
    WindowHandle child = makeChild();
    ASSERT_NE(child, nullptr);
    HWND native = static_cast<HWND>(child);
    struct Case {
        UINT message;
        MouseButton button;
        int32_t x, y;
    };
    const Case cases[] = {
        {WM_LBUTTONDOWN, MouseButton::Left, 10, 20},
        {WM_RBUTTONDOWN, MouseButton::Right, 0, 0},
        {WM_MBUTTONDOWN, MouseButton::Middle, 119, 59},
        // A position word with the top bits set stays positive.
        {WM_LBUTTONDOWN, MouseButton::Left, 0xFFF0, 0x8001},
    };
    for (const Case& c : cases) {
        delivered.clear();
        // SendMessageA calls the procedure synchronously, so exactly one record exists when it
        // returns.
        EXPECT_EQ(SendMessageA(native, c.message, MK_LBUTTON, MAKELPARAM(c.x, c.y)), 0);
        ASSERT_EQ(delivered.size(), 1u);
        EXPECT_EQ(delivered[0].window, child);
        EXPECT_EQ(delivered[0].message.kind, MessageKind::ButtonDown);
        EXPECT_EQ(delivered[0].message.button, c.button);
        // For the last case, x must read as 65520 and y as 32769. The 16-bit words of the lParam
        // are read unsigned, not sign-extended to -16 and -32767.
        EXPECT_EQ(delivered[0].message.x, c.x);
        EXPECT_EQ(delivered[0].message.y, c.y);
    }
    // Release and movement are not the toolkit's business.
    delivered.clear();
    // delivered stays empty afterwards, so the procedure is never called for either message.
    SendMessageA(native, WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
    SendMessageA(native, WM_MOUSEMOVE, 0, MAKELPARAM(1, 1));
    EXPECT_TRUE(delivered.empty());
}

TEST_F(WindowsBackend, PaintShowsTheSurfaceAndValidatesTheWindow) {
    WindowHandle child = makeChild();
    ASSERT_NE(child, nullptr);
    HWND native = static_cast<HWND>(child);
    // UpdateWindow sends the paint directly when an update region exists, so the paint is finished
    // when it returns.
    UpdateWindow(native);
    EXPECT_EQ(count(MessageKind::Paint), 1);
    EXPECT_FALSE(hasUpdateRegion(child));
    // Both corners read kRed, showing that the fill covers the whole 120 by 60 client area.
    EXPECT_EQ(windowPixel(native, 0, 0), kRed);
    EXPECT_EQ(windowPixel(native, kWidth - 1, kHeight - 1), kRed);

    // Declined paints are validated by the default handling.
    handleMessages = false;
    // Makes a new update region. With handleMessages false the paint is declined, yet the region
    // is still empty afterwards.
    InvalidateRect(native, nullptr, FALSE);
    UpdateWindow(native);
    EXPECT_EQ(count(MessageKind::Paint), 2);
    EXPECT_FALSE(hasUpdateRegion(child));
}

TEST_F(WindowsBackend, ReleasingADeviceShowsWhatWasDrawn) {
    WindowHandle child = makeChild();
    ASSERT_NE(child, nullptr);
    HWND native = static_cast<HWND>(child);
    // Paints once first so that the whole window is kRed before the block is drawn.
    UpdateWindow(native);
    Device* device = getDevice(child);
    ASSERT_NE(device, nullptr);
    const Image block(5, 4, kTeal);
    // A 5 by 4 block at (30, 20) covers x 30 to 34 and y 20 to 23. So (34, 23) is teal, while (35,
    // 23) and (29, 20), one past each edge, keep the red fill.
    device->copyBlock(30, 20, 5, 4, block, 0, 0);
    releaseDevice(child, device);
    // The pixels are read only after releaseDevice has returned.
    EXPECT_EQ(windowPixel(native, 30, 20), kTeal);
    EXPECT_EQ(windowPixel(native, 34, 23), kTeal);
    EXPECT_EQ(windowPixel(native, 35, 23), kRed);
    EXPECT_EQ(windowPixel(native, 29, 20), kRed);
    // Nothing for windows that are not ours.
    EXPECT_EQ(getDevice(host), nullptr);
}

TEST_F(WindowsBackend, OnePendingPaintIsDispatchedAndOtherMessagesWait) {
    WindowHandle first = makeChild();
    WindowHandle second = makeChild();
    ASSERT_TRUE(first && second);
    // Pumps first so that the creation paints are done and only the two paints made below are
    // pending.
    pumpFor(20);
    delivered.clear();
    InvalidateRect(static_cast<HWND>(first), nullptr, FALSE);
    InvalidateRect(static_cast<HWND>(second), nullptr, FALSE);
    // Posting queues the press behind the paints instead of calling the procedure.
    PostMessageA(static_cast<HWND>(first), WM_LBUTTONDOWN, 0, MAKELPARAM(3, 4));

    // Each call dispatches exactly one pending paint and leaves the posted press queued; the third
    // call finds no paint and returns false.
    EXPECT_TRUE(dispatchOnePendingPaint());
    EXPECT_EQ(count(MessageKind::Paint), 1);
    EXPECT_EQ(count(MessageKind::ButtonDown), 0);
    EXPECT_TRUE(dispatchOnePendingPaint());
    EXPECT_EQ(count(MessageKind::Paint), 2);
    EXPECT_FALSE(dispatchOnePendingPaint());
    // The press is still queued.
    MSG message;
    EXPECT_TRUE(PeekMessageA(&message, static_cast<HWND>(first), WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_NOREMOVE));
    pumpWindowEvents();  // the host's loop dispatches; this does nothing
    EXPECT_EQ(count(MessageKind::ButtonDown), 0);
}

TEST_F(WindowsBackend, DestroyReachesOurWindowsWhoeverDestroysThem) {
    WindowHandle child = makeChild();
    ASSERT_NE(child, nullptr);
    destroyWindow(child);
    ASSERT_EQ(count(MessageKind::Destroy), 1);
    EXPECT_EQ(delivered.back().window, child);
    EXPECT_FALSE(IsWindow(static_cast<HWND>(child)));
    destroyWindow(child);  // already gone: harmless
    EXPECT_EQ(count(MessageKind::Destroy), 1);

    // The host closing its own window takes ours along.
    WindowHandle other = makeChild();
    ASSERT_NE(other, nullptr);
    // Destroying the host destroys the child too, and its Destroy still reaches the procedure with
    // the child's handle.
    DestroyWindow(host);
    host = nullptr;
    EXPECT_EQ(count(MessageKind::Destroy), 2);
    EXPECT_EQ(delivered.back().window, other);
    // Once destroyed, the handle has no update region and gives no device.
    EXPECT_FALSE(hasUpdateRegion(other));
    EXPECT_EQ(getDevice(other), nullptr);
}

TEST_F(WindowsBackend, ADeviceOutlivingItsWindowIsStillSafeToUse) {
    WindowHandle child = makeChild();
    ASSERT_NE(child, nullptr);
    Device* device = getDevice(child);
    ASSERT_NE(device, nullptr);
    // The child goes with the host while its device is still held.
    DestroyWindow(host);
    host = nullptr;
    const Image block(2, 2, kTeal);
    // The held device is still drawn through and released after its window is gone; getDevice on
    // the dead handle then gives null.
    device->copyBlock(0, 0, 2, 2, block, 0, 0);
    releaseDevice(child, device);
    EXPECT_EQ(getDevice(child), nullptr);
}

// ---- input and time ------------------------------------------------------------

TEST(WindowsInput, ButtonsAndModifiersAreReadLive) {
    // Each case presses one input and expects only its own bit, then releases it and expects 0.
    struct Case {
        bool mouse;
        DWORD down;  // mouse flags or virtual key
        DWORD up;
        int32_t bit;
    };
    const Case cases[] = {
        {true, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, kButtonLeft},
        {true, MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP, kButtonMiddle},
        {true, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP, kButtonRight},
        {false, VK_SHIFT, VK_SHIFT, kModifierShift},
        {false, VK_CONTROL, VK_CONTROL, kModifierControl},
        {false, VK_MENU, VK_MENU, kModifierAlt},
    };
    // Keep the presses away from any window of ours.
    SetCursorPos(5, 5);
    // Nothing may be held at the start, otherwise each case's reading would carry extra bits.
    ASSERT_EQ(readButtonsAndModifiers(), 0);
    for (const Case& c : cases) {
        // Failures are labelled with the bit under test.
        SCOPED_TRACE(c.bit);
        // SendInput injects the event into the system input stream, and the live state is read
        // right after it.
        ASSERT_TRUE(c.mouse ? testing::sendMouse(c.down) : testing::sendKey(static_cast<WORD>(c.down), false));
        EXPECT_EQ(readButtonsAndModifiers(), c.bit);
        ASSERT_TRUE(c.mouse ? testing::sendMouse(c.up) : testing::sendKey(static_cast<WORD>(c.up), true));
        EXPECT_EQ(readButtonsAndModifiers(), 0);
    }
    // Several at once: left button with Control and Shift.
    testing::sendKey(VK_CONTROL, false);
    testing::sendKey(VK_SHIFT, false);
    testing::sendMouse(MOUSEEVENTF_LEFTDOWN);
    // Bits combine by OR: the three inputs held together give all three bits.
    EXPECT_EQ(readButtonsAndModifiers(), kButtonLeft | kModifierControl | kModifierShift);
    testing::sendMouse(MOUSEEVENTF_LEFTUP);
    testing::sendKey(VK_SHIFT, true);
    testing::sendKey(VK_CONTROL, true);
    EXPECT_EQ(readButtonsAndModifiers(), 0);
    // Dispatches whatever the injected input left queued on this thread.
    pumpFor(10);
}

TEST(WindowsInput, CursorIsReadInScreenCoordinates) {
    // SetCursorPos takes screen coordinates, so cursorScreenPosition must give back (123, 45)
    // unchanged.
    ASSERT_TRUE(SetCursorPos(123, 45));
    const PixelPoint at = cursorScreenPosition();
    EXPECT_EQ(at.x, 123);
    EXPECT_EQ(at.y, 45);
}

TEST(WindowsClock, TicksFollowTheTimeSlept) {
    // The tick count moves in steps of up to 16 ms; the performance counter
    // measures what really passed.
    constexpr int64_t kTickStepMs = 16;
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    const uint32_t before = tickCount();
    QueryPerformanceCounter(&start);
    sleepMilliseconds(50);
    QueryPerformanceCounter(&end);
    // Unsigned subtraction gives the elapsed ticks even if the count wraps between the two reads.
    const uint32_t ticks = tickCount() - before;
    // Counter steps times 1000, divided by steps per second, gives milliseconds; 500000 steps at
    // 10000000 per second is 50 ms.
    const int64_t passedMs = (end.QuadPart - start.QuadPart) * 1000 / frequency.QuadPart;
    EXPECT_GE(passedMs, 49);
    // The backend's ticks may differ from the measured time by up to two tick steps, which is 32
    // ms.
    EXPECT_LE(std::abs(static_cast<int64_t>(ticks) - passedMs), 2 * kTickStepMs);
}

// ---- drag and drop ------------------------------------------------------------------

// A receiver that records what it is offered.
class CountingReceiver final : public DropReceiver {
public:
    // Offers no interface for any id, and clears out when it is given.
    int32_t queryInterface(const InterfaceId&, void** out) override {
        if (out) *out = nullptr;
        return kResultNoInterface;
    }
    // Registration should take one reference, and revoking or destroying the window should give it
    // back; the counter lets tests check both.
    int32_t addReference() override { return ++references; }
    int32_t release() override { return --references; }
    int32_t dragEnter(DropData* data, uint32_t, PixelPoint screen, uint32_t* effect) override {
        // -2 marks a dragEnter without data. When the data holds no file list, fileCount gives -1,
        // as the noFiles case expects.
        enteredWith = data ? data->fileCount() : -2;
        enteredAt = screen;
        // Always asks for a move, so the test can see the backend pass the receiver's answer back
        // in place of the effect it was offered.
        if (effect) *effect = kDropEffectMove;
        return kResultOk;
    }
    int32_t dragOver(uint32_t, PixelPoint, uint32_t* effect) override {
        if (effect) *effect = kDropEffectMove;
        return kResultOk;
    }
    int32_t dragLeave() override {
        ++leaves;
        return kResultOk;
    }
    int32_t drop(DropData* data, uint32_t, PixelPoint, uint32_t*) override {
        names.clear();
        // Each name is read into a 32-byte buffer. When fileName returns false the entry becomes
        // "<unreadable>", as happens for the 40-character name.
        const int32_t n = data ? data->fileCount() : -1;
        for (int32_t i = 0; i < n; ++i) {
            char buffer[32];
            names.push_back(data->fileName(i, buffer, sizeof(buffer)) ? buffer : "<unreadable>");
        }
        return kResultOk;
    }

    int32_t references = 0;
    // -3 means dragEnter was never called.
    int32_t enteredWith = -3;
    PixelPoint enteredAt{};
    int32_t leaves = 0;
    std::vector<std::string> names;
};

// Dragged data carrying a file list (CF_HDROP), or nothing at all.
class FileListData final : public IDataObject {
public:
    // With offerFiles_ false, every request for CF_HDROP fails, so the object acts as dragged data
    // with no file list.
    explicit FileListData(std::vector<std::string> files_, bool offerFiles_ = true)
        : files(std::move(files_)), offerFiles(offerFiles_) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
        if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDataObject)) {
            *out = this;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // References are not tracked: the object lives on the test's stack, and Release never frees
    // it.
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    // Builds a CF_HDROP block: a DROPFILES header, then each name with its terminator, then one
    // more zero that ends the list. The three test names need sizeof(DROPFILES) + 11 + 41 + 11 + 1
    // bytes.
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (!offerFiles || format->cfFormat != CF_HDROP || !(format->tymed & TYMED_HGLOBAL)) return DV_E_FORMATETC;
        // The + 1 is the list's final zero. GHND zero-fills the block, so that zero needs no
        // write.
        size_t bytes = sizeof(DROPFILES) + 1;
        for (const std::string& f : files) bytes += f.size() + 1;
        HGLOBAL memory = GlobalAlloc(GHND, bytes);
        auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
        // pFiles is the offset from the header to the first name, and fWide FALSE marks the names
        // as ANSI.
        header->pFiles = sizeof(DROPFILES);
        header->fWide = FALSE;
        char* names = reinterpret_cast<char*>(header) + sizeof(DROPFILES);
        for (const std::string& f : files) {
            std::memcpy(names, f.c_str(), f.size() + 1);
            names += f.size() + 1;
        }
        GlobalUnlock(memory);
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = memory;
        // A null pUnkForRelease leaves freeing the block to whoever releases the medium.
        medium->pUnkForRelease = nullptr;
        // Counts the blocks that GetData handed out.
        ++handedOut;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    // Answers only by format, without looking at the medium asked for.
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
        return offerFiles && format->cfFormat == CF_HDROP ? S_OK : DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        out->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

    int32_t handedOut = 0;

private:
    std::vector<std::string> files;
    bool offerFiles;
};

TEST_F(WindowsBackend, DroppedFileListsReachTheReceiver) {
    WindowHandle child = makeChild();
    ASSERT_NE(child, nullptr);
    CountingReceiver receiver;
    // Registration takes one reference on the receiver.
    ASSERT_TRUE(registerDropReceiver(child, &receiver));
    EXPECT_EQ(receiver.references, 1);
    // A second registration for the same window is refused. So is one for the host, a window the
    // backend did not create.
    EXPECT_FALSE(registerDropReceiver(child, &receiver));
    EXPECT_FALSE(registerDropReceiver(host, &receiver));
    // dropTargetOf exposes the registered IDropTarget, so the test can play the system's drag loop
    // by calling it directly.
    auto* target = static_cast<IDropTarget*>(windows::dropTargetOf(child));
    ASSERT_NE(target, nullptr);

    // The system's drag loop: enter, over, drop.
    const std::string longName(40, 'x');
    // The 40-character middle name does not fit the receiver's 32-byte buffer.
    FileListData files({"C:\\one.wav", longName, "D:\\two.aif"});
    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    // The screen point reaches dragEnter unchanged as (310, 220).
    EXPECT_EQ(target->DragEnter(&files, MK_LBUTTON, POINTL{310, 220}, &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_MOVE));
    EXPECT_EQ(receiver.enteredWith, 3);
    EXPECT_EQ(receiver.enteredAt.x, 310);
    EXPECT_EQ(receiver.enteredAt.y, 220);
    effect = DROPEFFECT_COPY;
    EXPECT_EQ(target->DragOver(0, POINTL{311, 221}, &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_MOVE));
    EXPECT_EQ(target->Drop(&files, 0, POINTL{311, 221}, &effect), S_OK);
    // A name that does not fit the receiver's buffer cannot be read.
    EXPECT_EQ(receiver.names, (std::vector<std::string>{"C:\\one.wav", "<unreadable>", "D:\\two.aif"}));

    // Data without a file list.
    FileListData noFiles({}, false);
    effect = DROPEFFECT_COPY;
    // fileCount reports -1 for data with no file list, and enteredWith records that.
    EXPECT_EQ(target->DragEnter(&noFiles, 0, POINTL{0, 0}, &effect), S_OK);
    EXPECT_EQ(receiver.enteredWith, -1);
    EXPECT_EQ(target->DragLeave(), S_OK);
    EXPECT_EQ(receiver.leaves, 1);

    void* unknown = nullptr;
    // QueryInterface for IUnknown gives the target itself and adds a reference, which Release
    // gives back. IDataObject is refused and out is cleared.
    EXPECT_EQ(target->QueryInterface(IID_IUnknown, &unknown), S_OK);
    EXPECT_EQ(unknown, target);
    static_cast<IUnknown*>(unknown)->Release();
    EXPECT_EQ(target->QueryInterface(IID_IDataObject, &unknown), E_NOINTERFACE);
    EXPECT_EQ(unknown, nullptr);

    // Revoking releases the receiver's reference and removes the target from the window.
    revokeDropReceiver(child);
    EXPECT_EQ(receiver.references, 0);
    EXPECT_EQ(windows::dropTargetOf(child), nullptr);
    // Registered again, then given up with the window.
    ASSERT_TRUE(registerDropReceiver(child, &receiver));
    // Destroying the window with a receiver still registered releases the receiver too.
    destroyWindow(child);
    EXPECT_EQ(receiver.references, 0);
}

// OLE may not have been started on the host's user-interface thread: the
// registration starts it and stops it again when it ends.
TEST(WindowsDrop, RegistrationStartsOleOnlyForAsLongAsItLasts) {
    bool registered = false;
    HRESULT afterwards = E_FAIL;
    int32_t references = -1;
    // A fresh thread, on which OLE was never started, plays the host's user-interface thread.
    std::thread thread([&] {
        char name[32];
        std::snprintf(name, sizeof(name), "ZeltaOle%08x", static_cast<unsigned>(GetCurrentThreadId()));
        registerWindowClass(name, thisModule(), &recordingProcedure);
        HWND host = makeHostWindow(50, 50, 100, 100);
        CountingReceiver receiver;
        WindowHandle child = createChildWindow(name, thisModule(), host, 40, 40);
        registered = registerDropReceiver(child, &receiver);
        revokeDropReceiver(child);
        references = receiver.references;
        DestroyWindow(host);
        unregisterWindowClass(name, thisModule());
        // A thread whose OLE (single-threaded) were still running could not
        // join the multithreaded apartment.
        afterwards = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        if (SUCCEEDED(afterwards)) CoUninitialize();
    });
    thread.join();
    EXPECT_TRUE(registered);
    EXPECT_EQ(references, 0);
    // S_OK, rather than S_FALSE or RPC_E_CHANGED_MODE, shows that COM was fully uninitialised on
    // the thread once registration ended.
    EXPECT_EQ(afterwards, S_OK);
}

// ---- shell links --------------------------------------------------------------------

std::string temporaryDirectory() {
    char path[MAX_PATH] = {};
    // GetTempPathA's result ends in a backslash, so file names can be appended directly.
    GetTempPathA(MAX_PATH, path);
    return path;
}

// Saves a .lnk file at link that points to target, using the shell's link object; COM must already
// be started on the calling thread. Returns false when the object cannot be made, or the path
// cannot be set or saved.
bool writeShortcut(const std::string& link, const std::string& target) {
    IShellLinkA* shellLink = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&shellLink))))
        return false;
    bool saved = false;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(shellLink->SetPath(target.c_str())) &&
        SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        wchar_t wide[MAX_PATH];
        // IPersistFile::Save takes a wide path, so the ANSI path is converted with the system code
        // page.
        MultiByteToWideChar(CP_ACP, 0, link.c_str(), -1, wide, MAX_PATH);
        saved = SUCCEEDED(file->Save(wide, TRUE));
        file->Release();
    }
    shellLink->Release();
    return saved;
}

TEST(WindowsShellLinks, ShortcutsResolveToTheirTargetsShortPath) {
    // COM runs only while the shortcut is written and is stopped before the loop, so the first
    // pass resolves without it.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    const std::string directory = temporaryDirectory();
    const std::string target = directory + "zelta drum loop.wav";
    const std::string link = directory + "zelta loop.lnk";
    // Creates an empty target file for the shortcut to name.
    HANDLE created = CreateFileA(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(created, INVALID_HANDLE_VALUE);
    CloseHandle(created);
    ASSERT_TRUE(writeShortcut(link, target));
    CoUninitialize();

    // The target comes back as a short (8.3) path where the volume keeps
    // short names, else as it is; either way it names the target.
    const auto sameFile = [](const std::string& a, const std::string& b) {
        char longA[MAX_PATH] = {}, longB[MAX_PATH] = {};
        // Expanding both paths to long form and comparing without regard to case makes an 8.3 name
        // match its long name.
        return GetLongPathNameA(a.c_str(), longA, MAX_PATH) > 0 && GetLongPathNameA(b.c_str(), longB, MAX_PATH) > 0 &&
               lstrcmpiA(longA, longB) == 0;
    };

    // Resolved on a thread without COM as well as on one with it.
    for (bool withCom : {false, true}) {
        SCOPED_TRACE(withCom);
        if (withCom) {
            ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        }
        char path[1024];
        std::snprintf(path, sizeof(path), "%s", link.c_str());
        // On success the buffer is rewritten in place with the target's path.
        EXPECT_TRUE(resolveShellLink(path, sizeof(path)));
        EXPECT_TRUE(sameFile(path, target)) << path;
        // The result differs from the link path, so the buffer really was rewritten.
        EXPECT_NE(link, path);

        // Too little room, or no shortcut at all: the path stays as it was.
        std::snprintf(path, sizeof(path), "%s", link.c_str());
        // A 4-byte buffer cannot hold the target's path, so resolution fails and the link path
        // stays in the buffer.
        EXPECT_FALSE(resolveShellLink(path, 4));
        EXPECT_EQ(link, path);
        std::snprintf(path, sizeof(path), "%s", target.c_str());
        // A path that is not a shortcut yields false and is left as it was.
        EXPECT_FALSE(resolveShellLink(path, sizeof(path)));
        EXPECT_EQ(target, path);
        if (withCom) CoUninitialize();
    }
    DeleteFileA(link.c_str());
    DeleteFileA(target.c_str());
}

}  // namespace
}  // namespace zelta::platform
