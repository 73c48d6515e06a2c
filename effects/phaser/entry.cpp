// Varnix's exported entry points.
#include "effects/phaser/PhaserEffect.h"
#include "frame/PluginEntry.h"

ZELTA_PLUGIN_ENTRY(zelta::PhaserEffect)
