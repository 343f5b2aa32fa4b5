#!/usr/bin/env bash
# The frame benchmark scene: N instances of one object moving and turning
# back at the room's edges in their Step event, drawn by the default draw at
# image scale S, with pacing off; the runner reports its frames per second
# after a fixed number of frames, with the fragments shaded per frame as
# Mesa counts them (GALLIUM_HUD's ps-invocations, averaged over the run's
# frames). Runs under a private virtual X server with Mesa's software
# renderer.
# usage: bouncing_scene.sh <build dir> [frames] [N:S ...]
#   defaults: 600 frames; 1000:0.1 10000:0.1 50000:0.1 10000:1
set -euo pipefail
build=$(cd "$1" && pwd)
frames=${2:-600}
shift $(( $# >= 2 ? 2 : 1 ))
scenes=("$@")
[ ${#scenes[@]} -gt 0 ] || scenes=(1000:0.1 10000:0.1 50000:0.1 10000:1)
here=$(cd "$(dirname "$0")" && pwd)
with_xvfb=$here/../tests/e2e/with_xvfb.sh
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/home" "$dir/assets"
cp "$build/tests/fixture_game/fixture_runner" "$dir/runner"
for scene in "${scenes[@]}"; do
  "$build/tests/e2e/e2e_fixture_writer" "bounce:$scene" "$dir/assets/game.unx"
  rm -rf "$dir/hud" && mkdir -p "$dir/hud"
  line=$(cd "$dir" && HOME="$dir/home" LIBGL_ALWAYS_SOFTWARE=1 RUNNER_TEST_NO_PACING=1 \
           RUNNER_TEST_MAX_FRAMES="$frames" RUNNER_TEST_REPORT_FPS=1 \
           GALLIUM_HUD=ps-invocations,fps GALLIUM_HUD_VISIBLE=false GALLIUM_HUD_PERIOD=0.25 \
           GALLIUM_HUD_DUMP_DIR="$dir/hud" \
           "$with_xvfb" ./runner 2>/dev/null | grep '^frames:' || true)
  # One dump line per HUD period: fragments per frame and frames per second.
  fragments=$(paste "$dir/hud/ps_invocations" "$dir/hud/fps" 2>/dev/null |
                awk 'NF == 2 { f += $1 * $2; w += $2 } END { if (w > 0) printf "%.0f", f / w }')
  n=${scene%%:*}
  s=${scene##*:}
  echo "N=$n scale=$s: ${line:-no report}; ${fragments:-?} fragments/frame"
done
