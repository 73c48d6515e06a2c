#pragma once
// The signal zelta-render uses when no input file is given: a short stereo
// groove that shows off a filter sweep, a phaser and a tremolo alike. A bright
// band-limited sawtooth chord gives the sweeps and notches harmonics to work
// on, pink-ish noise bursts on the off-beats show resonance, and a drum-like
// pulse on the beats shows what happens to transients. Generated in code and
// fully deterministic: the same call gives the same samples every time.

#include <cstdint>

#include "tools/render/AudioFile.h"

namespace zelta::render {

inline constexpr int32_t kTestSignalRate = 44100;
inline constexpr double kTestSignalSeconds = 4.0;

AudioBuffer makeTestSignal(int32_t sampleRate = kTestSignalRate, double seconds = kTestSignalSeconds);

}  // namespace zelta::render
