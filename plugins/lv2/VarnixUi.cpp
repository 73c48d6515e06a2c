// Varnix's LV2 panel binary: the plug-in class as the model behind its panel.
#include "plugins/varnix/PhaserPlugin.h"
#include "plugins/lv2/Lv2PanelUi.h"

ZELTA_LV2_PANEL_ENTRY(zelta::PhaserPlugin, zelta::lv2::kVarnixBundle)
