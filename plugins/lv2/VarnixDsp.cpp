// Varnix's LV2 audio binary: the effect alone, no panel and no X11.
#include "effects/phaser/PhaserEffect.h"
#include "plugins/lv2/Lv2Effect.h"

ZELTA_LV2_EFFECT_ENTRY(zelta::PhaserEffect, zelta::lv2::kVarnixBundle)
