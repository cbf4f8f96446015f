#!/usr/bin/env bash
# Builds the menu and its benchmark in build-bench/ and runs the benchmark:
# what the program costs a terminal, the processor and memory, beside
# dialog (installed from the distribution's packages when missing).
# Arguments go to the benchmark (--runs N, --keys N, --big-runs N, --no-big,
# --no-dialog). It prints figures and fails only when it cannot measure.
set -euo pipefail
cd "$(dirname -- "$0")/.."

if ! command -v dialog >/dev/null 2>&1; then
  echo "=== installing dialog"
  sudo=()
  if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  if ! "${sudo[@]}" apt-get install -y dialog >/dev/null 2>&1; then
    "${sudo[@]}" apt-get update >/dev/null
    "${sudo[@]}" apt-get install -y dialog >/dev/null
  fi
fi

echo "=== building build-bench/"
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTORVANEL_TESTS=OFF -DTORVANEL_BENCH=ON >/dev/null
cmake --build build-bench --target torvanel-menu torvanel-bench -j4 >/dev/null

# The program's own code uses no iostreams: none of their symbols may be
# linked in.
if command -v nm >/dev/null 2>&1; then
  streams=$(nm -C build-bench/src/app/torvanel-menu | grep -c -E 'std::(ios_base|basic_ios|basic_[io]stream)' || true)
  echo "iostream symbols in torvanel-menu: $streams"
fi

exec build-bench/bench/torvanel-bench --menu build-bench/src/app/torvanel-menu "$@"
