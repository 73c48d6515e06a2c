/*
 * Default view behaviour: draws nothing, ignores clicks and declines drops. A view starts dirty,
 * so the first redrawIfDirty draws it.
 */
#include "gui/View.h"

namespace zelta {

View::View(Rect size_) : size(size_), clickArea(size_) {}

void View::draw(DrawContext*) {}
void View::onMouseDown(DrawContext*, Point&) {}

void View::redrawIfDirty(DrawContext* context) {
    if (!isDirty()) return;
    draw(context);
    // Cleared here even when draw already cleared it, so overrides need not do it.
    setDirty(false);
}

bool View::onFilesDropped(char**, int32_t, int32_t, Point&) { return false; }
void View::reservedA(DrawContext*) {}
void View::reservedB(DrawContext*) {}
bool View::isDirty() { return dirty; }
void View::setDirty(bool d) { dirty = d; }

}  // namespace zelta
