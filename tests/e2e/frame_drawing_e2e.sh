#!/usr/bin/env bash
# Runs the layered fixture under a virtual X server, takes a screenshot of
# the runner's window once it has drawn a few frames, and checks chosen
# pixels: the letterbox bars in the window colour, the background layer, the
# instance's Draw event and the Draw GUI square; then a room of the window's
# own size (no resize at room start), cleared in its colour.
# usage: frame_drawing_e2e.sh <runner> <fixture writer> <temp base> [keep-png-path]
set -uo pipefail
with_xvfb=$(cd "$(dirname "$0")" && pwd)/with_xvfb.sh
runner=$1
writer=$2
base=$3
keep=${4:-}
mkdir -p "$base"
dir=$(mktemp -d "$base/e2e_frame.XXXXXX")
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/home" "$dir/assets"
ln "$runner" "$dir/runner" 2>/dev/null || cp "$runner" "$dir/runner"

# Inside the X server: start the runner, wait for the game's "ready" file
# (bounded only by a guard against a hung runner), shoot the window, let the
# game end. The game ends itself once "done" exists; its frame limit (five
# minutes at 60 frames a second, as the guard) only stops a game left alone.
cat >"$dir/shoot.sh" <<'INNER'
set -u
cd "$1"
rm -f ready done shot.png root.png geometry
HOME="$1/home" LIBGL_ALWAYS_SOFTWARE=1 RUNNER_TEST_MAX_FRAMES=18000 ./runner >out 2>err &
pid=$!
deadline=$((SECONDS + 300))
while [ $SECONDS -lt $deadline ]; do
  [ -e ready ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
done
[ -e ready ] || { echo "the game never got ready"; kill "$pid" 2>/dev/null; exit 1; }
# The runner's hidden dialog window bears the same name: take the one shown.
id=
for w in $(xwininfo -root -tree | awk '/"e2e"/ {print $1}'); do
  if xwininfo -id "$w" | grep -q 'IsViewable'; then id=$w; break; fi
done
[ -n "$id" ] || { echo "no window named e2e is shown"; kill "$pid" 2>/dev/null; exit 1; }
xwininfo -id "$id" >geometry
x=$(awk '/Absolute upper-left X:/ {print $4}' geometry)
y=$(awk '/Absolute upper-left Y:/ {print $4}' geometry)
w=$(awk '/Width:/ {print $2}' geometry)
h=$(awk '/Height:/ {print $2}' geometry)
import -window root root.png
convert root.png -crop "${w}x${h}+${x}+${y}" +repage shot.png
touch done
wait "$pid"
INNER

shoot() {  # fixture name
  "$writer" "$1" "$dir/assets/game.unx" || { echo "FAIL: fixture writer ($1)"; exit 1; }
  (cd "$dir" && "$with_xvfb" bash "$dir/shoot.sh" "$dir") || {
    echo "FAIL: run ($1)"; cat "$dir/out" "$dir/err" 2>/dev/null | tail -20; exit 1; }
}

shoot layered
[ -n "$keep" ] && cp "$dir/shot.png" "$keep"

width=$(awk '/Width:/ {print $2}' "$dir/geometry")
height=$(awk '/Height:/ {print $2}' "$dir/geometry")
[ "$width" = 400 ] && [ "$height" = 200 ] || { echo "FAIL: window ${width}x${height}, expected 400x200 (the room)"; exit 1; }

pixel() { convert "$dir/shot.png" -format "%[pixel:p{$1,$2}]" info:; }
fail=0
check() {  # x y expected-name expected-value
  local got
  got=$(pixel "$1" "$2")
  if [ "$got" != "$4" ]; then
    echo "FAIL: pixel ($1, $2) is $got, expected $3 ($4)"
    fail=1
  fi
}
# The 320 x 240 surface fills 266 x 200 of the 400 x 200 window from x 66.
check 20 100 "letterbox bar (window colour)" "srgb(0,0,0)"
check 380 100 "letterbox bar (window colour)" "srgb(0,0,0)"
check 300 150 "background layer" "srgb(0,0,255)"
check 146 70 "the instance's Draw event" "srgb(255,0,0)"
check 170 70 "beside the square: background" "srgb(0,0,255)"
check 62 100 "just left of the surface: bar" "srgb(0,0,0)"
check 70 100 "just inside the surface" "srgb(0,0,255)"
check 75 8 "the Draw GUI square" "srgb(255,255,0)"

shoot plain
check 200 200 "the room colour" "srgb(128,0,0)"
check 20 20 "the instance's Draw event" "srgb(255,0,0)"
[ $fail = 0 ] || exit 1
echo "frame drawn as expected"
