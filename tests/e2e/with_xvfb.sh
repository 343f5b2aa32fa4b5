#!/usr/bin/env bash
# Runs a command under its own virtual X server and returns its exit code.
# The server picks a free display itself (-displayfd), so any number of these
# can run side by side without two of them sharing (or killing) one server.
# -noreset: a runner that reconnects right after its last connection closed
# (the second pass of the restart loop) must not meet a server in its reset.
# XVFB_SCREEN sets the screen (default 1280x1024x24).
# usage: with_xvfb.sh <command> [args...]
set -u
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1280x1024x24}" -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
server=$!
# Waits for the server's display number; the limit only guards against a
# server that never starts (a busy machine can take many seconds).
read -r -t 120 display <"$fifo"
rm -f "$fifo"
if [ -z "${display:-}" ]; then
  kill "$server" 2>/dev/null
  echo "with_xvfb.sh: the virtual X server did not start" >&2
  exit 125
fi
DISPLAY=":$display" "$@"
rc=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $rc
