/*
 * Drives a hosted plug-in through a signal for zelta-render. prepareEffect sends the start-up
 * calls, and create then checks the plug-in's record and picks the replacing or the accumulating
 * process entry. The constructor allocates fixed buffers and pointer arrays that the plug-in reads
 * and writes. render loops block by block: it reads interleaved frames, splits them into the
 * plug-in's inputs, processes them, and interleaves the outputs for the sink.
 */
#include "tools/render/Renderer.h"

#include <algorithm>

namespace zelta::render {

void prepareEffect(host::HostedEffect& effect, int32_t sampleRate, int32_t blockSize) {
    // Answers to the plug-in's own rate and block-size queries must agree
    // with what it is told here.
    effect.hostSampleRate = static_cast<float>(sampleRate);
    effect.hostBlockSize = blockSize;
    // effOpen goes first, then the rate and the largest block size, in the same order a host sends
    // them.
    effect.dispatch(effOpen);
    effect.dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
    effect.dispatch(effSetBlockSize, 0, blockSize);
}

std::unique_ptr<Renderer> Renderer::create(host::HostedEffect& effect, int32_t sourceChannels, int32_t blockSize,
                                           bool forceAccumulate, std::string& error) {
    const AEffect& record = *effect.record();
    if (record.numInputs < 0 || record.numInputs > kMaxPluginChannels || record.numOutputs < 0 ||
        record.numOutputs > kMaxPluginChannels) {
        error = "the plug-in reports " + std::to_string(record.numInputs) + " inputs and " +
                std::to_string(record.numOutputs) + " outputs, which cannot be served";
        return nullptr;
    }
    if (record.numOutputs == 0) {
        error = "the plug-in has no audio outputs";
        return nullptr;
    }
    // Replacing is used only when it is not forced off, the plug-in says it can replace, and the
    // entry exists. Otherwise the accumulating entry is required.
    const bool replacing = !forceAccumulate && effect.canReplace() && record.processReplacing != nullptr;
    if (!replacing && record.process == nullptr) {
        error = "the plug-in has no accumulating process entry";
        return nullptr;
    }
    return std::unique_ptr<Renderer>(new Renderer(effect, sourceChannels, blockSize, replacing));
}

Renderer::Renderer(host::HostedEffect& effect_, int32_t sourceChannels_, int32_t blockSize_, bool replacing_)
    : effect(effect_), sourceChannels(sourceChannels_), blockSize(blockSize_), replacing(replacing_) {
    const AEffect& record = *effect.record();
    // A mono source into a one-output plug-in gives 1 channel. A mono source into a two-output
    // plug-in, or any stereo source, gives 2.
    sinkChannels = (sourceChannels == 1 && record.numOutputs == 1) ? 1 : 2;
    // At least two buffers each way: a plug-in that miscounts its channels
    // reads and writes memory of ours instead of arbitrary memory.
    const auto size = static_cast<std::size_t>(blockSize);
    inputs.assign(static_cast<std::size_t>(std::max(record.numInputs, 2)), std::vector<float>(size, 0.0f));
    outputs.assign(static_cast<std::size_t>(std::max(record.numOutputs, 2)), std::vector<float>(size, 0.0f));
    // These pointers stay valid because the inner vectors are never resized after construction.
    for (auto& buffer : inputs) inputPointers.push_back(buffer.data());
    for (auto& buffer : outputs) outputPointers.push_back(buffer.data());
}

void Renderer::feedInputs(const float* interleaved, int32_t frames) {
    const int32_t pluginInputs = effect.record()->numInputs;
    const auto count = static_cast<std::size_t>(frames);
    for (std::size_t i = 0; i < count; ++i) {
        const float left = interleaved[i * static_cast<std::size_t>(sourceChannels)];
        // For a mono source the stride is 1 and right repeats left. For a stereo pair of 0.4 and
        // 0.2 sent to a single-input plug-in, input 0 gets 0.3.
        const float right = sourceChannels == 2 ? interleaved[i * 2 + 1] : left;
        if (pluginInputs == 1) {
            inputs[0][i] = sourceChannels == 2 ? 0.5f * (left + right) : left;
            inputs[1][i] = 0.0f;
        } else {
            inputs[0][i] = left;
            inputs[1][i] = right;
        }
    }
    // The plug-in may have scribbled over its inputs; the extra ones stay silent.
    for (std::size_t extra = 2; extra < inputs.size(); ++extra)
        std::fill_n(inputs[extra].begin(), frames, 0.0f);
}

void Renderer::collectOutputs(float* interleaved, int32_t frames) const {
    // With a single output, `second` is 0, so both sides of the stereo result copy output 0.
    const std::size_t second = effect.record()->numOutputs >= 2 ? 1 : 0;
    const auto count = static_cast<std::size_t>(frames);
    for (std::size_t i = 0; i < count; ++i) {
        if (sinkChannels == 1) {
            interleaved[i] = outputs[0][i];
        } else {
            interleaved[i * 2] = outputs[0][i];
            interleaved[i * 2 + 1] = outputs[second][i];
        }
    }
}

bool Renderer::render(AudioSource& source, AudioSink& sink, const ProgressFunction& progress, std::string& error) {
    const int64_t total = source.format().frames;
    std::vector<float> in(static_cast<std::size_t>(blockSize) * static_cast<std::size_t>(sourceChannels));
    std::vector<float> out(static_cast<std::size_t>(blockSize) * static_cast<std::size_t>(sinkChannels));
    int64_t done = 0;
    bool ok = true;

    effect.dispatch(effMainsChanged, 0, 1);
    while (ok) {
        const int64_t got = source.read(in.data(), blockSize, error);
        // A negative count ends the loop as a failure. Zero ends it as the end of the signal.
        if (got < 0) ok = false;
        if (got <= 0) break;
        const auto frames = static_cast<int32_t>(got);
        feedInputs(in.data(), frames);
        if (replacing) {
            effect.processReplacing(inputPointers.data(), outputPointers.data(), frames);
        } else {
            // The accumulating entry adds into its outputs, so they must start at zero for each
            // block.
            for (auto& buffer : outputs) std::fill_n(buffer.begin(), frames, 0.0f);
            effect.process(inputPointers.data(), outputPointers.data(), frames);
        }
        collectOutputs(out.data(), frames);
        ok = sink.write(out.data(), frames, error);
        done += frames;
        // Passing max(total, done) keeps done at or below the total even if the source yields more
        // frames than its format announced.
        if (progress) progress(done, std::max(total, done));
    }
    // This is reached after both normal completion and failure, so the plug-in is always switched
    // off again.
    effect.dispatch(effMainsChanged, 0, 0);
    return ok;
}

}  // namespace zelta::render
