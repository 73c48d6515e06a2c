#include "gui/KnobMode.h"

namespace zelta {
namespace {
// 0 (follow the angle) until an editor or the host sets it.
int32_t currentKnobMode = 0;
}  // namespace

int32_t knobMode() { return currentKnobMode; }
void setGlobalKnobMode(int32_t mode) { currentKnobMode = mode; }

}  // namespace zelta
