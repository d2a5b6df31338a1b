#!/usr/bin/env bash
# Usage: bench/run_bench.sh [RUNS] [KERNEL_DIR]
#
# Times RUNS (default 10) full runs of build/lunar_sweep in a scratch directory, with the kernel list
# scripts/run.sh writes for KERNEL_DIR (default: the workplace's shared DE421 kernels), and prints each
# run's wall time and their median. Brings build/lunar_sweep up to date first; with LUNAR_SWEEP set,
# times that build of the program instead.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
if [ -z "${LUNAR_SWEEP:-}" ]; then
    [ -f "$root/build/CMakeCache.txt" ] || cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$root/build" --target lunar_sweep -j "$(nproc)" >/dev/null
fi
export LUNAR_SWEEP=${LUNAR_SWEEP:-$root/build/lunar_sweep}
runs=${1:-10}
kernel_dir=${2:-$root/../shared/kernels}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/lunar_bench.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# The first run writes the kernel list; it is not timed.
bash "$root/scripts/run.sh" "$kernel_dir" "$scratch"

TIMEFORMAT=%R
times=()
for ((i = 1; i <= runs; i++)); do
    seconds=$( { time (cd "$scratch" && "$LUNAR_SWEEP") >/dev/null; } 2>&1 )
    times+=("$seconds")
    echo "run $i: $seconds s"
done

median=$(printf '%s\n' "${times[@]}" | sort -g | awk '{ t[NR] = $1 } END {
    if (NR % 2) print t[(NR + 1) / 2]; else printf "%.3f\n", (t[NR / 2] + t[NR / 2 + 1]) / 2 }')
echo "median wall time of $runs full runs: $median s"
