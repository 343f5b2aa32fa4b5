# Shared by the checker-puzzle end-to-end tests, sourced after `here` is set
# and with the test's arguments: <runner> <gamepack> <gamedata dir> <temp base>.
# checker_setup <folder prefix>: a fresh folder `dir` with the runner, the
# packed game and a home whose save (`save`) has the checker level unlocked.
checker_setup() {
  runner=$1
  gamepack=$2
  gamedata=$3
  base=$4
  mkdir -p "$base"
  dir=$(mktemp -d "$base/$5.XXXXXX")
  trap 'rm -rf "$dir"' EXIT
  save="$dir/home/.config/Quevora/user-default"
  mkdir -p "$save" "$dir/assets"
  ln "$runner" "$dir/runner" 2>/dev/null || cp "$runner" "$dir/runner"
  cp "$here/checker_play/save.ini" "$save/save.ini"
}

fail() {
  echo "FAIL: $*"
  echo "--- log"; grep -a 'ROOM\|Chose\|Total\|ERROR' "$dir/out" 2>/dev/null
  echo "--- save.ini"; cat "$save/save.ini" 2>/dev/null
  exit 1
}

checker_pack() {
  "$gamepack" "$gamedata" "$dir/assets/game.unx" >/dev/null || fail "gamepack"
}

# The run's log in `dir`/out and its save: no error; the road in order (the
# start room, the title screen's puzzles, the level select, the puzzle, and
# the level select again at the end); the puzzle started; the win in the level select's count (one more
# difficulty beaten than at the start) and in the save (the checker level,
# never beaten before, now beaten and not yet shown).
checker_check_win() {
  ! grep -aq 'ERROR' "$dir/out" || fail "an error was reported"
  local road
  road=$(grep -a '^STARTING ROOM: ' "$dir/out" | awk '{print $3}' | tr '\n' ' ')
  case "$road" in
    "Startup "*"LevelSelect CheckerShadow "*"LevelSelect ") ;;
    *) fail "the road was: $road" ;;
  esac
  grep -aq '^Chose nr [0-9]* out of 9' "$dir/out" || fail "the puzzle did not start"
  grep -aq '^Total difficulties beaten: 21$' "$dir/out" || fail "no count at the start"
  grep -aq '^Total difficulties beaten: 22$' "$dir/out" || fail "the win was not counted"
  grep -a -A2 '^\[CheckerShadow\]' "$save/save.ini" | grep -q '^Completed="-1' || fail "the win was not saved"
  echo "PASS"
}
