#pragma once
// Loads one of the built plug-in libraries through the host library, the way
// a real host does, for tests that must see only the record.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/PluginHost.h"

namespace zelta::testing {

inline std::string pluginPath(const std::string& name) {
    return std::string(ZELTA_PLUGIN_DIR) + "/" + name + ZELTA_PLUGIN_SUFFIX;
}

struct LoadedPlugin {
    std::unique_ptr<host::PluginLibrary> library;
    std::unique_ptr<host::HostedEffect> effect;

    explicit LoadedPlugin(const std::string& name) {
        std::string error;
        library = host::PluginLibrary::load(pluginPath(name), error);
        if (!library) {
            ADD_FAILURE() << error;
            return;
        }
        effect = host::HostedEffect::create(library->entry(), error);
        if (!effect) ADD_FAILURE() << error;
    }
    ~LoadedPlugin() { effect.reset(); }  // close before unloading

    host::HostedEffect& operator*() { return *effect; }
    host::HostedEffect* operator->() { return effect.get(); }
};

}  // namespace zelta::testing
