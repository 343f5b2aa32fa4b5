#!/usr/bin/env bash
# The builds that start from scratch compile each engine area's, the game's
# and gamepack's files in batches (RUNNER_UNITY): a file's private names
# meet the other files of its batch. Batches shift whenever a file is added, so
# this check compiles each library's files as ONE unit (syntax only) and
# fails on any clash anywhere in the library, not only in today's batches.
# Files that include X11's headers build alone there, and are left out here.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
# shellcheck disable=SC2046
FLAGS=(-std=c++20 -fsyntax-only -I"$ROOT" $(pkg-config --cflags-only-I freetype2 json-c | sed 's/-I/-isystem /g'))

# Each library: a name and its source files.
library_sources() {
  case $1 in
    game) find game -name '*.cpp' ! -path game/main.cpp ! -path 'game/gs/*' ;;
    gamepack_writer) find tools/gamepack -maxdepth 1 -name '*.cpp' ! -name gamepack_main.cpp ;;
    gamepack_sources) find tools/gamepack/sources -name '*.cpp' ;;
    *) find "engine/$1" -name '*.cpp' ;;
  esac
}
libraries=(game gamepack_writer gamepack_sources)
for area in engine/*/; do libraries+=("$(basename "$area")"); done
[ -n "${CHECK_UNITY_ONLY:-}" ] && libraries=($CHECK_UNITY_ONLY)
for lib in "${libraries[@]}"; do
  unit="$OUT/$lib.cpp"
  : >"$unit"
  while IFS= read -r src; do
    grep -q '^#include <X11/' "$src" && continue
    echo "#include \"$ROOT/$src\"" >>"$unit"
  done < <(library_sources "$lib" | sort)
done
status=0
# One compiler per core; each writes its errors beside its unit.
ls "$OUT"/*.cpp | xargs -P "$(nproc)" -I{} sh -c 'g++ "$@" {} >{}.log 2>&1 || echo {} >>'"$OUT"'/failed' _ "${FLAGS[@]}"
if [ -s "$OUT/failed" ]; then
  echo "Names clash when a library's files share one unit (rename the private helper in one file):"
  cat "$OUT"/*.log | grep -E 'error:' | sed "s#$ROOT/##" | sort -u
  status=1
fi
exit $status
