#!/usr/bin/env bash
# Ctrl+C (SIGINT) or a terminal's SIGTERM ends the game as closing its window
# does: the runner exits with code 0 after the game's end ran (the fixture's
# Game End event says "game end"), and its standard output, redirected into
# a file, holds every line whole up to the last one a plain end writes (lines
# are written through as they come, so the file shows the main loop while the
# runner still runs).
# usage: stop_signal_e2e.sh <runner> <fixture writer> <temp base> <INT|TERM>
set -uo pipefail
with_xvfb=$(cd "$(dirname "$0")" && pwd)/with_xvfb.sh
runner=$1
writer=$2
base=$3
signal=$4
mkdir -p "$base"
dir=$(cd "$(mktemp -d "$base/e2e_stop.XXXXXX")" && pwd)
wrapper=
cleanup() {
  if [ -n "$wrapper" ] && kill -0 "$wrapper" 2>/dev/null; then
    [ -s "$dir/runner.pid" ] && kill -KILL "$(cat "$dir/runner.pid")" 2>/dev/null
    wait "$wrapper" 2>/dev/null
  fi
  rm -rf "$dir"
}
trap cleanup EXIT
mkdir -p "$dir/home" "$dir/assets"
ln "$runner" "$dir/runner" 2>/dev/null || cp "$runner" "$dir/runner"

fail() {
  echo "FAIL: $*"
  echo "--- stdout"; cat "$dir/out" 2>/dev/null
  echo "--- stderr"; cat "$dir/err" 2>/dev/null
  exit 1
}

"$writer" until_stopped "$dir/assets/game.unx" || fail "fixture writer"

# A plain end (after a few frames) shows what the log ends with.
(cd "$dir" && env HOME="$dir/home" LIBGL_ALWAYS_SOFTWARE=1 RUNNER_TEST_NO_PACING=1 RUNNER_TEST_MAX_FRAMES=5 \
   "$with_xvfb" ./runner >"$dir/plain.out" 2>"$dir/err") || fail "the plain run ended with code $?"
last=$(tail -n 1 "$dir/plain.out")
[ -n "$last" ] || fail "the plain run wrote nothing"

# A shell notes its own process id and then becomes the runner, so the
# signal goes to the runner itself (not to the virtual display's wrapper).
(cd "$dir" && exec env HOME="$dir/home" LIBGL_ALWAYS_SOFTWARE=1 \
   "$with_xvfb" bash -c 'echo $$ > runner.pid; exec ./runner' >"$dir/out" 2>"$dir/err") &
wrapper=$!

# The main loop's banner reaches the file while the runner runs. The waits
# are bounded only by a guard against a hung runner.
deadline=$((SECONDS + 300))
while [ $SECONDS -lt $deadline ]; do
  grep -qx "Entering main loop." "$dir/out" 2>/dev/null && break
  kill -0 "$wrapper" 2>/dev/null || break
  sleep 0.1
done
grep -qx "Entering main loop." "$dir/out" || fail "no \"Entering main loop.\" in the log while the runner runs"
kill -0 "$wrapper" 2>/dev/null || fail "the runner ended before the signal"
pid=$(cat "$dir/runner.pid")

kill "-$signal" "$pid" || fail "cannot signal the runner ($pid)"
deadline=$((SECONDS + 300))
while [ $SECONDS -lt $deadline ]; do
  kill -0 "$wrapper" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$wrapper" 2>/dev/null && fail "the runner did not end within 300 s of SIG$signal"
wait "$wrapper"
rc=$?
wrapper=
[ "$rc" = 0 ] || fail "exit code $rc after SIG$signal, expected 0"
grep -qx "game end" "$dir/out" || fail "the game's end did not run (no \"game end\" line)"
# The file ends with a whole line: the one a plain end writes last.
[ "$(tail -c 1 "$dir/out" | od -An -tx1 | tr -d ' ')" = "0a" ] || fail "the log ends in the middle of a line"
[ "$(tail -n 1 "$dir/out")" = "$last" ] || fail "the log does not end with \"$last\" as a plain end's does"
echo "PASS: stop_signal $signal"
