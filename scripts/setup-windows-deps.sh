#!/usr/bin/env bash
# Installs what the Windows cross builds and their tests need, only when
# something is missing: the posix-thread MinGW-w64 compilers for i686 and
# x86_64 (not the win32-thread ones, which lack std::mutex and would take over
# the unsuffixed compiler names), GoogleTest's sources, and Wine for 64-bit
# and, through Debian's i386 architecture, 32-bit programs.
set -euo pipefail

packages=(
  cmake googletest
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix
  wine wine64 wine32:i386
)

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
((${#missing[@]})) || exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo_cmd[@]}" dpkg --add-architecture i386
fi
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
