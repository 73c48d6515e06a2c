#include "platform/Module.h"

#include "platform/windows/Win32.h"

namespace zelta::platform {

void* thisModule() {
    // The module that contains this very function: the plug-in DLL (or the
    // executable) it is linked into.
    HMODULE module = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCSTR>(&thisModule), &module))
        return nullptr;
    return module;
}

}  // namespace zelta::platform
