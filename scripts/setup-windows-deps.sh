#!/usr/bin/env bash
# Installs what the Windows cross builds and their tests need, only when
# something is missing: the posix-thread MinGW-w64 compilers for i686 and
# x86_64 (not the win32-thread ones, which lack std::mutex and would take over
# the unsuffixed compiler names), GoogleTest's sources, and Wine for 64-bit
# and, through Debian's i386 architecture, 32-bit programs.
# Quiet: one line per group of packages it installed.
set -euo pipefail
source "$(dirname "$0")/install-missing.sh"

# An entry ending in ":" names the group of the packages after it.
packages=(
  "build tools:"
  cmake googletest
  "MinGW-w64 cross compilers:"
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix
  "Wine:"
  wine wine64 wine32:i386
)

find_missing "${packages[@]}"
((${#missing[@]})) || exit 0

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  as_root dpkg --add-architecture i386
  echo "Added Debian's i386 architecture (for 32-bit Wine)"
fi
install_missing --no-install-recommends
