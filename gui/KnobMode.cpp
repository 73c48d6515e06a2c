#include "gui/KnobMode.h"

#include <atomic>

namespace zelta {
namespace {
// 0 (follow the angle) until an editor or the host sets it. Editors of this
// library on different host threads may set and read it at once.
std::atomic<int32_t> currentKnobMode{0};
}  // namespace

int32_t knobMode() { return currentKnobMode.load(std::memory_order_relaxed); }
void setGlobalKnobMode(int32_t mode) { currentKnobMode.store(mode, std::memory_order_relaxed); }

}  // namespace zelta
