#!/usr/bin/env bash
# Builds everything in Release and runs every test, then cross-builds the
# Windows DLLs and runs their tests under Wine. With --sanitize, runs the
# Linux suite under AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan/ instead.
set -euo pipefail
cd "$(dirname "$0")/.."

preset=default
[ "${1:-}" = "--sanitize" ] && preset=asan

scripts/setup-deps.sh
cmake --preset "$preset"
cmake --build --preset "$preset" -j "$(nproc)"
ctest --preset "$preset" -j "$(nproc)"
[ "$preset" = default ] && scripts/test-windows.sh
exit 0
