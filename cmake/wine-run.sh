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

# Made again when this script's settings of the prefix change.
ready="$prefix/.zelta-prefix-2"
if [ ! -f "$ready" ]; then
  mkdir -p "$prefix"
  (
    flock 9
    if [ ! -f "$ready" ]; then
      wineboot -i >/dev/null 2>&1 9>&-
      wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1 9>&-
      # A program that crashes gets its backtrace printed and ends, instead of
      # waiting for someone to close the crash dialog.
      wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1 9>&-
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
# Wine itself fails now and then, about once in a thousand programs and only
# while other programs start and run beside them:
# - its loader cannot start the program at all, and the fallback launcher
#   reports that the application "could not be started" (the program has not
#   run and wrote nothing);
# - the 32-bit Wine process dies of a segmentation fault in Wine's own code
#   while the program exits (a thread of Wine's gets a signal while the
#   process is torn down), after the program has finished.
# Neither is the program's doing: a crash in the program's own code is a
# Windows exception, which Wine reports with a backtrace and the exception's
# exit status (5 for an access violation), never as a signal. So in these two
# cases the program runs again, at most twice; each repeat is reported on the
# error output and logged next to the prefix.
output=$(mktemp)
errors=$(mktemp)
trap 'rm -f "$output" "$errors"' EXIT
segfault=139  # 128 + SIGSEGV: the wine process itself was killed
attempt=1
while :; do
  status=0
  wine "$@" >"$output" 2>"$errors" || status=$?
  reason=""
  if [ "$status" -eq "$segfault" ]; then
    reason="Wine crashed (segmentation fault)"
  elif [ "$status" -ne 0 ] && [ ! -s "$output" ] &&
       grep -q -e 'could not be started' -e 'ShellExecuteEx failed' "$errors"; then
    reason="Wine could not start it: $(tr '\n' ' ' <"$errors")"
  fi
  if [ -n "$reason" ] && [ "$attempt" -lt 3 ]; then
    message="wine-run.sh: $1, attempt $attempt: $reason"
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
