#!/usr/bin/env bash
# Runs the runner on small game files and checks start-up, shut-down, exit
# codes and input recording.
# usage: startup_e2e.sh <runner> <fixture writer> <temp base> <case>
set -uo pipefail
with_xvfb=$(cd "$(dirname "$0")" && pwd)/with_xvfb.sh
runner=$1
writer=$2
base=$3
case=$4
golden_dir=$(cd "$(dirname "$0")/golden" && pwd)
mkdir -p "$base"
dir=$(mktemp -d "$base/e2e_startup.XXXXXX")
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/home" "$dir/assets"
ln "$runner" "$dir/runner" 2>/dev/null || cp "$runner" "$dir/runner"

fail() {
  echo "FAIL: $*"
  echo "--- stdout"; cat "$dir/out" 2>/dev/null
  echo "--- stderr"; cat "$dir/err" 2>/dev/null
  exit 1
}

fixture() {  # writes fixture $1 as the game file of the runner's bundle
  "$writer" "$1" "$dir/assets/game.unx" || fail "fixture writer ($1)"
}

# Runs the runner under a virtual X server with the given environment
# assignments and arguments ("--" separates them); prints the exit code.
run_x() {
  local env=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do env+=("$1"); shift; done
  shift
  (cd "$dir" && env HOME="$dir/home" LIBGL_ALWAYS_SOFTWARE=1 "${env[@]}" \
     "$with_xvfb" "$dir/runner" "$@" >"$dir/out" 2>"$dir/err")
  echo $?
}

case $case in
  text_pixels)
    # Text drawn in a packed DejaVu font lands on the screen inside its box only.
    # Without the font the case is skipped, except in CI (CI=true), where it fails.
    if [ ! -f /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf ]; then
      [ "${CI:-}" = true ] && fail "no DejaVu font (required in CI)"
      echo "SKIP: no DejaVu font"
      exit 0
    fi
    fixture text
    rc=$(run_x RUNNER_TEST_MAX_FRAMES=100 RUNNER_TEST_NO_PACING=1 --)
    [ "$rc" = 0 ] || fail "exit code $rc, expected 0"
    line=$(grep '^text inside' "$dir/out") || fail "no text line"
    inside=$(echo "$line" | awk '{print $3}')
    outside=$(echo "$line" | awk '{print $5}')
    [ "$inside" -gt 40 ] || fail "only $inside lit pixels in the text's box"
    [ "$outside" = 0 ] || fail "$outside lit pixels outside the text's box"
    ;;
  hello_headless)
    fixture hello
    rc=$(run_x -- -headless)
    [ "$rc" = 7 ] || fail "exit code $rc, expected 7"
    grep -qx hello "$dir/out" || fail "no hello line"
    ;;
  bad_game)
    # A game file the loader refuses ends the process non-zero after shut-down.
    fixture unknown_chunk
    rc=$(run_x RUNNER_TEST_MAX_FRAMES=5 --)
    [ "$rc" = 1 ] || fail "exit code $rc, expected 1"
    grep -q '^unknown Chunk ABCD' "$dir/out" || fail "no unknown-chunk line"
    grep -qx 'Failed to load the game' "$dir/out" || fail "no load failure line"
    ;;
  no_display)
    fixture hello
    (cd "$dir" && env -u DISPLAY HOME="$dir/home" "$dir/runner" >"$dir/out" 2>"$dir/err")
    rc=$?
    [ "$rc" = 1 ] || fail "exit code $rc, expected 1"
    grep -qx "Cannot open X Display" "$dir/err" || fail "no display message"
    ! grep -q '^hello$' "$dir/out" || fail "the game ran without a display"
    ;;
  startup_log)
    # The step names of start-up, in order, as "-debugoutput" shows them.
    fixture empty
    rc=$(run_x RUNNER_TEST_NO_PACING=1 RUNNER_TEST_MAX_FRAMES=2 -- -debugoutput log.txt)
    [ "$rc" = 0 ] || fail "exit code $rc"
    golden="$golden_dir/startup_steps.txt"
    grep -Fx -f "$golden" "$dir/out" >"$dir/steps"
    diff -u "$golden" "$dir/steps" >"$dir/diff" || { cat "$dir/diff"; fail "start-up steps differ from the golden list"; }
    ;;
  record_playback)
    fixture empty
    frames=12
    rc=$(run_x RUNNER_TEST_NO_PACING=1 RUNNER_TEST_MAX_FRAMES=$frames -- -record input.rec)
    [ "$rc" = 0 ] || fail "record run: exit code $rc"
    size=$(stat -c %s "$dir/input.rec" 2>/dev/null || echo missing)
    [ "$size" = $((frames * 5086)) ] || fail "record file holds $size bytes, expected $((frames * 5086))"
    cp "$dir/input.rec" "$dir/input.before"
    rc=$(run_x RUNNER_TEST_NO_PACING=1 RUNNER_TEST_MAX_FRAMES=$((frames + 5)) -- -playback input.rec)
    [ "$rc" = 0 ] || fail "playback run: exit code $rc"
    grep -q '^Entering main loop\.$' "$dir/out" || fail "playback run did not start the game"
    cmp -s "$dir/input.rec" "$dir/input.before" || fail "playback changed the record file"
    ;;
  restart_clean)
    # "-exit" runs the same game again in a second pass of the same process:
    # everything the first pass loaded must have been released.
    fixture hello
    rc=$(run_x -- -exit game.unx)
    # Both passes end through game_end(7); the process returns the last code.
    [ "$rc" = 7 ] || fail "exit code $rc"
    [ "$(grep -c '^MemoryManager allocated: ' "$dir/out")" = 2 ] || fail "expected two passes"
    [ "$(grep -cx hello "$dir/out")" = 2 ] || fail "each pass runs the global script once"
    [ "$(grep -c '^Entering main loop\.$' "$dir/out")" = 2 ] || fail "each pass starts the game"
    ! grep -q "ERROR\|Failed to" "$dir/out" || fail "the second pass reported an error"
    ;;
  sound_plays)
    # A one-second sound of the game file plays on whatever output there is
    # (the silent device without a sound card) and ends a second or more
    # later (more on a busy machine: the game notices the end at its next
    # step). The game ends itself then; the frame limit only guards against a
    # sound that never ends.
    fixture sound
    rc=$(run_x RUNNER_TEST_MAX_FRAMES=6000 --)
    [ "$rc" = 0 ] || fail "exit code $rc"
    grep -qx 'voice 400001' "$dir/out" || fail "no voice id"
    line=$(grep '^audio_is_playing 0 after ' "$dir/out") || fail "the sound never stopped"
    seconds=${line#audio_is_playing 0 after }
    seconds=${seconds% s}
    awk -v s="$seconds" 'BEGIN { exit !(s >= 0.95) }' || fail "stopped after $seconds s"
    ;;
  audio_group)
    # "audiogroup1.dat" beside the game: the load answers 1, the next
    # asynchronous sweep runs the group's event, and after the unload the
    # group's sound refuses to play. The game ends itself after the event;
    # the frame limit only guards against a load that never ends.
    fixture audio_group
    rc=$(run_x RUNNER_TEST_MAX_FRAMES=6000 --)
    [ "$rc" = 0 ] || fail "exit code $rc"
    grep -qx 'audio_group_load 1' "$dir/out" || fail "the load did not start"
    grep -qx 'async audiogroup_load 1' "$dir/out" || fail "no audio group event"
    grep -qx 'play 400001' "$dir/out" || fail "the loaded group's sound did not play"
    grep -qx 'audio_group_unload 1' "$dir/out" || fail "the unload was refused"
    grep -qx 'play after unload -1' "$dir/out" || fail "the unloaded group's sound played"
    grep -q 'snd_music: Audio Group 1 is not loaded' "$dir/out" || fail "no refusal line"
    ;;
  *)
    fail "unknown case $case"
    ;;
esac
echo "PASS: $case"
