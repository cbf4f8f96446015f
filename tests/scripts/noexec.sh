#!/usr/bin/env bash
# A disk on a file system mounted noexec, a real one: a tmpfs mounted in a
# mount namespace of the test's own (and a user namespace, where the test
# is not root), which nothing outside sees and which goes with the test.
# check-disk says once that programs may not run there, not chmod +x for
# each command; torvanel-command says so for the item's command instead of
# "Bad command or file name"; scripts/run-sample.sh with TMPDIR there puts
# its copy in build/ and says why (tests/scripts/run_sample.sh).
# Skipped (status 77), saying why, where the system makes no such namespace.
#   noexec.sh TORVANEL-PIX TORVANEL-COMMAND SOURCE-DIR
set -u
if [ "${TORVANEL_NOEXEC_INSIDE:-}" != 1 ]; then
  command -v unshare >/dev/null || { echo "SKIP: no unshare (util-linux) to make a mount namespace"; exit 77; }
  for how in "--user --map-root-user --mount" "--mount"; do
    # shellcheck disable=SC2086
    if unshare $how true 2>/dev/null; then
      # shellcheck disable=SC2086
      exec env TORVANEL_NOEXEC_INSIDE=1 unshare $how bash "$0" "$@"
    fi
  done
  echo "SKIP: this system lets the test make no mount namespace of its own (unshare --user --mount and" \
    "unshare --mount are refused), so no noexec file system can be mounted for it"
  exit 77
fi

absolute() { (cd "$(dirname -- "$1")" && echo "$(pwd -P)/$(basename -- "$1")"); }
pix=$(absolute "$1")
command=$(absolute "$2")
source=$(cd "$3" && pwd -P)
work=$(mktemp -d "${TMPDIR:-/tmp}/torvanel-noexec.XXXXXX") || exit 1
trap 'umount "$work/noexec" 2>/dev/null; rm -rf -- "$work"' EXIT
trap 'exit 1' INT TERM HUP
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
mkdir "$work/noexec"
mount -t tmpfs -o noexec,size=64m tmpfs "$work/noexec" || { echo "FAIL: cannot mount a tmpfs noexec"; exit 1; }
grep -q " $work/noexec tmpfs [^ ]*noexec" /proc/mounts || { echo "FAIL: the tmpfs is not noexec"; exit 1; }

disk=$work/noexec/disk
cp -R "$source/examples/disk" "$disk"
[ -x "$disk/1" ] && fail "a program on the noexec mount counts as executable: the test proves nothing"

# check-disk: one line for the disk, no chmod +x for commands that have
# their execute bits.
"$pix" check-disk "$disk" >"$work/check" 2>&1
status=$?
[ "$status" -eq 1 ] || fail "check-disk: status $status, not 1"
grep -qxF "$disk: error: its file system does not let programs run (it is mounted noexec), so torvanel-command says \"Cannot run 1: its file system does not let programs run (it is mounted noexec)\", and so on, when any item is extracted; fix: copy the disk to a directory where programs may run (one in your home directory, say), or mount it without noexec" \
  "$work/check" || fail "check-disk does not say that programs may not run there"
grep -q 'chmod' "$work/check" && fail "check-disk advises chmod on commands that are executable"
[ "$(grep -c ': error: ' "$work/check")" -eq 1 ] || fail "check-disk gives more than the one error"
grep -qxF "$disk: not ready: 1 error, 2 warnings" "$work/check" || fail "check-disk's summary"
cat "$work/check"

# The menu's command interpreter, as the menu runs item 3.
(cd "$disk" && "$command" /C '3 c:\glyphs') >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 126 ] || fail "torvanel-command: status $status, not 126"
[ "$(cat "$work/err")" = "Cannot run 3: its file system does not let programs run (it is mounted noexec)" ] ||
  fail "torvanel-command said: $(cat "$work/err")"
[ -e "$disk/drives" ] && fail "something was extracted"

# The same disk where programs may run: ready, and item 3 extracts.
cp -R "$disk" "$work/disk"
"$pix" check-disk "$work/disk" >/dev/null || fail "check-disk: the copy outside the noexec mount is not ready"

# run-sample.sh, with TMPDIR mounted noexec.
TORVANEL_NOEXEC_DIR=$work/noexec bash "$source/tests/scripts/run_sample.sh" "$source" noexec ||
  fail "run-sample.sh"

if [ "$failures" -ne 0 ]; then
  echo "FAIL: $failures problems with a disk on a noexec mount"
  exit 1
fi
echo "PASS: a disk on a noexec mount is told as such"
