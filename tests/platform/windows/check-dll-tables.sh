#!/bin/sh
# check-dll-tables.sh OBJDUMP DLL...
#
# What the system's loader sees of each plug-in DLL, read from its headers
# with the cross binutils' objdump -p:
# - the machine the objdump is for (pei-i386 for i686, pei-x86-64 for x86_64);
# - exactly two exports, `main` and `VSTPluginMain`;
# - imports from the system's own DLLs only: the compiler's runtime
#   (libstdc++, libgcc, winpthread) is linked in, so the DLL runs on a machine
#   that has none of it.
set -u

objdump=$1
shift

case $(basename "$objdump") in
  i686-*) format=pei-i386 ;;
  x86_64-*) format=pei-x86-64 ;;
  *) echo "cannot tell the machine of $objdump"; exit 2 ;;
esac

system_dlls=" kernel32.dll user32.dll gdi32.dll ole32.dll oleaut32.dll shell32.dll msvcrt.dll advapi32.dll "

passed=0
failed=0
check() {  # check DESCRIPTION EXPECTED ACTUAL
  if [ "$2" = "$3" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $1"
    echo "  expected: $2"
    echo "  actual:   $3"
  fi
}

for dll in "$@"; do
  name=$(basename "$dll")
  if ! headers=$("$objdump" -p "$dll" 2>&1); then
    failed=$((failed + 1))
    echo "FAILED: $name: $headers"
    continue
  fi

  actual_format=$(printf '%s\n' "$headers" | sed -n 's/.*file format \(.*\)$/\1/p' | head -n 1)
  check "$name is a $format image" "$format" "$actual_format"

  # The name table follows "[Ordinal/Name Pointer] Table" up to a blank line.
  exports=$(printf '%s\n' "$headers" |
    sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^[[:space:]]*\[ *[0-9]*\] //p' | sort | tr '\n' ' ')
  check "$name exports main and VSTPluginMain only" "VSTPluginMain main " "$exports"

  imports=$(printf '%s\n' "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort | tr '\n' ' ')
  foreign=""
  for import in $imports; do
    case "$system_dlls" in
      *" $import "*) ;;
      *) foreign="$foreign$import " ;;
    esac
  done
  check "$name imports system DLLs only (it imports: $imports)" "" "$foreign"
  # The DLL needs at least the kernel; an empty list would mean no table was read.
  case " $imports" in
    *" kernel32.dll "*) passed=$((passed + 1)) ;;
    *) failed=$((failed + 1)); echo "FAILED: $name: no import of kernel32.dll found" ;;
  esac
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
