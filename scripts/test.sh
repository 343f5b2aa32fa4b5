#!/usr/bin/env bash
# Sets up, builds and runs every test (unit tests and end-to-end tests).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# Every include points down the layer order of the areas.
python3 scripts/check_layers.py
python3 scripts/lint_game.py  # the game code keeps to its mechanical authoring rules
# CI runs no benchmark, so it builds none (bench/ is left out of its build/;
# a developer's build/ keeps them, RUNNER_BENCH=ON), and it builds every test
# executable's files in batches (RUNNER_TEST_UNITY), as it builds from scratch.
if [ "${CI:-}" = true ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRUNNER_BENCH=OFF -DRUNNER_TEST_UNITY=ON >/dev/null
fi
scripts/build.sh
python3 scripts/check_links.py  # every link of the built area libraries points down too
ctest --test-dir build --output-on-failure -j "$(nproc)" "$@"
if [ -x scripts/sanitize.sh ]; then
  scripts/sanitize.sh
fi
