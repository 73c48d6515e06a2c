// Wobbel's exported entry points.
#include "frame/PluginEntry.h"
#include "plugins/wobbel/TremoloPlugin.h"

ZELTA_PLUGIN_ENTRY(zelta::TremoloPlugin)
