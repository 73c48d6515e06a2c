#!/usr/bin/env bash
# Builds everything in Release and runs every test, then cross-builds the
# Windows DLLs and runs their tests under Wine. With --sanitize, runs the
# Linux suite under AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan/ instead. With --threads, builds only the concurrency tests
# under ThreadSanitizer in build-tsan/ and runs them.
set -euo pipefail
cd "$(dirname "$0")/.."

preset=default
target=all
case "${1:-}" in
  --sanitize) preset=asan ;;
  --threads) preset=tsan; target=concurrency_tests ;;
esac

scripts/setup-deps.sh
cmake --preset "$preset"
cmake --build --preset "$preset" -j "$(nproc)" --target "$target"
ctest --preset "$preset" -j "$(nproc)"
[ "$preset" = default ] && scripts/test-windows.sh
exit 0
