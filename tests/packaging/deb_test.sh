#!/bin/sh
# Builds the Debian package from an existing build tree, unpacks it into a
# scratch root and runs the programs from there.
# Usage: deb_test.sh BUILD-DIR
set -u
build=$1
for tool in cpack dpkg-deb; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed"; exit 77; }
done
scratch=$(mktemp -d "${TMPDIR:-/tmp}/torvanel-deb-XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT

fail() { echo "FAIL: $*"; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; fail "cpack -G DEB"; }
deb=$(ls "$scratch"/out/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no .deb made"

[ "$(dpkg-deb -f "$deb" Package)" = torvanel-menu ] || fail "package name"
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "no maintainer"
[ -n "$(dpkg-deb -f "$deb" Description)" ] || fail "no description"

root="$scratch/root"
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x"

for program in torvanel-menu torvanel-pix torvanel-command; do
  [ -x "$root/usr/bin/$program" ] || fail "$program not installed in /usr/bin"
  [ -f "$root/usr/share/man/man1/$program.1" ] || fail "$program.1 not installed"
done
out=$("$root/usr/bin/torvanel-menu" --version) || fail "torvanel-menu --version"
case $out in "torvanel-menu "*) ;; *) fail "torvanel-menu --version said: $out" ;; esac
out=$("$root/usr/bin/torvanel-pix" --version) || fail "torvanel-pix --version"
case $out in "torvanel-pix "*) ;; *) fail "torvanel-pix --version said: $out" ;; esac
out=$("$root/usr/bin/torvanel-command" --version) || fail "torvanel-command --version"
case $out in "torvanel-command "*) ;; *) fail "torvanel-command --version said: $out" ;; esac
echo "package $(basename "$deb") unpacks and runs"
