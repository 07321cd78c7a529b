#!/usr/bin/env bash
# The corpus through bitloom-convert.exe under Wine against the Linux build, as a ratio in one
# run: rounds that each time both programs converting every icon to PNG (-r, --sync none, so
# the disk's flush weighs on neither) and starting once to print their version (the fixed cost
# of a start, which under Wine includes the loader), alternately; medians are reported. Wine
# adds its own cost: the figure is for the record, not a goal.
#
#   bash bench/wine_convert.sh [LINUX_CONVERT [WINDOWS_CONVERT]]
# Defaults: build-release/bin/bitloom-convert or build/bin/bitloom-convert, and
# build-windows/bin/bitloom-convert.exe (bash scripts/dev.sh windows). ROUNDS=N (default 5);
# CORPUS=folder overrides the corpus (default ../shared/corpus beside the repository).
# Runs in a Wine prefix of its own (scripts/with_wine.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${BITLOOM_BENCH_IN_WINE:-}" ]; then
    BITLOOM_BENCH_IN_WINE=1 exec bash scripts/with_wine.sh bash bench/wine_convert.sh "$@"
fi

source bench/find_converter.sh "${1:-}"
windows=$(realpath "${2:-build-windows/bin/bitloom-convert.exe}")
[ -f "$windows" ] || { echo "$windows not found; build it with bash scripts/dev.sh windows" >&2; exit 2; }
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
rounds=${ROUNDS:-5}

work=$(mktemp -d "${TMPDIR:-/tmp}/bitloom-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
count=$(find "$corpus" -type f -iname '*.info' | wc -l)
echo "Linux:   $program"
echo "Windows: $windows (under $("$wine" --version))"
echo "corpus:  $corpus ($count icons), $rounds rounds, $(nproc) cores"

seconds() {  # command...: wall seconds of the command, its output dropped
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    awk -v ns=$((end - start)) 'BEGIN {printf "%.4f\n", ns / 1e9}'
}
median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

linux_corpus=() windows_corpus=() linux_start=() windows_start=()
for ((round = 1; round <= rounds; round++)); do
    rm -rf "$work/out"
    linux_corpus+=("$(seconds "$program" -q -r --sync none -f png -o "$work/out" "$corpus")")
    rm -rf "$work/out"
    windows_corpus+=("$(seconds "$wine" "$windows" -q -r --sync none -f png -o "$work/out" "$corpus")")
    linux_start+=("$(seconds "$program" --version)")
    windows_start+=("$(seconds "$wine" "$windows" --version)")
done
files=$(find "$work/out" -type f | wc -l)

lc=$(printf '%s\n' "${linux_corpus[@]}" | median)
wc_=$(printf '%s\n' "${windows_corpus[@]}" | median)
ls_=$(printf '%s\n' "${linux_start[@]}" | median)
ws=$(printf '%s\n' "${windows_start[@]}" | median)
awk -v lc="$lc" -v wc="$wc_" -v ls="$ls_" -v ws="$ws" -v n="$count" -v files="$files" 'BEGIN {
    printf "%-30s %9s %9s %8s\n", "median of the rounds", "Linux", "Wine", "ratio"
    printf "%-30s %8.3fs %8.3fs %7.1fx\n", "corpus to PNG (" files " files)", lc, wc, wc / lc
    printf "%-30s %8.3fs %8.3fs %7.1fx\n", "start (--version)", ls, ws, ws / ls
    printf "%-30s %8.3fs %8.3fs %7.1fx\n", "corpus less one start", lc - ls, wc - ws, (wc - ws) / (lc - ls)
    printf "icons per second: Linux %.0f, Wine %.0f\n", n / lc, n / wc }'
