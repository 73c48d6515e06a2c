#pragma once
// Varnix's plug-in class: the phaser effect with its panel.

#include "editor/PanelLayout.h"
#include "effects/phaser/PhaserEffect.h"
#include "plugins/PanelPlugin.h"

namespace zelta {

class PhaserPlugin final : public PanelPlugin<PhaserEffect> {
public:
    explicit PhaserPlugin(HostCallback hostCallback) : PanelPlugin(hostCallback, kPhaserLayout) {}
};

}  // namespace zelta
