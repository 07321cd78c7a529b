#!/usr/bin/env bash
# Editing a collection in place against the least any editor must do, as ratios measured in
# this one run: one tooltype set with `bitloom-icon set -r` over the corpus copied COPIES times
# (default 20), against the floor (bench/floor.c), a plain C program that reads the same icons
# and makes as many files of the edited icons' average size (goal: at most 1.5 times the
# floor's time).
#   1. bitloom-icon --sync none / the floor: the work itself, neither syncing;
#   2. bitloom-icon (--sync end, its default) / the floor followed by `sync`;
#   3. bitloom-icon -j 1 --sync none / the floor, for the record (no goal);
#   4. bitloom-icon -j 1 --sync none / the replacing floor (bench/replace_floor.c), which reads
#      each icon and replaces it through a new file and a rename, one after another: the least
#      an editor that never leaves an icon half written must do (no goal; it shows how much of
#      the first ratio is the replacing itself).
# Each timing is the median of ROUNDS runs (default 11) with a warm page cache; every run starts
# from a fresh copy of the tree, made and synced outside the timing, and in each round the
# editor's runs and the floor's follow one another, so that a drift in the machine's speed
# touches them alike.
#
#   bash bench/icon_set.sh [path/to/bitloom-icon]
# Default program: build-release/bin/bitloom-icon, else build/bin/bitloom-icon.
# CORPUS=folder overrides the corpus (default ../shared/corpus beside the repository).
set -uo pipefail
cd "$(dirname "$0")/.."

program=${1:-}
if [ -z "$program" ]; then
    for candidate in build-release/bin/bitloom-icon build/bin/bitloom-icon; do
        [ -x "$candidate" ] && { program=$candidate; break; }
    done
fi
[ -n "$program" ] && [ -x "$program" ] || {
    echo "bitloom-icon not found; build it first (bash scripts/dev.sh bench) or pass its path" >&2
    exit 2
}
program=$(realpath "$program")
corpus=$(realpath "${CORPUS:-../shared/corpus}")
copies=${COPIES:-20}
rounds=${ROUNDS:-11}
command -v cc >/dev/null || { echo "cc is missing" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/bitloom-icon-set-XXXXXX")
trap 'rm -rf "$work"' EXIT
cc -O2 -o "$work/floor" bench/floor.c || exit 2
cc -O2 -o "$work/replace_floor" bench/replace_floor.c || exit 2

mkdir "$work/master"
for ((i = 1; i <= copies; ++i)); do cp -r "$corpus" "$work/master/copy$i"; done
count=$(find "$work/master" -type f -iname '*.info' | wc -l)
((count > 0)) || { echo "no icons found in $corpus" >&2; exit 2; }
# The bytes the editor writes: the tree once edited, outside any timing.
cp -r "$work/master" "$work/edited"
"$program" set -q -r --sync none --tooltype BENCHMARK=1 "$work/edited" || exit 2
average=$(find "$work/edited" -type f -iname '*.info' -printf '%s\n' | awk '{s += $1} END {printf "%d", s / NR}')
rm -rf "$work/edited"

echo "program: $program"
echo "corpus:  $corpus, copied $copies times ($count icons, edited $average bytes on average)"
echo "cores:   $(nproc)"
echo

# NAME command...: a fresh tree at $work/tree and no floor output, synced, then the command
# timed; its wall time in seconds goes to $work/times.NAME.
time_into() {
    local name=$1 start
    shift
    rm -rf "$work/tree" "$work/out"
    cp -r "$work/master" "$work/tree"
    sync
    start=$EPOCHREALTIME
    "$@" >/dev/null 2>&1 || echo "$name failed" >&2
    awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN {print b - a}' >>"$work/times.$name"
}
median_of() { sort -g "$work/times.$1" | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}'; }
verdict() {  # label, measured, goal (at most)
    awk -v label="$1" -v value="$2" -v goal="$3" 'BEGIN {
        if (goal == "") { printf "%-52s %6s\n", label, value; exit }
        printf "%-52s %6s   goal <= %-5s %s\n", label, value, goal, value <= goal ? "met" : "MISSED" }'
}
floor_then_sync() { "$work/floor" "$work/tree" "$work/out" "$count" "$average" && sync; }

for ((round = 0; round < rounds; ++round)); do
    time_into edit "$program" set -q -r --sync none --tooltype BENCHMARK=1 "$work/tree"
    time_into floor "$work/floor" "$work/tree" "$work/out" "$count" "$average"
    time_into edit_synced "$program" set -q -r --tooltype BENCHMARK=1 "$work/tree"
    time_into floor_synced floor_then_sync
    time_into edit_one "$program" set -q -r -j 1 --sync none --tooltype BENCHMARK=1 "$work/tree"
    time_into replace_floor "$work/replace_floor" "$work/tree" "$average"
done

edit=$(median_of edit)
floor=$(median_of floor)
printf 'median of %d rounds: set %.3f s, floor %.3f s; with syncing: set %.3f s, floor and sync %.3f s; -j 1 %.3f s; replacing floor %.3f s\n\n' \
    "$rounds" "$edit" "$floor" "$(median_of edit_synced)" "$(median_of floor_synced)" "$(median_of edit_one)" \
    "$(median_of replace_floor)"
verdict "1. set -r, no syncing / floor" "$(ratio "$edit" "$floor")" 1.5
verdict "2. set -r, flushed at the end / floor and sync" "$(ratio "$(median_of edit_synced)" "$(median_of floor_synced)")" 1.5
verdict "3. set -r -j 1, no syncing / floor" "$(ratio "$(median_of edit_one)" "$floor")" ""
verdict "4. set -r -j 1, no syncing / replacing floor" "$(ratio "$(median_of edit_one)" "$(median_of replace_floor)")" ""
