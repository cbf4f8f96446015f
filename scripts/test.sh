#!/usr/bin/env bash
# Checks the C++ files' formatting (scripts/check-format.sh), then builds
# the program twice with warnings as errors, normally (build/) and with
# AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/), and runs every test in both
# (unit tests, the long tests and the end-to-end terminal tests); then
# fuzzes each fuzz target for FUZZ_SECONDS (20) seconds; then cross-builds
# the Windows programs (build-windows/) and runs their tests under Wine, in
# a Wine prefix made for the run with one wineserver for all of them. Exits
# non-zero when a build, a test or a fuzz target fails, or when a process
# started by the tests is still running at the end.
#
# What it needs is listed in scripts/test-packages.sh: run as root, it
# installs what is missing; otherwise it says what to install and stops.
# Beyond those packages it changes nothing but its build trees: the tests
# keep everything in a folder of the run, removed at its end (an interrupted
# one too), and as root they run without the capabilities that get past
# file modes, so the cases of unreadable files and read-only directories
# are tried without a user or a permission of their own. Two runs side by
# side (two clones) see nothing of each other's.
#
# CMAKE_BUILD_PARALLEL_LEVEL sets the jobs of each build, CTEST_PARALLEL_LEVEL
# the tests run at once; both are the number of processors by default.
#
# It ends with the skipped tests and their reasons, the failed tests, and
# the line "tests: N passed, M failed, K skipped".
set -uo pipefail
cd "$(dirname -- "$0")/.." || exit 1
repo=$(pwd -P)
build_jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
test_jobs=${CTEST_PARALLEL_LEVEL:-$(nproc)}

# ---- What the tests need ----

# scripts/test-packages.sh holds the one list of the Debian packages the
# tests need. Run as root, it installs the missing ones; otherwise it says
# what to install, and the run stops.
scripts/test-packages.sh --install || exit 1

# ---- This run's own places, and what it leaves behind ----

# Every process the tests start inherits TORVANEL_TEST_RUN, tmux servers
# too (which leave the session), so those still alive at the end are found.
run=$(mktemp -d "${TMPDIR:-/tmp}/torvanel-test.XXXXXX") || exit 1
mkdir "$run/tmp" "$run/tmux" "$run/results"
export TORVANEL_TEST_RUN=${run##*/}
export TMPDIR=$run/tmp TMUX_TMPDIR=$run/tmux
trap 'rm -rf -- "$run"' EXIT

# Prints the processes with this run's TORVANEL_TEST_RUN (the checker
# itself runs without it).
left_running() {
  env -u TORVANEL_TEST_RUN python3 - "TORVANEL_TEST_RUN=$TORVANEL_TEST_RUN" <<'PY'
import os, sys
mark = sys.argv[1].encode()
for pid in filter(str.isdigit, os.listdir("/proc")):
    try:
        with open(f"/proc/{pid}/environ", "rb") as f:
            if mark in f.read().split(b"\0"):
                print(pid)
    except OSError:
        pass
PY
}

# end_left_running: ends the processes of the run still running (SIGTERM,
# then SIGKILL for those that outlive a moment), listing them; fails when
# there were any.
end_left_running() {
  local pids
  pids=$(left_running)
  [ -n "$pids" ] || return 0
  ps -o pid=,user=,etime=,args= -p "${pids//$'\n'/,}"
  # shellcheck disable=SC2086
  kill -TERM $pids 2>/dev/null
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    [ -z "$(left_running)" ] && break
    sleep 0.5
  done
  pids=$(left_running)
  # shellcheck disable=SC2086
  [ -z "$pids" ] || kill -KILL $pids 2>/dev/null
  return 1
}

# An interrupted run (Ctrl+C, SIGTERM, a hangup) ends every process it
# started, then its folder goes. Bash acts on a signal only once the
# command it waits for in the foreground has ended, so the long commands
# run as children that it waits for (attend), and the signal is acted on
# at once.
interrupted() {
  trap '' INT TERM HUP
  echo "=== interrupted: ending the run's processes"
  end_left_running >/dev/null
  exit 130
}
trap interrupted INT TERM HUP

# attend LOG COMMAND...: runs the command (or function), its output in the
# file LOG, and waits for it; the command keeps the usual response to
# Ctrl+C. (LOG "-": the output is the run's.)
attend() {
  local log=$1
  shift
  if [ "$log" = - ]; then
    (
      trap - INT QUIT
      "$@"
    ) &
  else
    (
      trap - INT QUIT
      "$@"
    ) >"$log" 2>&1 &
  fi
  wait "$!"
}

# The tests run with a home of their own (what tools keep in a home, such
# as fontconfig's cache, stays in the run), and Python writes no compiled
# files into the checkout.
mkdir "$run/home"
export HOME=$run/home PYTHONDONTWRITEBYTECODE=1

# ---- Root, refused like any user ----

# Root gets past file modes by three capabilities; the tests run without
# them, so that the cases of unreadable files and read-only directories are
# tried as they would be for any user, and nothing on the machine changes
# for them. Where they cannot be dropped (a container that does not allow
# it), those cases are skipped, each saying why.
guest=()
if [ "$(id -u)" -eq 0 ]; then
  caps=-dac_override,-dac_read_search,-fowner
  if setpriv --bounding-set="$caps" --inh-caps="$caps" true 2>/dev/null; then
    guest=(setpriv --bounding-set="$caps" --inh-caps="$caps")
    echo "=== the tests run as root without CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH and CAP_FOWNER"
  else
    echo "=== root's rights past file modes cannot be dropped here: the cases that need them refused will be skipped"
  fi
fi

# ---- Building and testing ----

# in_dir DIR COMMAND...: runs the command in the directory.
in_dir() {
  cd "$1" || return 1
  shift
  "$@"
}

# run_ctest DIR NAME [ARGS...]: one ctest pass over the build tree, its log
# in DIR/NAME.log and its results in results/DIR.NAME.xml; the log is shown
# when a test fails. The pass "wine" runs with a Wine of its own
# (scripts/with-wine.sh).
run_ctest() {
  local dir=$1 name=$2
  shift 2
  local -a wine=()
  [ "$name" = wine ] && wine=("$repo/scripts/with-wine.sh")
  if attend "$dir/$name.log" in_dir "$dir" "${guest[@]}" "${wine[@]}" ctest --output-on-failure \
    -j"$test_jobs" --output-junit "$run/results/$dir.$name.xml" "$@"; then
    return 0
  fi
  cat "$dir/$name.log"
  return 1
}

# build_tree DIR [CMAKE-OPTIONS...]: configures and builds one tree with
# its tests; the build's log is shown only when the build fails.
build_tree() {
  local dir=$1
  shift
  echo "=== $dir: building"
  mkdir -p "$dir"
  if ! attend "$dir/configure.log" cmake -S . -B "$dir" -DTORVANEL_TESTS=ON -DTORVANEL_WERROR=ON "$@"; then
    cat "$dir/configure.log"
    echo "=== $dir: configuration failed"
    return 1
  fi
  if ! attend "$dir/build.log" cmake --build "$dir" -j"$build_jobs"; then
    cat "$dir/build.log"
    echo "=== $dir: build failed"
    return 1
  fi
}

# tree_counts DIR: the tree's line of passed, failed and skipped tests.
tree_counts() {
  local -a results
  local passed failing skipped
  mapfile -t results < <(results_of "$1")
  read -r passed failing skipped < <(scripts/test-results.py counts "${results[@]}")
  echo "=== $1: $passed passed, $failing failed, $skipped skipped"
}

# Configures, builds and tests one tree.
run_tree() {
  local dir=$1
  shift
  build_tree "$dir" "$@" || return 1
  local status=0
  echo "=== $dir: testing"
  run_ctest "$dir" test || status=1
  tree_counts "$dir"
  return "$status"
}

# The Windows build: cross-built, and every test under Wine, in one prefix
# made for this pass, with its time.
run_windows_tree() {
  local dir=build-windows started status=0
  started=$(date +%s)
  build_tree "$dir" --toolchain cmake/mingw-w64.cmake || return 1
  echo "=== $dir: testing under Wine"
  run_ctest "$dir" wine || status=1
  tree_counts "$dir"
  echo "=== $dir: built and tested in $(($(date +%s) - started)) s"
  return "$status"
}

# results_of TREE...: the test-results.py arguments for the trees' results.
results_of() {
  local tree file
  for tree in "$@"; do
    for file in "$run/results/$tree".*.xml; do
      [ -e "$file" ] && printf '%s\n' "$tree=$file"
    done
  done
}

failed=()
# The C++ files as .clang-format has them.
scripts/check-format.sh || failed+=(format)
run_tree build || failed+=(build)
run_tree build-asan -DTORVANEL_SANITIZE=ON || failed+=(build-asan)

# A short run of each fuzz target (build-fuzz/, with clang); scripts/fuzz.sh
# with more seconds is the long run.
fuzzing="fuzzing found nothing"
if command -v "${FUZZ_CXX:-clang++}" >/dev/null 2>&1; then
  attend - env FUZZ_BUILD_DIR=build-fuzz scripts/fuzz.sh "${FUZZ_SECONDS:-20}" || failed+=(build-fuzz)
else
  echo "=== build-fuzz: no clang++, fuzzing skipped"
  fuzzing="fuzzing was skipped (no clang++)"
fi

run_windows_tree || failed+=(build-windows)

# ---- Nothing left running ----

# A moment for processes that are ending on a hangup.
for _ in 1 2 3 4 5 6 7 8 9 10; do
  [ -z "$(left_running)" ] && break
  sleep 0.5
done
if [ -n "$(left_running)" ]; then
  echo "=== still running after the tests (now ended):"
  end_left_running
  failed+=("processes left running")
fi

# ---- The report ----

mapfile -t results < <(results_of build build-asan build-windows)
scripts/test-results.py list "${results[@]}"
read -r passed failed_tests skipped < <(scripts/test-results.py counts "${results[@]}")
if [ "${#failed[@]}" -ne 0 ]; then
  echo "=== FAILED in: ${failed[*]}"
elif [ "$skipped" -ne 0 ]; then
  echo "=== The three builds passed every test that ran ($skipped skipped, listed above), and $fuzzing"
else
  echo "=== The three builds passed every test, and $fuzzing"
fi
echo "tests: $passed passed, $failed_tests failed, $skipped skipped"
[ "${#failed[@]}" -eq 0 ]
