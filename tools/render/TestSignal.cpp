#include "tools/render/TestSignal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace zelta::render {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kBeatSeconds = 0.5;    // 120 beats per minute
constexpr double kChordSeconds = 2.0;   // one chord per bar
constexpr double kEdgeFadeSeconds = 0.005;
constexpr double kRightDetune = 1.003;  // a few cents: keeps the stereo image alive

// Levels chosen so that all three layers together stay below full scale.
constexpr double kChordVoiceLevel = 0.08;
constexpr double kNoiseLevel = 0.2;
constexpr double kPulseLevel = 0.45;

constexpr std::array<std::array<double, 4>, 2> kChords{{
    {110.0, 164.81, 220.0, 277.18},   // A major, open voicing
    {146.83, 185.0, 220.0, 293.66},   // D major
}};

// Sawtooth with the step smoothed by a two-sample polynomial, so the upper
// harmonics do not fold back into audible aliases.
class Sawtooth {
public:
    double next(double frequency, double sampleRate) {
        const double increment = frequency / sampleRate;
        double value = 2.0 * phase - 1.0;
        value -= stepCorrection(phase, increment);
        phase += increment;
        if (phase >= 1.0) phase -= 1.0;
        return value;
    }

private:
    static double stepCorrection(double t, double dt) {
        if (t < dt) {
            const double x = t / dt;
            return x + x - x * x - 1.0;
        }
        if (t > 1.0 - dt) {
            const double x = (t - 1.0) / dt;
            return x * x + x + x + 1.0;
        }
        return 0.0;
    }
    double phase = 0.0;
};

// White noise from a 32-bit xorshift, tilted towards pink by three leaky
// integrators with spread corners.
class PinkishNoise {
public:
    explicit PinkishNoise(uint32_t seed) : state(seed) {}
    double next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const double white = static_cast<double>(state) / 2147483648.0 - 1.0;
        slow = 0.997 * slow + 0.03 * white;
        middle = 0.96 * middle + 0.12 * white;
        fast = 0.6 * fast + 0.4 * white;
        return slow + middle + fast + 0.1 * white;
    }

private:
    uint32_t state;
    double slow = 0.0;
    double middle = 0.0;
    double fast = 0.0;
};

// A decaying sine whose pitch falls fast: the body of a kick drum.
double drumPulse(double secondsSinceHit, double& phase, double sampleRate) {
    const double frequency = 45.0 + 115.0 * std::exp(-secondsSinceHit / 0.03);
    phase += frequency / sampleRate;
    if (phase >= 1.0) phase -= 1.0;
    return std::sin(kTwoPi * phase) * std::exp(-secondsSinceHit / 0.15);
}

}  // namespace

AudioBuffer makeTestSignal(int32_t sampleRate, double seconds) {
    AudioBuffer buffer;
    buffer.sampleRate = sampleRate;
    buffer.channels = 2;
    const auto frames = static_cast<int64_t>(std::llround(seconds * sampleRate));
    buffer.samples.resize(static_cast<std::size_t>(frames * 2));

    const double rate = static_cast<double>(sampleRate);
    std::array<std::array<Sawtooth, 4>, 2> voices{};
    std::array<PinkishNoise, 2> noise{PinkishNoise(0x9E3779B9u), PinkishNoise(0x85EBCA6Bu)};
    double pulsePhase = 0.0;
    const double fadeFrames = kEdgeFadeSeconds * rate;

    for (int64_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        const auto& chord = kChords[static_cast<std::size_t>(t / kChordSeconds) % kChords.size()];
        const double sinceBeat = std::fmod(t, kBeatSeconds);
        const double sinceOffBeat = std::fmod(t + kBeatSeconds / 2.0, kBeatSeconds);
        if (sinceBeat * rate < 1.0) pulsePhase = 0.0;
        const double pulse = kPulseLevel * drumPulse(sinceBeat, pulsePhase, rate);
        const double burstEnvelope = kNoiseLevel * std::exp(-sinceOffBeat / 0.06);
        const double edge = std::min({1.0, static_cast<double>(i) / fadeFrames,
                                      static_cast<double>(frames - 1 - i) / fadeFrames});

        for (std::size_t channel = 0; channel < 2; ++channel) {
            const double detune = channel == 0 ? 1.0 : kRightDetune;
            double chordSample = 0.0;
            for (std::size_t v = 0; v < chord.size(); ++v)
                chordSample += voices[channel][v].next(chord[v] * detune, rate);
            const double mixed =
                kChordVoiceLevel * chordSample + burstEnvelope * noise[channel].next() + pulse;
            buffer.samples[static_cast<std::size_t>(i) * 2 + channel] = static_cast<float>(edge * mixed);
        }
    }
    return buffer;
}

}  // namespace zelta::render
