#pragma once
// The top view of an editor: owns the child window inside the host's window,
// the background bitmap and the views. It turns the window's paint and
// button-down messages into calls on its views, redraws dirty views when the
// editor idles, and hands dropped files to the view under the cursor.
//
// Everything runs on the host's user-interface thread.

#include <cstdint>
#include <memory>

#include "gui/Bitmap.h"
#include "gui/DrawContext.h"
#include "gui/LivenessGuard.h"
#include "gui/View.h"
#include "platform/Window.h"

namespace zelta {

class GuiEditor;

// The class name of this library's frame windows ("Plugin" and the low 32
// bits of the module handle in eight lowercase hex digits); empty until the
// first frame registered it.
const char* frameWindowClassName();
// How many frames of this library currently hold the window class.
int32_t frameWindowClassUsers();

class Frame : public View, public Guarded {
public:
    // Without a parent window the frame has no window: it answers every call
    // but shows nothing and gets no input.
    Frame(Rect size, platform::WindowHandle parentWindow, GuiEditor* editor);
    // Deletes the views, drops the background and destroys the window.
    ~Frame() override;

    // A full draw: the background, then every view in the order added. Each
    // view's dirty state is left as it was, so that a dirty view is drawn
    // once more by the next idle redraw.
    void draw(DrawContext* context) override;
    // The last added clickable view containing where (edges included) gets
    // the click; the frame's own area is not tested.
    void onMouseDown(DrawContext* context, Point& where) override;
    void redrawIfDirty(DrawContext* context) override;
    bool onFilesDropped(char** paths, int32_t count, int32_t kind, Point& where) override;

    // The frame owns a view once added; false (the view not added, still the
    // caller's) when the list cannot grow.
    virtual bool addView(View* view);
    // Removes the first occurrence without deleting or telling the view;
    // true whether or not it was there.
    virtual bool removeView(View* view);
    virtual bool removeAllViews();
    virtual bool containsView(View* view);

    bool createWindow(platform::WindowHandle parent);
    bool enableFileDrop(bool on);
    // Null allowed; the frame keeps one reference.
    void setBackground(Bitmap* bitmap);
    // The idle redraw: the dirty views, once the window has been painted and
    // while it exists.
    void redrawDirtyViews();
    // Whether any view waits to be redrawn.
    bool hasDirtyView();
    // Draws view (or, when it is not one of the frame's, everything) now.
    void drawNow(View* view);
    void readCursorPosition(Point& where);
    // Tell the host that a gesture on parameter tag begins or ends.
    void beginEdit(int32_t tag);
    void endEdit(int32_t tag);
    // The gesture begun and not yet ended, if any (an editor closed in the
    // middle of a drag ends it for the host).
    bool hasOpenGesture() const { return gestureOpen; }
    int32_t getOpenGestureTag() const { return gestureTag; }

    GuiEditor* getEditor() const { return editor; }
    platform::WindowHandle getWindow() const { return window; }
    platform::WindowHandle getParentWindow() const { return parentWindow; }
    Bitmap* getBackground() const { return background; }
    int32_t getViewCount() const { return viewCount; }
    int32_t getViewCapacity() const { return viewCapacity; }
    View* getView(int32_t index) const { return index >= 0 && index < viewCount ? views[index] : nullptr; }
    bool isFirstDrawPending() const { return firstDrawPending; }
    bool isWindowOpen() const { return isOpen; }
    bool isFileDropEnabled() const { return fileDropEnabled; }

    // The procedure of the frame windows' class.
    static bool windowProcedure(platform::WindowHandle window, const platform::WindowMessage& message);

private:
    static void registerWindowClass();
    static void unregisterWindowClass();

    GuiEditor* editor;
    platform::WindowHandle parentWindow;
    Bitmap* background = nullptr;
    int32_t viewCount = 0;
    int32_t viewCapacity = 0;
    std::unique_ptr<View*[]> views;
    bool firstDrawPending = true;
    bool isOpen = true;
    bool fileDropEnabled = false;
    platform::WindowHandle window = nullptr;
    bool gestureOpen = false;
    int32_t gestureTag = 0;
};

}  // namespace zelta
