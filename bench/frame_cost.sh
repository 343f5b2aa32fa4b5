#!/usr/bin/env bash
# What a frame of the shipped game costs on Mesa's software renderer, the
# renderer of every test machine and of players without a GPU driver: for
# the warning screen, the level select, the settings panel and three puzzle
# rooms, the fragments shaded per frame (Mesa's own count, which machine
# load cannot move) and the CPU milliseconds per frame (the whole process,
# the renderer's threads included; load moves this one).
#
# Each runner given plays the same tour under its own virtual X server at
# 1280 x 720, driven by xdotool from a save past the tutorial with a fixed
# seed; in each room the counts are taken over a few seconds once it has
# settled. With two runners (a before and an after) the tours alternate,
# runner by runner, round by round, so that both meet the same load.
#
# usage: frame_cost.sh <gamepack> <gamedata dir> [rounds] <runner> [runner ...]
#   rounds: tours per runner (default 1); MEASURE_SECONDS (default 3) sets
#   how long each room is measured.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
e2e=$here/../tests/e2e

if [ "${1:-}" = --tour ]; then
  # Inside the virtual X server: play the tour and measure each stop.
  dir=$2
  seconds=${MEASURE_SECONDS:-3}
  hud=$dir/hud
  rm -rf "$hud" && mkdir -p "$hud"
  (cd "$dir" && HOME="$dir/home" LIBGL_ALWAYS_SOFTWARE=1 RUNNER_TEST_SEED=7 GALLIUM_HUD=ps-invocations,fps \
     GALLIUM_HUD_VISIBLE=false GALLIUM_HUD_PERIOD=0.25 GALLIUM_HUD_DUMP_DIR="$hud" \
     exec ./runner >"$dir/out" 2>"$dir/err") &
  game=$!
  deadline=$((SECONDS + 150))
  logged() { grep -aq "$1" "$dir/out" 2>/dev/null; }
  alive() { kill -0 "$game" 2>/dev/null && [ $SECONDS -lt $deadline ]; }
  win=
  point() {
    [ -n "$win" ] || win=$(xdotool search --onlyvisible --name '^Quevora' | head -1)
    xdotool mousemove --window "$win" "$1" "$2"
  }
  click() { point "$1" "$2"; sleep 0.05; xdotool mousedown 1; sleep 0.1; xdotool mouseup 1; }
  key() { xdotool keydown "$1"; sleep 0.15; xdotool keyup "$1"; }
  rooms() { grep -ac '^STARTING ROOM: ' "$dir/out"; }
  ticks() { awk '{print $14 + $15}' "/proc/$game/stat"; }
  lines() { cat "$hud/$1" 2>/dev/null | wc -l; }
  # measure <name>: fragments per frame and CPU ms per frame over the next
  # `seconds`. The dump holds one line per HUD period: the fragments per
  # frame and the frames per second of that period.
  measure() {
    local p0 f0 t0 p1 f1 t1
    p0=$(lines ps_invocations); f0=$(lines fps); t0=$(ticks)
    sleep "$seconds"
    p1=$(lines ps_invocations); f1=$(lines fps); t1=$(ticks)
    paste <(sed -n "$((p0 + 1)),${p1}p" "$hud/ps_invocations") <(sed -n "$((f0 + 1)),${f1}p" "$hud/fps") |
      awk -v name="$1" -v ticks=$((t1 - t0)) -v hz="$(getconf CLK_TCK)" -v period=0.25 '
        NF == 2 { frag += $1 * $2; frames += $2 * period; weight += $2 }
        END {
          if (frames < 1) { printf "%-16s no frames\n", name; exit }
          printf "%-16s %10.0f fragments/frame  %6.1f CPU ms/frame  (%d frames)\n",
                 name, frag / weight, ticks * 1000.0 / hz / frames, frames
        }'
  }
  until logged '^STARTING ROOM: Startup'; do alive || exit 2; sleep 0.1; done
  # The first frames wait for the texture pages; the warning stays up until
  # Escape.
  until [ "$(lines fps)" -ge 8 ]; do alive || exit 2; sleep 0.2; done
  sleep 1
  measure "warning screen"
  key Escape
  until logged '^STARTING ROOM: LevelSelect'; do
    alive || exit 3
    click 640 360
    for i in $(seq 30); do logged '^STARTING ROOM: LevelSelect' && break; sleep 0.2; done
  done
  # The level buttons rise into place first.
  sleep 4
  measure "level select"
  # The settings button (the gear, top left); the camera slides to the panel.
  point 70 70; sleep 0.3
  click 70 70
  sleep 3
  measure "settings panel"
  key Escape
  sleep 3
  # Three puzzles from the level select; Escape leads back each time.
  for tile in "841 233" "508 237" "673 319"; do
    set -- $tile
    n=$(rooms)
    point "$1" "$2"; sleep 0.3
    until [ "$(rooms)" -gt "$n" ]; do
      alive || exit 4
      click "$1" "$2"
      for i in $(seq 15); do [ "$(rooms)" -gt "$n" ] && break; sleep 0.2; done
    done
    sleep 2
    measure "$(grep -a '^STARTING ROOM: ' "$dir/out" | tail -1 | awk '{print $3}')"
    # Escape leads back; one pressed while the puzzle is still busy (its
    # opening, a transition) is lost, so it is pressed again until a room
    # starts.
    n=$(rooms)
    until [ "$(rooms)" -gt "$n" ]; do
      alive || exit 5
      key Escape
      for i in $(seq 15); do [ "$(rooms)" -gt "$n" ] && break; sleep 0.2; done
    done
    sleep 4
  done
  kill "$game"
  wait "$game" 2>/dev/null
  exit 0
fi

gamepack=$1
gamedata=$2
rounds=1
shift 2
if [[ "${1:-}" =~ ^[0-9]+$ ]]; then rounds=$1; shift; fi
[ $# -ge 1 ] || { echo "usage: frame_cost.sh <gamepack> <gamedata dir> [rounds] <runner> [runner ...]"; exit 2; }
command -v xdotool >/dev/null || { echo "xdotool is not installed (scripts/install-deps.sh)"; exit 2; }
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
"$gamepack" "$gamedata" "$base/game.unx" >/dev/null || { echo "gamepack failed"; exit 1; }
for round in $(seq "$rounds"); do
  for runner in "$@"; do
    dir=$base/run
    rm -rf "$dir"
    save="$dir/home/.config/Quevora/user-default"
    mkdir -p "$save" "$dir/assets"
    cp "$runner" "$dir/runner"
    cp "$base/game.unx" "$dir/assets/game.unx"
    cp "$e2e/checker_play/save.ini" "$save/save.ini"
    echo "== $runner (round $round)"
    XVFB_SCREEN=1280x720x24 "$e2e/with_xvfb.sh" bash "$0" --tour "$dir" || echo "(the tour got stuck: step $?)"
  done
done
