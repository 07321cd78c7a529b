#!/usr/bin/env bash
# Giving a whole collection colour pictures against reading it: `bitloom-icon convert -r
# --kinds classic,colour` over a copy of the corpus against `bitloom-convert -r` (PNG files)
# over the same tree, each with one worker and with its default, as ratios measured in one run.
# Each round starts from a fresh copy of the corpus, made outside the timing; the median of
# the rounds is reported.
#
#   bash bench/icon_convert.sh [BUILD_FOLDER] [ROUNDS]
# Default build folder: build-release, else build. CORPUS=folder overrides the corpus.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-}
if [ -z "$build" ]; then
    for candidate in build-release build; do
        [ -x "$candidate/bin/bitloom-icon" ] && { build=$candidate; break; }
    done
fi
icon=$build/bin/bitloom-icon
convert=$build/bin/bitloom-convert
[ -x "$icon" ] && [ -x "$convert" ] || { echo "build bitloom-icon and bitloom-convert first" >&2; exit 2; }
rounds=${2:-5}
corpus=${CORPUS:-../shared/corpus}
[ -d "$corpus" ] || { echo "no corpus at $corpus" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/bitloom-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
count=$(find "$corpus" -type f -iname '*.info' | wc -l)
echo "corpus: $corpus ($count icons), cores: $(nproc), rounds: $rounds"

seconds() {  # command...: wall seconds of one run (its exit status 1 for damaged icons is expected)
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN {print b - a}' 
}
median() { sort -g | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

: >"$work/icon1"; : >"$work/icon"; : >"$work/convert1"; : >"$work/convert"
for ((round = 0; round < rounds; round++)); do
    rm -rf "$work/tree" "$work/out"
    cp -r "$corpus" "$work/tree"
    seconds "$icon" convert -q -j 1 -r --kinds classic,colour "$work/tree" >>"$work/icon1"
    rm -rf "$work/tree"
    cp -r "$corpus" "$work/tree"
    seconds "$icon" convert -q -r --kinds classic,colour "$work/tree" >>"$work/icon"
    seconds "$convert" -q -j 1 -f png -r "$corpus" -o "$work/out" >>"$work/convert1"
    rm -rf "$work/out"
    seconds "$convert" -q -f png -r "$corpus" -o "$work/out" >>"$work/convert"
done
icon1_s=$(median <"$work/icon1")
icon_s=$(median <"$work/icon")
convert1_s=$(median <"$work/convert1")
convert_s=$(median <"$work/convert")
row() {  # label, seconds
    printf '%-56s %7.3f s  %7.1f icons/s\n' "$1" "$2" "$(awk -v n="$count" -v s="$2" 'BEGIN {print n / s}')"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
row "bitloom-icon convert -r --kinds classic,colour -j 1" "$icon1_s"
row "bitloom-icon convert -r --kinds classic,colour (default)" "$icon_s"
row "bitloom-convert -r -f png -j 1" "$convert1_s"
row "bitloom-convert -r -f png (default workers)" "$convert_s"
echo "ratios, bitloom-icon convert / bitloom-convert: -j 1 $(ratio "$icon1_s" "$convert1_s")," \
    "default workers $(ratio "$icon_s" "$convert_s")"
