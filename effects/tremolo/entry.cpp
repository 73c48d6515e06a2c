// Wobbel's exported entry points.
#include "effects/tremolo/TremoloEffect.h"
#include "frame/PluginEntry.h"

ZELTA_PLUGIN_ENTRY(zelta::TremoloEffect)
