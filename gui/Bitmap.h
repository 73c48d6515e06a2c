#pragma once
// An image from the library's own bitmap resources, shared by reference
// counting between the editor that loads it, the frame that shows it and the
// controls that draw from it. Only dropReference() destroys it.
//
// Layouts the controls rely on: a filmstrip stacks its images top to bottom
// (image k at rows k * frameHeight ...); a two-state image has the picture
// for value 0 in its upper half and the other one from row height / 2.

#include <cstdint>
#include <memory>

#include "gui/DrawContext.h"
#include "gui/Geometry.h"
#include "platform/Image.h"

namespace zelta {

class Bitmap {
public:
    // Loads resource (resourceId & 0xFFFF) of this library; when there is no
    // such bitmap the result has size 0 x 0 and draws nothing.
    explicit Bitmap(int32_t resourceId);

    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    void addReference() { ++refCount; }
    // Destroys the bitmap when the last reference goes; a count already at 0
    // or below is left alone.
    void dropReference();

    // Copies dest's width x height pixels, from src in the image, to dest's
    // top-left corner, unscaled.
    void draw(DrawContext* context, const Rect& dest, const Point& src);
    // The same, except that image pixels of exactly transparentColor leave
    // the destination as it was. The mask is made on the first masked draw
    // and kept.
    void drawMasked(DrawContext* context, const Rect& dest, const Point& src);

    int32_t getResourceId() const { return resourceId; }
    int32_t getReferenceCount() const { return refCount; }
    int32_t getWidth() const { return width; }
    int32_t getHeight() const { return height; }
    bool hasImage() const { return image != nullptr; }
    bool hasMask() const { return mask != nullptr; }
    const platform::Image* getImage() const { return image.get(); }

private:
    ~Bitmap() = default;
    void makeMask();

    int32_t resourceId;
    int32_t refCount = 1;
    int32_t width = 0;
    int32_t height = 0;
    std::unique_ptr<platform::Image> image;
    std::unique_ptr<platform::Mask> mask;
};

}  // namespace zelta
