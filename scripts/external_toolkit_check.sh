#!/usr/bin/env bash
# Checks the build against an installed toolkit (-DCSPICE_ROOT): packages this project's own toolkit layer
# the way an installation lays itself out (include/SpiceUsr.h, lib/cspice.a), builds the program against
# that, and, where the shared kernels are present, checks that it writes the same files as the main build.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$jobs" --target toolkit lunar_sweep >/dev/null

install=$(mktemp -d)
trap 'rm -rf "$install"' EXIT
mkdir -p "$install/include" "$install/lib"
cp toolkit/include/SpiceUsr.h "$install/include/"
cp build/toolkit/libtoolkit.a "$install/lib/cspice.a"

cmake -S . -B build-external -DCMAKE_BUILD_TYPE=Release -DCSPICE_ROOT="$install" -DBUILD_TESTING=OFF >/dev/null
cmake --build build-external -j "$jobs" --target lunar_sweep >/dev/null
if grep -q 'toolkit/src' build-external/CMakeFiles/lunar_sweep.dir/flags.make 2>/dev/null; then
  echo "external toolkit build: the program still sees the layer's own sources" >&2
  exit 1
fi
echo "external toolkit build: lunar_sweep built against $install"

kernels=../shared/kernels
if [ -d "$kernels" ]; then
  for build in build build-external; do
    mkdir -p "$install/run-$build"
    LUNAR_SWEEP="$PWD/$build/lunar_sweep" bash scripts/run.sh "$kernels" "$install/run-$build" >/dev/null
  done
  for f in eqXYZ_EarthCentered.txt RAs.txt Decs.txt eqSolAngs.txt eqEarthAngs.txt; do
    cmp "$install/run-build/$f" "$install/run-build-external/$f"
  done
  echo "external toolkit build: the same five result files"
else
  echo "external toolkit build: no shared kernels, run not compared"
fi
