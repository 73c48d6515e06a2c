#!/usr/bin/env bash
# Checks one built LV2 bundle as a packager would:
#   check-bundle.sh <bundle directory> <audio binary> <panel binary>
# its Turtle files pass lv2_validate (lv2-dev, with sordi's sord_validate),
# each binary exports only its one entry symbol, and the audio binary does
# not depend on X11.
set -u
bundle=$1
dsp=$bundle/$2
ui=$bundle/$3
status=0

if ! command -v lv2_validate >/dev/null || ! command -v sord_validate >/dev/null; then
  echo "check-bundle: lv2_validate needs the Debian packages lv2-dev and sordi (scripts/setup-deps.sh)" >&2
  exit 1
fi
report=$(lv2_validate "$bundle"/*.ttl 2>&1)
if [ $? -ne 0 ] || ! grep -q "Found 0 errors" <<<"$report"; then
  echo "$report" >&2
  echo "check-bundle: lv2_validate failed on $bundle" >&2
  status=1
fi

exports() { nm -D --defined-only "$1" | awk 'NF == 3 { print $3 }' | sort | tr '\n' ' '; }
for pair in "$dsp:lv2_descriptor " "$ui:lv2ui_descriptor "; do
  file=${pair%%:*}
  want=${pair#*:}
  got=$(exports "$file")
  if [ "$got" != "$want" ]; then
    echo "check-bundle: $file exports '$got', expected '$want'" >&2
    status=1
  fi
done

if readelf -d "$dsp" | grep -q 'NEEDED.*libX11'; then
  echo "check-bundle: $dsp links X11" >&2
  status=1
fi
exit $status
