#!/usr/bin/env bash
# Sets up, builds the runner and the game data, and starts the game.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh runner gamepack
if [ ! -f build/game.unx ] || [ -n "$(find gamedata -newer build/game.unx -print -quit 2>/dev/null)" ]; then
  build/tools/gamepack/gamepack gamedata build/game.unx
fi
exec build/runner "$@"
