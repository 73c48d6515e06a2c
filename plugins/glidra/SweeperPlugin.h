#pragma once
// Glidra's plug-in class: the sweeper effect with its panel.

#include "editor/PanelLayout.h"
#include "effects/sweeper/SweeperEffect.h"
#include "plugins/PanelPlugin.h"

namespace zelta {

class SweeperPlugin final : public PanelPlugin<SweeperEffect> {
public:
    explicit SweeperPlugin(HostCallback hostCallback) : PanelPlugin(hostCallback, kSweeperLayout) {}
};

}  // namespace zelta
