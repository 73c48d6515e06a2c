#!/usr/bin/env bash
# test-windows.sh [win32|win64]...  (default: both)
#
# Builds the three plug-ins as 32-bit and 64-bit Windows DLLs and runs each
# cross build's tests under Wine: the portable suites, the Windows backend
# against the system, a host of the real DLLs worked with synthetic mouse
# input, and the DLLs' export and import tables. Installs the cross compilers
# and Wine first when they are missing. No X server is needed: Wine draws
# with its null graphics driver.
set -euo pipefail
cd "$(dirname "$0")/.."

targets=("$@")
((${#targets[@]})) || targets=(win32 win64)
jobs=${ZELTA_JOBS:-2}

started=$SECONDS
scripts/setup-windows-deps.sh
echo "== tools ready after $((SECONDS - started)) s"

# Each build tree has its own Wine prefix and server; stop the servers
# however the run ends.
stop_wine() {
  for target in "${targets[@]}"; do
    if [ -d "build-$target/wineprefix" ]; then
      WINEPREFIX="$PWD/build-$target/wineprefix" wineserver -k >/dev/null 2>&1 || true
    fi
  done
}
trap stop_wine EXIT

for target in "${targets[@]}"; do
  step=$SECONDS
  scripts/build-windows.sh "$target"
  echo "== $target built in $((SECONDS - step)) s"
  step=$SECONDS
  rm -f "build-$target/wineprefix.retries"
  ctest --test-dir "build-$target" -j "$jobs" --output-on-failure --timeout 300
  echo "== $target tested in $((SECONDS - step)) s"
  # Programs that Wine failed to start and cmake/wine-run.sh started again.
  if [ -f "build-$target/wineprefix.retries" ]; then
    echo "== $target: Wine needed $(wc -l <"build-$target/wineprefix.retries") repeated start(s):"
    cat "build-$target/wineprefix.retries"
  fi
done
echo "== Windows builds and tests done in $((SECONDS - started)) s"
