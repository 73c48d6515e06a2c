#pragma once
// Shared helpers of the zelta-render tests: scratch files, short signals,
// and rendering a buffer through a plug-in with the tool's own renderer.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "tests/support/LoadedPlugin.h"
#include "tools/render/AudioFile.h"
#include "tools/render/Renderer.h"

namespace zelta::testing {

// A directory of its own per test, so tests can run in parallel.
inline std::string scratchPath(const std::string& file) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::filesystem::path directory = std::filesystem::path(::testing::TempDir()) / "zelta-render-tests" /
                                            (std::string(test->test_suite_name()) + "." + test->name());
    std::filesystem::create_directories(directory);
    return (directory / file).string();
}

// Two detuned sines plus a step, different per channel: enough to make a
// filter, a phaser or a tremolo change every sample.
inline render::AudioBuffer makeSignal(int32_t channels, int64_t frames, int32_t sampleRate = 44100) {
    render::AudioBuffer buffer;
    buffer.sampleRate = sampleRate;
    buffer.channels = channels;
    for (int64_t i = 0; i < frames; ++i)
        for (int32_t c = 0; c < channels; ++c) {
            const double t = static_cast<double>(i) / sampleRate;
            const double x = 0.4 * std::sin(2.0 * std::numbers::pi * (220.0 + 37.0 * c) * t) +
                             0.2 * std::sin(2.0 * std::numbers::pi * 1375.0 * t) + (i % 4000 < 2000 ? 0.1 : -0.1);
            buffer.samples.push_back(static_cast<float>(x));
        }
    return buffer;
}

inline render::AudioBuffer writeScratchSignal(const std::string& path, int32_t channels, int64_t frames,
                                              int32_t sampleRate = 44100,
                                              render::SampleEncoding encoding = render::SampleEncoding::Float32) {
    const render::AudioBuffer buffer = makeSignal(channels, frames, sampleRate);
    std::string error;
    EXPECT_TRUE(render::writeAudioFile(path, buffer, error, encoding)) << error;
    return buffer;
}

struct ParameterValue {
    int32_t index;
    float value;
};

// Renders `input` through a fresh instance of the named built plug-in.
inline render::AudioBuffer renderThrough(const std::string& plugin, const render::AudioBuffer& input,
                                         int32_t blockSize, bool accumulate = false,
                                         const std::vector<ParameterValue>& parameters = {}) {
    LoadedPlugin loaded(plugin);
    if (!loaded.effect) return {};
    render::prepareEffect(*loaded, input.sampleRate, blockSize);
    for (const auto& parameter : parameters) loaded->setParameter(parameter.index, parameter.value);
    std::string error;
    auto renderer = render::Renderer::create(*loaded, input.channels, blockSize, accumulate, error);
    if (!renderer) {
        ADD_FAILURE() << error;
        return {};
    }
    render::BufferSource source(input);
    render::BufferSink sink(input.sampleRate, renderer->outputChannels());
    EXPECT_TRUE(renderer->render(source, sink, nullptr, error)) << error;
    return sink.result();
}

}  // namespace zelta::testing
