#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, only
# when one of them is missing (so a ready machine needs no network at all).
# Quiet: one line per group of packages it installed.
set -euo pipefail
source "$(dirname "$0")/install-missing.sh"

# An entry ending in ":" names the group of the packages after it.
packages=(
  "build tools:"
  build-essential cmake pkg-config binutils
  "test and benchmark libraries:"
  libgtest-dev googletest libbenchmark-dev
  "sound and image file libraries:"
  libsndfile1-dev libpng-dev
  "X11 and a virtual display:"
  libx11-dev libxtst-dev xvfb xauth x11-utils
  "sound tools for the demo's spectrograms:"
  sox
  "LV2 headers and the LV2 test host:"
  lv2-dev liblilv-dev lilv-utils sordi
)

find_missing "${packages[@]}"
install_missing
