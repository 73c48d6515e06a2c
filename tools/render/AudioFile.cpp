#include "tools/render/AudioFile.h"

#include <sndfile.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace zelta::render {
namespace {

SNDFILE* handle(void* file) { return static_cast<SNDFILE*>(file); }

}  // namespace

std::string checkRenderable(const AudioFormat& format) {
    if (format.channels < 1) return "it has no audio channels";
    if (format.channels > kMaxChannels)
        return "it has " + std::to_string(format.channels) + " channels; only mono and stereo can be rendered";
    if (format.sampleRate < kMinSampleRate || format.sampleRate > kMaxSampleRate)
        return "its sample rate of " + std::to_string(format.sampleRate) + " Hz is outside " +
               std::to_string(kMinSampleRate) + " to " + std::to_string(kMaxSampleRate) + " Hz";
    return {};
}

BufferSource::BufferSource(const AudioBuffer& buffer_) : buffer(buffer_) {
    sourceFormat.sampleRate = buffer.sampleRate;
    sourceFormat.channels = buffer.channels;
    sourceFormat.frames = buffer.frames();
}

int64_t BufferSource::read(float* interleaved, int64_t frames, std::string&) {
    const int64_t count = std::min(frames, sourceFormat.frames - position);
    const auto begin = buffer.samples.begin() + static_cast<std::ptrdiff_t>(position * buffer.channels);
    std::copy(begin, begin + static_cast<std::ptrdiff_t>(count * buffer.channels), interleaved);
    position += count;
    return count;
}

BufferSink::BufferSink(int32_t sampleRate, int32_t channels) {
    buffer.sampleRate = sampleRate;
    buffer.channels = channels;
}

bool BufferSink::write(const float* interleaved, int64_t frames, std::string&) {
    buffer.samples.insert(buffer.samples.end(), interleaved, interleaved + frames * buffer.channels);
    return true;
}

std::unique_ptr<SoundFileReader> SoundFileReader::open(const std::string& path, std::string& error) {
    std::error_code status;
    if (!std::filesystem::exists(path, status)) {
        error = "no such file: " + path;
        return nullptr;
    }
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        error = "cannot read " + path + ": " + sf_strerror(nullptr);
        return nullptr;
    }
    AudioFormat format;
    format.sampleRate = info.samplerate;
    format.channels = info.channels;
    format.frames = info.frames;
    return std::unique_ptr<SoundFileReader>(new SoundFileReader(file, format, path));
}

SoundFileReader::SoundFileReader(void* file_, AudioFormat format_, std::string path_)
    : file(file_), fileFormat(format_), path(std::move(path_)) {}

SoundFileReader::~SoundFileReader() { sf_close(handle(file)); }

int64_t SoundFileReader::read(float* interleaved, int64_t frames, std::string& error) {
    const sf_count_t count = sf_readf_float(handle(file), interleaved, frames);
    if (count < frames && sf_error(handle(file)) != SF_ERR_NO_ERROR) {
        error = "cannot read " + path + ": " + sf_strerror(handle(file));
        return -1;
    }
    return count;
}

std::unique_ptr<SoundFileWriter> SoundFileWriter::create(const std::string& path, int32_t sampleRate,
                                                         int32_t channels, std::string& error,
                                                         SampleEncoding encoding) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | (encoding == SampleEncoding::Float32 ? SF_FORMAT_FLOAT : SF_FORMAT_PCM_16);
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        error = "cannot write " + path + ": " + sf_strerror(nullptr);
        return nullptr;
    }
    return std::unique_ptr<SoundFileWriter>(new SoundFileWriter(file, channels, path));
}

SoundFileWriter::SoundFileWriter(void* file_, int32_t channels_, std::string path_)
    : file(file_), channels(channels_), path(std::move(path_)) {}

SoundFileWriter::~SoundFileWriter() {
    if (file) sf_close(handle(file));
}

bool SoundFileWriter::write(const float* interleaved, int64_t frames, std::string& error) {
    if (sf_writef_float(handle(file), interleaved, frames) != frames) {
        error = "cannot write " + path + ": " + sf_strerror(handle(file));
        return false;
    }
    return true;
}

bool SoundFileWriter::close(std::string& error) {
    const int status = sf_close(handle(file));
    file = nullptr;
    if (status != 0) {
        error = "cannot finish " + path + ": " + sf_error_number(status);
        return false;
    }
    return true;
}

bool readAudioFile(const std::string& path, AudioBuffer& buffer, std::string& error) {
    auto reader = SoundFileReader::open(path, error);
    if (!reader) return false;
    const AudioFormat& format = reader->format();
    buffer.sampleRate = format.sampleRate;
    buffer.channels = format.channels;
    buffer.samples.assign(static_cast<std::size_t>(format.frames * format.channels), 0.0f);
    const int64_t read = reader->read(buffer.samples.data(), format.frames, error);
    if (read < 0) return false;
    buffer.samples.resize(static_cast<std::size_t>(read * format.channels));
    return true;
}

bool writeAudioFile(const std::string& path, const AudioBuffer& buffer, std::string& error,
                    SampleEncoding encoding) {
    auto writer = SoundFileWriter::create(path, buffer.sampleRate, buffer.channels, error, encoding);
    return writer && writer->write(buffer.samples.data(), buffer.frames(), error) && writer->close(error);
}

}  // namespace zelta::render
