#pragma once
// Comparable effects that Linux users already have, loaded as binaries
// through lilv, so that the benchmark can time ours next to them in the same
// run. Built only when lilv is available (ZELTA_BENCH_WITH_LILV); without it
// every load answers why not.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zelta::bench {

struct PeerSetting {
    const char* symbol;  // the control port's symbol
    float value;
};

struct PeerDescription {
    const char* label;    // as printed
    const char* uri;
    const char* package;  // the Debian package that ships it
    std::vector<PeerSetting> settings;  // every other control port keeps its default
};

// One peer processing stereo blocks: a stereo plug-in runs as one instance,
// a mono one as two (left and right), as a host would insert it on a stereo
// track.
class PeerEffect {
public:
    virtual ~PeerEffect() = default;
    // Processes frames from the input buffers given to load into the output
    // buffers given to load.
    virtual void run(uint32_t frames) = 0;
    // How many instances make up the stereo effect.
    virtual int32_t instances() const = 0;
};

class PeerHost {
public:
    PeerHost();
    ~PeerHost();
    PeerHost(const PeerHost&) = delete;
    PeerHost& operator=(const PeerHost&) = delete;

    // Instantiates the peer at sampleRate with its ports on the given
    // buffers (which must outlive it) and activates it; null with why set
    // when lilv, the plug-in or a suitable port layout is missing.
    std::unique_ptr<PeerEffect> load(const PeerDescription& description, double sampleRate, float* const inputs[2],
                                     float* const outputs[2], std::string& why);

private:
    struct World;
    std::unique_ptr<World> world;
};

}  // namespace zelta::bench
