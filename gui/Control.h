#pragma once
// A view with a value between a minimum and a maximum, a tag saying what it
// stands for (the panels use the parameter index), a background bitmap and a
// listener told of the user's changes. The setters only store: a control
// shows a new value at the next idle redraw, because it is dirty until it
// has drawn that value.
//
// Threads: everything on the user-interface thread, except setValue(), which
// the editor's parameter path may call from any thread (one relaxed store,
// picked up by the next redraw).

#include <atomic>
#include <cstdint>

#include "gui/Bitmap.h"
#include "gui/ControlListener.h"
#include "gui/View.h"

namespace zelta {

class Control : public View {
public:
    // Takes a reference to background when there is one.
    Control(Rect size, ControlListener* listener, int32_t tag, Bitmap* background);
    ~Control() override;

    void draw(DrawContext* context) override = 0;
    // Dirty when the value differs from the last drawn one, or when marked.
    bool isDirty() override;
    // Marking dirty makes the last drawn value differ from the value;
    // marking clean records the value as drawn.
    void setDirty(bool d) override;

    // Lets the editor redraw and the host idle between polls of a drag.
    virtual void idleWhileTracking();
    virtual void setValue(float newValue) { value.store(newValue, std::memory_order_relaxed); }
    virtual float getValue() { return value.load(std::memory_order_relaxed); }
    virtual void setMinimum(float v) { minimum = v; }
    virtual float getMinimum() { return minimum; }
    virtual void setMaximum(float v) { maximum = v; }
    virtual float getMaximum() { return maximum; }
    virtual void setLastDrawnValue(float v) { lastDrawnValue = v; }
    virtual float getLastDrawnValue() { return lastDrawnValue; }
    virtual void setDefaultValue(float v) { defaultValue = v; }
    virtual float getDefaultValue() { return defaultValue; }
    virtual void setBackground(Bitmap* bitmap);
    virtual Bitmap* getBackground() { return background; }

    int32_t getTag() const { return tag; }
    ControlListener* getListener() const { return listener; }

protected:
    // Draws the background, masked or opaque as the view says.
    void drawBackground(DrawContext* context, const Point& source);

    ControlListener* listener;
    int32_t tag;
    float lastDrawnValue = 1.0f;
    float defaultValue = 0.5f;
    std::atomic<float> value{0.0f};
    float minimum = 0.0f;
    float maximum = 1.0f;
    Bitmap* background = nullptr;
};

}  // namespace zelta
