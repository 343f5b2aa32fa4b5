#!/usr/bin/env bash
# Runs the runner binary as a user would and checks what the process entry
# shows: usage: process_entry_e2e.sh <runner> <fixture writer> <temp base> <case>
# The runner finds its game file beside itself and runs it for two frames
# under a virtual X server.
set -uo pipefail
with_xvfb=$(cd "$(dirname "$0")" && pwd)/with_xvfb.sh
runner=$1
writer=$2
base=$3
case=$4
mkdir -p "$base"
dir=$(mktemp -d "$base/e2e_process_entry.XXXXXX")
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/bin" "$dir/elsewhere"
ln "$runner" "$dir/bin/runner" 2>/dev/null || cp "$runner" "$dir/bin/runner"
mkdir -p "$dir/bin/assets"
"$writer" empty "$dir/bin/assets/game.unx" || { echo "FAIL: fixture writer"; exit 1; }

fail() {
  echo "FAIL: $*"
  echo "--- stdout"; cat "$dir/out" 2>/dev/null
  echo "--- stderr"; cat "$dir/err" 2>/dev/null
  exit 1
}

run() {  # runs the runner from the unrelated folder "elsewhere"
  (cd "$dir/elsewhere" && HOME="$dir/home" LIBGL_ALWAYS_SOFTWARE=1 RUNNER_TEST_NO_PACING=1 RUNNER_TEST_MAX_FRAMES=2 \
     "$with_xvfb" "$dir/bin/runner" "$@" >"$dir/out" 2>"$dir/err")
  echo $?
}

banner=$'\n***************************************\n*     Drovan Games Linux Runner V1.3    *\n***************************************\t '

case $case in
  banner)
    rc=$(run)
    [ "$rc" = 0 ] || fail "exit code $rc"
    expected="$banner"$'\n'"CommandLine: -game game.unx"
    [ "$(head -c ${#expected} "$dir/out")" = "$expected" ] || fail "banner and command line"
    grep -qx "ExeName= $dir/bin/runner" "$dir/out" || fail "ExeName line"
    [ "$(grep -c '^MemoryManager allocated: [0-9]*$' "$dir/out")" = 1 ] || fail "one pass"
    ;;
  quoted_arguments)
    rc=$(run "a b" c)
    [ "$rc" = 0 ] || fail "exit code $rc"
    grep -qx 'CommandLine: "a b" c -game game.unx' "$dir/out" || fail "quoted command line"
    ;;
  exe_directory)
    # The bundle is looked up beside the executable, not in the caller's
    # folder: a splash there that cannot be read ends the process.
    mkdir -p "$dir/bin/assets/splash.png" "$dir/elsewhere/assets"
    rc=$(run)
    [ "$rc" = 1 ] || fail "exit code $rc, expected 1"
    grep -qx "Unable to load the splash file" "$dir/err" || fail "splash message"
    rm -rf "$dir/bin/assets/splash.png"
    mkdir -p "$dir/elsewhere/assets/splash.png"
    rc=$(run)
    [ "$rc" = 0 ] || fail "a splash in the caller's folder must be ignored (exit $rc)"
    ;;
  exit_handover)
    rc=$(run -exit other.unx)
    [ "$rc" = 0 ] || fail "exit code $rc"
    [ "$(grep -c '^MemoryManager allocated: ' "$dir/out")" = 2 ] || fail "a second pass for the exit game"
    ;;
  *)
    fail "unknown case $case"
    ;;
esac
echo "PASS: $case"
