#!/usr/bin/env bash
# Usage: scripts/run.sh KERNEL_DIR [OUT_DIR]
#
# Writes the kernel list lunar_furnsh.txt into OUT_DIR (default: the current directory) for the public
# generic kernels found in KERNEL_DIR, then runs build/lunar_sweep in OUT_DIR (building it first if it
# is missing) and exits with the program's status. The result files land in OUT_DIR.
#
# KERNEL_DIR must hold one of these sets (NAIF generic_kernels: lsk/, pck/, fk/satellites/, spk/planets/):
#   DE440: naif0012.tls pck00011.tpc moon_de440_220930.tf moon_pa_de440_200625.bpc de440.bsp
#   DE421: naif0012.tls pck00010.tpc moon_080317.tf moon_assoc_me.tf moon_pa_de421_1900-2050.bpc
#          and de421.bsp or an excerpt of it (de421*.bsp)
# When both are complete, DE440 is used. LUNAR_SWEEP, if set, names another build of the program to run.
set -euo pipefail

usage() {
    sed -n '2,14s/^# \{0,1\}//p' "$0" >&2
    exit 64
}
[ $# -ge 1 ] && [ $# -le 2 ] || usage

root=$(cd "$(dirname "$0")/.." && pwd)
[ -d "$1" ] || { echo "run.sh: no kernel folder $1" >&2; exit 66; }
kernel_dir=$(cd "$1" && pwd -P)
out_dir=${2:-.}
mkdir -p "$out_dir"
out_dir=$(cd "$out_dir" && pwd -P)

# The first of the given names (globs allowed) present in the kernel folder, or nothing.
present() {
    local pattern file
    for pattern in "$@"; do
        for file in "$kernel_dir"/$pattern; do
            [ -f "$file" ] && { basename "$file"; return 0; }
        done
    done
    return 1
}

# Prints the set's files in load order if every one is present.
de440_set() {
    local f
    for f in naif0012.tls pck00011.tpc moon_de440_220930.tf moon_pa_de440_200625.bpc de440.bsp; do
        present "$f" || return 1
    done
}
de421_set() {
    local f
    for f in naif0012.tls pck00010.tpc moon_080317.tf moon_assoc_me.tf moon_pa_de421_1900-2050.bpc; do
        present "$f" || return 1
    done
    present de421.bsp 'de421*.bsp'
}

if files=$(de440_set); then
    kernel_set=DE440
elif files=$(de421_set); then
    kernel_set=DE421
else
    echo "run.sh: $kernel_dir holds neither the DE440 nor the DE421 kernel set" >&2
    usage
fi

# A text-kernel string, its quotes doubled, cut into chunks that each end in '+' but the last, so that
# every string stays under 80 characters and every line under 132.
kernel_string_lines() {
    local text=$1 indent=$2 size chunk quoted
    while :; do
        size=76
        while :; do
            chunk=${text:0:size}
            quoted=${chunk//\'/\'\'}
            [ ${#quoted} -le 76 ] && break
            size=$((size - 1))
        done
        text=${text:${#chunk}}
        if [ -z "$text" ]; then
            printf "%s'%s'\n" "$indent" "$quoted"
            return
        fi
        printf "%s'%s+'\n" "$indent" "$quoted"
    done
}

{
    echo "KPL/MK"
    echo
    echo "Kernel list for lunar_sweep: the $kernel_set generic kernels in"
    echo "the folder named by PATH_VALUES."
    echo
    echo "\\begindata"
    echo
    echo "PATH_VALUES     = ("
    kernel_string_lines "$kernel_dir" "                    "
    echo "                  )"
    echo "PATH_SYMBOLS    = ( 'K' )"
    echo "KERNELS_TO_LOAD = ("
    for file in $files; do kernel_string_lines "\$K/$file" "                    "; done
    echo "                  )"
    echo
    echo "\\begintext"
} > "$out_dir/lunar_furnsh.txt"

program=${LUNAR_SWEEP:-$root/build/lunar_sweep}
if [ -z "${LUNAR_SWEEP:-}" ] && [ ! -x "$program" ]; then
    cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$root/build" --target lunar_sweep -j "$(nproc)" >/dev/null
fi

cd "$out_dir"
exec "$program"
