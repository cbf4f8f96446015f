#!/bin/sh
# Extracts one program of this disk:
#
#   EXTRACT.SH NAME ARCHIVE DESTINATION
#
# DESTINATION is a DOS drive and directory such as c:\glyphs. The drives are
# directories beside this file: c:\glyphs is drives/c/glyphs, a path without
# a drive letter lies on drive c, and a path that climbs with .. is refused,
# so nothing is ever written outside the disk's directory.

if [ "$#" -ne 3 ]; then
  printf '%s\n' "Usage: EXTRACT.SH NAME ARCHIVE DESTINATION" >&2
  exit 1
fi
name=$1
archive=$2
destination=$3
disk=$(CDPATH='' cd -- "$(dirname -- "$0")" && pwd -P) || exit 1

lower='abcdefghijklmnopqrstuvwxyz'
upper='ABCDEFGHIJKLMNOPQRSTUVWXYZ'
case $destination in
  [A-Za-z]:*)
    letter=${destination%"${destination#?}"}
    drive=$(printf '%s' "$letter" | tr "$upper" "$lower")
    rest=${destination#??}
    ;;
  *)
    drive=c
    rest=$destination
    ;;
esac
# shellcheck disable=SC1003 # the backslash, not a quote
rest=$(printf '%s' "$rest" | tr '\\' '/')

case /$rest/ in
  */../*)
    printf '%s\n' "Cannot extract to $destination: the path may not contain .." >&2
    exit 1
    ;;
esac

# drives/c/glyphs, with repeated and trailing slashes taken out.
place=$(printf '%s' "drives/$drive/$rest" | sed -e 's://*:/:g' -e 's:/$::')
target=$disk/$place

printf '%s\n' "$name: extracting $archive to $destination"
if ! mkdir -p -- "$target"; then
  printf '%s\n' "Cannot make the directory $place" >&2
  exit 1
fi
if ! tar -x -f "$disk/$archive" -C "$target"; then
  printf '%s\n' "Cannot extract $archive" >&2
  exit 1
fi
listing=$(tar -t -f "$disk/$archive") || exit 1
printf '%s\n' "$listing" | sed -e 's/^/  /'
count=$(printf '%s\n' "$listing" | wc -l | tr -d ' ')
printf '%s\n' "$count files written to $place beside the menu."
