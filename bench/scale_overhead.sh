#!/usr/bin/env bash
# What --scale 4 and --fit 256 add to the converter's time per icon: converts the whole corpus
# (-r, keeping its folders) to PNG with one worker at 1x, with --scale 4 and with --fit 256, in
# turn, for several rounds, and prints each round's wall and CPU time per icon and their ratios
# to 1x, then the medians. Without the final flush: that is the disk's time, the same for every
# mode, and at the mercy of whatever else the machine writes.
#
#   bash bench/scale_overhead.sh [path/to/bitloom-convert] [rounds]
# Default program: build-release/bin/bitloom-convert, else build/bin/bitloom-convert; 5 rounds.
# CORPUS=folder overrides the corpus (default ../shared/corpus beside the repository).
set -uo pipefail
cd "$(dirname "$0")/.."

rounds=${2:-5}
source bench/find_converter.sh "${1:-}"
work=$(mktemp -d "${TMPDIR:-/tmp}/bitloom-scale-XXXXXX")
trap 'rm -rf "$work"' EXIT

mapfile -d '' icons < <(find "$corpus" -type f -iname '*.info' -print0 | sort -z)
count=${#icons[@]}
((count > 0)) || { echo "no icons found in $corpus" >&2; exit 2; }
echo "program: $program"
echo "corpus:  $corpus ($count icons), -r -j 1 --sync none, PNG"

# One conversion of the whole corpus into a fresh folder: its wall time and the CPU time
# (user and system) the converter took, both in microseconds. The CPU time is the figure to
# trust on a machine that other work shares; the wall time shows what a user waits.
run() {
    local out="$work/out-$RANDOM"
    python3 - "$program" -q -j 1 -r --sync none -o "$out" "$@" "$corpus" <<'PY'
import os, sys, time
start = time.monotonic()
quiet = os.open(os.devnull, os.O_WRONLY)
pid = os.posix_spawn(sys.argv[1], sys.argv[1:], os.environ,
                     file_actions=[(os.POSIX_SPAWN_DUP2, quiet, 1), (os.POSIX_SPAWN_DUP2, quiet, 2)])
_, _, usage = os.wait4(pid, 0)
wall = time.monotonic() - start
print(round(wall * 1e6), round((usage.ru_utime + usage.ru_stime) * 1e6))
PY
    rm -rf "$out"
}

run >/dev/null  # warm-up: the files in the page cache
declare -a wall_plain wall_scale wall_fit cpu_plain cpu_scale cpu_fit
printf '%-6s %-5s %14s %14s %14s %10s %10s\n' round clock "1x us/icon" "scale4 us/icon" "fit256 us/icon" \
    "scale4/1x" "fit256/1x"
row() {  # round, clock name, the three times
    awk -v r="$1" -v k="$2" -v a="$3" -v b="$4" -v c="$5" -v n="$count" 'BEGIN {
        printf "%-6d %-5s %14.1f %14.1f %14.1f %10.3f %10.3f\n", r, k, a / n, b / n, c / n, b / a, c / a }'
}
for ((r = 1; r <= rounds; r++)); do
    # The three modes take turns within each round, so a change in the machine's load
    # touches all three alike.
    read -r wa ca < <(run)
    read -r wb cb < <(run --scale 4)
    read -r wc cc < <(run --fit 256)
    wall_plain+=("$wa") wall_scale+=("$wb") wall_fit+=("$wc")
    cpu_plain+=("$ca") cpu_scale+=("$cb") cpu_fit+=("$cc")
    row "$r" wall "$wa" "$wb" "$wc"
    row "$r" cpu "$ca" "$cb" "$cc"
done
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratios() {  # the ratio of each round of one mode to 1x in the same round, then their median
    local -n top=$1 base=$2
    local out=()
    for ((i = 0; i < rounds; i++)); do
        out+=("$(awk -v x="${top[$i]}" -v y="${base[$i]}" 'BEGIN { printf "%.4f", x / y }')")
    done
    median "${out[@]}"
}
echo "median ratio --scale 4 / 1x: cpu $(ratios cpu_scale cpu_plain), wall $(ratios wall_scale wall_plain)"
echo "median ratio --fit 256 / 1x: cpu $(ratios cpu_fit cpu_plain), wall $(ratios wall_fit wall_plain)"
