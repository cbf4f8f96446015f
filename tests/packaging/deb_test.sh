#!/bin/sh
# Builds the Debian package as a distribution would, in a build tree of its
# own configured with TORVANEL_DEB (the distribution's build flags), and
# checks it: lintian must report no error and no warning; a second build in
# another tree, under another umask, gives the very same package (its time
# stamps come from the last commit); where git refuses the checkout, the
# package is not made, saying why, unless the date is given; unpacked into
# a scratch root, the programs run, the manual pages carry the project's
# version and the changelog's date, every link of the installed documents
# resolves, the files the guide to making a disk points to are there, the
# sample disk installed
# with the documentation works as torvanel-command(1)'s example uses it,
# check-disk finds it ready and to-png draws its picture.
# The build is the distribution's: warnings never stop it (-Werror is
# nowhere in its flags), whatever the build tree that runs the test chose.
# Usage: deb_test.sh SOURCE-DIR
set -u
source_dir=$1

fail() { echo "FAIL: $*"; exit 1; }

# The tools are installed by scripts/test-packages.sh (the groups packaging
# and pix), never by the test: a missing one fails it, named.
for tool in cmake cpack dpkg-deb gzip dpkg-buildflags:dpkg-dev lintian; do
  command -v "${tool%%:*}" >/dev/null 2>&1 ||
    fail "${tool%%:*} is not installed (scripts/test-packages.sh --install packaging, as root)"
done
[ -f /usr/include/ansilove.h ] ||
  fail "libansilove-dev is not installed (scripts/test-packages.sh --install pix, as root)"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/torvanel-deb-XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT
build=$scratch/build

# build_package DIR UMASK: the package built in the tree DIR, all of it
# under UMASK; its path in $made.
build_package() {
  local tree=$1
  umask "$2"
  cmake -S "$source_dir" -B "$tree" -DTORVANEL_DEB=ON -DTORVANEL_TESTS=OFF -DTORVANEL_PNG=ON \
    >"$scratch/build.log" 2>&1 &&
    cmake --build "$tree" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" -v >>"$scratch/build.log" 2>&1 ||
    { cat "$scratch/build.log"; fail "the package build in $tree"; }
  # (The distribution's own -Werror=format-security is its choice.)
  grep -qE -- '-Werror( |$)' "$scratch/build.log" &&
    fail "the package build has warnings as errors: $(grep -m 1 -E -- '-Werror( |$)' "$scratch/build.log")"
  cpack -G DEB --config "$tree/CPackConfig.cmake" -B "$tree/out" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log"; fail "cpack -G DEB"; }
  made=$(ls "$tree"/out/*.deb 2>/dev/null | head -n 1)
  [ -n "$made" ] || fail "no .deb made in $tree"
}
build_package "$build" 0022
deb=$made

# Reproducible: built again from nothing, in another tree, by a builder
# whose umask lets the group write, the package is the same to the byte.
build_package "$scratch/again" 0002
again=$made
umask 0022
first_sum=$(sha256sum <"$deb") second_sum=$(sha256sum <"$again")
echo "two builds of $(basename "$deb"), under umask 0022 and 0002: ${first_sum%% *} and ${second_sum%% *}"
[ "$first_sum" = "$second_sum" ] ||
  fail "two builds from the same sources give different packages: $(ar tv "$deb"; ar tv "$again")"

# Where git refuses the checkout (owned by another user, as in a container
# or a build under sudo; here a git that refuses as that git does), the
# date cannot be had: the package is not made, and cpack says why; given
# the date, it is the same package again.
if [ -e "$source_dir/.git" ]; then
  mkdir "$scratch/refusing"
  printf '#!/bin/sh\necho "fatal: detected dubious ownership in repository at %s" >&2\nexit 128\n' \
    "'$source_dir'" >"$scratch/refusing/git"
  chmod +x "$scratch/refusing/git"
  (unset SOURCE_DATE_EPOCH && PATH="$scratch/refusing:$PATH" &&
    cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/refused") >"$scratch/cpack.log" 2>&1 &&
    fail "cpack made a package though git refused the checkout: $(cat "$scratch/cpack.log")"
  grep -q 'The package is not made' "$scratch/cpack.log" && grep -q 'dubious ownership' "$scratch/cpack.log" ||
    fail "cpack does not say why it made no package: $(cat "$scratch/cpack.log")"
  ls "$scratch/refused"/*.deb >/dev/null 2>&1 && fail "a package was made though git refused the checkout"
  date=$(git -C "$source_dir" log -1 --format=%ct) || fail "git log in $source_dir"
  (export SOURCE_DATE_EPOCH="$date" PATH="$scratch/refusing:$PATH" &&
    cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/dated") >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log"; fail "cpack with SOURCE_DATE_EPOCH given"; }
  dated=$(ls "$scratch"/dated/*.deb 2>/dev/null | head -n 1)
  [ -n "$dated" ] && [ "$(sha256sum <"$dated")" = "$first_sum" ] ||
    fail "the package dated by SOURCE_DATE_EPOCH differs from the one dated by git"
else
  echo "NOTE: $source_dir is not a git checkout: a git that refuses it is not tried"
fi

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
for file in copyright changelog.gz making-a-disk.md screens/screen-pix.png examples/disk/SCREEN.PIX \
  examples/disk/EXTRACT.SH examples/disk-windows/1.BAT; do
  [ -f "$doc/$file" ] || fail "usr/share/doc/torvanel-menu/$file is not in the package"
done
# What the documents link to is in the package.
python3 "$(dirname "$0")/doc_links.py" "$doc" || fail "links of the installed documents lead to nothing"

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
  # Dated as the release in the changelog is.
  date=$(gzip -dc "$doc/changelog.gz" | sed -n 's/^ -- .*>  //p' | head -n 1)
  day=$(date -u -d "$date" +%Y-%m-%d) || fail "the changelog's date: $date"
  gzip -dc "$page" | head -n 1 | grep -qF "\"$day\"" ||
    fail "$program.1 is not dated $day as the changelog is: $(gzip -dc "$page" | head -n 1)"
done

# The guide's pointers to the sample disk are to what the package holds, or
# say that they are in the source tree.
grep -qF 'in the source tree only' "$doc/making-a-disk.md" ||
  fail "making-a-disk.md does not say where examples/disk-src and make-sample-disk.sh are"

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

# The disk checker finds the installed sample disk ready (it warns of the
# two cuts it shows on purpose), and to-png draws its picture.
"$root/usr/bin/torvanel-pix" check-disk "$doc/examples/disk" >"$scratch/check.log" 2>&1 ||
  { cat "$scratch/check.log"; fail "check-disk on the packaged sample disk"; }
tail -n 1 "$scratch/check.log" | grep -q ': ready for the menu' || { cat "$scratch/check.log"; fail "check-disk"; }
"$root/usr/bin/torvanel-pix" to-png "$doc/examples/disk/SCREEN.PIX" "$scratch/menu.png" ||
  fail "to-png from the package"
[ "$(od -An -tx1 -j16 -N8 "$scratch/menu.png" | tr -d ' \n')" = 0000028000000190 ] ||
  fail "to-png's picture is not 640 x 400"
echo "package $(basename "$deb") is lintian clean, built the same twice, unpacks and runs"
