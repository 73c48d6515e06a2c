#pragma once
// State of one loaded plug-in library. Every library links its own copy of
// the frame with hidden symbols, so two plug-ins in one host share none of it.

namespace zelta {

// The handle of this library, recorded when the library is loaded; the GUI
// uses it for its window class and its embedded resources.
void* moduleInstance();
void setModuleInstance(void* handle);

// Set once an editor could not be allocated; from then on every new instance
// of this library is refused.
bool outOfMemory();
void setOutOfMemory();

}  // namespace zelta
