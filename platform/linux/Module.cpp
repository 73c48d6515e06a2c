/*
 * Answers the load base of the shared object that contains this function, found with dladdr.
 */
#include "platform/Module.h"

#include <dlfcn.h>

namespace zelta::platform {

void* thisModule() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&thisModule), &info) == 0) return nullptr;
    return info.dli_fbase;
}

}  // namespace zelta::platform
