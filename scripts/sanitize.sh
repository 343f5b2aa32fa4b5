#!/usr/bin/env bash
# Sanitizer runs, each in its own build folder:
#   build-asan  AddressSanitizer with UndefinedBehaviorSanitizer over every
#               unit-test executable (test_<area>)
#   build-tsan  ThreadSanitizer over the threaded tests listed below
# Test executables run side by side, at most SANITIZE_JOBS at once (default:
# the number of cores). A failing executable's output is printed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

# Threaded tests for ThreadSanitizer, one "<test executable> <gtest filter>"
# each.
TSAN_TESTS=(
  "test_data DsServices.CreationAndCheckedAddsRaceWithDestruction"  # event maps filled off the main thread
  "test_script GCTest.*"  # the collector handing dead objects to the "GC Thread"
  "test_audio *"          # the mixer's playback and capture threads, context teardown
  "test_foundation MemoryManager*:HeapBlockRegistry*"  # per-class locks and thread caches
  "test_data BufferBuiltinsTest.Threads*"  # buffers made on two threads ("Buffer_Alloc")
  "test_net HttpTransportTest.IdsAnsweredMatchTheEventsWhileAnotherThreadPosts:HttpTransportTest.GetAndPost*"  # the async list under HttpMutex/DsMutex, the loopback server's thread
  "test_runner StepTest.*Thread*"  # events posted from other threads during steps
  "test_debugger DebuggerThreadTest.*"  # the "Debugger Thread" serving while a dialog holds the main thread
  "test_gfx GifWriterTest.*"  # the "GIF Writer" thread encoding and writing saved GIFs
  "test_gfx TexturePageTest.PagesDecodedAhead*"  # the "Texture Decoder" threads decoding pages ahead of their upload
  "test_js SplitReplace.DeepBacktracking*:DeepSearches.*"  # RegExp searches too deep for the caller's stack, run on the large-stack thread
)

JOBS=${SANITIZE_JOBS:-$(nproc)}
# Flags of the test code in both builds (the engine and the game build at
# -O1 -g1, so their frames in a report keep file and line); the engine's, the
# game's and the test files build in batches (RUNNER_UNITY,
# RUNNER_TEST_UNITY), as these folders are mostly built from scratch. Under
# the sanitizers a batch of test files compiled about three times faster at "-O0 -g0" than at "-O1 -g1" (a test's own frames then
# show function names without lines; a failed expectation still names its
# line). Set SANITIZE_TEST_FLAGS="-O0 -g1" for lines in the test frames too.
# Both builds treat every warning as an error (RUNNER_WERROR), as CI's does.
TEST_FLAGS=${SANITIZE_TEST_FLAGS:--O0 -g0}
ROOT=$(pwd)
failed=()

# run_all <log folder> <command line>...: runs each command line (a test
# executable and its arguments, one string) as a background job, at most
# JOBS at a time; adds the failures to `failed`.
run_all() {
  local logs=$1
  shift
  rm -rf "$logs"
  mkdir -p "$logs"
  local n=0 line
  for line in "$@"; do
    while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do wait -n || true; done
    n=$((n + 1))
    (
      # A command line: split into words, never globbed (filters hold "*").
      set +e -f
      # shellcheck disable=SC2086
      $line >"$logs/$n.log" 2>&1
      echo $? >"$logs/$n.rc"
    ) &
    echo "$line" >"$logs/$n.cmd"
  done
  wait
  local i cmd rc
  for i in $(seq 1 "$n"); do
    cmd=$(cat "$logs/$i.cmd")
    rc=$(cat "$logs/$i.rc" 2>/dev/null || echo none)
    # The leak checker itself can crash while it stops the process's
    # threads (a tool fault, not a test result): such a run is repeated once.
    if [ "$rc" != 0 ] && grep -q "LeakSanitizer has encountered a fatal error" "$logs/$i.log"; then
      echo "leak checker crashed in: $cmd; running it again"
      (
        set +e -f
        # shellcheck disable=SC2086
        $cmd >"$logs/$i.log" 2>&1
        echo $? >"$logs/$i.rc"
      )
      rc=$(cat "$logs/$i.rc")
    fi
    if [ "$rc" = 0 ]; then
      echo "ok: $cmd"
    else
      failed+=("$cmd")
      echo "=== FAILED: $cmd (exit code $rc), last lines of $logs/$i.log:"
      tail -n 200 "$logs/$i.log"
    fi
  done
}

# AddressSanitizer and UndefinedBehaviorSanitizer: every unit test. The
# loader and image-decoder fuzz tests run many more mutated inputs than in
# the plain build, and so does the mutated-bytecode test of the interpreter;
# so do the tests of what scripts take from outside (skeleton files and
# atlases, JSON.parse, RegExp and the String methods that take one, grid and
# list strings, the motion-planning and physics numbers); test_builtins
# sweeps every registered builtin and every writable built-in variable with
# extreme numbers.
# GCC's "undefined" group leaves out float-cast-overflow (a real converted
# to an integer type that cannot hold it, or a NaN): it is named on its own.
cmake -S . -B build-asan -G Ninja -DRUNNER_BENCH=OFF -DRUNNER_UNITY=ON -DRUNNER_TEST_UNITY=ON -DRUNNER_WERROR=ON -DRUNNER_SANITIZE=address,undefined,float-cast-overflow -DRUNNER_TEST_FLAGS="$TEST_FLAGS" >/dev/null
cmake --build build-asan --target unit_tests
mapfile -t unit_tests <build-asan/unit_tests.txt
# The game's harness tests start the whole game in every test and take far
# longer under the sanitizers than any other executable: they run as
# GAME_SHARDS processes side by side, each taking its share of the tests.
GAME_SHARDS=${SANITIZE_GAME_SHARDS:-4}
# The shards start first, the longest runs before the short ones.
runs=()
others=()
for exe in "${unit_tests[@]}"; do
  if [ "$(basename "$exe")" = test_game ] && [ "$GAME_SHARDS" -gt 1 ]; then
    for ((shard = 0; shard < GAME_SHARDS; shard++)); do
      runs+=("env GTEST_TOTAL_SHARDS=$GAME_SHARDS GTEST_SHARD_INDEX=$shard $exe")
    done
  else
    others+=("$exe")
  fi
done
runs+=("${others[@]}")
# Allocation failures return null as they do without the sanitizer (the
# memory manager's failure path is under test). Leak checking is on: a test
# executable that ends holding memory nothing points to fails.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export RUNNER_TEST_TMP=$ROOT/build-asan/test_tmp LOADER_FUZZ_ITERATIONS=10000 GFX_DECODER_FUZZ_ITERATIONS=1000 \
  HOSTILE_INPUT_FUZZ_ITERATIONS=5000 VM_BYTECODE_FUZZ_ITERATIONS=50000 VECTOR_FUZZ_ITERATIONS=5000 ROOM_STATE_FUZZ_ITERATIONS=1000 \
  OUTSIDE_INPUT_FUZZ_ITERATIONS=400
run_all build-asan/sanitize_logs "${runs[@]}"
unset LOADER_FUZZ_ITERATIONS GFX_DECODER_FUZZ_ITERATIONS HOSTILE_INPUT_FUZZ_ITERATIONS VM_BYTECODE_FUZZ_ITERATIONS VECTOR_FUZZ_ITERATIONS \
  OUTSIDE_INPUT_FUZZ_ITERATIONS

# ThreadSanitizer: the threaded tests only.
cmake -S . -B build-tsan -G Ninja -DRUNNER_BENCH=OFF -DRUNNER_UNITY=ON -DRUNNER_TEST_UNITY=ON -DRUNNER_WERROR=ON -DRUNNER_SANITIZE=thread -DRUNNER_TEST_FLAGS="$TEST_FLAGS" >/dev/null
tsan_targets=()
tsan_runs=()
for entry in "${TSAN_TESTS[@]}"; do
  read -r target filter <<<"$entry"
  exe=$(grep -m1 "/$target\$" build-tsan/unit_tests.txt) || { echo "no unit-test executable $target" >&2; exit 1; }
  tsan_targets+=("$target")
  tsan_runs+=("$exe --gtest_filter=$filter")
done
mapfile -t tsan_targets < <(printf '%s\n' "${tsan_targets[@]}" | sort -u)
cmake --build build-tsan --target "${tsan_targets[@]}"
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
export RUNNER_TEST_TMP=$ROOT/build-tsan/test_tmp
run_all build-tsan/sanitize_logs "${tsan_runs[@]}"

if [ ${#failed[@]} -ne 0 ]; then
  echo "Sanitizer runs failed: ${failed[*]}"
  exit 1
fi
echo "Sanitizer runs passed."
