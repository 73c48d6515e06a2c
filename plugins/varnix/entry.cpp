// Varnix's exported entry points.
#include "frame/PluginEntry.h"
#include "plugins/varnix/PhaserPlugin.h"

ZELTA_PLUGIN_ENTRY(zelta::PhaserPlugin)
