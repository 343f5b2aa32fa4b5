#!/usr/bin/env bash
# The shipped game's window resized from outside, as a player dragging its
# edge would (no window manager: xdotool resizes it directly). The window's
# size hints must leave it resizable down to the game's 960 x 540 minimum;
# after the resize to 1500 x 844 the game settles its camera and application
# surface on the new size, and a screenshot of the whole window must show the
# room everywhere: the far right and bottom edges hold the room's own pixels
# (the level select's light background), not black and not the old frame's
# 1280 x 720 corner. The player then moves the window and enters a puzzle:
# the room change keeps the window's size and place.
# usage: window_resize_e2e.sh <runner> <gamepack> <gamedata dir> <temp base> [keep-png-path]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)

# crop_window <dir>: the window's part of <dir>/root.png as <dir>/shot.png,
# by <dir>/geometry (xwininfo's answer).
crop_window() {
  local w h x y
  w=$(awk '/Width:/ {print $2}' "$1/geometry")
  h=$(awk '/Height:/ {print $2}' "$1/geometry")
  x=$(awk '/Absolute upper-left X:/ {print $4}' "$1/geometry")
  y=$(awk '/Absolute upper-left Y:/ {print $4}' "$1/geometry")
  convert "$1/root.png" -crop "${w}x${h}+${x}+${y}" +repage "$1/shot.png"
}
# place <xwininfo answer>: the window's size and place, as WxH+X+Y.
place() { awk '/Absolute upper-left X:/ {x = $4} /Absolute upper-left Y:/ {y = $4}
               /Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h "+" x "+" y}' "$1"; }
# mean_of <dir> <geometry>: the mean brightness (0 to 1) of that part of the
# window's shot.
mean_of() { convert "$1/shot.png" -crop "$2" +repage -colorspace Gray -format '%[fx:mean]' info:; }

if [ "${1:-}" = --drive ]; then
  # Inside the virtual X server: run the game, resize it, shoot it.
  dir=$2
  (cd "$dir" && HOME="$dir/home" LIBGL_ALWAYS_SOFTWARE=1 RUNNER_TEST_SEED=7 exec ./runner >"$dir/out" 2>"$dir/err") &
  game=$!
  # A guard against a hung game only (see checker_play_e2e.sh).
  deadline=$((SECONDS + ${E2E_PLAY_GUARD_SECONDS:-900}))
  logged() { grep -aq "$1" "$dir/out" 2>/dev/null; }
  alive() { kill -0 "$game" 2>/dev/null && [ $SECONDS -lt $deadline ]; }
  win=
  click() {
    [ -n "$win" ] || win=$(xdotool search --onlyvisible --name '^Quevora' | head -1)
    xdotool mousemove --window "$win" "$1" "$2"; sleep 0.05
    xdotool mousedown 1; sleep 0.1; xdotool mouseup 1
  }
  until logged '^STARTING ROOM: Startup'; do alive || exit 2; sleep 0.2; done
  sleep 1
  xdotool keydown Escape; sleep 0.15; xdotool keyup Escape
  until logged '^STARTING ROOM: LevelSelect'; do
    alive || exit 3
    click 640 360
    for i in $(seq 30); do
      logged '^STARTING ROOM: LevelSelect' && break
      sleep 0.2
    done
  done
  win=$(xdotool search --onlyvisible --name '^Quevora' | head -1)
  [ -n "$win" ] || exit 4
  xprop -id "$win" WM_NORMAL_HINTS >"$dir/hints" 2>&1
  # Wait for the level select to settle, then resize.
  sleep 3
  xdotool windowsize "$win" 1500 844
  # The game notices within 10 steps, corrects the window 5 steps later and
  # resizes its application surface 12 steps after that.
  until logged '^Corrected resolution to 1500x844'; do alive || exit 5; sleep 0.2; done
  # The surface follows some steps later, however long they take: shoot
  # until the bottom-right corner shows the room, or until the guard (the
  # checks below then tell what the last shot shows).
  while :; do
    xwininfo -id "$win" >"$dir/geometry"
    import -window root "$dir/root.png"
    crop_window "$dir" &&
      awk -v m="$(mean_of "$dir" 40x40+1458+802)" 'BEGIN { exit !(m > 0.5) }' && break
    alive || break
    sleep 1
  done
  # The player moves the window, then enters the checker puzzle (its tile
  # sits 110 x 62 further right and down in the wider view): the new room
  # keeps the window's size and place.
  xdotool windowmove "$win" 50 60
  until xwininfo -id "$win" >"$dir/geometry.moved" && [ "$(place "$dir/geometry.moved")" = 1500x844+50+60 ]; do
    alive || break; sleep 0.2
  done
  xdotool mousemove --window "$win" 945 292; sleep 0.5
  until logged '^ENDING ROOM: LevelSelect'; do
    alive || exit 6
    click 951 295
    for i in $(seq 15); do
      logged '^ENDING ROOM: LevelSelect' && break
      sleep 0.2
    done
  done
  until logged '^STARTING ROOM: CheckerShadow'; do alive || exit 7; sleep 0.2; done
  sleep 3
  xwininfo -id "$win" >"$dir/geometry.puzzle"
  import -window root "$dir/root.puzzle.png"
  kill "$game"
  wait "$game"
  exit 0
fi

runner=$1
gamepack=$2
gamedata=$3
base=$4
keep=${5:-}
mkdir -p "$base"
dir=$(mktemp -d "$base/e2e_resize.XXXXXX")
trap 'rm -rf "$dir"' EXIT
save="$dir/home/.config/Quevora/user-default"
mkdir -p "$save" "$dir/assets"
ln "$runner" "$dir/runner" 2>/dev/null || cp "$runner" "$dir/runner"
# A save past the tutorial, so that a click on the title leads to the level
# select.
cp "$here/checker_play/save.ini" "$save/save.ini"

fail() {
  echo "FAIL: $*"
  echo "--- log"; grep -a 'ROOM\|Corrected\|Resolution\|Window Size\|ERROR' "$dir/out" 2>/dev/null | tail -20
  exit 1
}

command -v xdotool >/dev/null || fail "xdotool is not installed (scripts/install-deps.sh)"
"$gamepack" "$gamedata" "$dir/assets/game.unx" >/dev/null || fail "gamepack"
XVFB_SCREEN=1920x1080x24 "$here/with_xvfb.sh" bash "$here/window_resize_e2e.sh" --drive "$dir"
rc=$?
[ "$rc" = 0 ] || fail "the run got stuck (step $rc)"
! grep -aq 'ERROR' "$dir/out" || fail "an error was reported"

# Resizable: no maximum size, and any minimum no larger than 960 x 540.
grep -q 'maximum size' "$dir/hints" && fail "the size hints hold a maximum: $(cat "$dir/hints")"
min=$(grep -o 'minimum size: [0-9]* by [0-9]*' "$dir/hints" || true)
if [ -n "$min" ]; then
  set -- $min
  [ "$3" -le 960 ] && [ "$5" -le 540 ] || fail "the size hints forbid 960 x 540: $min"
fi

w=$(awk '/Width:/ {print $2}' "$dir/geometry")
h=$(awk '/Height:/ {print $2}' "$dir/geometry")
[ "$w" = 1500 ] && [ "$h" = 844 ] || fail "the window is ${w}x${h}, expected 1500x844"
crop_window "$dir" || fail "no screenshot"
[ -n "$keep" ] && cp "$dir/shot.png" "$keep"

# The room change kept the player's window: its size and its place.
moved=$(place "$dir/geometry.moved")
puzzle=$(place "$dir/geometry.puzzle")
[ "${moved%%+*}" = 1500x844 ] || fail "the moved window is $moved"
[ "$puzzle" = "$moved" ] || fail "the window was $moved before the room change and is $puzzle after it"
if [ -n "$keep" ]; then
  set -- $(echo "$puzzle" | tr 'x+' '  ')
  convert "$dir/root.puzzle.png" -crop "$1x$2+$3+$4" +repage "${keep%.png}.puzzle.png"
fi

# The level select's background is light grey everywhere, with a few dark
# tiles on it; the frame's old corner ended at x 1280 and y 720. Each strip
# beyond it (and the bottom-right corner) must be as light as the room, not
# the black of a window the frame never reached.
strip() {  # name geometry
  local mean
  mean=$(mean_of "$dir" "$2")
  awk -v m="$mean" 'BEGIN { exit !(m > 0.5) }' || fail "the $1 ($2) is not the room: mean brightness $mean"
}
strip "right edge" 200x800+1296+20
strip "bottom edge" 1460x100+20+740
strip "bottom-right corner" 40x40+1458+802
# And the room is the same across the old edge: the columns just left and
# just right of x 1280 look alike.
left=$(convert "$dir/shot.png" -crop 8x700+1268+60 +repage -colorspace Gray -format '%[fx:mean]' info:)
right=$(convert "$dir/shot.png" -crop 8x700+1284+60 +repage -colorspace Gray -format '%[fx:mean]' info:)
awk -v a="$left" -v b="$right" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d < 0.1) }' ||
  fail "the frame breaks at the old right edge: $left left of it, $right right of it"
echo "PASS"
