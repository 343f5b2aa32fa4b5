#!/usr/bin/env bash
# Sanitizer runs: each in its own build folder, building only the targets its
# tests need.
set -euo pipefail
cd "$(dirname "$0")/.."

# AddressSanitizer with UndefinedBehaviorSanitizer: the game file loader over
# mutated files, and the writer that builds them.
cmake -S . -B build-asan -G Ninja -DRUNNER_BENCH=OFF -DRUNNER_SANITIZE=address,undefined >/dev/null
cmake --build build-asan --target test_runner test_instance
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  LOADER_FUZZ_ITERATIONS=20000 \
  build-asan/tests/test_runner --gtest_filter='LoaderTest.*:HeaderChunk.*:GameFile*:LegacyOpcodes.*'
# The object chunk over corrupted counts and offsets, the spatial index and
# the instance lists.
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  build-asan/tests/test_instance

# ThreadSanitizer: the collector handing dead objects to the "GC Thread"
# while the main thread keeps allocating and collecting.
cmake -S . -B build-tsan -G Ninja -DRUNNER_BENCH=OFF -DRUNNER_SANITIZE=thread >/dev/null
cmake --build build-tsan --target test_script test_audio test_foundation
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  build-tsan/tests/test_script --gtest_filter='GCTest.*'
# The mixer's threads (playback, capture, context teardown) and the memory
# manager's per-class locks and thread caches.
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 build-tsan/tests/test_audio
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  build-tsan/tests/test_foundation --gtest_filter='MemoryManager*:HeapBlockRegistry*'
