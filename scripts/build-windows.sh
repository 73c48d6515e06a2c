#!/usr/bin/env bash
# build-windows.sh [win32|win64]...  (default: both)
#
# Configures and builds the Windows cross builds in Release: build-win32/
# (i686) and build-win64/ (x86_64), each with its plug-in DLLs in vst/ and its
# test programs. Building also lists the tests of each GoogleTest program by
# running it under Wine (cmake/wine-run.sh), so Wine must be installed
# (scripts/setup-windows-deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${ZELTA_JOBS:-2}
targets=("$@")
((${#targets[@]})) || targets=(win32 win64)

for target in "${targets[@]}"; do
  case $target in
    win32) toolchain=cmake/toolchain-mingw-i686.cmake ;;
    win64) toolchain=cmake/toolchain-mingw-x86_64.cmake ;;
    *) echo "unknown target '$target' (win32 or win64)" >&2; exit 2 ;;
  esac
  cmake -S . -B "build-$target" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "build-$target" -j "$jobs"
done
