#!/bin/bash
# Manual check: each plug-in's own panel inside Ardour 7's GUI, played as a user
# would, on a private Xvfb display with Ardour's dummy audio backend.
#
#   tools/ardour/check-gui.sh [--keep DIR] [--render PATH] PLUGIN [PLUGIN ...]
#
# PLUGIN is a VST 2 library (build/vst/Glidra.so) or an LV2 bundle
# (build/lv2/Glidra.lv2); the reference picture of a bundle's panel is drawn
# from the VST build of the same plug-in beside it in this checkout's build/.
#
#   --keep DIR      keep screenshots, Ardour's logs and the sessions in DIR
#                   (otherwise a temporary folder, removed at the end)
#   --render PATH   zelta-render used for the reference snapshot of each panel
#                   (default: build/bin/zelta-render of this checkout)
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

set -u

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
ardour_lib=${ARDOUR_LIB_DIR:-/usr/lib/ardour7}
luasession=$ardour_lib/luasession
scanner=$ardour_lib/ardour-vst-scanner
python=/usr/bin/python3
helper=$here/gui_helper.py
render=$repo/build/bin/zelta-render

SCREEN=1600x1000x24
START_TIMEOUT=60      # s until Ardour's main window is up
STEP_TIMEOUT=15       # s for a window or a redraw to appear
DRAG_PIXELS=40        # the knob is dragged up by this much ...
DRAG_STEPS=10         # ... in this many pointer moves
DRAG_RISE=0.2         # linear knob mode: 1/200 of the range per pixel
DRAG_TOLERANCE=0.01

die() { echo "FAIL: $*"; exit 1; }

keep=""; plugins=()
while [ $# -gt 0 ]; do
    case "$1" in
        --keep) [ $# -ge 2 ] || die "--keep needs a folder"; keep=$2; shift 2 ;;
        --render) [ $# -ge 2 ] || die "--render needs a path"; render=$2; shift 2 ;;
        -h|--help) sed -n '2,38p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        -*) die "unknown option $1" ;;
        *) [ -f "$1" ] || { [ -d "$1" ] && [[ "${1%/}" == *.lv2 ]]; } || die "no such plug-in file or LV2 bundle: $1"
           plugins+=("$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"); shift ;;
    esac
done
[ ${#plugins[@]} -gt 0 ] || die "usage: $0 [--keep DIR] [--render PATH] PLUGIN.so ..."

ardour_bin=$(command -v ardour7 || command -v ardour) || die "Ardour's GUI is not installed: apt-get install ardour"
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

xvfb_pid=""; ardour_pid=""; after=""; bbox=""
cleanup() {
    [ -n "$ardour_pid" ] && kill "$ardour_pid" 2> /dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null
    if [ -z "$keep" ]; then rm -rf "$work"; fi
}
trap cleanup EXIT

# Ardour's command-line tools need what the ardour7-lua wrapper sets; the GUI's
# own wrapper sets its environment itself.
ardour_tool() {
    LD_LIBRARY_PATH=$ardour_lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH} ARDOUR_DATA_PATH=/usr/share/ardour7 \
        ARDOUR_CONFIG_PATH=/etc/ardour7 ARDOUR_DLL_PATH=$ardour_lib VAMP_PATH=$ardour_lib/vamp "$@"
}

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

failed=0; skipped=()
now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f s", b - a }'; }
pass() { echo "PASS: $*"; }
fail() { echo "FAIL: $*"; failed=1; }
info() { echo "INFO: $*"; }

# --- a private X server ------------------------------------------------------
Xvfb -displayfd 3 -screen 0 $SCREEN -nolisten tcp 3> "$work/display" > "$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || die "Xvfb did not start (see $work/xvfb.log)"
export DISPLAY=:$(head -1 "$work/display")
info "$(ardour_tool "$luasession" --version 2>&1 | head -1), Xvfb $DISPLAY $SCREEN, work folder $work"

# --- small GUI helpers ---------------------------------------------------------
shots=$work/screenshots
mkdir -p "$shots"
shot() { import -window root "$shots/$1.png" 2> /dev/null; echo "$shots/$1.png"; }

visible_window() {  # title-regex -> first visible window id
    xdotool search --onlyvisible --name "$1" 2> /dev/null | head -1
}

wait_window() {  # title-regex timeout -> window id
    local end=$(( $(date +%s) + $2 )) id
    while [ "$(date +%s)" -le $end ]; do
        id=$(visible_window "$1")
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.2
    done
    return 1
}

wait_unmapped() {  # window-id timeout
    local end=$(( $(date +%s) + $2 ))
    while [ "$(date +%s)" -le $end ]; do
        xwininfo -id "$1" 2> /dev/null | grep -q 'Map State: IsViewable' || return 0
        sleep 0.2
    done
    return 1
}

# Keys go to the window under the pointer (no window manager, focus follows the
# pointer): park it over an empty part of Ardour's main window, away from the
# plug-in's window in the top left corner.
park_pointer() {
    local geometry w h x y
    geometry=$(xdotool getwindowgeometry --shell "$main_window")
    w=$(echo "$geometry" | sed -n 's/^WIDTH=//p'); h=$(echo "$geometry" | sed -n 's/^HEIGHT=//p')
    x=$(echo "$geometry" | sed -n 's/^X=//p'); y=$(echo "$geometry" | sed -n 's/^Y=//p')
    xdotool mousemove $(( x + w - 300 )) $(( y + h - 150 ))
    sleep 0.3
}

# Where the plug-in's own 724 x 199 window sits on the screen ("x y"), from the
# editor window's tree: to say what differs when the picture does not match.
panel_origin() {  # editor window id
    xwininfo -tree -id "$1" | awk '$0 ~ / 724x199\+/ { split($NF, a, "+"); print a[2], a[3]; exit }'
}

mismatch() {  # screenshot reference editor-id -> text saying where they differ
    local origin
    origin=$(panel_origin "$3")
    [ -n "$origin" ] || { echo "no 724x199 child window in the editor window"; return; }
    echo "panel window at ${origin/ /,}, pixels differing from $(basename "$2") in $($python "$helper" diffref "$1" "$2" $origin)"
}

# Screenshots until the panel at (px, py) differs from BEFORE or STEP_TIMEOUT
# passes; sets after (the last screenshot) and bbox (the changed part or "same").
wait_change() {  # before-screenshot name
    local end=$(( $(date +%s) + STEP_TIMEOUT ))
    bbox=same
    while [ "$bbox" = same ] && [ "$(date +%s)" -le $end ]; do
        sleep 0.3
        after=$(shot "$2")
        bbox=$($python "$helper" diff "$1" "$after" $px $py 724 199)
    done
}

find_panel() {  # screenshot reference -> "x y" of the first exact match
    $python "$helper" find "$1" "$2" | head -1
}

wait_panel() {  # name reference -> "x y", screenshot kept as NAME.png
    local end=$(( $(date +%s) + STEP_TIMEOUT )) at
    while [ "$(date +%s)" -le $end ]; do
        at=$(find_panel "$(shot "$1")" "$2")
        [ -n "$at" ] && { echo "$at"; return 0; }
        sleep 0.3
    done
    return 1
}

# Ctrl+S in the main window, then wait for the session file to be rewritten.
save_session() {
    local before
    before=$(stat -c %y "$session_file")
    park_pointer
    xdotool key ctrl+s
    for _ in $(seq 1 50); do
        [ "$(stat -c %y "$session_file")" != "$before" ] && { sleep 0.3; return 0; }
        sleep 0.2
    done
    return 1
}

param_value() {  # index -> "plugin-value control-value" from the saved session
    $python "$helper" params "$session_file" | awk -v i="$1" '$1 == i { print $2, $3 }'
}

changed_inside() {  # bbox "l t r b" rectangle "L T R B": is the change within the rectangle?
    echo "$1 $2" | awk '{ exit !($1 >= $5 && $2 >= $6 && $3 <= $7 && $4 <= $8) }'
}

# Ardour asks for an audio system when it has none to start: pick "None (Dummy)"
# (two entries below ALSA in its list) and press Start.
answer_engine_dialog() {
    local id=$1 geometry x y w h
    geometry=$(xdotool getwindowgeometry --shell "$id")
    x=$(echo "$geometry" | sed -n 's/^X=//p'); y=$(echo "$geometry" | sed -n 's/^Y=//p')
    w=$(echo "$geometry" | sed -n 's/^WIDTH=//p'); h=$(echo "$geometry" | sed -n 's/^HEIGHT=//p')
    info "Ardour shows its Audio/MIDI Setup window: choosing \"None (Dummy)\" and Start"
    shot "$tag-engine-dialog" > /dev/null
    xdotool mousemove $(( x + 285 )) $(( y + 49 )) click 1; sleep 1
    xdotool mousemove $(( x + 285 )) $(( y + 49 + 44 )) click 1; sleep 1
    xdotool mousemove $(( x + w - 60 )) $(( y + h - 30 )) click 1
}

# Ardour's message boxes at start-up (e.g. "Engine I/O device has changed since
# you last opened this session") are top-level windows without a title; their
# default button is OK.
message_box() {
    local id
    for id in $(xwininfo -root -children | awk '$2 == "(has" && $5 ~ /^\("ardour/ { split($7, g, /[x+]/); if (g[1] > 100 && g[2] > 60) print $1 }'); do
        xwininfo -id "$id" | grep -q 'Map State: IsViewable' && { echo "$id"; return; }
    done
}

answer_message_box() {
    local id=$1 geometry
    geometry=$(xdotool getwindowgeometry --shell "$id")
    info "Ardour shows a message box at start-up (screenshot $tag-message.png); answering OK"
    shot "$tag-message" > /dev/null
    xdotool mousemove $(( $(echo "$geometry" | sed -n 's/^X=//p') + 20 )) $(( $(echo "$geometry" | sed -n 's/^Y=//p') + 20 ))
    sleep 0.2; xdotool key Return
}

start_ardour() {  # run-name -> sets ardour_pid, main_window
    local log=$work/ardour-$1.log end t0 engine
    t0=$(now)
    "$ardour_bin" -n -a "$session_file" > "$log" 2>&1 &
    ardour_pid=$!
    end=$(( $(date +%s) + START_TIMEOUT ))
    main_window=""
    while [ "$(date +%s)" -le $end ]; do
        main_window=$(visible_window "^zelta-gui - Ardour$")
        [ -n "$main_window" ] && break
        engine=$(visible_window "^Audio/MIDI Setup$")
        [ -n "$engine" ] && { answer_engine_dialog "$engine"; sleep 2; continue; }
        engine=$(message_box)
        [ -n "$engine" ] && { answer_message_box "$engine"; sleep 2; }
        kill -0 "$ardour_pid" 2> /dev/null || break
        sleep 0.3
    done
    if [ -z "$main_window" ]; then
        shot "$tag-$1-start-failed" > /dev/null
        fail "$base: Ardour's main window did not come up within ${START_TIMEOUT} s ($1; screenshot $tag-$1-start-failed.png, log $log)"
        stop_ardour_hard
        return 1
    fi
    sleep 2   # let the session finish loading behind the window
    info "$base: Ardour's main window is up in $(elapsed "$t0") ($1)"
}

stop_ardour_hard() {
    [ -n "$ardour_pid" ] || return
    kill "$ardour_pid" 2> /dev/null
    wait "$ardour_pid" 2> /dev/null
    ardour_pid=""
}

# Ctrl+Q; answers "Just quit" if Ardour still finds unsaved changes.
quit_ardour() {  # run-name
    local log=$work/ardour-$1.log end dialog rc geometry x y w h
    park_pointer
    xdotool key ctrl+q
    end=$(( $(date +%s) + 30 ))
    while kill -0 "$ardour_pid" 2> /dev/null && [ "$(date +%s)" -le $end ]; do
        dialog=$(visible_window "^Unsaved Session$")
        if [ -n "$dialog" ]; then
            info "$base: Ardour asks about unsaved changes; answering \"Just quit\""
            geometry=$(xdotool getwindowgeometry --shell "$dialog")
            x=$(echo "$geometry" | sed -n 's/^X=//p'); y=$(echo "$geometry" | sed -n 's/^Y=//p')
            w=$(echo "$geometry" | sed -n 's/^WIDTH=//p'); h=$(echo "$geometry" | sed -n 's/^HEIGHT=//p')
            xdotool mousemove $(( x + w / 2 )) $(( y + h - 24 )) click 1
            sleep 1
        fi
        sleep 0.3
    done
    if kill -0 "$ardour_pid" 2> /dev/null; then
        shot "$tag-$1-quit-hangs" > /dev/null
        fail "$base: Ardour did not quit within 30 s after Ctrl+Q ($1; screenshot $tag-$1-quit-hangs.png)"
        stop_ardour_hard
        return
    fi
    wait "$ardour_pid"; rc=$?
    ardour_pid=""
    local trouble
    trouble=$(grep -i -E 'crash|segmentation|abort|X Window System error|BadWindow|BadDrawable|BadMatch|BadValue|BadAccess|X Error|Xlib' "$log")
    if [ $rc -eq 0 ] && [ -z "$trouble" ]; then
        pass "$base: Ardour quit cleanly with Ctrl+Q (exit status 0, no crash or X error in its log) ($1)"
    else
        fail "$base: Ardour ended with status $rc ($1); log $log"
        [ -n "$trouble" ] && echo "$trouble" | head -20 | sed 's/^/    ardour| /'
    fi
    grep -E 'Zelta|VST|vst' "$log" | sort -u | sed 's/^/    ardour| /'
}

# Bring up the Mixer window and find the plug-in in the track's strip (sets
# processor_at). Alt+M toggles between Ardour's Editor and Mixer windows and
# Ardour reopens a session in the one it was left in, so look before pressing.
show_mixer() {  # screenshot-name
    local presses=0 end
    processor_at=$($python "$helper" processor "$(shot "$1")")
    while [ -z "$processor_at" ] && [ $presses -lt 2 ]; do
        park_pointer
        xdotool key alt+m
        presses=$(( presses + 1 ))
        end=$(( $(date +%s) + STEP_TIMEOUT / 2 ))
        while [ -z "$processor_at" ] && [ "$(date +%s)" -le $end ]; do
            sleep 0.5
            processor_at=$($python "$helper" processor "$(shot "$1")")
        done
    done
    [ -n "$processor_at" ]
}

# Double-click the plug-in in the mixer strip; answers the editor window's id.
open_editor() {  # name -> window id
    xdotool mousemove $processor_at click --repeat 2 --delay 100 1
    sleep 0.3
    wait_window "^Effect: ${effect_name} " $STEP_TIMEOUT
}

close_editor() {  # window id
    $python "$helper" close "$1"
    wait_unmapped "$1" $STEP_TIMEOUT
}

# --- per plug-in ---------------------------------------------------------------
check_plugin() {
    local src=$1 copy out rc t0 at px py editor geometry reference before values v0 v1 vst id kind
    if [ -d "$src" ]; then
        # an LV2 bundle: copied into LV2_PATH, known to Ardour by its URI; the
        # reference panel comes from the VST build of the same plug-in
        base=$(basename "${src%/}" .lv2); tag=lv2-$base; kind=LV2
        copy=$work/lv2/$base.lv2
        vst=$repo/build/vst/$base.so
    else
        base=$(basename "$src" .so); tag=$base; kind=VST
        copy=$work/vst/$base.so
        vst=$src
    fi
    # the panels' layouts: knob left edges and reset values in parameter order, the switch
    local knobs resets switch_rect power
    case "$base" in
        Glidra) effect_name="Zelta Sweeper"; knobs="66 172 278 384"; resets="0.65 0.8 0.3 0.7"
                switch_rect="637 79 669 119"; power=4 ;;
        Varnix) effect_name="Zelta Phaser"; knobs="46 138 230 322 414"; resets="0.5 0.5 0.5 0.5 0.5"
                switch_rect="639 79 669 120"; power=5 ;;
        Wobbel) effect_name="Zelta Tremolo"; knobs="66 172 278 384"; resets="0.8 0.7 0.5 0.8"
                switch_rect="635 83 669 117"; power=4 ;;
        *) fail "$base: unknown plug-in (expected Glidra, Varnix or Wobbel)"; return ;;
    esac
    local knob=0
    local knob_x knob_rect reset
    knob_x=$(echo "$knobs" | cut -d' ' -f$(( knob + 1 ))); reset=$(echo "$resets" | cut -d' ' -f$(( knob + 1 )))
    knob_rect="$knob_x 57 $(( knob_x + 81 )) 138"
    info "---- $base $kind (\"$effect_name\")"
    t0=$(now)

    # 1. the session, as check-plugin.sh builds it, without the renders
    if [ $kind = LV2 ]; then
        rm -rf "$copy"; cp -r "$src" "$copy"
        id=$(sed -n 's/^<\(urn:[^>]*\)>$/\1/p' "$copy/manifest.ttl" | head -1)
    else
        cp "$src" "$copy"
        # Ardour treats a scanner cache entry older than the plug-in file as stale, and
        # the entry carries the file's time cut to whole seconds: date the copy back.
        touch -d "@$(( $(date +%s) - 60 ))" "$copy"
        ardour_tool "$scanner" -f "$copy" > "$work/scan-$base.log" 2>&1 || { fail "$base: Ardour's scanner failed (see $work/scan-$base.log)"; return; }
        id=$copy
    fi
    session_dir=$work/session-$tag
    session_file=$session_dir/zelta-gui.ardour
    rm -rf "$session_dir"
    out=$(ardour_tool "$luasession" "$here/gui_session.lua" "$session_dir" "$id" 2>&1); rc=$?
    if echo "$out" | grep -q 'does not support processReplacing'; then
        echo "$out" | grep 'processReplacing' | sed 's/^/    ardour| /'
        echo "SKIP: $base: Ardour 7 refuses \"$effect_name\": it hosts only plug-ins that declare processReplacing," \
             "and $base by design does not set that flag (expected limitation, not a fault of the panel)"
        skipped+=("$base.so")
        return
    fi
    if [ $rc -ne 0 ] || ! [ -f "$session_file" ]; then
        echo "$out" | sed 's/^/    ardour| /'
        fail "$base: could not build the session (exit $rc)"
        return
    fi
    echo "$out" | grep '^INFO'
    local level level_x level_rect
    level=$(echo "$out" | sed -n 's/^AUTOMATED //p')
    level_x=$(echo "$knobs" | cut -d' ' -f$(( level + 1 )))
    level_rect="$level_x 57 $(( level_x + 81 )) 138"
    pass "$base: session with one stereo track and \"$effect_name\" inserted: $session_file"

    reference=$work/reference-$base.png
    "$render" "$vst" --snapshot "$reference" > /dev/null || { fail "$base: zelta-render could not draw the reference panel from $vst"; return; }

    # 2. Ardour's GUI on the session
    start_ardour run1 || return
    if ! show_mixer "$tag-01-mixer"; then
        fail "$base: no plug-in entry found in the mixer strip (screenshot $tag-01-mixer.png)"
        quit_ardour run1; return
    fi
    pass "$base: Alt+M shows the mixer; the plug-in sits in the track's processor box at $processor_at"

    # 3. the plug-in's own editor
    editor=$(open_editor) || { shot "$tag-02-no-editor" > /dev/null
        fail "$base: double-clicking the plug-in opened no editor window (screenshot $tag-02-no-editor.png)"
        quit_ardour run1; return; }
    geometry=$(xwininfo -id "$editor" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} /Width:/ {w=$NF} /Height:/ {h=$NF} END {print w "x" h "+" x "+" y}')
    park_pointer
    at=$(wait_panel "$tag-02-editor" "$reference") || { fail "$base: the editor window ($geometry) does not show the panel as zelta-render draws it (screenshot $tag-02-editor.png; $(mismatch "$shots/$tag-02-editor.png" "$reference" "$editor"))"
        quit_ardour run1; return; }
    read -r px py <<< "$at"
    pass "$base: double-click opens \"$(xdotool getwindowname "$editor")\" ($geometry); its screenshot holds the 724 x 199 panel pixel for pixel at $px,$py"

    # 4a. the power switch
    local sl st sr sb
    read -r sl st sr sb <<< "$switch_rect"
    before=$shots/$tag-02-editor.png
    # the click toggles Power: from 0 (Glidra, Varnix) to 1, from 1 (Wobbel) to 0
    local power_was power_now
    power_was=$(param_value $power | cut -d' ' -f1)
    power_now=$(awk -v v="$power_was" 'BEGIN { print (v == 0) ? 1 : 0 }')
    xdotool mousemove $(( px + (sl + sr) / 2 )) $(( py + (st + sb) / 2 )) click 1
    sleep 0.2; park_pointer
    wait_change "$before" "$tag-03-switch"
    if [ "$bbox" = same ]; then
        fail "$base: clicking the power switch changed nothing on the panel (screenshot $tag-03-switch.png)"
    elif changed_inside "$bbox" "$switch_rect"; then
        pass "$base: a click on the power switch redraws the switch (changed pixels $bbox inside the switch $switch_rect) and nothing else"
    else
        fail "$base: clicking the power switch changed pixels $bbox, beyond the switch $switch_rect"
    fi
    save_session || fail "$base: Ctrl+S did not rewrite the session file"
    values=$(param_value $power)
    if [ "$values" = "$power_now $power_now" ]; then
        pass "$base: the saved session holds Power = $power_now (plug-in state and Ardour's control; it was $power_was)"
    else
        fail "$base: after the click the saved session holds Power = \"$values\" (plug-in, control), expected $power_now $power_now"
    fi

    # 4b. a knob dragged up
    v0=$(param_value $knob | cut -d' ' -f1)
    local kx=$(( px + knob_x + 40 )) ky=$(( py + 97 )) step
    before=$after
    xdotool mousemove $kx $ky; sleep 0.2
    xdotool mousedown 1; sleep 0.2
    for step in $(seq 1 $DRAG_STEPS); do
        xdotool mousemove $kx $(( ky - DRAG_PIXELS * step / DRAG_STEPS )); sleep 0.05
    done
    sleep 0.2; xdotool mouseup 1
    sleep 0.2; park_pointer
    wait_change "$before" "$tag-04-knob"
    if [ "$bbox" = same ]; then
        fail "$base: dragging knob $knob changed nothing on the panel (screenshot $tag-04-knob.png)"
    elif changed_inside "$bbox" "$knob_rect"; then
        pass "$base: dragging knob $knob up by $DRAG_PIXELS px redraws the knob (changed pixels $bbox inside $knob_rect) and nothing else"
    else
        fail "$base: dragging knob $knob changed pixels $bbox, beyond the knob $knob_rect"
    fi
    save_session || fail "$base: Ctrl+S did not rewrite the session file"
    values=$(param_value $knob)
    v1=$(echo "$values" | cut -d' ' -f1)
    if awk -v a="$v0" -v b="$v1" -v c="$(echo "$values" | cut -d' ' -f2)" -v r=$DRAG_RISE -v t=$DRAG_TOLERANCE \
           'BEGIN { d = b - a; exit !(d > r - t && d < r + t && b == c) }'; then
        pass "$base: the saved session holds parameter $knob = $v1 (was $v0: +$(awk -v a="$v0" -v b="$v1" 'BEGIN { printf "%.4f", b - a }'), the same in Ardour's control)"
    else
        fail "$base: after the drag the saved session holds parameter $knob = \"$values\" (plug-in, control), was $v0; expected about +$DRAG_RISE"
    fi
    # 4c. Control-click: the knob's reset gesture
    before=$after
    xdotool mousemove $kx $ky; sleep 0.2
    xdotool keydown ctrl; sleep 0.1; xdotool click 1; sleep 0.1; xdotool keyup ctrl
    sleep 0.2; park_pointer
    wait_change "$before" "$tag-04-reset"
    save_session || fail "$base: Ctrl+S did not rewrite the session file"
    values=$(param_value $knob)
    if [ "$bbox" != same ] && changed_inside "$bbox" "$knob_rect" &&
       awk -v v="$(echo "$values" | cut -d' ' -f1)" -v c="$(echo "$values" | cut -d' ' -f2)" -v r="$reset" \
           'BEGIN { exit !((v - r) ^ 2 < 1e-12 && v == c) }'; then
        pass "$base: Control-click resets knob $knob: the knob redraws (changed pixels $bbox) and the saved session holds $(echo "$values" | cut -d' ' -f1) (reset value $reset)"
    else
        fail "$base: Control-click on knob $knob: changed pixels \"$bbox\", saved \"$values\" (plug-in, control), expected the reset value $reset"
    fi
    $python -c 'import sys; from PIL import Image; x, y = int(sys.argv[3]), int(sys.argv[4]); Image.open(sys.argv[1]).crop((x, y, x + 724, y + 199)).save(sys.argv[2])' \
        "$after" "$work/expected-$tag.png" $px $py

    # 5. close the editor window and open it again
    if close_editor "$editor"; then
        pass "$base: closing the editor window hides it (Ardour keeps the plug-in's editor open behind it)"
    else
        fail "$base: the editor window did not close"
    fi
    editor=$(open_editor) || { fail "$base: a second double-click opened no editor window"; quit_ardour run1; return; }
    park_pointer
    if at=$(wait_panel "$tag-05-reopened" "$work/expected-$tag.png"); then
        pass "$base: reopened, the editor shows the panel as left (switch and knob included) at $at"
    else
        fail "$base: reopened, the editor does not show the panel as left (screenshot $tag-05-reopened.png; $(mismatch "$shots/$tag-05-reopened.png" "$work/expected-$tag.png" "$editor"))"
    fi
    # leave it open: Ardour remembers open plug-in windows in the session
    save_session || fail "$base: Ctrl+S did not rewrite the session file"
    quit_ardour run1

    # 6. Ardour again on the saved session
    start_ardour run2 || return
    editor=$(wait_window "^Effect: ${effect_name} " 5) && info "$base: Ardour reopened the editor window it had saved as open"
    if [ -z "$editor" ]; then
        show_mixer "$tag-06-mixer" || { fail "$base: after the restart no plug-in entry in the mixer (screenshot $tag-06-mixer.png)"; quit_ardour run2; return; }
        editor=$(open_editor) || { shot "$tag-06-no-editor" > /dev/null
            fail "$base: after the restart no editor window opened (screenshot $tag-06-no-editor.png)"; quit_ardour run2; return; }
    fi
    park_pointer
    if at=$(wait_panel "$tag-06-restarted" "$work/expected-$tag.png"); then
        read -r px py <<< "$at"
        pass "$base: after quitting and restarting Ardour the editor shows the saved state pixel for pixel at $at"
    else
        fail "$base: after the restart the editor does not show the saved state (screenshot $tag-06-restarted.png; $(mismatch "$shots/$tag-06-restarted.png" "$work/expected-$tag.png" "$editor"))"
    fi
    # 7. automation played by Ardour moves the level knob (the host's side of the binding)
    park_pointer
    xdotool key space
    sleep 1.5; before=$(shot "$tag-07-playing-a")
    sleep 1.5; after=$(shot "$tag-07-playing-b")
    park_pointer; xdotool key space
    bbox=$($python "$helper" diff "$before" "$after" $px $py 724 199)
    if [ "$bbox" = same ]; then
        fail "$base: while Ardour plays the automation of parameter $level the panel does not change (screenshots $tag-07-playing-*.png)"
    elif changed_inside "$bbox" "$level_rect"; then
        pass "$base: while Ardour plays the automation of parameter $level the panel follows: its knob turns (changed pixels $bbox inside $level_rect) and nothing else"
    else
        fail "$base: while Ardour plays the automation of parameter $level pixels $bbox change, beyond its knob $level_rect"
    fi
    sleep 1
    close_editor "$editor" || fail "$base: the editor window did not close after the restart"
    quit_ardour run2
    info "$base: GUI check took $(elapsed "$t0")"
}

for plugin in "${plugins[@]}"; do
    check_plugin "$plugin"
done

[ -n "$keep" ] && info "kept screenshots in $shots, logs and sessions in $work"
if [ $failed = 0 ]; then
    checked=""
    for p in "${plugins[@]}"; do
        [[ " ${skipped[*]} " == *" $(basename "$p") "* ]] || checked="$checked $(basename "$p")"
    done
    echo "PASS: every GUI check passed for:${checked:- none}${skipped[*]:+ (skipped, refused by Ardour: ${skipped[*]})}"
    exit 0
fi
echo "FAIL: at least one GUI check failed"
exit 1
