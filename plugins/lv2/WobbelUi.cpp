// Wobbel's LV2 panel binary: the plug-in class as the model behind its panel.
#include "plugins/wobbel/TremoloPlugin.h"
#include "plugins/lv2/Lv2PanelUi.h"

ZELTA_LV2_PANEL_ENTRY(zelta::TremoloPlugin, zelta::lv2::kWobbelBundle)
