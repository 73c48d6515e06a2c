// Glidra's exported entry points.
#include "frame/PluginEntry.h"
#include "plugins/glidra/SweeperPlugin.h"

ZELTA_PLUGIN_ENTRY(zelta::SweeperPlugin)
