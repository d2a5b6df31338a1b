#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) and gives each
# a bounded run from the seeds: small committed text kernels, generated DAF images, and the shared text
# kernels where present.   Usage: fuzz_smoke.sh [RUNS_PER_TARGET]
# LUNAR_FUZZ_BUILD names the build folder (default build-fuzz).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-200000}
jobs=$(nproc)
build=${LUNAR_FUZZ_BUILD:-build-fuzz}
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUNAR_FUZZ=ON -DLUNAR_SANITIZE=ON \
  -DBUILD_TESTING=OFF -DLUNAR_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target daf_fuzz segments_fuzz text_kernel_fuzz make_seeds

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/text" "$work/binary"
cp fuzz/corpus/text_kernel/* "$work/text/"
shared=../shared/kernels
if [ -d "$shared" ]; then
  for f in naif0012.tls moon_080317.tf moon_assoc_me.tf; do [ -f "$shared/$f" ] && cp "$shared/$f" "$work/text/"; done
fi
"$build/fuzz/make_seeds" "$work/binary"

export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
run() {
  local target=$1 corpus=$2 status=0
  echo "fuzz: $target, $runs runs"
  "$build/fuzz/$target" -runs="$runs" -max_len=16384 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/" "$corpus" >"$work/$target.log" 2>&1 || status=$?
  grep -E '^(stat::number_of_executed_units|stat::peak_rss)' "$work/$target.log" || true
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$work/$target.log"
    echo "fuzz: $target failed with status $status" >&2
    exit 1
  fi
}
run text_kernel_fuzz "$work/text"
cp -r "$work/binary" "$work/segments"
run daf_fuzz "$work/binary"
run segments_fuzz "$work/segments"
echo "fuzz: all targets ran clean"
