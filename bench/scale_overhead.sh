#!/usr/bin/env bash
# What --scale 4 and --fit 256 add to the converter's time per icon: converts the whole corpus
# to PNG with one worker at 1x, with --scale 4 and with --fit 256, in turn, for several rounds,
# and prints each round's time per icon and its ratios to 1x, then the medians.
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
echo "corpus:  $corpus ($count icons), -j 1, PNG"

# Microseconds one conversion of the whole corpus takes, output into a fresh folder.
run() {
    local out="$work/out-$RANDOM"
    local start end
    start=$(date +%s%N)
    "$program" -q -j 1 -o "$out" "$@" "${icons[@]}" >/dev/null 2>&1
    end=$(date +%s%N)
    rm -rf "$out"
    echo $(((end - start) / 1000))
}

run >/dev/null  # warm-up: the files in the page cache
declare -a plain scale fit
printf '%-6s %14s %14s %14s %10s %10s\n' round "1x us/icon" "scale4 us/icon" "fit256 us/icon" "scale4/1x" "fit256/1x"
for ((r = 1; r <= rounds; r++)); do
    a=$(run)
    b=$(run --scale 4)
    c=$(run --fit 256)
    plain+=("$a")
    scale+=("$b")
    fit+=("$c")
    awk -v r="$r" -v a="$a" -v b="$b" -v c="$c" -v n="$count" 'BEGIN {
        printf "%-6d %14.1f %14.1f %14.1f %10.3f %10.3f\n", r, a / n, b / n, c / n, b / a, c / a }'
done
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratios() {  # the ratio of each round, then their median
    local -n top=$1
    local out=()
    for ((i = 0; i < rounds; i++)); do out+=("$(awk -v x="${top[$i]}" -v y="${plain[$i]}" 'BEGIN { printf "%.4f", x / y }')"); done
    median "${out[@]}"
}
echo "median ratio --scale 4 / 1x: $(ratios scale)"
echo "median ratio --fit 256 / 1x: $(ratios fit)"
