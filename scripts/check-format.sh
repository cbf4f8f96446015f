#!/usr/bin/env bash
# Checks that every C++ file of the checkout is formatted as .clang-format
# says, and lists the files that are not (with the command that mends them).
# Exits 0 when all are, 1 when some are not, 2 without clang-format.
set -uo pipefail
cd "$(dirname -- "$0")/.." || exit 2
format=${CLANG_FORMAT:-clang-format}
if ! command -v "$format" >/dev/null 2>&1; then
  echo "=== the format check needs clang-format (apt-get install clang-format)"
  exit 2
fi
mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
unformatted=()
for file in "${files[@]}"; do
  "$format" --dry-run --Werror "$file" >/dev/null 2>&1 || unformatted+=("$file")
done
if [ "${#unformatted[@]}" -ne 0 ]; then
  echo "=== ${#unformatted[@]} files differ from .clang-format:"
  printf '  %s\n' "${unformatted[@]}"
  echo "=== mend them with: $format -i ${unformatted[*]}"
  exit 1
fi
echo "=== the ${#files[@]} C++ files are formatted as .clang-format says"
