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
