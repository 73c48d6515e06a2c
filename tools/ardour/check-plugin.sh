#!/bin/bash
# Manual check: load Zeltavox plug-ins into Ardour 7 (Debian's package) headlessly,
# the way a user's Ardour finds, inserts, automates, renders and exports them.
#
#   tools/ardour/check-plugin.sh [options] PLUGIN [[options] PLUGIN ...]
#
# PLUGIN is a VST 2 library (build/vst/Glidra.so) or an LV2 bundle
# (build/lv2/Glidra.lv2); Ardour finds the first kind through its VST scanner
# and LXVST_PATH, the second through LV2_PATH.
#
# Options apply to the plug-ins named after them:
#   --name NAME      expected effect name   (default from the file or bundle name: Glidra, Varnix, Wobbel)
#   --vendor TEXT    expected vendor string (default Zeltavox)
#   --on VALUE       Power value with the effect running (default 0, Wobbel 1)
#   --bypass VALUE   Power value that bypasses the effect (default 1, Wobbel 0)
# Global options:
#   --keep           keep the temporary folder (sessions, renders, exports) and print its path
#   --trace          also run the session step under gdb and list every call Ardour makes
#                    into the plug-in's dispatcher and every call the plug-in makes back
#   --valgrind       also run the session step under valgrind's memcheck (about a minute a
#                    plug-in) and fail on any error whose stack passes through the plug-in
#
# Nothing in the user's home is used or changed: Ardour's configuration and plug-in
# cache live in a temporary folder (XDG_CONFIG_HOME, XDG_CACHE_HOME) and Ardour
# looks for Linux VST plug-ins only in a temporary folder holding copies of the
# given files (LXVST_PATH), for LV2 plug-ins only in one holding copies of the
# given bundles (LV2_PATH). Prints PASS/FAIL/INFO lines; exits 1 if anything failed.

set -u

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
ardour_lib=${ARDOUR_LIB_DIR:-/usr/lib/ardour7}
luasession=$ardour_lib/luasession
scanner=$ardour_lib/ardour-vst-scanner
reload_attempts=5

die() { echo "FAIL: $*"; exit 1; }

[ -x "$luasession" ] || die "Ardour 7 is not installed ($luasession missing): apt-get install ardour"
[ -x "$scanner" ] || die "Ardour's VST scanner $scanner is missing"

# --- arguments ---------------------------------------------------------------
name=""; vendor="Zeltavox"; on=""; bypass=""; keep=0; trace=0; memcheck=0
plugins=(); names=(); vendors=(); ons=(); bypasses=()
while [ $# -gt 0 ]; do
    case "$1" in
        --name) name=$2; shift 2 ;;
        --vendor) vendor=$2; shift 2 ;;
        --on) on=$2; shift 2 ;;
        --bypass) bypass=$2; shift 2 ;;
        --keep) keep=1; shift ;;
        --trace) trace=1; shift ;;
        --valgrind) memcheck=1; shift ;;
        -h|--help) sed -n '2,28p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        -*) die "unknown option $1" ;;
        *)
            [ -f "$1" ] || { [ -d "$1" ] && [[ "$1" == *.lv2 || "$1" == *.lv2/ ]]; } ||
                die "no such plug-in file or LV2 bundle: $1"
            base=$(basename "$1"); base=${base%.so}; base=${base%.lv2}
            expect=$name; expect_on=$on; expect_bypass=$bypass
            case "$base" in
                Glidra) : "${expect:=Zelta Sweeper}" ;;
                Varnix) : "${expect:=Zelta Phaser}" ;;
                Wobbel) : "${expect:=Zelta Tremolo}"; : "${expect_on:=1}"; : "${expect_bypass:=0}" ;;
            esac
            [ -n "$expect" ] || die "don't know which effect name $1 should report: pass --name NAME before it"
            plugins+=("$(cd "$(dirname "$1")" && pwd)/$(basename "$1")")
            names+=("$expect"); vendors+=("$vendor")
            ons+=("${expect_on:-0}"); bypasses+=("${expect_bypass:-1}")
            name=""; on=""; bypass=""
            shift ;;
    esac
done
[ ${#plugins[@]} -gt 0 ] || die "usage: $0 [--name NAME] [--vendor TEXT] [--on V] [--bypass V] [--keep] [--trace] PLUGIN.so ..."

# --- a private Ardour environment --------------------------------------------
work=$(mktemp -d /tmp/zelta-ardour.XXXXXX)
if [ $keep = 0 ]; then trap 'rm -rf "$work"' EXIT; fi
mkdir -p "$work/vst" "$work/lv2" "$work/config/ardour7/export" "$work/cache"

export LD_LIBRARY_PATH=$ardour_lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
export ARDOUR_DATA_PATH=/usr/share/ardour7 ARDOUR_CONFIG_PATH=/etc/ardour7 ARDOUR_DLL_PATH=$ardour_lib
export VAMP_PATH=$ardour_lib/vamp
export XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache
export LXVST_PATH=$work/vst LV2_PATH=$work/lv2
unset VST_PATH

# An export preset of our own around Ardour's "BWAV 32float Export" format
# (32-bit float, no dither, no normalising), so that the exported file can be
# compared with the renders sample by sample. check_plugin.lua asks for it by its id.
cat > "$work/config/ardour7/export/zelta-check.preset" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<ExportPreset id="7a2b0c1e-5f0d-4c39-9c4e-6c5a7d2f9e11" name="Zelta check float WAV">
  <ExportFormat id="20b4ab09-6452-4cb3-bd66-b921cdbd2942"/>
  <ExportFilename>
    <Folder relative="1" path="export"/>
    <Field name="label" enabled="1"/>
    <Field name="session" enabled="0"/>
    <Field name="snapshot" enabled="0"/>
    <Field name="timespan" enabled="0"/>
    <Field name="revision" enabled="0"/>
    <Field name="time" enabled="0" value="T_None"/>
    <Field name="date" enabled="0" value="D_None"/>
  </ExportFilename>
</ExportPreset>
EOF

failed=0
now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f s", b - a }'; }

# Show the Lua script's result lines as they are and Ardour's own messages
# indented, leaving out its routine start-up chatter.
show() {
    grep -v -e '^MIDI Clock in new MIDI buffer' -e '^MTC in new MIDI buffer' -e '^Butler drops pool trash' \
            -e '^\[WARNING\]: Falling back to Reasonable Synth' -e '^lua/unknown direct dispatch' \
            -e '^RESULT: ' |
        sed -e '/^\(PASS\|FAIL\|INFO\): /!s/^/    ardour| /'
}

echo "INFO: $("$luasession" --version 2>&1 | head -1), private folder $work"

# --- 1. Ardour's VST scanner ---------------------------------------------------
# Ardour runs this scanner in a child process for every new plug-in file it finds
# (Preferences > Plugins > Scan for Plugins); the session step then reads the cache
# the scanner wrote, exactly as Ardour does at start-up.
# LV2 bundles need no scanner: Ardour reads their Turtle files through lilv.
is_bundle() { [ -d "$1" ]; }
# An LV2 plug-in is known to Ardour by its URI, read from the bundle's manifest.
bundle_uri() { sed -n 's/^<\(urn:[^>]*\)>$/\1/p' "$1/manifest.ttl" | head -1; }

for i in "${!plugins[@]}"; do
    src=${plugins[$i]}
    if is_bundle "$src"; then
        copy=$work/lv2/$(basename "$src")
        [ -e "$copy" ] && die "two bundles named $(basename "$src")"
        cp -r "$src" "$copy"
        echo "INFO: LV2 bundle $(basename "$src") copied into LV2_PATH ($(bundle_uri "$copy"))"
        continue
    fi
    copy=$work/vst/$(basename "$src")
    [ -e "$copy" ] && die "two plug-ins named $(basename "$src")"
    cp "$src" "$copy"
    # The scanner stamps its cache entry with the plug-in's modification time cut
    # to whole seconds, and Ardour treats an entry older than the file as stale;
    # a copy made within the current second would never count as scanned.
    touch -d "@$(( $(date +%s) - 60 ))" "$copy"
    t0=$(now)
    out=$("$scanner" -v -f "$copy" 2>&1); rc=$?
    took=$(elapsed "$t0")
    echo "$out" | grep -e '^\[' | sed 's/^/    scanner| /'
    info=$(echo "$out" | grep -o '<VST2Info [^>]*>' | head -1)
    if [ $rc -ne 0 ] || [ -z "$info" ] || echo "$out" | grep -q '^\[\(ERROR\|WARNING\)\]'; then
        echo "FAIL: Ardour's VST scanner rejected $(basename "$src") (exit $rc, $took)"
        failed=1
    else
        echo "PASS: Ardour's VST scanner indexed $(basename "$src") in $took"
        echo "INFO: scanner cache entry: ${info#<VST2Info }" | sed 's/>$//'
    fi
done

# --- 2. session checks, one session per plug-in --------------------------------
run_lua() {  # mode session plugin name vendor on bypass
    "$luasession" "$here/check_plugin.lua" "$@" 2>&1
}

# The session step once more under memcheck. The sanitizer runtime cannot be
# preloaded instead: Ardour 7.3's tools then hang in their locale set-up.
check_memory() {  # plugin-copy plugin-copy name vendor on bypass
    local copy=$1 base log out rc t0 ours
    shift
    base=$(basename "$copy" .so)
    if ! command -v valgrind > /dev/null; then
        echo "INFO: memcheck skipped: valgrind is not installed (apt-get install valgrind)"
        return 0
    fi
    log=$work/memcheck-$base.log
    t0=$(now)
    out=$(valgrind --tool=memcheck --error-limit=no --num-callers=40 --log-file="$log" \
              "$luasession" "$here/check_plugin.lua" build "$work/memcheck-$base" "$@" 2>&1); rc=$?
    if [ $rc -ne 0 ] || ! echo "$out" | grep -q '^RESULT: 0 failed'; then
        echo "$out" | show
        echo "FAIL: the session step under valgrind failed for $base.so (exit $rc, $(elapsed "$t0"))"
        return 1
    fi
    # memcheck reports are paragraphs; keep those whose stack passes through the plug-in
    ours=$(sed 's/^==[0-9]*== \{0,1\}//' "$log" | awk -v so="$base.so" 'BEGIN { RS = "" } index($0, so) && /(at|by) 0x/ { print; print "" }')
    echo "INFO: memcheck: $(grep -o 'ERROR SUMMARY: [0-9]* errors from [0-9]* contexts' "$log" | tail -1) in the whole process ($(elapsed "$t0"))"
    if [ -n "$ours" ]; then
        echo "FAIL: memcheck found errors inside $base.so:"
        echo "$ours" | head -60 | sed 's/^/    valgrind| /'
        return 1
    fi
    echo "PASS: memcheck found no error inside $base.so while Ardour loaded, listed, changed, bounced and saved it"
    return 0
}

for i in "${!plugins[@]}"; do
    if is_bundle "${plugins[$i]}"; then
        copy=$work/lv2/$(basename "${plugins[$i]}")
        session=$work/session-lv2-$(basename "$copy" .lv2)
        args=("$(bundle_uri "$copy")" "${names[$i]}" "${vendors[$i]}" "${ons[$i]}" "${bypasses[$i]}")
    else
        copy=$work/vst/$(basename "${plugins[$i]}")
        session=$work/session-$(basename "$copy" .so)
        args=("$copy" "${names[$i]}" "${vendors[$i]}" "${ons[$i]}" "${bypasses[$i]}")
    fi
    echo "INFO: ---- $(basename "$copy"): expecting \"${names[$i]}\" by \"${vendors[$i]}\", Power ${ons[$i]} = on, ${bypasses[$i]} = bypass"

    t0=$(now)
    out=$(run_lua build "$session" "${args[@]}"); rc=$?
    echo "$out" | show
    if [ $rc -ne 0 ] || ! echo "$out" | grep -q '^RESULT: 0 failed'; then
        [ $rc -ge 128 ] && echo "FAIL: Ardour died from signal $((rc - 128)) while working with $(basename "$copy")"
        echo "FAIL: session step for $(basename "$copy") (exit $rc, $(elapsed "$t0"))"
        failed=1
        continue
    fi
    echo "INFO: session step took $(elapsed "$t0")"

    for attempt in $(seq 1 $reload_attempts); do
        t0=$(now)
        out=$(run_lua reload "$session" "${args[@]}"); rc=$?
        if [ $rc -lt 128 ]; then break; fi
        echo "INFO: Ardour died from signal $((rc - 128)) in the reload/export step (attempt $attempt of $reload_attempts);" \
             "Ardour 7.3's headless export does so now and then even without any plug-in"
        echo "$out" | tail -3 | sed 's/^/    ardour| /'
        rm -rf "$session/export"
    done
    echo "$out" | show
    if [ $rc -ne 0 ] || ! echo "$out" | grep -q '^RESULT: 0 failed'; then
        echo "FAIL: reload and export step for $(basename "$copy") (exit $rc, $(elapsed "$t0"))"
        failed=1
    else
        echo "INFO: reload and export step took $(elapsed "$t0")"
    fi

    if [ $memcheck = 1 ]; then
        check_memory "$copy" "${args[@]}" || failed=1
    fi

    if [ $trace = 1 ]; then
        "$here/trace-calls.sh" "$repo" "$luasession" "$here/check_plugin.lua" "$work/trace-$(basename "$copy" .so)" "${args[@]}"
    fi
done

if [ $keep = 1 ]; then echo "INFO: kept $work"; fi
if [ $failed = 0 ]; then
    echo "PASS: every check passed for: $(for p in "${plugins[@]}"; do printf '%s ' "$(basename "$p")"; done)"
    exit 0
fi
echo "FAIL: at least one check failed"
exit 1
