// Build-time generator of the LV2 bundles' Turtle files:
//   lv2ttl <Glidra|Varnix|Wobbel> <bundle directory>
// Everything it writes is read from the effect classes themselves (parameter
// table, display texts, names, program bank).
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "effects/phaser/PhaserEffect.h"
#include "effects/sweeper/SweeperEffect.h"
#include "effects/tremolo/TremoloEffect.h"
#include "plugins/lv2/Lv2Effect.h"
#include "plugins/lv2/TurtleWriter.h"

namespace {

using namespace zelta;
using namespace zelta::lv2;

bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    if (!file) std::fprintf(stderr, "lv2ttl: cannot write %s\n", path.c_str());
    return static_cast<bool>(file);
}

template <class Effect>
int generate(const BundleInfo& bundle, const std::string& directory) {
    Effect effect(&effectHostCallback);
    char name[64] = {};
    char vendor[64] = {};
    effect.getEffectName(name);
    effect.getVendorString(vendor);
    const std::vector<PortText> ports = portsOf(effect, Effect::kParameters);

    // The program bank as the effect holds it after construction: each
    // program's name and the values it sends when recalled.
    std::vector<PresetText> presets;
    if constexpr (requires { effect.program(0); }) {
        for (int32_t p = 0; p < Effect::kNumPrograms; ++p) {
            PresetText preset{presetUri(bundle, p), effect.program(p).name, {}};
            for (const auto& value : effect.program(p).values) preset.values.push_back(value.get());
            presets.push_back(std::move(preset));
        }
    }

    const BundleText text = writeBundle(bundle, name, vendor, ports, presets);
    bool ok = writeFile(directory + "/manifest.ttl", text.manifest) &&
              writeFile(directory + "/" + bundle.name + ".ttl", text.plugin);
    if (ok && !text.presets.empty()) ok = writeFile(directory + "/presets.ttl", text.presets);
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: lv2ttl <Glidra|Varnix|Wobbel> <bundle directory>\n");
        return 2;
    }
    const std::string which = argv[1];
    try {
        if (which == kGlidraBundle.name) return generate<SweeperEffect>(kGlidraBundle, argv[2]);
        if (which == kVarnixBundle.name) return generate<PhaserEffect>(kVarnixBundle, argv[2]);
        if (which == kWobbelBundle.name) return generate<TremoloEffect>(kWobbelBundle, argv[2]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "lv2ttl: %s\n", error.what());
        return 1;
    }
    std::fprintf(stderr, "lv2ttl: unknown plug-in %s\n", argv[1]);
    return 2;
}
