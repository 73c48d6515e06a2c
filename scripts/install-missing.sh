# Sourced by the set-up scripts: installs the Debian packages of a grouped
# list that are not installed yet, quietly. apt's and dpkg's own output goes to
# a log that is shown only when they fail; what was installed is reported as
# one line per group.
#
# A list is a bash array whose entries ending in ":" name the group of the
# packages after them, e.g. ("build tools:" cmake pkg-config "X11:" libx11-dev).

# find_missing ENTRY... : sets missing (the packages not installed yet) and
# missing_by_group (one "GROUP: PACKAGES" line per group that has any).
find_missing() {
  local entry group="packages" pending=()
  missing=()
  missing_by_group=()
  for entry in "$@" "end:"; do
    if [[ $entry == *: ]]; then
      ((${#pending[@]})) && missing_by_group+=("$group: ${pending[*]}")
      group=${entry%:}
      pending=()
    elif ! dpkg-query -W -f='${Status}' "$entry" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$entry")
      pending+=("$entry")
    fi
  done
}

# as_root COMMAND... : runs a command as root, through sudo unless we are root.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# install_missing [APT-GET-OPTION...] : installs what find_missing found and
# prints "Installed GROUP: PACKAGES" per group. sudo resets the environment, so
# the non-interactive front end goes through env.
install_missing() {
  ((${#missing[@]})) || return 0
  local log line
  log=$(mktemp)
  if ! { as_root apt-get update -q &&
         as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$@" "${missing[@]}"; } > "$log" 2>&1; then
    echo "Installing ${missing[*]} failed; the end of apt-get's output:" >&2
    tail -n 40 "$log" >&2
    rm -f "$log"
    return 1
  fi
  rm -f "$log"
  for line in "${missing_by_group[@]}"; do
    echo "Installed $line"
  done
}
