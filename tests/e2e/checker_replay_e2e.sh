#!/usr/bin/env bash
# The checker play of checker_play_e2e.sh played back from its input
# recording (checker_play/checker_play.rec.gz, made with "-record" while
# xdotool drove the game) instead of through the X server: the same save, the
# same seed and the same steps must take the same road (the warning screen,
# the title screen, the level select, the checker puzzle won) and save the
# same win. The game runs unpaced (steps follow each other as fast as they
# can: the replay goes by steps, not by the clock), one record a step, and
# stops a little after the last record.
# When the game or its data change the play, make the recording again:
#   CHECKER_PLAY_RECORD=/tmp/play.rec checker_play_e2e.sh <its arguments>
#   gzip -9 -c /tmp/play.rec >checker_play/checker_play.rec.gz
# usage: checker_replay_e2e.sh <runner> <gamepack> <gamedata dir> <temp base>
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/checker_common.sh"
checker_setup "$@" e2e_checker_replay

checker_pack
gzip -dc "$here/checker_play/checker_play.rec.gz" >"$dir/session.rec" || fail "the recording does not unpack"
steps=$(($(stat -c %s "$dir/session.rec") / 5086))
[ "$steps" -gt 0 ] || fail "the recording is empty"
(cd "$dir" && HOME="$dir/home" LIBGL_ALWAYS_SOFTWARE=1 RUNNER_TEST_SEED=7 RUNNER_TEST_NO_PACING=1 RUNNER_TEST_MAX_FRAMES=$((steps + 30)) \
  "$here/with_xvfb.sh" ./runner -playback session.rec >"$dir/out" 2>"$dir/err")
rc=$?
[ "$rc" = 0 ] || fail "the runner ended with $rc"
checker_check_win
