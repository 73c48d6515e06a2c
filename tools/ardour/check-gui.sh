#!/bin/bash
# Manual check: each plug-in's own panel inside Ardour 7's GUI, played as a user
# would, on a private Xvfb display with Ardour's dummy audio backend.
#
#   tools/ardour/check-gui.sh [--keep DIR] [--render PATH] [--stress [SECONDS]] PLUGIN [PLUGIN ...]
#
# PLUGIN is a VST 2 library (build/vst/Glidra.so) or an LV2 bundle
# (build/lv2/Glidra.lv2); the reference picture of a bundle's panel is drawn
# from the VST build of the same plug-in beside it in this checkout's build/.
#
#   --keep DIR      keep screenshots, Ardour's logs and the sessions in DIR
#                   (otherwise a temporary folder, removed at the end)
#   --render PATH   zelta-render used for the reference snapshot of each panel
#                   (default: build/bin/zelta-render of this checkout)
#   --stress [SECONDS]  after the automation step, keep the automation playing
#                   while the editor window is opened and closed over and over
#                   for SECONDS (default 60); then Ardour must still run, the
#                   open panel must still follow the automation, and Ardour
#                   must quit cleanly with nothing wrong in its log
#
# For each plug-in: a session with one stereo track and the plug-in inserted is
# built with ardour7-lua; Ardour's GUI opens it; the mixer (Alt+M) shows the
# strip, a double-click on the plug-in opens its editor window, and the
# screenshot must hold the plug-in's 724 x 199 panel pixel for pixel as
# zelta-render draws it. The power switch is clicked and a knob dragged up by
# 40 pixels; the screenshots must show only those controls changed, and the
# session saved with Ctrl+S must hold the new values (Power toggled, the knob's
# parameter about 0.2 higher); a Control-click puts the knob back to its reset
# value. The editor window is closed and reopened, Ardour is quit with Ctrl+Q
# and started again on the saved session, where the panel must show the saved
# state and follow the level parameter's automation while the transport rolls;
# Ardour must exit with status 0 both times with no crash or X error in its log.
# Wobbel's VST build is reported as SKIP: Ardour 7 refuses plug-ins without
# processReplacing; its LV2 build is checked like the others.
# Prints PASS/FAIL/INFO/SKIP lines and exits 1 if anything failed.
#
# Nothing in the user's home is used: Ardour's configuration, cache and data go
# to the work folder (XDG_CONFIG_HOME, XDG_CACHE_HOME, XDG_DATA_HOME) and Ardour
# finds Linux VST plug-ins only in a folder holding copies of the given files
# (LXVST_PATH), LV2 plug-ins only in one holding copies of the given bundles
# (LV2_PATH).
# Needs: ardour, xvfb, xdotool, imagemagick (import), python3-pil.

# This script checks the tools, prepares the private environment and starts
# the display; gui_check.py takes the steps, over gui_ardour.py (Ardour's
# tools and GUI), gui_x11.py (the display), gui_helper.py (pictures, the saved
# session) and gui_report.py (the PASS/FAIL lines); gui_session.lua builds the
# session inside ardour7-lua.

set -u

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
ardour_lib=${ARDOUR_LIB_DIR:-/usr/lib/ardour7}
luasession=$ardour_lib/luasession
python=/usr/bin/python3
render=$repo/build/bin/zelta-render

SCREEN=1600x1000x24

die() { echo "FAIL: $*"; exit 1; }

keep=""; stress=0; plugins=()
while [ $# -gt 0 ]; do
    case "$1" in
        --keep) [ $# -ge 2 ] || die "--keep needs a folder"; keep=$2; shift 2 ;;
        --render) [ $# -ge 2 ] || die "--render needs a path"; render=$2; shift 2 ;;
        --stress) stress=60; shift
           if [ $# -gt 0 ] && [[ "$1" =~ ^[0-9]+$ ]]; then stress=$1; shift; fi ;;
        -h|--help) sed -n '2,43p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        -*) die "unknown option $1" ;;
        *) [ -f "$1" ] || { [ -d "$1" ] && [[ "${1%/}" == *.lv2 ]]; } || die "no such plug-in file or LV2 bundle: $1"
           plugins+=("$(cd "$(dirname "${1%/}")" && pwd)/$(basename "${1%/}")"); shift ;;
    esac
done
[ ${#plugins[@]} -gt 0 ] || die "usage: $0 [--keep DIR] [--render PATH] [--stress [SECONDS]] PLUGIN.so|PLUGIN.lv2 ..."

command -v ardour7 > /dev/null || command -v ardour > /dev/null || die "Ardour's GUI is not installed: apt-get install ardour"
[ -x "$luasession" ] || die "$luasession is missing: apt-get install ardour"
for tool in Xvfb xdotool import xwininfo; do
    command -v $tool > /dev/null || die "$tool is missing: apt-get install xvfb xdotool imagemagick x11-utils"
done
$python -c 'import PIL' 2> /dev/null || die "Pillow is missing for $python: apt-get install python3-pil"
[ -x "$render" ] || die "$render is missing: build the project first (cmake --preset default && cmake --build build -j2)"

# --- the work folder, a private Ardour environment ---------------------------
if [ -n "$keep" ]; then
    mkdir -p "$keep" || die "cannot create $keep"
    work=$(cd "$keep" && pwd)
    rm -rf "$work/vst" "$work/lv2" "$work/config" "$work/cache" "$work/data"
else
    work=$(mktemp -d /tmp/zelta-ardour-gui.XXXXXX)
fi
mkdir -p "$work/vst" "$work/lv2" "$work/config/ardour7" "$work/cache" "$work/data"

xvfb_pid=""
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null
    if [ -z "$keep" ]; then rm -rf "$work"; fi
}
trap cleanup EXIT

export XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache XDG_DATA_HOME=$work/data
export LXVST_PATH=$work/vst LV2_PATH=$work/lv2
unset VST_PATH

# A configuration Ardour takes as not new (".a7" skips the welcome wizard),
# with the dummy backend shown and remembered as the one to start without asking.
touch "$work/config/ardour7/.a7"
cat > "$work/config/ardour7/config" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
    <Option name="try-autostart-engine" value="1"/>
  </Config>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="None (Dummy)" driver="Normal Speed" device="Silence" input-device="" output-device="" sample-rate="48000" buffer-size="1024" n-periods="0" input-latency="0" output-latency="0" lm-input="" lm-output="" active="1" use-buffered-io="0" midi-option="1 in, 1 out, Silence" lru="1">
          <MIDIDevices/>
        </State>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
EOF

# --- a private X server ------------------------------------------------------
Xvfb -displayfd 3 -screen 0 $SCREEN -nolisten tcp 3> "$work/display" > "$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || die "Xvfb did not start (see $work/xvfb.log)"
export DISPLAY=:$(head -1 "$work/display")
# Ardour's command-line tools need what the ardour7-lua wrapper sets (the GUI's
# own wrapper sets its environment itself); gui_check.py does the same.
version=$(LD_LIBRARY_PATH=$ardour_lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH} ARDOUR_DATA_PATH=/usr/share/ardour7 \
          ARDOUR_CONFIG_PATH=/etc/ardour7 ARDOUR_DLL_PATH=$ardour_lib "$luasession" --version 2>&1 | head -1)
echo "INFO: $version, Xvfb $DISPLAY $SCREEN, work folder $work"

# --- the steps, per plug-in ----------------------------------------------------
"$python" -B "$here/gui_check.py" --stress "$stress" "$work" "$render" "$([ -n "$keep" ] && echo 1 || echo 0)" "${plugins[@]}"
