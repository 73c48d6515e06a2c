/*
 * Loads one of the library's bitmap resources into a platform image and blits it to a context's
 * device, either opaque or through a mask built from the transparent colour on first need and then
 * kept; the reference count, starting at 1 for the creator, decides when the object deletes
 * itself.
 */
#include "gui/Bitmap.h"

#include "frame/ModuleState.h"
#include "platform/Resources.h"

namespace zelta {

Bitmap::Bitmap(int32_t id) : resourceId(id) {
    // Only the low 16 bits pick the resource: an id of 0x10005 loads resource 5.
    image = platform::loadBitmapResource(moduleInstance(), id & 0xFFFF);
    if (image) {
        width = image->width();
        height = image->height();
    }
}

void Bitmap::dropReference() {
    if (refCount <= 0) return;
    if (--refCount == 0) delete this;
}

void Bitmap::draw(DrawContext* context, const Rect& dest, const Point& src) {
    if (!image || !context || !context->getDevice()) return;
    context->getDevice()->copyBlock(dest.left, dest.top, dest.width(), dest.height(), *image, src.h, src.v);
}

void Bitmap::makeMask() { mask = platform::Mask::build(*image, toPlatformColor(transparentColor)); }

void Bitmap::drawMasked(DrawContext* context, const Rect& dest, const Point& src) {
    if (!image || !context || !context->getDevice()) return;
    // If the mask cannot be built, this draw does nothing and the next masked draw tries again.
    if (!mask) makeMask();
    if (!mask) return;
    context->getDevice()->copyMasked(dest.left, dest.top, dest.width(), dest.height(), *image, *mask, src.h, src.v);
}

}  // namespace zelta
