#!/bin/sh
# The Windows programs are linked statically: they import nothing but
# KERNEL32 (the console API is part of it) and msvcrt, which every Windows
# has, so no runtime DLL needs installing beside them.
#   imports.sh OBJDUMP PROGRAM.exe...
objdump=$1
shift
status=0
for program in "$@"; do
  if ! dlls=$("$objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p'); then
    echo "FAIL: $objdump cannot read $program"
    status=1
    continue
  fi
  others=$(printf '%s\n' "$dlls" | grep -viE '^(KERNEL32|msvcrt)\.dll$')
  if [ -n "$others" ] || ! printf '%s\n' "$dlls" | grep -qix 'KERNEL32.dll'; then
    echo "FAIL: $(basename "$program") imports: $(printf '%s\n' "$dlls" | tr '\n' ' ')"
    status=1
  else
    echo "PASS: $(basename "$program") imports $(printf '%s\n' "$dlls" | tr '\n' ' ')"
  fi
done
exit $status
