#!/usr/bin/env bash
# Builds the whole test suite with AddressSanitizer and UndefinedBehaviorSanitizer and runs it.
# LUNAR_SANITIZE_BUILD names the build folder (default build-sanitize), LUNAR_JOBS the parallel jobs (default all cores).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${LUNAR_JOBS:-$(nproc)}
build=${LUNAR_SANITIZE_BUILD:-build-sanitize}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUNAR_SANITIZE=ON -DLUNAR_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$build" --output-on-failure -j "$jobs"
