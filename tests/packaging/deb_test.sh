#!/bin/sh
# Builds the Debian package as a distribution would, in a build tree of its
# own configured with TORVANEL_DEB (the distribution's build flags), and
# checks it: lintian must report no error and no warning; unpacked into a
# scratch root, the programs run, the manual pages carry the project's
# version, and the sample disk installed with the documentation works as
# torvanel-command(1)'s example uses it.
# The build is the distribution's: warnings never stop it (-Werror is
# nowhere in its flags), whatever the build tree that runs the test chose.
# Usage: deb_test.sh SOURCE-DIR
set -u
source_dir=$1

fail() { echo "FAIL: $*"; exit 1; }

# The tools are installed by scripts/test-packages.sh (the group packaging),
# never by the test: a missing one fails it, named.
for tool in cmake cpack dpkg-deb gzip dpkg-buildflags:dpkg-dev lintian; do
  command -v "${tool%%:*}" >/dev/null 2>&1 ||
    fail "${tool%%:*} is not installed (scripts/test-packages.sh --install packaging, as root)"
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/torvanel-deb-XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT
build=$scratch/build

cmake -S "$source_dir" -B "$build" -DTORVANEL_DEB=ON -DTORVANEL_TESTS=OFF >"$scratch/build.log" 2>&1 &&
  cmake --build "$build" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" -v >>"$scratch/build.log" 2>&1 ||
  { cat "$scratch/build.log"; fail "the package build"; }
# (The distribution's own -Werror=format-security is its choice.)
grep -qE -- '-Werror( |$)' "$scratch/build.log" &&
  fail "the package build has warnings as errors: $(grep -m 1 -E -- '-Werror( |$)' "$scratch/build.log")"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; fail "cpack -G DEB"; }
deb=$(ls "$scratch"/out/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no .deb made"

# Every tag lintian has, info included, is shown; errors and warnings fail.
echo "lintian $(basename "$deb"):"
lintian --display-info --fail-on error,warning "$deb"
status=$?
[ "$status" = 0 ] || fail "lintian reports errors or warnings (status $status)"

[ "$(dpkg-deb -f "$deb" Package)" = torvanel-menu ] || fail "package name"
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "no maintainer"
[ -n "$(dpkg-deb -f "$deb" Description)" ] || fail "no description"

root=$scratch/root
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x"
doc=$root/usr/share/doc/torvanel-menu
for file in copyright changelog.gz making-a-disk.md examples/disk/SCREEN.PIX examples/disk/EXTRACT.SH; do
  [ -f "$doc/$file" ] || fail "usr/share/doc/torvanel-menu/$file is not in the package"
done

version=""
for program in torvanel-menu torvanel-pix torvanel-command; do
  [ -x "$root/usr/bin/$program" ] || fail "$program not installed in /usr/bin"
  out=$("$root/usr/bin/$program" --version) || fail "$program --version"
  first=${out%%
*}
  case $first in "$program (Torvanel menu) "*) ;; *) fail "$program --version said: $first" ;; esac
  version=${first##* }
  page=$root/usr/share/man/man1/$program.1.gz
  [ -f "$page" ] || fail "$program.1.gz not installed"
  gzip -dc "$page" | head -n 1 | grep -qF "\"$program $version\"" ||
    fail "$program.1 does not carry version $version: $(gzip -dc "$page" | head -n 1)"
done

# torvanel-command(1)'s example, with the package's paths: a copy of the
# installed sample disk, and item 3's command run as the menu runs it.
gzip -dc "$root/usr/share/man/man1/torvanel-command.1.gz" |
  grep -qF 'cp \-R /usr/share/doc/torvanel-menu/examples/disk ~/disk' ||
  fail "torvanel-command(1) does not copy the sample disk from where the package puts it"
cp -R "$doc/examples/disk" "$scratch/disk" || fail "cannot copy the sample disk"
(cd "$scratch/disk" && "$root/usr/bin/torvanel-command" /C '3 c:\glyphs') >"$scratch/extract.log" 2>&1 ||
  { cat "$scratch/extract.log"; fail "item 3's command from the packaged sample disk"; }
for file in GLYPHS.EXE README.TXT SCRIPT.FNT; do
  [ -f "$scratch/disk/drives/c/glyphs/$file" ] || fail "$file was not extracted from the packaged sample disk"
done
echo "package $(basename "$deb") is lintian clean, unpacks and runs"
