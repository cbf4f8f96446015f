#!/usr/bin/env bash
# Builds the program twice, normally (build/) and with AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan/), and runs every test in both
# (unit tests and the end-to-end terminal tests). Exits non-zero when a
# build or a test fails.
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
  if (cd "$dir" && ctest --output-on-failure -j"$jobs") >"$dir/test.log" 2>&1; then
    sed -n '/tests passed/,$p' "$dir/test.log"
  else
    cat "$dir/test.log"
    return 1
  fi
}

failed=()
run_tree build || failed+=(build)
run_tree build-asan -DTORVANEL_SANITIZE=ON || failed+=(build-asan)

if [ "${#failed[@]}" -ne 0 ]; then
  echo "=== FAILED in: ${failed[*]}"
  exit 1
fi
echo "=== Both builds passed every test"
