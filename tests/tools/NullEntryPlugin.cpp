// A library with the plug-in entry point whose entry never makes an effect,
// as a plug-in does when it refuses the host.
#include "frame/AEffect.h"

extern "C" __attribute__((visibility("default"))) zelta::AEffect* VSTPluginMain(zelta::HostCallback) {
    return nullptr;
}
