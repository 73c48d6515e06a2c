#pragma once
// The entry point every plug-in library exports. A host calls it with its
// callback once per instance it wants; the answer is the instance's record or
// null. ZELTA_PLUGIN_ENTRY(Class) defines the exported names for one library.

#include <new>

#include "frame/AEffect.h"
#include "frame/EffectBase.h"
#include "frame/ModuleState.h"
#include "platform/Module.h"

namespace zelta {

template <class Plugin>
AEffect* createPlugin(HostCallback hostCallback) noexcept {
    // A host that passes no callback could not be asked for its version.
    if (!hostCallback) return nullptr;
    if (hostCallback(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
    Plugin* plugin = nullptr;
    try {
        plugin = new (std::nothrow) Plugin(hostCallback);
    } catch (...) {
        // A buffer the constructor needed could not be had; the partly built
        // object has been released already.
        return nullptr;
    }
    if (!plugin) return nullptr;
    if (outOfMemory()) {
        delete static_cast<EffectBase*>(plugin);
        return nullptr;
    }
    return plugin->getAEffect();
}

}  // namespace zelta

#if defined(_WIN32)

// Windows: the module-definition file of the build (cmake/plugin-exports.def)
// exports zeltaLegacyMain under the plain name `main` (a C++ function cannot
// be called main, and on 32-bit Windows C names carry a leading underscore,
// so an assembler label would not give the plain name) and VSTPluginMain as
// it is. Both use the C calling convention of the platform, which the
// callback and the record's entries share.
//
// DllMain is the library's load entry: the C runtime's start-up calls it for
// every attach and detach. It records the module instance every time (the
// toolkit needs it for its window class and its bitmap resources) and never
// refuses to load. Declared with plain types, so that no system header is
// needed here; on 32-bit Windows it uses the system's stdcall convention.
#if defined(__i386__)
#define ZELTA_SYSTEM_CALL __attribute__((stdcall))
#else
#define ZELTA_SYSTEM_CALL
#endif

#define ZELTA_PLUGIN_ENTRY(PluginClass)                                                                   \
    extern "C" zelta::AEffect* ZELTA_INTERFACE_CALL VSTPluginMain(zelta::HostCallback hostCallback) noexcept { \
        return zelta::createPlugin<PluginClass>(hostCallback);                                            \
    }                                                                                                     \
    extern "C" zelta::AEffect* ZELTA_INTERFACE_CALL zeltaLegacyMain(zelta::HostCallback hostCallback) noexcept { \
        return zelta::createPlugin<PluginClass>(hostCallback);                                            \
    }                                                                                                     \
    extern "C" int ZELTA_SYSTEM_CALL DllMain(void* instance, unsigned long reason, void* reserved) noexcept { \
        static_cast<void>(reason);                                                                        \
        static_cast<void>(reserved);                                                                      \
        zelta::setModuleInstance(instance);                                                               \
        return 1;                                                                                         \
    }

#else

#if defined(__GNUC__)
#define ZELTA_EXPORT extern "C" __attribute__((visibility("default")))
#define ZELTA_ON_LOAD __attribute__((constructor))
#else
#define ZELTA_EXPORT extern "C"
#define ZELTA_ON_LOAD
#endif

// `main` cannot be defined as a C++ function returning a pointer, so the
// function gets another C++ name and the assembler label gives it the
// exported name hosts look for; VSTPluginMain is the name Linux hosts try
// first.
#define ZELTA_PLUGIN_ENTRY(PluginClass)                                                      \
    ZELTA_EXPORT zelta::AEffect* VSTPluginMain(zelta::HostCallback hostCallback) noexcept {  \
        return zelta::createPlugin<PluginClass>(hostCallback);                               \
    }                                                                                        \
    ZELTA_EXPORT zelta::AEffect* zeltaLegacyMain(zelta::HostCallback) noexcept __asm__("main"); \
    zelta::AEffect* zeltaLegacyMain(zelta::HostCallback hostCallback) noexcept {             \
        return zelta::createPlugin<PluginClass>(hostCallback);                               \
    }                                                                                        \
    ZELTA_ON_LOAD static void zeltaRecordModule() { zelta::setModuleInstance(zelta::platform::thisModule()); }

#endif
