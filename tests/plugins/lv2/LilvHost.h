#pragma once
// lilv as the test host of our LV2 bundles: a world that knows the LV2
// vocabulary and exactly our three bundles from the build tree.

#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/core/lv2.h>
#include <lv2/presets/presets.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <string>
#include <vector>

#include "plugins/lv2/Lv2Ports.h"

namespace zelta::testing {

inline std::string bundleDirectory(const lv2::BundleInfo& bundle) {
    return std::string(ZELTA_LV2_DIR) + "/" + bundle.name + ".lv2/";
}

// A node released when it goes out of scope.
struct Node {
    LilvNode* node;
    explicit Node(LilvNode* n) : node(n) {}
    ~Node() { lilv_node_free(node); }
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    operator const LilvNode*() const { return node; }
};

class LilvHost {
public:
    LilvHost() : world(lilv_world_new()) {
        lilv_world_load_specifications(world);
        lilv_world_load_plugin_classes(world);
        for (const lv2::BundleInfo* bundle : {&lv2::kGlidraBundle, &lv2::kVarnixBundle, &lv2::kWobbelBundle}) {
            const std::string path = bundleDirectory(*bundle);
            LilvNode* bundleUri = lilv_new_file_uri(world, nullptr, path.c_str());
            lilv_world_load_bundle(world, bundleUri);
            lilv_node_free(bundleUri);
        }
    }
    ~LilvHost() { lilv_world_free(world); }
    LilvHost(const LilvHost&) = delete;
    LilvHost& operator=(const LilvHost&) = delete;

    const LilvPlugin* plugin(const char* uri) {
        Node node(lilv_new_uri(world, uri));
        return lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), node);
    }
    LilvNode* uri(const char* text) { return lilv_new_uri(world, text); }

    LilvWorld* world;
};

// The URID map lilv's state functions need: every URI gets its number once.
class UridMap {
public:
    UridMap() : feature{LV2_URID__map, &map} { map.handle = this; map.map = &mapUri; }
    LV2_URID_Map map{};
    LV2_Feature feature;

private:
    static LV2_URID mapUri(LV2_URID_Map_Handle handle, const char* uri) {
        auto* self = static_cast<UridMap*>(handle);
        for (size_t i = 0; i < self->uris.size(); ++i)
            if (self->uris[i] == uri) return static_cast<LV2_URID>(i + 1);
        self->uris.emplace_back(uri);
        return static_cast<LV2_URID>(self->uris.size());
    }
    std::vector<std::string> uris;
};

}  // namespace zelta::testing
