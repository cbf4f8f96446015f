#!/usr/bin/env bash
# A newcomer's first steps as the README gives them: what a build needs is
# named there, and scripts/test-packages.sh, the one list, installs each of
# it for the test command; the install example runs the sample disk where
# no printer is (TORVANEL_PRINTER); test-packages.sh refuses a group or an
# option it does not know, with its usage and status 2, and gives the usage
# for --help.
#   first_steps.sh SOURCE-DIR
set -u
source=$1
readme=$source/README.md
packages=$source/scripts/test-packages.sh
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The README's item on the build: each package it names for a build is in
# the list's group tools, which scripts/test.sh installs.
needs=$(sed -n '/^- `run-sample.sh` and the programs themselves/,/^- `test.sh`/p' "$readme")
[ -n "$needs" ] || fail "README.md has no item on what a build needs"
for package in g++ cmake libncurses-dev; do
  grep -qF "\`$package\`" <<<"$needs" || fail "README.md does not name $package among a build's needs"
  awk -v package="$package" '$1 == package && $2 == "tools" { found = 1 } END { exit !found }' "$packages" ||
    fail "scripts/test-packages.sh does not install $package (group tools)"
done
grep -qF 'ncurses' <<<"$needs" || fail "README.md does not say that a build needs ncurses' development files"

# The install example: the sample disk run with a printer that is a file.
example=$(sed -n '/^Then run a copy of the sample disk/,/^```$/{/^```sh$/,/^```$/p}' "$readme")
grep -q 'TORVANEL_PRINTER=' <<<"$example" ||
  fail "README.md's example that runs the installed sample disk leaves out TORVANEL_PRINTER: $example"
grep -q 'COMSPEC=.*torvanel-menu' <<<"$example" || fail "README.md's example does not run the menu: $example"

# test-packages.sh: what it does not know is refused with the usage.
out=$(mktemp -d "${TMPDIR:-/tmp}/torvanel-first-steps.XXXXXX") || exit 1
trap 'rm -rf -- "$out"' EXIT
for arguments in "--hlep" "tolls" "tools tolls" "--install --bogus" "-x"; do
  # shellcheck disable=SC2086
  "$packages" $arguments >"$out/stdout" 2>"$out/stderr"
  status=$?
  [ "$status" -eq 2 ] || fail "test-packages.sh $arguments: status $status, not 2"
  grep -q '^Usage: scripts/test-packages.sh ' "$out/stderr" ||
    fail "test-packages.sh $arguments gives no usage: $(cat "$out/stderr")"
  grep -qF "'${arguments##* }'" "$out/stderr" || fail "test-packages.sh $arguments does not name what it refuses"
  [ ! -s "$out/stdout" ] || fail "test-packages.sh $arguments wrote to standard output: $(cat "$out/stdout")"
done
for arguments in "--help" "-h"; do
  "$packages" $arguments >"$out/stdout" 2>"$out/stderr"
  status=$?
  [ "$status" -eq 0 ] || fail "test-packages.sh $arguments: status $status"
  grep -q '^Usage: scripts/test-packages.sh ' "$out/stdout" || fail "test-packages.sh $arguments gives no usage"
  grep -q '^Groups: .*\btools\b.*\bwine\b' "$out/stdout" || fail "test-packages.sh $arguments lists no groups"
done
# A known group is listed as before: status 0 or 1 (some missing), never 2.
"$packages" tools pix >"$out/stdout" 2>&1
status=$?
[ "$status" -le 1 ] || fail "test-packages.sh tools pix: status $status: $(cat "$out/stdout")"

if [ "$failures" -ne 0 ]; then
  echo "FAIL: $failures problems with the first steps"
  exit 1
fi
echo "PASS: the README's first steps and test-packages.sh's arguments"
