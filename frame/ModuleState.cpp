#include "frame/ModuleState.h"

namespace zelta {
namespace {
void* instanceHandle = nullptr;
bool editorAllocationFailed = false;
}  // namespace

void* moduleInstance() { return instanceHandle; }
void setModuleInstance(void* handle) { instanceHandle = handle; }
bool outOfMemory() { return editorAllocationFailed; }
void setOutOfMemory() { editorAllocationFailed = true; }

}  // namespace zelta
