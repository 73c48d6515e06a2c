#!/usr/bin/env bash
# Builds the plug-ins and the offline host, then renders the built-in demo
# signal through each plug-in into out/ (WAV files), draws each panel into
# out/ (PNG files), prints what a host sees, and draws a spectrogram of what
# each plug-in does to white noise (out/<Name>-spectrogram.png).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup-deps.sh
cmake --preset default
cmake --build --preset default -j "$(nproc)"

mkdir -p out
render=build/bin/zelta-render
for plugin in build/vst/*.so; do
  name=$(basename "$plugin" .so)
  echo "== $name"
  "$render" "$plugin" --info
  "$render" "$plugin" -o "out/$name-demo.wav" --snapshot "out/$name-panel.png"
done
scripts/spectrograms.sh "$render" build/vst out
