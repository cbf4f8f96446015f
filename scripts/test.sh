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
# It needs a C++20 compiler, CMake, GoogleTest and clang (for the fuzzing);
# tmux, python3 and procps, which the end-to-end tests need, libansilove-dev,
# which torvanel-pix to-png and its test need, and the
# mingw-w64 cross compiler and Wine, which the Windows build needs, are
# installed with apt-get when missing and the run is root's.
#
# Run as root, the unit tests run as the unprivileged user torvanel-test
# (made when missing), so that the cases about unreadable files and
# read-only directories are tried, which root would get through.
#
# It ends with the skipped tests and their reasons, the failed tests, and
# the line "tests: N passed, M failed, K skipped".
set -uo pipefail
cd "$(dirname -- "$0")/.." || exit 1
repo=$(pwd -P)
jobs=$(nproc)
# The unprivileged user reads the build trees.
umask 022

# ---- What the tests need ----

missing=()
for tool in tmux:tmux python3:python3 ps:procps pgrep:procps; do
  if ! command -v "${tool%%:*}" >/dev/null 2>&1 && [[ " ${missing[*]} " != *" ${tool#*:} "* ]]; then
    missing+=("${tool#*:}")
  fi
done
# torvanel-pix to-png draws with libansilove: its test needs the library.
[ -f /usr/include/ansilove.h ] || missing+=(libansilove-dev)
if [ "${#missing[@]}" -ne 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "=== the tests need ${missing[*]}: install them (apt-get install ${missing[*]}) and run again"
    exit 1
  fi
  echo "=== installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  if ! apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null 2>&1 &&
    ! { apt-get update >/dev/null && apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null; }; then
    echo "=== could not install ${missing[*]}"
    exit 1
  fi
fi

# The Windows build's: the cross compiler, Wine (the command wine is in the
# package wine, which wine64 only recommends) and GoogleTest's source. A
# run that cannot have them fails its Windows part, saying why.
windows_missing=()
command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1 || windows_missing+=(g++-mingw-w64-x86-64-posix)
command -v wine >/dev/null 2>&1 || windows_missing+=(wine)
[ -x /usr/lib/wine/wine64 ] || windows_missing+=(wine64)
[ -f /usr/src/googletest/CMakeLists.txt ] || windows_missing+=(googletest)
windows_unavailable=""
if [ "${#windows_missing[@]}" -ne 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    windows_unavailable="the Windows build needs ${windows_missing[*]}: install them (apt-get install ${windows_missing[*]})"
  else
    echo "=== installing ${windows_missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt_get=(apt-get -o DPkg::Lock::Timeout=600)
    if ! "${apt_get[@]}" install -y "${windows_missing[@]}" >/dev/null 2>&1 &&
      ! { "${apt_get[@]}" update >/dev/null && "${apt_get[@]}" install -y "${windows_missing[@]}" >/dev/null; }; then
      windows_unavailable="could not install ${windows_missing[*]}"
    fi
  fi
fi

# ---- This run's own places, and what it leaves behind ----

# Every process the tests start inherits TORVANEL_TEST_RUN, tmux servers
# too (which leave the session), so those still alive at the end are found.
run=$(mktemp -d "${TMPDIR:-/tmp}/torvanel-test.XXXXXX") || exit 1
chmod 711 "$run"
mkdir "$run/tmp" "$run/tmux" "$run/results"
export TORVANEL_TEST_RUN=${run##*/}
export TMPDIR=$run/tmp TMUX_TMPDIR=$run/tmux
undo=()
finish() {
  local i
  for ((i = ${#undo[@]} - 1; i >= 0; i--)); do eval "${undo[i]}"; done
  rm -rf -- "$run"
}
trap finish EXIT
trap 'exit 130' INT TERM HUP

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

# The xterm tests' tools (it says what it cannot have; those tests then fail).
scripts/xterm-tools.sh

# ---- The unprivileged user, when run as root ----

test_user=""
if [ "$(id -u)" -eq 0 ]; then
  test_user=torvanel-test
  if ! id -u "$test_user" >/dev/null 2>&1; then
    echo "=== adding the user $test_user for the unit tests"
    useradd --system --user-group --no-create-home --home-dir /nonexistent \
      --shell /usr/sbin/nologin "$test_user" || { echo "=== could not add the user $test_user"; exit 1; }
  fi
  install -d -m 700 -o "$test_user" -g "$test_user" "$run/user-tmp" "$run/user-home" "$run/user-results"
fi

# as_test_user COMMAND...: runs the command as the unprivileged user, with a
# home and a temporary directory of its own and a clean environment.
as_test_user() {
  setpriv --reuid="$test_user" --regid="$test_user" --clear-groups --inh-caps=-all \
    env -i PATH="$PATH" LANG="${LANG:-C.UTF-8}" HOME="$run/user-home" USER="$test_user" \
    LOGNAME="$test_user" TMPDIR="$run/user-tmp" TMUX_TMPDIR="$run/user-tmp" \
    TORVANEL_TEST_RUN="$TORVANEL_TEST_RUN" "$@"
}

# let_test_user_through PATH: the user must get through every directory on
# the way to the checkout and to this run's directory, which a checkout in
# root's home does not allow. Where it cannot, it is given the right to pass
# through (not to list) for this run: an ACL entry for the user where
# setfacl works, else search for all; both are taken back at the end.
let_test_user_through() {
  local dir="" part
  local -a parts
  IFS=/ read -r -a parts <<<"${1#/}"
  for part in "" "${parts[@]}"; do
    dir=${dir%/}/$part
    as_test_user test -x "$dir" && continue
    if command -v setfacl >/dev/null 2>&1 && setfacl -m "u:$test_user:x" "$dir" 2>/dev/null; then
      undo+=("setfacl -x u:$test_user $(printf '%q' "$dir")")
    else
      chmod o+x "$dir" || return 1
      undo+=("chmod o-x $(printf '%q' "$dir")")
    fi
    echo "=== $dir: $test_user may pass through it during the run"
  done
}

# The checkout must be readable to the user.
test_user_reads_checkout() {
  local unreadable
  unreadable=$(as_test_user find "$repo" \( -path "$repo/.git" -o -path "$repo/build*" \) -prune \
    -o ! -readable -print 2>&1 | head -n 3)
  if [ -n "$unreadable" ]; then
    echo "=== $test_user cannot read the checkout (was it cloned with umask 077?):"
    echo "$unreadable"
    return 1
  fi
}
if [ -n "$test_user" ] && ! { let_test_user_through "$repo" && let_test_user_through "$run" &&
  test_user_reads_checkout; }; then
  echo "=== the unit tests cannot run as $test_user"
  exit 1
fi

# ---- Building and testing ----

# run_ctest DIR NAME [ARGS...]: one ctest pass over the build tree, its log
# in DIR/NAME.log and its results in results/DIR.NAME.xml; the log is shown
# when a test fails. The pass "unprivileged" runs as the test user, the pass
# "wine" with a Wine of its own (scripts/with-wine.sh).
run_ctest() {
  local dir=$1 name=$2 results
  shift 2
  local -a as=()
  if [ "$name" = unprivileged ]; then
    as=(as_test_user)
    results=$run/user-results/$dir.xml
  else
    [ "$name" = wine ] && as=("$repo/scripts/with-wine.sh")
    results=$run/results/$dir.$name.xml
  fi
  if (cd "$dir" && "${as[@]}" ctest --output-on-failure -j"$jobs" --output-junit "$results" "$@") \
      >"$dir/$name.log" 2>&1; then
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
  if ! cmake -S . -B "$dir" -DTORVANEL_TESTS=ON -DTORVANEL_WERROR=ON "$@" >"$dir/configure.log" 2>&1; then
    cat "$dir/configure.log"
    echo "=== $dir: configuration failed"
    return 1
  fi
  if ! cmake --build "$dir" -j"$jobs" >"$dir/build.log" 2>&1; then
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
  if [ -n "$test_user" ]; then
    echo "=== $dir: testing (the unit tests as $test_user)"
    run_ctest "$dir" test -LE unit || status=1
    # ctest keeps its own logs in the tree's Testing/.
    chown -R "$test_user:" "$dir/Testing"
    run_ctest "$dir" unprivileged -L unit || status=1
    cp "$run/user-results/$dir.xml" "$run/results/$dir.unprivileged.xml" 2>/dev/null
  else
    echo "=== $dir: testing"
    run_ctest "$dir" test || status=1
  fi
  tree_counts "$dir"
  return "$status"
}

# The Windows build: cross-built, and every test under Wine (the unit tests
# too, as the user of the run: a Wine prefix serves only its owner), in one
# prefix made for this pass, with its time.
run_windows_tree() {
  local dir=build-windows started status=0
  started=$(date +%s)
  if [ -n "$windows_unavailable" ]; then
    echo "=== $dir: not built: $windows_unavailable"
    return 1
  fi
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
  FUZZ_BUILD_DIR=build-fuzz scripts/fuzz.sh "${FUZZ_SECONDS:-20}" || failed+=(build-fuzz)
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
pids=$(left_running)
if [ -n "$pids" ]; then
  echo "=== still running after the tests (now ended):"
  ps -o pid=,user=,etime=,args= -p "${pids//$'\n'/,}"
  # shellcheck disable=SC2086
  kill -TERM $pids 2>/dev/null
  sleep 1
  pids=$(left_running)
  # shellcheck disable=SC2086
  [ -z "$pids" ] || kill -KILL $pids 2>/dev/null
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
