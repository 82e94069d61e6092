#!/usr/bin/env bash
# Checks that the tracked C++ sources are formatted as .clang-format says, for
# test-all.sh (count_checks): one ok: line, or a FAIL: line per file that
# differs. Until the tree has been formatted once the check is off and says
# so in one skipped: line. "--apply" formats every tracked source in place and
# turns the check on; commit what it changed, this script included.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# Set to true by --apply.
enforced=false

mapfile -t sources < <(git ls-files '*.cpp' '*.h')

if [ "${1:-}" = "--apply" ]; then
  clang-format -i "${sources[@]}" || exit 1
  sed -i 's/^enforced=false$/enforced=true/' "${BASH_SOURCE[0]}"
  echo "formatted ${#sources[@]} files; the check is on"
  exit 0
fi

if [ "$enforced" != true ]; then
  echo "skipped: the sources are not formatted yet (bash scripts/format-check.sh --apply formats them)"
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
