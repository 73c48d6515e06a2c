// Files dropped onto our windows, through the shell's drag and drop: a small
// COM drop-target object forwards to the toolkit's DropReceiver and offers it
// the dragged data's file list (CF_HDROP); shortcut files are resolved with
// the shell's link object.

#include <cstring>
#include <new>

#include "platform/FileDrop.h"
#include "platform/windows/Win32.h"
#include "platform/windows/WindowsBackend.h"

// After <windows.h>: COM, the shell's file lists and its link object.
#include <ole2.h>
#include <shellapi.h>
#include <shlobj.h>

namespace zelta::platform {
namespace {

// Shortcut targets are copied back through a buffer of this many bytes, and
// the shortcut's own path is widened into one of this many characters.
constexpr int kLinkPathCapacity = 1024;
constexpr int kWidePathCapacity = 2048;
// Resolve without any user interface, accept any match, search at most
// 500 ms (the high word of the flags).
constexpr DWORD kResolveFlags = DWORD{SLR_NO_UI} | DWORD{SLR_ANY_MATCH} | (DWORD{500} << 16);

// The dragged data as the receiver sees it: the file list is asked for once,
// on first use, and given back when the drag event is over.
class SystemDropData final : public DropData {
public:
    explicit SystemDropData(IDataObject* object_) : object(object_) {}
    ~SystemDropData() override {
        if (holdsMedium) ReleaseStgMedium(&medium);
    }
    SystemDropData(const SystemDropData&) = delete;
    SystemDropData& operator=(const SystemDropData&) = delete;

    int32_t fileCount() override {
        HDROP list = files();
        if (!list) return -1;
        return static_cast<int32_t>(DragQueryFileA(list, 0xFFFFFFFFu, nullptr, 0));
    }

    bool fileName(int32_t index, char* buffer, size_t capacity) override {
        HDROP list = files();
        if (!list || !buffer || index < 0 || capacity == 0) return false;
        const UINT length = DragQueryFileA(list, static_cast<UINT>(index), nullptr, 0);
        // No such file, or a name that would be cut short.
        if (length == 0 || static_cast<size_t>(length) + 1 > capacity) return false;
        return DragQueryFileA(list, static_cast<UINT>(index), buffer, length + 1) == length;
    }

private:
    HDROP files() {
        if (!asked) {
            asked = true;
            FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
            if (object && object->GetData(&format, &medium) == S_OK) {
                holdsMedium = true;
                if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal) list = static_cast<HDROP>(medium.hGlobal);
            }
        }
        return list;
    }

    IDataObject* object;
    STGMEDIUM medium{};
    bool asked = false;
    bool holdsMedium = false;
    HDROP list = nullptr;
};

// The COM object the system calls during a drag over the window. It keeps the
// receiver alive with one reference for as long as it lives itself.
class DropTargetAdapter final : public IDropTarget {
public:
    explicit DropTargetAdapter(DropReceiver* receiver_) : receiver(receiver_) { receiver->addReference(); }
    DropTargetAdapter(const DropTargetAdapter&) = delete;
    DropTargetAdapter& operator=(const DropTargetAdapter&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDropTarget)) {
            *out = static_cast<IDropTarget*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references)); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&references);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* object, DWORD keys, POINTL point, DWORD* effect) override {
        SystemDropData data(object);
        return forward(effect, [&](uint32_t* chosen) {
            return receiver->dragEnter(&data, static_cast<uint32_t>(keys), toPixel(point), chosen);
        });
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL point, DWORD* effect) override {
        return forward(effect, [&](uint32_t* chosen) {
            return receiver->dragOver(static_cast<uint32_t>(keys), toPixel(point), chosen);
        });
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override {
        try {
            return receiver->dragLeave();
        } catch (...) {
            return E_UNEXPECTED;
        }
    }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* object, DWORD keys, POINTL point, DWORD* effect) override {
        SystemDropData data(object);
        return forward(effect, [&](uint32_t* chosen) {
            return receiver->drop(&data, static_cast<uint32_t>(keys), toPixel(point), chosen);
        });
    }

private:
    ~DropTargetAdapter() { receiver->release(); }

    static PixelPoint toPixel(POINTL point) { return {static_cast<int32_t>(point.x), static_cast<int32_t>(point.y)}; }

    // The effect crosses as a DWORD; the receiver works on a uint32_t. Nothing
    // may unwind into the system's drag loop.
    template <class Call>
    static HRESULT forward(DWORD* effect, Call call) {
        uint32_t chosen = effect ? static_cast<uint32_t>(*effect) : 0;
        HRESULT result;
        try {
            result = static_cast<HRESULT>(call(effect ? &chosen : nullptr));
        } catch (...) {
            return E_UNEXPECTED;
        }
        if (effect) *effect = static_cast<DWORD>(chosen);
        return result;
    }

    LONG references = 1;
    DropReceiver* receiver;
};

}  // namespace

namespace windows {

void* makeDropTarget(DropReceiver* receiver) {
    if (!receiver) return nullptr;
    return static_cast<IDropTarget*>(new (std::nothrow) DropTargetAdapter(receiver));
}

void* dropTargetOf(WindowHandle window) {
    DropRegistration* registration = dropRegistrationOf(window);
    return registration ? registration->target : nullptr;
}

void withdrawDrop(WindowHandle window) {
    DropRegistration* registration = dropRegistrationOf(window);
    if (!registration || !registration->target) return;
    RevokeDragDrop(static_cast<HWND>(window));
    static_cast<IDropTarget*>(registration->target)->Release();
    registration->target = nullptr;
    if (registration->ownsOle) {
        registration->ownsOle = false;
        OleUninitialize();
    }
}

}  // namespace windows

bool registerDropReceiver(WindowHandle window, DropReceiver* receiver) {
    windows::DropRegistration* registration = windows::dropRegistrationOf(window);
    if (!registration || registration->target || !receiver) return false;
    auto* target = static_cast<IDropTarget*>(windows::makeDropTarget(receiver));
    if (!target) return false;
    const HWND native = static_cast<HWND>(window);
    HRESULT result = RegisterDragDrop(native, target);
    bool ownsOle = false;
    if (result == CO_E_NOTINITIALIZED || result == E_OUTOFMEMORY) {
        // The host has not started OLE on its user-interface thread; start
        // it for as long as the registration lasts.
        const HRESULT started = OleInitialize(nullptr);
        if (SUCCEEDED(started)) {
            ownsOle = true;
            result = RegisterDragDrop(native, target);
        }
    }
    if (FAILED(result)) {
        if (ownsOle) OleUninitialize();
        target->Release();  // gives the receiver's reference back as well
        return false;
    }
    registration->target = target;
    registration->ownsOle = ownsOle;
    return true;
}

void revokeDropReceiver(WindowHandle window) { windows::withdrawDrop(window); }

bool resolveShellLink(char* path, size_t capacity) {
    if (!path || capacity == 0) return false;
    IShellLinkA* link = nullptr;
    HRESULT result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                      reinterpret_cast<void**>(&link));
    bool startedCom = false;
    if (result == CO_E_NOTINITIALIZED) {
        if (SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
            startedCom = true;
            result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                      reinterpret_cast<void**>(&link));
        }
    }
    bool resolved = false;
    if (SUCCEEDED(result) && link) {
        IPersistFile* file = nullptr;
        if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) && file) {
            wchar_t widePath[kWidePathCapacity];
            char target[kLinkPathCapacity] = {};
            // A link without a file system target (S_FALSE, empty path)
            // leaves the dropped path as it is.
            if (MultiByteToWideChar(CP_ACP, 0, path, -1, widePath, kWidePathCapacity) > 0 &&
                SUCCEEDED(file->Load(widePath, STGM_READ)) && SUCCEEDED(link->Resolve(nullptr, kResolveFlags)) &&
                link->GetPath(target, kLinkPathCapacity, nullptr, SLGP_SHORTPATH) == S_OK && target[0] != '\0') {
                const size_t length = std::strlen(target);
                if (length + 1 <= capacity) {
                    std::memcpy(path, target, length + 1);
                    resolved = true;
                }
            }
            file->Release();
        }
        link->Release();
    }
    if (startedCom) CoUninitialize();
    return resolved;
}

}  // namespace zelta::platform
