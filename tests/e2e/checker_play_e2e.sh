#!/usr/bin/env bash
# The shipped game played as a person would, through the X server: from the
# start-up warning screen (skipped with Escape) to the title screen, a click
# on to the level select, a click into the checker-shadow puzzle, the faker
# picked (clicks along its row; the figures slide, and each row holds one),
# the won puzzle left, and back to the level select with the win saved. The
# save it starts from has the checker level unlocked; the seed is fixed.
# Each action waits for the log line that shows the game is ready for it.
# usage: checker_play_e2e.sh <runner> <gamepack> <gamedata dir> <temp base>
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [ "${1:-}" = --drive ]; then
  # Inside the virtual X server: run the game and play it.
  dir=$2
  # CHECKER_PLAY_RECORD=<absolute path> records the play's input there (the
  # recording checker_replay_e2e.sh plays back is made this way).
  record=()
  [ -n "${CHECKER_PLAY_RECORD:-}" ] && record=(-record "$CHECKER_PLAY_RECORD")
  (cd "$dir" && HOME="$dir/home" LIBGL_ALWAYS_SOFTWARE=1 RUNNER_TEST_SEED=7 exec ./runner "${record[@]}" >"$dir/out" 2>"$dir/err") &
  game=$!
  # A guard against a hung game only: every action waits for the log line
  # that shows the game ready for it, however slowly the machine runs.
  deadline=$((SECONDS + ${E2E_PLAY_GUARD_SECONDS:-900}))
  logged() { grep -aq "$1" "$dir/out" 2>/dev/null; }
  count() { grep -ac "$1" "$dir/out" 2>/dev/null; }
  alive() { kill -0 "$game" 2>/dev/null && [ $SECONDS -lt $deadline ]; }
  win=
  point() {  # x y in the game window's pixels
    [ -n "$win" ] || win=$(xdotool search --onlyvisible --name '^Quevora' | head -1)
    xdotool mousemove --window "$win" "$1" "$2"
  }
  click() {  # x y: press and release a few frames apart
    point "$1" "$2"; sleep 0.05
    xdotool mousedown 1; sleep 0.1; xdotool mouseup 1
  }
  key() { xdotool keydown "$1"; sleep 0.15; xdotool keyup "$1"; }
  until logged '^STARTING ROOM: Startup'; do alive || exit 2; sleep 0.2; done
  sleep 1
  key Escape
  # Clicks do nothing on the warning screen; the title screen answers one.
  # One click only once it took: a second one would land in the level select.
  until logged '^STARTING ROOM: LevelSelect'; do
    alive || exit 3
    click 640 360
    for i in $(seq 30); do
      logged '^STARTING ROOM: LevelSelect' && break
      sleep 0.2
    done
  done
  # The level buttons rise into place first; the pointer moves first, so
  # that the game takes it for the input again (Escape made it the keys).
  sleep 4
  point 835 230; sleep 0.5; point 841 233; sleep 0.5
  until logged '^ENDING ROOM: LevelSelect'; do
    alive || exit 4
    click 841 233
    for i in $(seq 15); do
      logged '^ENDING ROOM: LevelSelect' && break
      sleep 0.2
    done
  done
  until logged '^STARTING ROOM: CheckerShadow'; do alive || exit 4; sleep 0.2; done
  until logged '^Chose nr [0-9]* out of 9'; do alive || exit 5; sleep 0.2; done
  # The checker puzzle's own choice (the title screen's puzzles chose too).
  n=$(grep -ao '^Chose nr [0-9]* out of 9' "$dir/out" | head -1 | awk '{print $3}')
  row=$((60 + 75 * (n - 1)))
  sleep 0.5
  until logged '^ENDING ROOM: CheckerShadow'; do
    for x in 60 160 260 360 460 560 660 760 860 960 1060 1160; do
      alive || exit 6
      logged '^ENDING ROOM: CheckerShadow' && break
      click "$x" "$row"; sleep 0.1
    done
  done
  # The next room: the level select, or the checker level's next puzzle,
  # which the back action leaves.
  until [ "$(count '^STARTING ROOM: ')" -ge 4 ]; do alive || exit 7; sleep 0.2; done
  until [ "$(grep -a '^STARTING ROOM: ' "$dir/out" | tail -1 | awk '{print $3}')" = LevelSelect ]; do
    alive || exit 8; sleep 1; key Escape
  done
  # The level select counts the win and saves it: stop the game once both
  # are done (the checks after the run tell what is missing at the guard).
  saved="$dir/home/.config/Quevora/user-default/save.ini"
  until logged '^Total difficulties beaten: 22$' &&
      grep -a -A2 '^\[CheckerShadow\]' "$saved" 2>/dev/null | grep -q '^Completed="-1'; do
    alive || break; sleep 0.2
  done
  kill "$game"
  wait "$game"
  exit 0
fi

. "$here/checker_common.sh"
checker_setup "$@" e2e_checker

command -v xdotool >/dev/null || fail "xdotool is not installed (scripts/install-deps.sh)"
checker_pack
"$here/with_xvfb.sh" bash "$here/checker_play_e2e.sh" --drive "$dir"
rc=$?
[ "$rc" = 0 ] || fail "the player got stuck (step $rc)"
checker_check_win
