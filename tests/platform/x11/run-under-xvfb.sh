#!/usr/bin/env bash
# Runs a test program under a private virtual X server:
#   run-under-xvfb.sh PROGRAM [ARGS...]
# Xvfb picks a free display number itself (-displayfd), listens on no TCP
# port, and is stopped when the program ends. Listing the tests of a
# GoogleTest program needs no display and runs directly.
set -u

for arg in "$@"; do
  if [ "$arg" = "--gtest_list_tests" ]; then exec "$@"; fi
done

if ! command -v Xvfb >/dev/null 2>&1; then
  echo "run-under-xvfb: Xvfb is not installed, so the X11 tests cannot run." >&2
  echo "run-under-xvfb: install it with scripts/setup-deps.sh (Debian packages xvfb xauth x11-utils)." >&2
  exit 1
fi

workdir=$(mktemp -d "${TMPDIR:-/tmp}/zelta-xvfb.XXXXXX")
xvfb_pid=
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$workdir"
}
trap cleanup EXIT

exec 3>"$workdir/display"
Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1024x768x24 >"$workdir/xvfb.log" 2>&1 3>&3 &
xvfb_pid=$!
exec 3>&-

# Xvfb writes its display number once it accepts connections.
display=
for _ in $(seq 1 200); do
  display=$(head -n 1 "$workdir/display" 2>/dev/null)
  [ -n "$display" ] && break
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then break; fi
  sleep 0.05
done
if [ -z "$display" ]; then
  echo "run-under-xvfb: Xvfb did not start:" >&2
  cat "$workdir/xvfb.log" >&2
  exit 1
fi

export DISPLAY=":$display"
if command -v xdpyinfo >/dev/null 2>&1 && ! xdpyinfo >/dev/null 2>&1; then
  echo "run-under-xvfb: display $DISPLAY does not answer" >&2
  exit 1
fi

"$@"
status=$?
exit $status
