#!/bin/sh
# wine-run.sh PREFIX PROGRAM [ARGUMENTS...]
#
# The emulator of the Windows cross builds: runs a cross-built program under
# Wine in the private prefix PREFIX. The prefix is made once (under a lock,
# as CTest starts several tests at a time) and one wine server is kept
# running for it, so that a test program starts in a fraction of a second
# instead of paying for Wine's start-up every time.
#
# Windows are made by Wine's null graphics driver: real windows, messages,
# input (SendInput, GetAsyncKeyState, GetCursorPos) and drawing, without any
# X server.
set -eu

prefix=$1
shift

export WINEPREFIX="$prefix"
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko installer dialogs: nothing here needs them.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

ready="$prefix/.zelta-ready"
if [ ! -f "$ready" ]; then
  mkdir -p "$prefix"
  (
    flock 9
    if [ ! -f "$ready" ]; then
      wineboot -i >/dev/null 2>&1 9>&-
      wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1 9>&-
      # The desktop was made with the default driver; start afresh.
      wineserver -k >/dev/null 2>&1 9>&- || true
      wineserver -w >/dev/null 2>&1 9>&- || true
      touch "$ready"
    fi
  ) 9>"$prefix.lock"
fi

# Keep one server alive between the test programs; it ends by itself a minute
# after the last program (scripts/test-windows.sh also stops it at the end).
wineserver -p60 >/dev/null 2>&1 || true

# Wine starts helper processes of its own (services, the desktop) that live
# as long as the server. Whatever output they inherit stays open, so the
# program's output goes through files: a caller that reads it from a pipe
# (CTest, test discovery) then sees the end as soon as the program ends.
#
# Rarely (about once in a thousand starts while other programs run) Wine's
# loader fails to start the program at all and its fallback launcher reports
# that the application "could not be started". The program has not run then
# (it wrote nothing), so it is started again, at most twice, and the retry is
# reported on the error output.
output=$(mktemp)
errors=$(mktemp)
trap 'rm -f "$output" "$errors"' EXIT
attempt=1
while :; do
  status=0
  wine "$@" >"$output" 2>"$errors" || status=$?
  if [ "$status" -ne 0 ] && [ ! -s "$output" ] && [ "$attempt" -lt 3 ] &&
     grep -q -e 'could not be started' -e 'ShellExecuteEx failed' "$errors"; then
    message="wine-run.sh: Wine could not start $1 (attempt $attempt): $(tr '\n' ' ' <"$errors")"
    echo "$message" >&2
    # Kept next to the prefix, so that a whole run can report its retries.
    echo "$message" >>"$prefix.retries"
    attempt=$((attempt + 1))
    sleep 0.2
    continue
  fi
  break
done
cat "$output"
cat "$errors" >&2
exit "$status"
