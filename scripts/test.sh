#!/usr/bin/env bash
# Sets up, builds and runs every test (unit tests and end-to-end tests).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
ctest --test-dir build --output-on-failure -j "$(nproc)" "$@"
if [ -x scripts/sanitize.sh ]; then
  scripts/sanitize.sh
fi
