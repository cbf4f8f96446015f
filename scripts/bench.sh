#!/usr/bin/env bash
# Builds the menu and its benchmark in build-bench/ and runs the benchmark:
# what the program costs a terminal, the processor and memory, beside
# dialog (scripts/test-packages.sh installs it as root, or says what to
# install), and the walk through the sample disk in examples/disk, every
# screen's bytes and its time over a 9,600-baud line beside the fewest
# that draw it. The build runs CMAKE_BUILD_PARALLEL_LEVEL jobs (4 by
# default). Arguments go to the benchmark (--runs N, --keys N, --big-runs
# N, --no-big, --no-dialog, --sample DIR), except --baseline REV: the menu
# as it was at the git revision REV is built too (build-bench/baseline/)
# and runs the same session and walk in every run, beside this one, for the
# figures before and after a change. It prints figures, and the load of the
# machine before and after, and fails only when it cannot measure.
set -euo pipefail
cd "$(dirname -- "$0")/.."

args=()
baseline=""
while [ $# -gt 0 ]; do
  case $1 in
    --baseline)
      [ $# -ge 2 ] || { echo "--baseline needs a git revision" >&2; exit 2; }
      baseline=$2
      shift 2
      ;;
    *) args+=("$1"); shift ;;
  esac
done

scripts/test-packages.sh --install bench

echo "=== building build-bench/"
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTORVANEL_TESTS=OFF -DTORVANEL_BENCH=ON >/dev/null
cmake --build build-bench --target torvanel-menu torvanel-bench -j"${CMAKE_BUILD_PARALLEL_LEVEL:-4}" >/dev/null

# The program's own code uses no iostreams: none of their symbols may be
# linked in.
if command -v nm >/dev/null 2>&1; then
  streams=$(nm -C build-bench/src/app/torvanel-menu | grep -c -E 'std::(ios_base|basic_ios|basic_[io]stream)' || true)
  echo "iostream symbols in torvanel-menu: $streams"
fi

if [ -n "$baseline" ]; then
  echo "=== building the baseline $baseline in build-bench/baseline/"
  rm -rf build-bench/baseline
  mkdir -p build-bench/baseline/src
  git archive --format=tar "$baseline" | tar -x -C build-bench/baseline/src
  cmake -S build-bench/baseline/src -B build-bench/baseline/build -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTORVANEL_TESTS=OFF >/dev/null
  cmake --build build-bench/baseline/build --target torvanel-menu -j4 >/dev/null
  args+=(--baseline build-bench/baseline/build/src/app/torvanel-menu)
fi

exec build-bench/bench/torvanel-bench --menu build-bench/src/app/torvanel-menu ${args[@]+"${args[@]}"}
