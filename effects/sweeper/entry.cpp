// Glidra's exported entry points.
#include "effects/sweeper/SweeperEffect.h"
#include "frame/PluginEntry.h"

ZELTA_PLUGIN_ENTRY(zelta::SweeperEffect)
