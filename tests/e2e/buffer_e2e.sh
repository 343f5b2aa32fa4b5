#!/usr/bin/env bash
# Runs the fixture runner on a game whose scripts save a buffer
# asynchronously and load it back: each request raises the save/load event
# with its id and status, and the file lands in the save area's "default"
# folder.
# usage: buffer_e2e.sh <runner> <fixture writer> <temp base>
set -uo pipefail
with_xvfb=$(cd "$(dirname "$0")" && pwd)/with_xvfb.sh
runner=$1
writer=$2
base=$3
mkdir -p "$base"
dir=$(mktemp -d "$base/e2e_buffer.XXXXXX")
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/home" "$dir/assets"
ln "$runner" "$dir/runner" 2>/dev/null || cp "$runner" "$dir/runner"

fail() {
  echo "FAIL: $*"
  echo "--- stdout"; cat "$dir/out" 2>/dev/null
  echo "--- stderr"; cat "$dir/err" 2>/dev/null
  exit 1
}

"$writer" buffer_async "$dir/assets/game.unx" || fail "fixture writer"
(cd "$dir" && env HOME="$dir/home" LIBGL_ALWAYS_SOFTWARE=1 RUNNER_TEST_NO_PACING=1 RUNNER_TEST_MAX_FRAMES=120 \
   "$with_xvfb" "$dir/runner" >"$dir/out" 2>"$dir/err")
rc=$?
[ "$rc" = 0 ] || fail "exit code $rc"
save=$(sed -n 's/^save \([0-9][0-9]*\)$/\1/p' "$dir/out")
[ -n "$save" ] || fail "no save request id"
grep -qx "async $save status 1" "$dir/out" || fail "no save event for request $save"
load=$(sed -n 's/^load \([0-9][0-9]*\)$/\1/p' "$dir/out")
[ -n "$load" ] || fail "no load request id"
grep -qx "async $load status 1" "$dir/out" || fail "no load event for request $load"
grep -qx "loaded async payload" "$dir/out" || fail "the loaded buffer does not hold the saved text"
saved=$(find "$dir/home/.config" -path '*/default/e2e.sav' | head -n 1)
[ -n "$saved" ] || fail "no default/e2e.sav in the save area"
[ "$(head -c 13 "$saved")" = "async payload" ] || fail "saved file holds the wrong bytes"
echo "PASS: buffer_async"
