#!/usr/bin/env bash
# Converts every icon of the shared corpus to PNG with bitloom-convert and reports icons per
# second and peak memory:
#   - one run over the whole corpus with -j 1 and with the default number of workers;
#   - the same icons with one process per icon, for comparison;
#   - --info over the corpus (loading without writing), -j 1 and default;
#   - memory as the icon count grows: the corpus once and eight times over, in one run.
#
#   bash bench/convert_corpus.sh [path/to/bitloom-convert]
# Default program: build-release/bin/bitloom-convert, else build/bin/bitloom-convert.
# CORPUS=folder overrides the corpus (default ../shared/corpus beside the repository).
# Needs GNU time (/usr/bin/time, Debian package "time").
set -uo pipefail
cd "$(dirname "$0")/.."

source bench/find_converter.sh "${1:-}"
if [ ! -x /usr/bin/time ]; then
    echo "/usr/bin/time is missing (Debian package \"time\")" >&2
    exit 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/bitloom-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

mapfile -d '' icons < <(find "$corpus" -type f -iname '*.info' -print0 | sort -z)
count=${#icons[@]}
if ((count == 0)); then
    echo "no icons found in $corpus" >&2
    exit 2
fi
echo "program: $program"
echo "corpus:  $corpus ($count icons, $(du -sh "$corpus" | cut -f1))"
echo "cores:   $(nproc)"
echo

# Seconds of wall time and peak resident memory in KiB from a GNU time -v report.
wall_seconds() {
    awk -F': ' '/Elapsed \(wall clock\)/ {
        n = split($2, p, ":"); s = 0
        for (i = 1; i <= n; i++) s = s * 60 + p[i]
        print s }' "$1"
}
peak_kib() { awk -F': ' '/Maximum resident set size/ {print $2}' "$1"; }

report() {  # label, icons, seconds, peak KiB
    awk -v label="$1" -v n="$2" -v s="$3" -v kib="$4" 'BEGIN {
        rate = s > 0 ? n / s : 0
        printf "%-34s %6d icons  %7.2f s  %8.1f icons/s  peak %6.1f MiB\n", label, n, s, rate, kib / 1024 }'
}

# One run of the program over folders; the exit status is 1 when some corpus icons carry
# messages, which is expected here.
measure_run() {  # label, icons, program arguments...
    local label=$1 n=$2
    shift 2
    local log="$work/time.log"
    /usr/bin/time -v -o "$log" "$program" -q "$@" >/dev/null 2>"$work/messages.txt"
    report "$label" "$n" "$(wall_seconds "$log")" "$(peak_kib "$log")"
}

measure_run "one run, -j 1, PNG" "$count" -j 1 -r -f png -o "$work/out-j1" "$corpus"
measure_run "one run, default -j, PNG" "$count" -r -f png -o "$work/out-jn" "$corpus"
measure_run "one run, -j 1, --info" "$count" -j 1 -r --info "$corpus"
measure_run "one run, default -j, --info" "$count" -r --info "$corpus"

# One process per icon, one after the other, as a shell loop over a folder would do it.
per_file() {
    local peak=0 start end kib
    start=$(date +%s.%N)
    for icon in "${icons[@]}"; do
        /usr/bin/time -f '%M' -o "$work/one.log" "$program" -q -j 1 -f png \
            -o "$work/out-single" "$icon" >/dev/null 2>&1
        kib=$(tail -n 1 "$work/one.log")
        ((kib > peak)) && peak=$kib
    done
    end=$(date +%s.%N)
    report "one process per icon, PNG" "$count" "$(awk -v a="$start" -v b="$end" 'BEGIN {print b - a}')" "$peak"
}
per_file

# Memory as the number of icons grows: the corpus eight times over in one run should take
# no more memory than the corpus once.
echo
big="$work/corpus-x8"
mkdir -p "$big"
for i in 1 2 3 4 5 6 7 8; do cp -r "$corpus" "$big/copy$i"; done
measure_run "corpus x1, default -j, PNG" "$count" -r -f png -o "$work/out-x1" "$corpus"
measure_run "corpus x8, default -j, PNG" "$((count * 8))" -r -f png -o "$work/out-x8" "$big"
measure_run "corpus x1, default -j, --info" "$count" -r --info "$corpus"
measure_run "corpus x8, default -j, --info" "$((count * 8))" -r --info "$big"
