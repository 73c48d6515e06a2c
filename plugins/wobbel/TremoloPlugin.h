#pragma once
// Wobbel's plug-in class: the tremolo effect with its panel.

#include "editor/PanelLayout.h"
#include "effects/tremolo/TremoloEffect.h"
#include "plugins/PanelPlugin.h"

namespace zelta {

class TremoloPlugin final : public PanelPlugin<TremoloEffect> {
public:
    explicit TremoloPlugin(HostCallback hostCallback) : PanelPlugin(hostCallback, kTremoloLayout) {}
};

}  // namespace zelta
