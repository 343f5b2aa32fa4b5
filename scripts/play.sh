#!/usr/bin/env bash
# Sets up, builds the runner and the game data, and starts the game.
set -euo pipefail
cd "$(dirname "$0")/.."

no_display() {
  cat >&2 <<MSG
$1
The game opens an X11 window and needs an X display. On a machine without a
screen, start it under a virtual one with Mesa's software renderer:
  LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x720x24" scripts/play.sh
MSG
  exit 1
}

# Say so before the first build, which takes a while, rather than after it.
[ -n "${DISPLAY:-}" ] || no_display "No X display: DISPLAY is not set."
scripts/install-deps.sh
if command -v xdpyinfo >/dev/null && ! xdpyinfo >/dev/null 2>&1; then
  no_display "Cannot open the X display \"$DISPLAY\"."
fi
scripts/build.sh --target runner gamepack
# The runner reads its game from the bundle folder beside the executable.
mkdir -p build/assets
if [ ! -f build/assets/game.unx ] || [ -n "$(find gamedata build/tools/gamepack/gamepack -newer build/assets/game.unx -print -quit 2>/dev/null)" ]; then
  build/tools/gamepack/gamepack gamedata build/assets/game.unx
fi
exec build/runner "$@"
