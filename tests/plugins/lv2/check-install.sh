#!/usr/bin/env bash
# Installs the build as a user would, both ways, into a scratch folder:
#   check-install.sh <build directory>
# system-wide (`cmake --install`, here with a scratch prefix) must give
# <prefix>/lib/vst/*.so and <prefix>/lib/lv2/*.lv2, the per-user component
# ~/.vst and ~/.lv2 (with a scratch HOME), and nothing else; lilv must find
# the three plug-ins in each installed LV2 folder.
set -u
build=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/zelta-install.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
status=0
fail() { echo "check-install: $*" >&2; status=1; }

expected_files() {  # expected_files VST_DIR LV2_DIR
  for p in Glidra Varnix Wobbel; do echo "$1/$p.so"; done
  for p in glidra:Glidra varnix:Varnix wobbel:Wobbel; do
    stem=${p%%:*} name=${p#*:}
    echo "$2/$name.lv2/$stem.so" "$2/$name.lv2/${stem}_ui.so" "$2/$name.lv2/manifest.ttl" "$2/$name.lv2/$name.ttl"
    [ "$name" = Varnix ] && echo "$2/$name.lv2/presets.ttl"
  done | tr ' ' '\n'
}

check_tree() {  # check_tree ROOT VST_DIR LV2_DIR
  diff <(expected_files "$2" "$3" | sort) <(cd "$1" && find . -type f | sed 's|^\./||' | sort) >&2 ||
    fail "installed files under $1 differ from the expected list (< expected, > installed)"
  found=$(LV2_PATH="$1/$3" lv2ls 2>/dev/null | sort | tr '\n' ' ')
  [ "$found" = "urn:zeltavox:glidra urn:zeltavox:varnix urn:zeltavox:wobbel " ] ||
    fail "lv2ls in $1/$3 finds '$found'"
}

mkdir -p "$scratch/prefix" "$scratch/home"
HOME="$scratch/home" cmake --install "$build" --prefix "$scratch/prefix" >/dev/null || fail "system install failed"
check_tree "$scratch/prefix" lib/vst lib/lv2
[ -z "$(ls -A "$scratch/home")" ] || fail "the system install wrote into HOME"

HOME="$scratch/home" cmake --install "$build" --component user >/dev/null || fail "user install failed"
check_tree "$scratch/home" .vst .lv2
exit $status
