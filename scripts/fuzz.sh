#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (in build-fuzz/, or $FUZZ_BUILD_DIR)
# and runs each of them for the given number of seconds (default 300), from
# the seed inputs in fuzz/corpus/<target>. The corpus a run grows is kept in
# the build directory, so the seeds in the checkout stay as they are; an
# input that crashes a target is saved there under artifacts/<target>/.
# Exits non-zero when the build fails or any target finds a fault.
#
#   scripts/fuzz.sh            # five minutes each
#   scripts/fuzz.sh 3600       # an hour each
#   scripts/fuzz.sh 20 menu_screen   # one target
set -uo pipefail
cd "$(dirname -- "$0")/.." || exit 1
seconds=${1:-300}
shift || true
targets=("$@")
[ "${#targets[@]}" -eq 0 ] && targets=(input_decoder description_reader menu_screen)
dir=${FUZZ_BUILD_DIR:-build-fuzz}
# CMAKE_BUILD_PARALLEL_LEVEL jobs build them (the processors, at most 4,
# by default).
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
[ -z "${CMAKE_BUILD_PARALLEL_LEVEL:-}" ] && [ "$jobs" -gt 4 ] && jobs=4

echo "=== $dir: building the fuzz targets"
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)  # the targets work in a scratch directory of their own
seeds=$PWD/fuzz/corpus
if ! CXX=${FUZZ_CXX:-clang++} cmake -S . -B "$dir" -DTORVANEL_FUZZ=ON -DTORVANEL_TESTS=OFF -DTORVANEL_WERROR=ON \
    >"$dir/configure.log" 2>&1; then
  cat "$dir/configure.log"
  echo "=== $dir: configuration failed"
  exit 1
fi
if ! cmake --build "$dir" -j"$jobs" >"$dir/build.log" 2>&1; then
  cat "$dir/build.log"
  echo "=== $dir: build failed"
  exit 1
fi

# The longest input each target is given: the menu picture needs more than
# 4,000 bytes to be shown.
max_len() {
  case $1 in
    menu_screen) echo 8192 ;;
    description_reader) echo 4096 ;;
    *) echo 1024 ;;
  esac
}

failed=()
for target in "${targets[@]}"; do
  binary=$dir/fuzz/${target}_fuzz
  corpus=$dir/corpus/$target
  artifacts=$dir/artifacts/$target
  log=$dir/fuzz-$target.log
  if [ ! -x "$binary" ]; then
    echo "=== no fuzz target $target"
    failed+=("$target")
    continue
  fi
  mkdir -p "$corpus" "$artifacts"
  echo "=== $target: fuzzing for $seconds s"
  "$binary" "$corpus" "$seeds/$target" -max_total_time="$seconds" \
    -max_len="$(max_len "$target")" -timeout=10 -rss_limit_mb=1024 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" >"$log" 2>&1
  status=$?
  # The figures: executions, their rate, coverage and corpus size.
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  last=$(grep -E '^#[0-9]+' "$log" | tail -1)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  corp=$(sed -n 's/.* corp: \([0-9]*\/[0-9a-zA-Z]*\).*/\1/p' <<<"$last")
  echo "    ${runs:-?} runs (${rate:-?}/s), coverage ${cov:-?} edges, ${ft:-?} features, corpus ${corp:-?}"
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$log"
    echo "=== $target: FAILED (status $status); inputs in $artifacts"
    failed+=("$target")
  fi
done

if [ "${#failed[@]}" -ne 0 ]; then
  echo "=== fuzzing found faults in: ${failed[*]}"
  exit 1
fi
echo "=== fuzzing: no faults found"
