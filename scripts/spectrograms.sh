#!/usr/bin/env bash
# Draws what each plug-in does to sound: white noise goes through the plug-in
# at its default settings, and sox draws a spectrogram of the noise (top) over
# the plug-in's left output (bottom) into OUT_DIR/<Name>-spectrogram.png.
#
#   scripts/spectrograms.sh RENDER PLUGIN_DIR OUT_DIR [NAME...]
#
# RENDER is zelta-render, PLUGIN_DIR holds <Name>.so; NAME defaults to all
# three plug-ins. The noise is white, so every frequency starts equally bright
# and whatever the effect changes stands out. sox runs in its repeatable mode
# (-R: fixed random seed), so one build always draws the same pixels; the
# pictures in docs/spectrograms/ are drawn by this script and the tests check
# that they still match.
set -euo pipefail

if (($# < 3)); then
  echo "usage: $0 RENDER PLUGIN_DIR OUT_DIR [NAME...]" >&2
  exit 2
fi
render=$1
plugin_dir=$2
out_dir=$3
shift 3
names=("$@")
((${#names[@]})) || names=(Glidra Varnix Wobbel)

if ! command -v sox >/dev/null; then
  echo "$0: sox is missing (scripts/setup-deps.sh installs it)" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Long enough for the slowest default LFO (the phaser's, 0.44 Hz) to run
# twice; quiet enough that no plug-in's output clips.
noise_seconds=5
sox -R -V1 -n -r 44100 -c 1 -b 32 -e floating-point "$work/noise.wav" synth "$noise_seconds" whitenoise vol 0.3

# The span of each picture shows a handful of LFO cycles at the default
# speeds: the sweeper's 5.7 Hz and the tremolo's 7.1 Hz in 2 s, the phaser's
# 0.44 Hz in 5 s.
describe() {
  case "$1" in
    Glidra) effect="Zelta Sweeper" span=2 ;;
    Varnix) effect="Zelta Phaser" span=5 ;;
    Wobbel) effect="Zelta Tremolo" span=2 ;;
    *) echo "$0: no spectrogram is defined for \"$1\"" >&2; return 1 ;;
  esac
}

mkdir -p "$out_dir"
for name in "${names[@]}"; do
  describe "$name"
  plugin="$plugin_dir/$name.so"
  "$render" "$plugin" "$work/noise.wav" -o "$work/$name.wav" >/dev/null
  sox -V1 "$work/$name.wav" "$work/$name-left.wav" remix 1
  sox -V1 -M "$work/noise.wav" "$work/$name-left.wav" "$work/$name-pair.wav"
  # 0 to 8 kHz (resampled to 16 kHz), where all three effects do their work;
  # 60 dB of colour range from the loudest level down.
  sox -R -V1 "$work/$name-pair.wav" -n trim 0 "$span" rate 16k \
    spectrogram -x 800 -y 250 -z 60 \
    -t "$name ($effect), default settings, 44.1 kHz" \
    -c "top: white noise in; bottom: $name out (left channel)" \
    -o "$out_dir/$name-spectrogram.png"
done
