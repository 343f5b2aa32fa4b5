#!/usr/bin/env bash
# Packs the shipped game data and runs the real runner on it for a few frames.
# usage: shipped_game_e2e.sh <runner> <gamepack> <gamedata dir> <temp base>
set -uo pipefail
runner=$1
gamepack=$2
gamedata=$3
base=$4
with_xvfb=$(cd "$(dirname "$0")" && pwd)/with_xvfb.sh
mkdir -p "$base"
dir=$(mktemp -d "$base/e2e_shipped.XXXXXX")
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/home" "$dir/assets"
ln "$runner" "$dir/runner" 2>/dev/null || cp "$runner" "$dir/runner"

"$gamepack" "$gamedata" "$dir/assets/game.unx" || { echo "FAIL: gamepack"; exit 1; }
(cd "$dir" && env HOME="$dir/home" LIBGL_ALWAYS_SOFTWARE=1 RUNNER_TEST_NO_PACING=1 RUNNER_TEST_MAX_FRAMES=5 \
   "$with_xvfb" "$dir/runner" >"$dir/out" 2>"$dir/err")
rc=$?
if [ "$rc" != 0 ] || ! grep -q '^Entering main loop\.$' "$dir/out"; then
  echo "FAIL: exit code $rc"
  cat "$dir/out" "$dir/err"
  exit 1
fi
echo "PASS"
