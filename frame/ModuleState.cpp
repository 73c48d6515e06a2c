#include "frame/ModuleState.h"

#include <atomic>

namespace zelta {
namespace {
// Any host thread may create an instance (and so read or raise the flag)
// while another one does the same; the handle is written at load and read by
// the window thread. Relaxed atomics: single values, nothing published with
// them.
std::atomic<void*> instanceHandle{nullptr};
std::atomic<bool> editorAllocationFailed{false};
}  // namespace

void* moduleInstance() { return instanceHandle.load(std::memory_order_relaxed); }
void setModuleInstance(void* handle) { instanceHandle.store(handle, std::memory_order_relaxed); }
bool outOfMemory() { return editorAllocationFailed.load(std::memory_order_relaxed); }
void setOutOfMemory() { editorAllocationFailed.store(true, std::memory_order_relaxed); }

}  // namespace zelta
