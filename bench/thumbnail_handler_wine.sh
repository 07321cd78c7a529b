#!/usr/bin/env bash
# Explorer's thumbnails against the converter, both under Wine, as a ratio in one run: the
# thumbnail handler (registered as the installer does, asked by explorer-probe the way
# Explorer asks: a new handler, the file's stream, GetThumbnail) and bitloom-convert.exe
# writing the same picture (--alpha --fit SIZE, the normal picture) for the same icons, each
# program started once for all of them. Rounds alternate the two; medians are reported.
#
#   bash bench/thumbnail_handler_wine.sh [BUILD_WINDOWS_FOLDER]
# Default folder build-windows (bash scripts/dev.sh windows). ROUNDS=N (default 5), SIZE
# (default 256), ICONS=N icons of the corpus (default 300; CORPUS=folder overrides the corpus,
# default ../shared/corpus beside the repository, else samples/ and tests/data).
# Runs in a Wine prefix of its own (scripts/with_wine.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${BITLOOM_BENCH_IN_WINE:-}" ]; then
    BITLOOM_BENCH_IN_WINE=1 exec bash scripts/with_wine.sh bash bench/thumbnail_handler_wine.sh "$@"
fi

bin=$(realpath "${1:-build-windows}")/bin
for file in bitloom-thumbnails.dll explorer-probe.exe bitloom-convert.exe; do
    [ -f "$bin/$file" ] || { echo "$bin/$file not found; build with bash scripts/dev.sh windows" >&2; exit 2; }
done
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
rounds=${ROUNDS:-5} size=${SIZE:-256} limit=${ICONS:-300}
corpus=${CORPUS:-../shared/corpus}
[ -d "$corpus" ] || corpus="samples tests/data"

work=$(mktemp -d "${TMPDIR:-/tmp}/bitloom-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
# Copies under numbered names, so no two write the same picture and no name needs quoting.
mkdir "$work/icons"
count=0
while IFS= read -r icon; do
    count=$((count + 1))
    cp "$icon" "$work/icons/$count.info"
done < <(find $corpus -type f -iname '*.info' | sort | head -n "$limit")
ls "$work"/icons/*.info > "$work/names"
# Wine's drive Z: is the root folder.
windows_path() { local p; p=$(realpath "$1"); printf 'Z:%s\n' "${p//\//\\}"; }
while IFS= read -r icon; do windows_path "$icon"; done < "$work/names" > "$work/list"
mapfile -t icons < "$work/names"

"$wine" regsvr32 /s "$(windows_path "$bin/bitloom-thumbnails.dll")"
# Windows finds the user's classes through HKEY_CLASSES_ROOT; Wine's COM only the machine's.
class='Software\Classes\CLSID\{3713DE8B-7EC6-42A6-99C3-7797E97E0405}'
"$wine" reg copy "HKCU\\$class" "HKLM\\$class" /s /f >/dev/null

echo "$count icons from $corpus at $size pixels, $rounds rounds, under $("$wine" --version)"
seconds() {  # command...: wall seconds of the command, its output dropped
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    awk -v ns=$((end - start)) 'BEGIN {printf "%.4f\n", ns / 1e9}'
}
median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

handler=() converter=()
for ((round = 1; round <= rounds; round++)); do
    handler+=("$(seconds "$wine" "$bin/explorer-probe.exe" time-list "$(windows_path "$work/list")" "$size")")
    rm -rf "$work/out"
    converter+=("$(seconds "$wine" "$bin/bitloom-convert.exe" -q --sync none --alpha --fit "$size" \
                   -w unselected -o "$work/out" "${icons[@]}")")
done
"$wine" "$bin/explorer-probe.exe" time-list "$(windows_path "$work/list")" "$size"

h=$(printf '%s\n' "${handler[@]}" | median)
c=$(printf '%s\n' "${converter[@]}" | median)
awk -v h="$h" -v c="$c" -v n="$count" 'BEGIN {
    printf "%-36s %9s %12s\n", "median of the rounds", "total", "per icon"
    printf "%-36s %8.3fs %10.2fms\n", "thumbnail handler (explorer-probe)", h, h * 1000 / n
    printf "%-36s %8.3fs %10.2fms\n", "bitloom-convert.exe", c, c * 1000 / n
    printf "handler / converter: %.2f\n", h / c
}'
