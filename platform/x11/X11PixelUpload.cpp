// Pixels of the X11 backend's windows. Each window keeps its picture in an
// Image the devices draw into; paints and released devices put the exposed or
// touched part to the server with XPutImage, through a server-format copy
// made with the window.

#include <X11/Xutil.h>

#include <algorithm>
#include <bit>
#include <memory>
#include <new>
#include <utility>

#include "platform/Window.h"
#include "platform/x11/X11Backend.h"
#include "platform/x11/X11State.h"

namespace zelta::platform::x11 {
namespace {

// Decides whether a 32-bit server image can be filled by convertRow directly, which requires the
// image byte order to match the host's.
bool hostIsLittleEndian() { return std::endian::native == std::endian::little; }

}  // namespace

// Creates an image header with no data, letting Xlib compute bytes_per_line from 32-bit row
// padding. The rows are then attached from the record's own vector, sized bytes_per_line × height.
// The pixel format is taken from the visual's channel masks.
bool makeServerImage(Display* display, WindowRecord& record, Visual* visual, int depth) {
    XImage* image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                                 static_cast<unsigned>(record.width), static_cast<unsigned>(record.height), 32, 0);
    if (!image) return false;
    try {
        record.imageBytes.assign(static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(record.height), 0);
    } catch (const std::bad_alloc&) {
        // On allocation failure the header is destroyed before any data is attached, so
        // XDestroyImage has nothing to free but the header.
        XDestroyImage(image);
        return false;
    }
    image->data = record.imageBytes.data();
    record.image = image;
    record.format = PixelFormat(static_cast<uint32_t>(visual->red_mask), static_cast<uint32_t>(visual->green_mask),
                                static_cast<uint32_t>(visual->blue_mask), depth);
    return true;
}

// XDestroyImage would free image->data too, so the pointer is cleared first. The vector then frees
// the bytes itself.
void freeServerImage(WindowRecord& record) {
    if (record.image) {
        record.image->data = nullptr;  // the bytes belong to the record
        XDestroyImage(record.image);
        record.image = nullptr;
    }
    record.imageBytes.clear();
}

// Converts the clipped area of the window's pixels into the server image and sends just that
// rectangle. For example, area {-10, 5, 50, 20} in a 40×30 window becomes {0, 5, 40, 20}.
void putPixels(WindowRecord& record, PixelRect area) {
    Display* display = liveDisplay();
    area = clipped(area, record.width, record.height);
    if (!display || area.empty() || !record.image || !record.pixels || record.xid == 0) return;
    XImage* image = record.image;
    const Image& pixels = *record.pixels;
    // The fast path writes 4 bytes per pixel straight into each row. Any other depth or byte order
    // goes through XPutPixel one pixel at a time.
    const bool direct = image->bits_per_pixel == 32 &&
                        (image->byte_order == LSBFirst) == hostIsLittleEndian();
    for (int32_t y = area.top; y < area.bottom; ++y) {
        // Image rows are width pixels long with no padding, whereas server rows use
        // bytes_per_line.
        const PlatformColor* source = pixels.data().data() + static_cast<size_t>(y) * static_cast<size_t>(record.width);
        if (direct) {
            char* row = image->data + static_cast<size_t>(y) * static_cast<size_t>(image->bytes_per_line);
            record.format.convertRow(source + area.left, row + static_cast<size_t>(area.left) * 4,
                                     area.right - area.left);
        } else {
            for (int32_t x = area.left; x < area.right; ++x) XPutPixel(image, x, y, record.format.pixelOf(source[x]));
        }
    }
    Backend& b = backend();
    // Counted before the request, for the diagnostic accessors below.
    ++b.uploads;
    b.lastUpload = area;
    ErrorScope scope;
    // The server image covers the whole window, so the source and destination offsets are the
    // same.
    XPutImage(display, record.xid, record.gc, image, area.left, area.top, area.left, area.top,
              static_cast<unsigned>(area.right - area.left), static_cast<unsigned>(area.bottom - area.top));
}

uint32_t uploadCount() { return backend().uploads; }
PixelRect lastUploadArea() { return backend().lastUpload; }

}  // namespace zelta::platform::x11

namespace zelta::platform {

using namespace x11;

bool hasUpdateRegion(WindowHandle window) {
    WindowRecord* record = findWindow(window);
    return record && record->needsPaint;
}

// Moves the pending update area into the area this paint must show and clears the paint flag.
// Exposes arriving during the paint start a new update area.
Device* beginPaint(WindowHandle window) {
    WindowRecord* record = findWindow(window);
    if (!record) return nullptr;
    record->paintArea = unite(record->paintArea, record->updateArea);
    record->updateArea = {};
    record->needsPaint = false;
    return getDevice(window);
}

void endPaint(WindowHandle window, Device* device) {
    if (WindowRecord* record = findWindow(window)) {
        // What was exposed is shown again whether or not it was drawn.
        const PixelRect exposed = std::exchange(record->paintArea, PixelRect{});
        putPixels(*record, exposed);
    }
    releaseDevice(window, device);
}

Device* getDevice(WindowHandle window) {
    WindowRecord* record = findWindow(window);
    if (!record) return nullptr;
    try {
        // The holder shares the window's Image, so a device kept past its window still draws into
        // live memory.
        auto holder = std::make_unique<DeviceHolder>(record->id, record->pixels);
        Device* device = &holder->device;
        backend().devices.push_back(std::move(holder));
        return device;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Ends a device handed out by getDevice and shows what it touched. Nothing is put when the window
// is gone or now holds a different Image. Devices not from this list are ignored.
void releaseDevice(WindowHandle, Device* device) {
    if (!device) return;
    auto& devices = backend().devices;
    auto it = std::find_if(devices.begin(), devices.end(), [device](const auto& h) { return &h->device == device; });
    if (it == devices.end()) return;  // not one of ours
    std::unique_ptr<DeviceHolder> holder = std::move(*it);
    devices.erase(it);
    WindowRecord* record = findWindow(holder->window);
    if (record && record->pixels == holder->pixels) putPixels(*record, holder->device.touchedArea());
}

}  // namespace zelta::platform
