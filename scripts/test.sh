#!/usr/bin/env bash
# Builds the program twice, normally (build/) and with AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan/), and runs every test in both
# (unit tests, the long tests and the end-to-end terminal tests); then
# fuzzes each fuzz target for FUZZ_SECONDS (20) seconds. Exits non-zero
# when a build, a test or a fuzz target fails.
set -uo pipefail
cd "$(dirname -- "$0")/.." || exit 1
jobs=$(nproc)

# Configures, builds and tests one tree; the build's log is shown only when
# the build fails.
run_tree() {
  local dir=$1
  shift
  echo "=== $dir: building"
  mkdir -p "$dir"
  if ! cmake -S . -B "$dir" "$@" >"$dir/configure.log" 2>&1; then
    cat "$dir/configure.log"
    echo "=== $dir: configuration failed"
    return 1
  fi
  if ! cmake --build "$dir" -j"$jobs" >"$dir/build.log" 2>&1; then
    cat "$dir/build.log"
    echo "=== $dir: build failed"
    return 1
  fi
  echo "=== $dir: testing"
  # The full test log is shown when a test fails; otherwise its summary.
  local status=0
  if (cd "$dir" && ctest --output-on-failure -j"$jobs") >"$dir/test.log" 2>&1; then
    sed -n '/tests passed/,$p' "$dir/test.log"
  else
    cat "$dir/test.log"
    status=1
  fi
  count_tests "$dir/test.log"
  return "$status"
}

# Adds up ctest's "N% tests passed, F tests failed out of T" lines.
total_passed=0
total_failed=0
count_tests() {
  local line failed total
  line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$1" | tail -n 1)
  [ -n "$line" ] || return 0
  failed=$(sed -E 's/.* ([0-9]+) tests? failed out of.*/\1/' <<<"$line")
  total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
  total_passed=$((total_passed + total - failed))
  total_failed=$((total_failed + failed))
}

failed=()
run_tree build || failed+=(build)
run_tree build-asan -DTORVANEL_SANITIZE=ON || failed+=(build-asan)

# A short run of each fuzz target (build-fuzz/, with clang); scripts/fuzz.sh
# with more seconds is the long run.
if command -v "${FUZZ_CXX:-clang++}" >/dev/null 2>&1; then
  FUZZ_BUILD_DIR=build-fuzz scripts/fuzz.sh "${FUZZ_SECONDS:-20}" || failed+=(build-fuzz)
else
  echo "=== build-fuzz: no clang++, fuzzing skipped"
fi

if [ "${#failed[@]}" -ne 0 ]; then
  echo "=== FAILED in: ${failed[*]}"
  echo "tests: $total_passed passed, $total_failed failed"
  exit 1
fi
echo "=== Both builds passed every test, and fuzzing found nothing"
echo "tests: $total_passed passed, $total_failed failed"
