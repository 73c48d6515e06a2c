// Glidra's LV2 audio binary: the effect alone, no panel and no X11.
#include "effects/sweeper/SweeperEffect.h"
#include "plugins/lv2/Lv2Effect.h"

ZELTA_LV2_EFFECT_ENTRY(zelta::SweeperEffect, zelta::lv2::kGlidraBundle)
