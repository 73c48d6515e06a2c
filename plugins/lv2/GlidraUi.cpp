// Glidra's LV2 panel binary: the plug-in class as the model behind its panel.
#include "plugins/glidra/SweeperPlugin.h"
#include "plugins/lv2/Lv2PanelUi.h"

ZELTA_LV2_PANEL_ENTRY(zelta::SweeperPlugin, zelta::lv2::kGlidraBundle)
