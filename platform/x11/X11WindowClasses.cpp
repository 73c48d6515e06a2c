// The window-class registry of the X11 backend. X has no window classes;
// this registry gives the toolkit the same contract as the other backends: a
// name (per module) stands for a procedure, which createChildWindow looks up.

#include <cstring>
#include <new>
#include <utility>

#include "platform/Window.h"
#include "platform/x11/X11State.h"

namespace zelta::platform::x11 {

WindowClassEntry* findClass(const char* name, void* module) {
    for (WindowClassEntry& entry : backend().classes)
        if (entry.module == module && std::strcmp(entry.name.data(), name) == 0) return &entry;
    return nullptr;
}

}  // namespace zelta::platform::x11

namespace zelta::platform {

using namespace x11;

bool registerWindowClass(const char* name, void* module, WindowProcedure procedure) {
    if (!name || !procedure || findClass(name, module)) return false;
    try {
        WindowClassEntry entry;
        entry.name.assign(name, name + std::strlen(name) + 1);
        entry.module = module;
        entry.procedure = procedure;
        backend().classes.push_back(std::move(entry));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void unregisterWindowClass(const char* name, void* module) {
    if (!name) return;
    auto& classes = backend().classes;
    for (auto it = classes.begin(); it != classes.end(); ++it) {
        if (it->module == module && std::strcmp(it->name.data(), name) == 0) {
            classes.erase(it);
            return;
        }
    }
}

}  // namespace zelta::platform
