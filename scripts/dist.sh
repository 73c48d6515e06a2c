#!/usr/bin/env bash
# dist.sh [--no-build]
#
# Packs the plug-ins for users: one zip per platform in dist/,
#   zeltavox-<version>-linux-x86_64.zip   Glidra.so, Varnix.so, Wobbel.so and the LV2
#                                         bundles lv2/Glidra.lv2, lv2/Varnix.lv2, lv2/Wobbel.lv2
#   zeltavox-<version>-win32.zip          Glidra.dll, Varnix.dll, Wobbel.dll (32-bit hosts)
#   zeltavox-<version>-win64.zip          the same for 64-bit hosts
# each with an install note and the licence. Builds the Linux release
# (build/) and the Windows cross builds (build-win32/, build-win64/) first,
# unless --no-build says they are built already. The libraries are packed
# without their symbol tables.
set -euo pipefail
cd "$(dirname "$0")/.."

build=1
[ "${1:-}" = "--no-build" ] && build=0

version=$(sed -n 's/^project(Zeltavox VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "no version in CMakeLists.txt" >&2; exit 1; }

if ((build)); then
  scripts/setup-deps.sh
  scripts/setup-windows-deps.sh
  cmake --preset default >/dev/null
  cmake --build --preset default -j "${ZELTA_JOBS:-2}"
  scripts/build-windows.sh win32 win64
fi

staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
mkdir -p dist

write_note() {  # write_note PLATFORM FILE
  case $1 in
    linux-x86_64)
      cat >"$2" <<'NOTE'
Zeltavox plug-ins for Linux (x86_64)
====================================

Glidra.so (Zelta Sweeper), Varnix.so (Zelta Phaser) and Wobbel.so (Zelta Tremolo)
are audio-effect plug-ins for hosts of the VST 2 plug-in interface.

The folder lv2/ holds the same three effects, with the same panels, as LV2
plug-ins (Glidra.lv2, Varnix.lv2, Wobbel.lv2): the kind Ardour, Audacity,
Qtractor, Carla and jalv prefer, and the one to use in Ardour and Audacity
(they do not load Wobbel's VST 2 build).

Installing for yourself (hosts look in ~/.vst and ~/.lv2):

    mkdir -p ~/.vst ~/.lv2 && cp *.so ~/.vst/ && cp -r lv2/*.lv2 ~/.lv2/

or for every user of the machine:

    sudo mkdir -p /usr/local/lib/vst /usr/local/lib/lv2
    sudo cp *.so /usr/local/lib/vst/ && sudo cp -r lv2/*.lv2 /usr/local/lib/lv2/

Then let the host rescan its plug-ins. They appear under the vendor "Zeltavox".
Ardour 7 scans VST 2 plug-ins only in the folders of its "Linux VST2 path"
(Preferences > Plugins > VST); its LV2 plug-ins it finds in ~/.lv2 and
/usr/local/lib/lv2 by itself.
NOTE
      ;;
    win32 | win64)
      local bits=64
      [ "$1" = win32 ] && bits=32
      # Windows editors expect CR LF line ends.
      sed 's/$/\r/' >"$2" <<NOTE
Zeltavox plug-ins for Windows (${bits}-bit)
=======================================

Glidra.dll (Zelta Sweeper), Varnix.dll (Zelta Phaser) and Wobbel.dll (Zelta
Tremolo) are audio-effect plug-ins for hosts of the VST 2 plug-in interface.
These are the ${bits}-bit builds: they load in ${bits}-bit hosts only (the other
package holds the builds for $((96 - bits))-bit hosts).

Installing: copy the three .dll files into the folder your host scans for such
plug-ins (your host's plug-in settings name it; C:\\Program Files\\VSTPlugins
is a common choice), then let the host rescan its plug-ins. They appear under
the vendor "Zeltavox". Nothing else needs installing: the DLLs use only
Windows' own system libraries.
NOTE
      ;;
  esac
}

pack() {  # pack PLATFORM STRIP SUFFIX BUILD_DIR
  local platform=$1 strip=$2 suffix=$3 from=$4
  local name="zeltavox-$version-$platform"
  local dir="$staging/$name"
  mkdir -p "$dir"
  for plugin in Glidra Varnix Wobbel; do
    local library="$from/vst/$plugin$suffix"
    [ -f "$library" ] || { echo "missing $library: build it first" >&2; exit 1; }
    "$strip" --strip-unneeded -o "$dir/$plugin$suffix" "$library"
  done
  if [ "$platform" = linux-x86_64 ]; then
    # The LV2 bundles, their binaries stripped like the others.
    for bundle in "$from"/lv2/*.lv2; do
      [ -d "$bundle" ] || { echo "missing $from/lv2 bundles: build them first" >&2; exit 1; }
      local target="$dir/lv2/$(basename "$bundle")"
      mkdir -p "$target"
      cp "$bundle"/*.ttl "$target/"
      for binary in "$bundle"/*.so; do "$strip" --strip-unneeded -o "$target/$(basename "$binary")" "$binary"; done
    done
  fi
  write_note "$platform" "$dir/INSTALL.txt"
  cp LICENSE "$dir/LICENSE.txt"
  rm -f "dist/$name.zip"
  (cd "$staging" && cmake -E tar cf "$OLDPWD/dist/$name.zip" --format=zip "$name")
  echo "dist/$name.zip"
}

pack linux-x86_64 strip .so build
pack win32 i686-w64-mingw32-strip .dll build-win32
pack win64 x86_64-w64-mingw32-strip .dll build-win64
