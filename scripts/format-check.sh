#!/usr/bin/env bash
# Checks that the tracked C++ sources are formatted as .clang-format says, for
# test-all.sh (count_checks): one ok: line, or a FAIL: line per file that
# differs. "--apply" formats every tracked source in place.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

mapfile -t sources < <(git ls-files '*.cpp' '*.h')

if [ "${1:-}" = "--apply" ]; then
  clang-format -i "${sources[@]}" || exit 1
  echo "formatted ${#sources[@]} files"
  exit 0
fi

if ! command -v clang-format >/dev/null; then
  echo "FAIL: clang-format is not installed (scripts/setup.sh installs it)"
  exit 1
fi
unformatted=0
for source in "${sources[@]}"; do
  if ! clang-format --dry-run -Werror "$source" >/dev/null 2>&1; then
    echo "FAIL: $source is not formatted as .clang-format says (clang-format -i $source)"
    unformatted=$((unformatted + 1))
  fi
done
[ "$unformatted" -eq 0 ] && echo "ok: ${#sources[@]} C++ sources formatted as .clang-format says"
[ "$unformatted" -eq 0 ]
