#pragma once
// The base of everything shown in an editor: an area of the frame's window
// that can draw itself, take clicks and dropped files, and say whether it
// needs redrawing.

#include <cstdint>

#include "gui/DrawContext.h"
#include "gui/Geometry.h"

namespace zelta {

class Frame;

class View {
public:
    explicit View(Rect size);
    virtual ~View() = default;

    View(const View&) = delete;
    View& operator=(const View&) = delete;

    virtual void draw(DrawContext* context);
    virtual void onMouseDown(DrawContext* context, Point& where);
    // Draws when dirty, then marks the view clean.
    virtual void redrawIfDirty(DrawContext* context);
    // Views decline dropped files unless they say otherwise.
    virtual bool onFilesDropped(char** paths, int32_t count, int32_t kind, Point& where);
    // Kept free for views that want more per-message hooks; the toolkit
    // itself never calls them.
    virtual void reservedA(DrawContext* context);
    virtual void reservedB(DrawContext* context);
    virtual bool isDirty();
    virtual void setDirty(bool d);
    virtual void setClickable(bool on) { clickable = on; }
    virtual bool isClickable() { return clickable; }
    // A second rectangle, stored and handed out only; hit testing uses size.
    virtual void setClickArea(Rect area) { clickArea = area; }
    virtual Rect& getClickArea(Rect& out) {
        out = clickArea;
        return out;
    }
    // Controls draw their bitmaps masked when set.
    virtual void setMasked(bool on) { masked = on; }
    virtual bool isMasked() { return masked; }
    virtual void setFrame(Frame* newFrame) { frame = newFrame; }

    const Rect& getSize() const { return size; }
    Frame* getFrame() const { return frame; }

protected:
    Rect size;
    Rect clickArea;
    Frame* frame = nullptr;
    bool dirty = true;
    bool clickable = true;
    bool masked = false;
};

}  // namespace zelta
