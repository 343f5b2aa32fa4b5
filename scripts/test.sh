#!/usr/bin/env bash
# Sets up, builds and runs every test (unit tests and end-to-end tests).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# Tests write only under their temporary folders (and the build folders,
# which git ignores): a file the run leaves anywhere else in the tree, such
# as a save file in the working directory, fails it.
untracked_files() { git ls-files --others --exclude-standard 2>/dev/null | sort; }
untracked_before=$(untracked_files)
# Every include keeps to the area graph of cmake/areas.cmake.
python3 scripts/check_layers.py
python3 scripts/lint_game.py  # the game code keeps to its mechanical authoring rules
scripts/check_unity.sh  # no two files of a library clash when built as one unit
if [ "${CI:-}" = true ]; then
  # CI builds from scratch, once per build folder: it builds no benchmark
  # (bench/ is left out; a developer's build/ keeps them, RUNNER_BENCH=ON),
  # the engine's, the game's and every test executable's files build in
  # batches (RUNNER_UNITY, RUNNER_TEST_UNITY), and
  # every warning is an error (RUNNER_WERROR), and
  # the real build builds and runs only what needs the real build: the
  # end-to-end tests and the pixel tests (target real_build_tests), at -O1
  # with line tables (about a third less compile time than the player's
  # "-O2 -g"; undefined behaviour that an optimiser could exploit is the
  # UndefinedBehaviorSanitizer's to find, below). Every unit
  # test runs under AddressSanitizer and UndefinedBehaviorSanitizer below.
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRUNNER_RELEASE_FLAGS="-O1 -g1" -DRUNNER_BENCH=OFF -DRUNNER_UNITY=ON -DRUNNER_TEST_UNITY=ON -DRUNNER_WERROR=ON >/dev/null
  cmake --build build --target real_build_tests
  python3 scripts/check_links.py  # every link of the built area libraries keeps to the graph too
  ctest --test-dir build --output-on-failure -j "$(nproc)" -R '^e2e_|PixelTest\.|^check_l(inks|ayers)_selftest$' "$@"
else
  scripts/build.sh
  python3 scripts/check_links.py
  ctest --test-dir build --output-on-failure -j "$(nproc)" "$@"
fi
if [ -x scripts/sanitize.sh ]; then
  scripts/sanitize.sh
fi
left_behind=$(comm -13 <(echo "$untracked_before") <(untracked_files))
if [ -n "$left_behind" ]; then
  echo "The test run left files in the tree (a test writes outside its temporary folder):"
  echo "$left_behind"
  exit 1
fi
