#!/usr/bin/env bash
# Start-up time of the full game: from launching the runner to the end of its
# first shown frame, the return of its first glXSwapBuffers. A small library
# preloaded into the runner (built here with cc) notes that moment on the
# monotonic clock; nothing in the runner is needed for it, so any two builds
# compare alike. Each runner reads the game beside it
# (<runner folder>/assets/game.unx) and starts with an empty home folder, so
# every run starts the game afresh. The software renderer's own shader cache
# (Mesa's, under XDG_CACHE_HOME) is what a player's machine holds on every
# start but the very first: one unmeasured run per runner fills it and the
# measured runs share it; COLD=1 gives every run an empty one instead (a
# first start after installing). With two runners the runs alternate
# A, B, A, B, ... so that both meet the same machine load; the medians are
# printed with the load before and after. One private virtual X server
# (Mesa's software renderer) serves all runs.
# usage: startup_time.sh <runner> [<runner B>] [runs]   (default: 7 runs each)
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 <runner> [<runner B>] [runs]" >&2; exit 2; }
runners=("$(realpath "$1")")
runs=7
if [ $# -ge 2 ]; then
  if [[ $2 =~ ^[0-9]+$ ]]; then runs=$2; else runners+=("$(realpath "$2")"); [ $# -ge 3 ] && runs=$3; fi
fi
for r in "${runners[@]}"; do
  [ -x "$r" ] || { echo "$r: not an executable" >&2; exit 2; }
  [ -f "$(dirname "$r")/assets/game.unx" ] || { echo "$(dirname "$r")/assets/game.unx: missing" >&2; exit 2; }
done
dir=$(mktemp -d)
cat >"$dir/first_swap.c" <<'EOF'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
/* The runner's own glXSwapBuffers goes through here: the first call that
   returns writes the monotonic time in microseconds to $FIRST_SWAP_FILE. */
void glXSwapBuffers(void* display, unsigned long drawable) {
    static void (*real)(void*, unsigned long);
    static int noted;
    if (!real) real = (void (*)(void*, unsigned long))dlsym(RTLD_NEXT, "glXSwapBuffers");
    real(display, drawable);
    if (noted++) return;
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const char* name = getenv("FIRST_SWAP_FILE");
    FILE* f = name ? fopen(name, "w") : NULL;
    if (!f) return;
    fprintf(f, "%lld\n", (long long)now.tv_sec * 1000000 + now.tv_nsec / 1000);
    fclose(f);
}
EOF
cc -shared -fPIC -O2 -o "$dir/first_swap.so" "$dir/first_swap.c" -ldl
fifo=$dir/display
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
server=$!
trap 'kill $server 2>/dev/null; wait $server 2>/dev/null; rm -rf "$dir"' EXIT
read -r -t 20 display <"$fifo" || { echo "the virtual X server did not start" >&2; exit 1; }
echo "load before: $(uptime)"
DISPLAY=":$display" python3 - "$dir" "$runs" "${runners[@]}" <<'EOF'
import os, shutil, statistics, subprocess, sys, time

work, runs, runners = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
cold = os.environ.get("COLD") == "1"
mark = os.path.join(work, "first_swap")
samples = {r: [] for r in runners}

def start(r, index):
    home = os.path.join(work, "home")
    shutil.rmtree(home, ignore_errors=True)
    os.makedirs(home)
    cache = os.path.join(work, "cache", str(index))
    if cold:
        shutil.rmtree(cache, ignore_errors=True)
    os.makedirs(cache, exist_ok=True)
    if os.path.exists(mark):
        os.remove(mark)
    env = dict(os.environ, HOME=home, XDG_CACHE_HOME=cache, LIBGL_ALWAYS_SOFTWARE="1",
               RUNNER_TEST_MAX_FRAMES="3", LD_PRELOAD=os.path.join(work, "first_swap.so"),
               FIRST_SWAP_FILE=mark)
    launched = time.monotonic_ns()
    p = subprocess.run([r], cwd=os.path.dirname(r), env=env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=120)
    if not os.path.exists(mark):
        sys.exit(f"{r}: no frame was shown (exit code {p.returncode})")
    with open(mark) as f:
        return (int(f.read()) * 1000 - launched) / 1e6

print("driver shader cache:", "empty on every run (COLD=1)" if cold else "filled by one unmeasured run")
if not cold:
    for index, r in enumerate(runners):
        start(r, index)
for i in range(runs):
    for index, r in enumerate(runners):
        samples[r].append(start(r, index))
for label, r in zip("AB", runners):
    s = samples[r]
    print(f"{label} {r}: launch to first frame, median {statistics.median(s):.1f} ms of {len(s)} runs "
          f"(min {min(s):.1f}, max {max(s):.1f}): " + " ".join(f"{x:.0f}" for x in s))
EOF
echo "load after: $(uptime)"
