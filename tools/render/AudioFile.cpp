/*
 * Moves interleaved float audio between memory buffers and sound files behind the AudioSource and
 * AudioSink interfaces. Files go through libsndfile. When reading, a small RIFF chunk walk of its
 * own reports how many frames a cut-short file promised and gives a clearer reason when a header
 * is refused. Writers pass libsndfile an OutputFile's descriptor, and only close() finishes the
 * header and commits the file, so a writer dropped before close() leaves the target as it was.
 */
#include "tools/render/AudioFile.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace zelta::render {
namespace {

// The classes store the libsndfile handle as void* so their header need not include sndfile.h;
// every use casts back through here.
SNDFILE* handle(void* file) { return static_cast<SNDFILE*>(file); }

// The facts a RIFF WAVE header states, read from the file itself: libsndfile
// fits its frame count to the bytes that are really there, and refuses a
// header without a sample rate with a message about its own internals.
struct WaveHeader {
    // Set only once a fmt chunk of at least 14 bytes was read; open() checks it before trusting
    // sampleRate and channels in an error message.
    bool hasFormat = false;
    uint32_t sampleRate = 0;
    uint16_t channels = 0;
    int64_t declaredFrames = -1;  // -1: not stated (other formats, a size left open)
};

// Assembles `count` bytes with the first byte least significant by walking from the last byte
// down: bytes 44 AC 00 00 give 0xAC44, which is 44100.
uint32_t littleEndian(const unsigned char* bytes, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[i];
    return value;
}

WaveHeader readWaveHeader(const std::string& path) {
    WaveHeader header;
    std::ifstream file(path, std::ios::binary);
    unsigned char riff[12];
    if (!file.read(reinterpret_cast<char*>(riff), sizeof riff) || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0)
        return header;
    // Kept across iterations because the fmt chunk normally precedes data; if data comes first,
    // formatTag is still 0 and no frame count is taken.
    uint32_t formatTag = 0;
    uint16_t blockAlign = 0;
    // Real files have a handful of chunks; the bound ends a walk through garbage.
    for (int chunk = 0; chunk < 256; ++chunk) {
        unsigned char chunkHeader[8];
        if (!file.read(reinterpret_cast<char*>(chunkHeader), sizeof chunkHeader)) break;
        const uint32_t size = littleEndian(chunkHeader + 4, 4);
        if (std::memcmp(chunkHeader, "fmt ", 4) == 0 && size >= 14) {
            unsigned char format[14];
            if (!file.read(reinterpret_cast<char*>(format), sizeof format)) break;
            header.hasFormat = true;
            formatTag = littleEndian(format, 2);
            header.channels = static_cast<uint16_t>(littleEndian(format + 2, 2));
            header.sampleRate = littleEndian(format + 4, 4);
            blockAlign = static_cast<uint16_t>(littleEndian(format + 12, 2));
            // Skips the rest of the fmt chunk past its 14 leading bytes, plus the pad byte of an
            // odd size: a 16-byte chunk skips 2.
            file.seekg(static_cast<std::streamoff>(size - sizeof format + (size & 1)), std::ios::cur);
        } else if (std::memcmp(chunkHeader, "data", 4) == 0) {
            // Frames have a fixed size only in the plain PCM and float
            // encodings (1, 3 and the extensible 0xFFFE); writers that never
            // finished leave the size at 0 or all ones.
            const bool fixedFrames = formatTag == 1 || formatTag == 3 || formatTag == 0xFFFE;
            // A 4000-byte data chunk with blockAlign 4 (16-bit stereo) declares 1000 frames.
            if (fixedFrames && blockAlign > 0 && size != 0 && size != 0xFFFFFFFF)
                header.declaredFrames = size / blockAlign;
            break;
        } else {
            // Other chunks are stepped over, with an odd size rounded up by its pad byte: size 27
            // skips 28.
            file.seekg(static_cast<std::streamoff>(size) + (size & 1), std::ios::cur);
        }
    }
    return header;
}

}  // namespace

std::string checkRenderable(const AudioFormat& format) {
    // The checks run in this order, so the first one that fails is the reason returned; an empty
    // string means the format can be rendered.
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
    // Clamps to the frames left, so reads near the end return fewer frames and then 0: with 10
    // frames and position 8, asking for 4 copies 2.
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
    // Parsed whether or not libsndfile succeeded: on failure it supplies a clearer reason, on
    // success the promised frame count.
    const WaveHeader header = readWaveHeader(path);
    if (!file) {
        // A header stating 0 Hz or no channels is named directly; anything else falls back to
        // libsndfile's message for the last failed open.
        if (header.hasFormat && header.sampleRate == 0)
            error = "cannot read " + path + ": its header gives a sample rate of 0 Hz";
        else if (header.hasFormat && header.channels == 0)
            error = "cannot read " + path + ": its header gives no audio channels";
        else
            error = "cannot read " + path + ": " + sf_strerror(nullptr);
        return nullptr;
    }
    AudioFormat format;
    format.sampleRate = info.samplerate;
    format.channels = info.channels;
    format.frames = info.frames;
    // libsndfile counts the frames present, the header the frames promised: a header promising
    // 1000 frames in a file holding 600 gives declared 1000 and format().frames 600. Non-WAV files
    // leave the header at -1, so info.frames wins.
    const int64_t declared = std::max<int64_t>(info.frames, header.declaredFrames);
    return std::unique_ptr<SoundFileReader>(new SoundFileReader(file, format, declared, path));
}

SoundFileReader::SoundFileReader(void* file_, AudioFormat format_, int64_t declared_, std::string path_)
    : file(file_), fileFormat(format_), declared(declared_), path(std::move(path_)) {}

SoundFileReader::~SoundFileReader() { sf_close(handle(file)); }

int64_t SoundFileReader::read(float* interleaved, int64_t frames, std::string& error) {
    const sf_count_t count = sf_readf_float(handle(file), interleaved, frames);
    // A short count with no libsndfile error is the end of the file, not a failure; served then
    // grows only by the frames really returned.
    if (count < frames && sf_error(handle(file)) != SF_ERR_NO_ERROR) {
        error = "cannot read " + path + ": " + sf_strerror(handle(file));
        return -1;
    }
    served += count;
    return count;
}

std::unique_ptr<SoundFileWriter> SoundFileWriter::create(const std::string& path, int32_t sampleRate,
                                                         int32_t channels, std::string& error,
                                                         SampleEncoding encoding) {
    auto output = OutputFile::create(path, error);
    if (!output) return nullptr;
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    // Always a WAV container; the encoding picks 32-bit float or 16-bit PCM samples.
    info.format = SF_FORMAT_WAV | (encoding == SampleEncoding::Float32 ? SF_FORMAT_FLOAT : SF_FORMAT_PCM_16);
    // SF_FALSE keeps libsndfile from closing the descriptor, which stays owned by the OutputFile.
    SNDFILE* file = sf_open_fd(output->descriptor(), SFM_WRITE, &info, SF_FALSE);
    if (!file) {
        error = "cannot write " + path + ": " + sf_strerror(nullptr);
        return nullptr;
    }
    return std::unique_ptr<SoundFileWriter>(new SoundFileWriter(file, std::move(output), path));
}

SoundFileWriter::SoundFileWriter(void* file_, std::unique_ptr<OutputFile> output_, std::string path_)
    : file(file_), output(std::move(output_)), path(std::move(path_)) {}

SoundFileWriter::~SoundFileWriter() {
    // The handle is still set only when close() was never called; after this body the OutputFile
    // member is destroyed and removes its uncommitted temporary file.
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
    // sf_close writes the final header sizes; the handle is cleared so the destructor does not
    // close it again, and only then does commit() move the file into place.
    const int status = sf_close(handle(file));
    file = nullptr;
    if (status != 0) {
        error = "cannot finish " + path + ": " + sf_error_number(status);
        return false;
    }
    return output->commit(error);
}

bool readAudioFile(const std::string& path, AudioBuffer& buffer, std::string& error) {
    auto reader = SoundFileReader::open(path, error);
    if (!reader) return false;
    const AudioFormat& format = reader->format();
    buffer.sampleRate = format.sampleRate;
    buffer.channels = format.channels;
    // Sized from libsndfile's frame count and zero-filled, then filled by a single read, and
    // trimmed below to the frames actually read.
    buffer.samples.assign(static_cast<std::size_t>(format.frames * format.channels), 0.0f);
    const int64_t read = reader->read(buffer.samples.data(), format.frames, error);
    if (read < 0) return false;
    buffer.samples.resize(static_cast<std::size_t>(read * format.channels));
    return true;
}

bool writeAudioFile(const std::string& path, const AudioBuffer& buffer, std::string& error,
                    SampleEncoding encoding) {
    auto writer = SoundFileWriter::create(path, buffer.sampleRate, buffer.channels, error, encoding);
    // Each step runs only if the previous one succeeded; if write fails, close() is skipped, so
    // any file already at `path` is left unchanged.
    return writer && writer->write(buffer.samples.data(), buffer.frames(), error) && writer->close(error);
}

}  // namespace zelta::render
