#!/usr/bin/env bash
# Sets up, builds the runner and the game data, and starts the game.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh --target runner gamepack
# The runner reads its game from the bundle folder beside the executable.
mkdir -p build/assets
if [ ! -f build/assets/game.unx ] || [ -n "$(find gamedata build/tools/gamepack/gamepack -newer build/assets/game.unx -print -quit 2>/dev/null)" ]; then
  build/tools/gamepack/gamepack gamedata build/assets/game.unx
fi
exec build/runner "$@"
