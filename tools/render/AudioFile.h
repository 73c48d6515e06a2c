#pragma once
// Audio in and out of the renderer: interleaved float frames pulled from a
// source and pushed into a sink, block by block, so a long file never has to
// fit in memory. Files go through libsndfile; buffers serve the built-in test
// signal and the tests.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/render/OutputFile.h"

namespace zelta::render {

// Rates a plug-in can sensibly be run at; anything outside is a broken or
// mislabelled file rather than audio.
inline constexpr int32_t kMinSampleRate = 8000;
inline constexpr int32_t kMaxSampleRate = 384000;
inline constexpr int32_t kMaxChannels = 2;

struct AudioFormat {
    int32_t sampleRate = 0;
    int32_t channels = 0;
    int64_t frames = 0;
};

// Empty when the renderer can serve `format`, else a one-line reason.
std::string checkRenderable(const AudioFormat& format);

class AudioSource {
public:
    virtual ~AudioSource() = default;
    virtual const AudioFormat& format() const = 0;
    // Reads up to `frames` frames of format().channels samples each; returns
    // how many it read (0 at the end), or -1 with `error` set on failure.
    virtual int64_t read(float* interleaved, int64_t frames, std::string& error) = 0;
};

class AudioSink {
public:
    virtual ~AudioSink() = default;
    virtual bool write(const float* interleaved, int64_t frames, std::string& error) = 0;
};

// A whole signal in memory, interleaved.
struct AudioBuffer {
    int32_t sampleRate = 0;
    int32_t channels = 0;
    std::vector<float> samples;

    int64_t frames() const { return channels > 0 ? static_cast<int64_t>(samples.size()) / channels : 0; }
    float at(int64_t frame, int32_t channel) const {
        return samples[static_cast<std::size_t>(frame * channels + channel)];
    }
};

class BufferSource : public AudioSource {
public:
    explicit BufferSource(const AudioBuffer& buffer);
    const AudioFormat& format() const override { return sourceFormat; }
    int64_t read(float* interleaved, int64_t frames, std::string& error) override;

private:
    const AudioBuffer& buffer;
    AudioFormat sourceFormat;
    int64_t position = 0;
};

class BufferSink : public AudioSink {
public:
    BufferSink(int32_t sampleRate, int32_t channels);
    bool write(const float* interleaved, int64_t frames, std::string& error) override;
    const AudioBuffer& result() const { return buffer; }

private:
    AudioBuffer buffer;
};

class SoundFileReader : public AudioSource {
public:
    // Null with `error` set when the file is missing or not readable audio.
    static std::unique_ptr<SoundFileReader> open(const std::string& path, std::string& error);
    ~SoundFileReader() override;
    const AudioFormat& format() const override { return fileFormat; }
    int64_t read(float* interleaved, int64_t frames, std::string& error) override;

    // How many frames the file's header promises. More than format().frames
    // or framesRead() when the file was cut short (an interrupted copy or
    // recording): the frames that are there are still served.
    int64_t declaredFrames() const { return declared; }
    int64_t framesRead() const { return served; }

private:
    SoundFileReader(void* file, AudioFormat format, int64_t declared, std::string path);
    void* file;  // SNDFILE*, kept out of this header
    AudioFormat fileFormat;
    int64_t declared;
    int64_t served = 0;
    std::string path;
};

enum class SampleEncoding { Float32, Pcm16 };

class SoundFileWriter : public AudioSink {
public:
    // A WAV file, 32-bit float unless told otherwise. Null with `error` set
    // when it cannot be created. A file already at `path` keeps its contents
    // until close() succeeds (see OutputFile).
    static std::unique_ptr<SoundFileWriter> create(const std::string& path, int32_t sampleRate, int32_t channels,
                                                   std::string& error,
                                                   SampleEncoding encoding = SampleEncoding::Float32);
    // Without a successful close() nothing replaces the file at `path`.
    ~SoundFileWriter() override;
    bool write(const float* interleaved, int64_t frames, std::string& error) override;
    // Finishes the header and puts the file in place; false with `error`
    // set when that fails.
    bool close(std::string& error);

private:
    SoundFileWriter(void* file, std::unique_ptr<OutputFile> output, std::string path);
    void* file;  // SNDFILE*
    std::unique_ptr<OutputFile> output;
    std::string path;
};

// Whole-file helpers for small signals.
bool readAudioFile(const std::string& path, AudioBuffer& buffer, std::string& error);
bool writeAudioFile(const std::string& path, const AudioBuffer& buffer, std::string& error,
                    SampleEncoding encoding = SampleEncoding::Float32);

}  // namespace zelta::render
