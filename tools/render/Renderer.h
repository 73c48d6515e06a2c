#pragma once
// Runs a hosted plug-in over a whole signal, one block at a time, as a host's
// audio thread would: the plug-in is switched on, fed blocks of the chosen
// size (the last one as short as the signal requires), and switched off.
//
// Channel layout: the plug-in's input 0 gets the left (or mono) channel and
// input 1 the right (the mono channel again for mono sources); a plug-in with
// a single input gets the mean of a stereo source; further inputs get
// silence. The result is stereo unless both the source is mono and the
// plug-in has a single output. Output channel c is plug-in output c, or output
// 0 for a single-output plug-in.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/PluginHost.h"
#include "tools/render/AudioFile.h"

namespace zelta::render {

// More channels than this is a broken record, not a plug-in.
inline constexpr int32_t kMaxPluginChannels = 64;

using ProgressFunction = std::function<void(int64_t framesDone, int64_t framesTotal)>;

// The start-up a host sends before anything else: effOpen, then the rate and
// the largest block it will pass.
void prepareEffect(host::HostedEffect& effect, int32_t sampleRate, int32_t blockSize);

class Renderer {
public:
    // Null with `error` set when the plug-in's record cannot be served
    // (channel counts out of range, missing processing entries).
    static std::unique_ptr<Renderer> create(host::HostedEffect& effect, int32_t sourceChannels, int32_t blockSize,
                                            bool forceAccumulate, std::string& error);

    int32_t outputChannels() const { return sinkChannels; }
    bool usesReplacing() const { return replacing; }

    // Sends effMainsChanged 1, processes every frame of `source` into `sink`
    // and sends effMainsChanged 0 (also after a failure).
    bool render(AudioSource& source, AudioSink& sink, const ProgressFunction& progress, std::string& error);

private:
    Renderer(host::HostedEffect& effect, int32_t sourceChannels, int32_t blockSize, bool replacing);
    void feedInputs(const float* interleaved, int32_t frames);
    void collectOutputs(float* interleaved, int32_t frames) const;

    host::HostedEffect& effect;
    int32_t sourceChannels;
    int32_t sinkChannels;
    int32_t blockSize;
    bool replacing;
    std::vector<std::vector<float>> inputs;
    std::vector<std::vector<float>> outputs;
    std::vector<float*> inputPointers;
    std::vector<float*> outputPointers;
};

}  // namespace zelta::render
