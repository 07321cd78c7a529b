#!/usr/bin/env bash
# Batch conversion against its goals, as ratios measured in this one run:
#   1. icons/s of `bitloom-convert -f png -r` over the corpus / icons/s of deark started
#      once per icon (goal >= 100);
#   2. the same / icons/s of the floor, a plain C program (bench/floor.c) that reads the
#      same inputs and makes as many files of the same average size (goal >= 0.5);
#   3. -j 2 / -j 1 (goal >= 1.7), and the same with --sync none, which shows how the work
#      itself scales apart from the final flush to disk;
#   4. peak memory for the corpus copied over and over (about 20,000 icons) / for the
#      corpus once, converting and with --info (goal <= 1.10);
#   5. average PNG size / that of the files the window's Save writes, --exact (goal <= 1/3).
# Each timing is the median of ROUNDS runs (default 11) with a warm page cache; in each round the
# converter's four runs and the floor's run one after another, so that a drift in the machine's
# speed touches them alike. Each peak is the median of REPEAT runs (default 3).
#
#   bash bench/batch_throughput.sh [path/to/bitloom-convert]
# Default program: build-release/bin/bitloom-convert, else build/bin/bitloom-convert.
# CORPUS=folder overrides the corpus (default ../shared/corpus beside the repository);
# DEARK=path the deark program (default /tmp/deark/deark; build it outside the project with
# `tar -xzf ../shared/peers/deark-src.tar.gz -C /tmp && make -C /tmp/deark -j2`);
# BIG_ICONS=n the size of the large run (default 20000). Needs GNU time and a C compiler.
set -uo pipefail
cd "$(dirname "$0")/.."

source bench/find_converter.sh "${1:-}"
deark=${DEARK:-/tmp/deark/deark}
repeat=${REPEAT:-3}
rounds=${ROUNDS:-11}
big_icons=${BIG_ICONS:-20000}
for tool in /usr/bin/time cc; do
    command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/bitloom-batch-XXXXXX")
trap 'rm -rf "$work"' EXIT
cc -O2 -o "$work/floor" bench/floor.c || exit 2

mapfile -d '' icons < <(find "$corpus" -type f -iname '*.info' -print0 | sort -z)
count=${#icons[@]}
((count > 0)) || { echo "no icons found in $corpus" >&2; exit 2; }
# Programs from before --exact write what the window's Save writes anyway.
exact=()
"$program" --help | grep -q -- '--exact' && exact=(--exact)

echo "program: $program"
echo "corpus:  $corpus ($count icons)"
echo "cores:   $(nproc)"
echo

# Runs a command once into a fresh output folder ($out) and appends its wall time in seconds
# to the file $work/times.NAME. The folder is emptied, and what earlier runs left unwritten is
# flushed, outside the timing, so that a run's final flush writes only its own files.
time_into() {
    local name=$1 start
    shift
    rm -rf "$work/out"
    sync
    start=$EPOCHREALTIME
    "$@" >/dev/null 2>&1
    awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN {print b - a}' >>"$work/times.$name"
}
median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }  # of the numbers read
median_of() { median <"$work/times.$1"; }  # NAME: the median of the times taken for it
rate() { awk -v n="$1" -v s="$2" 'BEGIN {printf "%.1f", (s > 0 ? n / s : 0)}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}'; }
# label, measured, comparison (>= or <=), goal
verdict() {
    awk -v label="$1" -v value="$2" -v op="$3" -v goal="$4" 'BEGIN {
        met = (op == ">=") ? value >= goal : value <= goal
        printf "%-44s %9s   goal %s %-6s %s\n", label, value, op, goal, met ? "met" : "MISSED" }'
}
# program arguments...; the median over REPEAT runs of the peak resident memory in KiB. One run
# alone swings by a few per cent with where the heap and the libraries land.
peak_kib() {
    local peaks=() i
    for ((i = 0; i < repeat; ++i)); do
        rm -rf "$work/out"
        /usr/bin/time -f '%M' -o "$work/peak" "$@" >/dev/null 2>&1
        peaks+=("$(tail -n 1 "$work/peak")")
    done
    printf '%s\n' "${peaks[@]}" | median
}

convert() { "$program" -q -r -f png -o "$work/out" "$@"; }
deark_each() {
    mkdir -p "$work/out"
    local i=0
    for icon in "${icons[@]}"; do
        "$deark" -q -m amigaicon -od "$work/out" -o "i$((i++))" "$icon"
    done
}

convert "$corpus" >/dev/null 2>&1  # warms the page cache

# The files of a default run, for the floor and the sizes.
rm -rf "$work/out" && convert "$corpus" && mv "$work/out" "$work/compact"
rm -rf "$work/out" && convert "${exact[@]}" "$corpus" && mv "$work/out" "$work/exact"
read -r files bytes < <(find "$work/compact" -type f -printf '%s\n' |
    awk '{n++; s += $1} END {print n, s}')
read -r exact_files exact_bytes < <(find "$work/exact" -type f -printf '%s\n' |
    awk '{n++; s += $1} END {print n, s}')
average=$((bytes / files))
exact_average=$((exact_bytes / exact_files))
for ((round = 0; round < rounds; ++round)); do
    time_into j1 convert -j 1 "$corpus"
    time_into j2 convert -j 2 "$corpus"
    time_into j1_nosync convert -j 1 --sync none "$corpus"
    time_into j2_nosync convert -j 2 --sync none "$corpus"
    time_into floor "$work/floor" "$corpus" "$work/out" "$files" "$average"
done
t_j1=$(median_of j1)
t_j2=$(median_of j2)
t_j1_nosync=$(median_of j1_nosync)
t_j2_nosync=$(median_of j2_nosync)
t_floor=$(median_of floor)
t_deark=
if [ -x "$deark" ]; then
    time_into deark deark_each
    t_deark=$(median_of deark)
fi

printf '%-44s %9s icons/s\n' "bitloom-convert -f png -r -j 1" "$(rate "$count" "$t_j1")"
printf '%-44s %9s icons/s\n' "bitloom-convert -f png -r -j 2" "$(rate "$count" "$t_j2")"
printf '%-44s %9s icons/s\n' "bitloom-convert -f png -r -j 1 --sync none" \
    "$(rate "$count" "$t_j1_nosync")"
printf '%-44s %9s icons/s\n' "bitloom-convert -f png -r -j 2 --sync none" \
    "$(rate "$count" "$t_j2_nosync")"
printf '%-44s %9s icons/s  (%d files of %d bytes)\n' "floor" "$(rate "$count" "$t_floor")" \
    "$files" "$average"
[ -n "$t_deark" ] && printf '%-44s %9s icons/s\n' "deark, one process per icon" \
    "$(rate "$count" "$t_deark")"
printf '%-44s %9s bytes (%d files)\n' "average PNG, default" "$average" "$files"
printf '%-44s %9s bytes (%d files)\n' "average PNG, as the window saves it" "$exact_average" \
    "$exact_files"

# The corpus copied over and over, for memory as the run grows.
copies=$(((big_icons + count - 1) / count))
big="$work/big"
for ((i = 1; i <= copies; ++i)); do
    mkdir -p "$big/copy$i" && cp -r "$corpus/." "$big/copy$i/"
done
big_count=$((copies * count))
peak_small=$(peak_kib "$program" -q -r -f png -j 2 -o "$work/out" "$corpus")
peak_big=$(peak_kib "$program" -q -r -f png -j 2 -o "$work/out" "$big")
info_small=$(peak_kib "$program" -q -r --info -j 2 "$corpus")
info_big=$(peak_kib "$program" -q -r --info -j 2 "$big")
printf '%-44s %9s KiB / %s KiB\n' "peak memory, $count / $big_count icons" "$peak_small" "$peak_big"
printf '%-44s %9s KiB / %s KiB\n' "peak memory --info, $count / $big_count icons" "$info_small" \
    "$info_big"

echo
if [ -n "$t_deark" ]; then
    verdict "icons/s, -j 2 / deark once per icon" "$(ratio "$t_deark" "$t_j2")" ">=" 100
else
    echo "deark not found at $deark: no comparison with it"
fi
verdict "icons/s, -j 2 / floor" "$(ratio "$t_floor" "$t_j2")" ">=" 0.5
verdict "icons/s, -j 2 / -j 1" "$(ratio "$t_j1" "$t_j2")" ">=" 1.7
verdict "icons/s, -j 2 / -j 1, --sync none" "$(ratio "$t_j1_nosync" "$t_j2_nosync")" ">=" 1.7
verdict "peak memory, $big_count / $count icons" "$(ratio "$peak_big" "$peak_small")" "<=" 1.10
verdict "peak memory --info, $big_count / $count icons" "$(ratio "$info_big" "$info_small")" \
    "<=" 1.10
verdict "average PNG size / as the window saves it" "$(ratio "$average" "$exact_average")" \
    "<=" 0.333
