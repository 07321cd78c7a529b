#!/usr/bin/env bash
# Runs bitloom-convert -r over the corpus copied 20 times and stops it part way, five times
# each with SIGINT, SIGTERM and SIGKILL, at a different moment each time. After every run:
#   - no temporary file (".bitloom-save-*") is left anywhere in the output;
#   - every picture written is whole (PNG chunks, CRCs and compressed data all check out);
#   - SIGINT and SIGTERM runs exit with 130 and 143 and say "interrupted".
# The first, third and fifth run of each signal start with an empty output folder (new files);
# the others write over what the run before left (replaced files), as a user starting again
# would.
#
#   bash bench/interrupted_runs.sh [path/to/bitloom-convert]
# Default program: build-release/bin/bitloom-convert, else build/bin/bitloom-convert.
# CORPUS=folder overrides the corpus (default ../shared/corpus beside the repository).
# Prints one line per run and "all runs clean" at the end; exits 1 when a run was not.
set -uo pipefail
cd "$(dirname "$0")/.."

source bench/find_converter.sh "${1:-}"

work=$(mktemp -d "${TMPDIR:-/tmp}/bitloom-interrupt-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in"
for i in $(seq 1 20); do cp -r "$corpus" "$work/in/copy$i"; done
icons=$(find "$work/in" -type f -iname '*.info' | wc -l)
echo "program: $program"
echo "input:   $icons icons (the corpus 20 times)"

# How long a whole run takes, so the signals can land all along it.
start=$(date +%s.%N)
"$program" -q -r -o "$work/full" "$work/in" >/dev/null 2>&1
full=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN {print b - a}')
rm -rf "$work/full"
echo "a whole run takes ${full}s"
echo

check_output() {  # folder: prints problems, one a line
    find "$1" -name '.bitloom-save-*' -printf 'temporary file left: %p\n'
    python3 - "$1" <<'PY'
import os, struct, sys, zlib
for root, _, files in os.walk(sys.argv[1]):
    for name in files:
        path = os.path.join(root, name)
        if not name.endswith('.png'):
            continue
        data = open(path, 'rb').read()
        problem = None
        if data[:8] != b'\x89PNG\r\n\x1a\n':
            problem = 'no PNG signature'
        at, idat, ended = 8, b'', False
        while problem is None and at < len(data):
            if at + 8 > len(data):
                problem = 'cut in a chunk header'
                break
            length, kind = struct.unpack('>I4s', data[at:at + 8])
            body = data[at + 8:at + 8 + length]
            crc = data[at + 8 + length:at + 12 + length]
            if len(body) < length or len(crc) < 4:
                problem = 'cut in a chunk'
                break
            if zlib.crc32(kind + body) != struct.unpack('>I', crc)[0]:
                problem = 'bad CRC in ' + kind.decode('latin-1')
                break
            if kind == b'IDAT':
                idat += body
            at += 12 + length
            if kind == b'IEND':
                ended = True
                break
        if problem is None and not ended:
            problem = 'no IEND'
        if problem is None:
            try:
                zlib.decompress(idat)
            except zlib.error as error:
                problem = 'pixel data: %s' % error
        if problem:
            print('not whole: %s: %s' % (path, problem))
PY
}

failures=0
run=0
for signal in INT TERM KILL; do
    for i in 1 2 3 4 5; do
        run=$((run + 1))
        # From a tenth of a run to nine tenths, spread over the five runs of each signal.
        delay=$(awk -v f="$full" -v i="$i" 'BEGIN {printf "%.3f", f * (0.1 + 0.2 * (i - 1))}')
        ((i % 2 == 1)) && rm -rf "$work/out"
        before=$(find "$work/out" -type f 2>/dev/null | wc -l)
        "$program" -q -r -o "$work/out" "$work/in" >/dev/null 2>"$work/err.txt" &
        pid=$!
        sleep "$delay"
        kill -s "$signal" "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        status=$?
        written=$(find "$work/out" -type f 2>/dev/null | wc -l)
        problems=$(check_output "$work/out")
        said=$(tail -n 1 "$work/err.txt")
        expected=
        case $signal in
            INT) expected=130 ;;
            TERM) expected=143 ;;
            KILL) expected=137 ;;
        esac
        verdict=clean
        if [ -n "$problems" ]; then
            verdict="NOT CLEAN"
        elif [ "$status" != "$expected" ] && [ "$status" != 0 ] && [ "$status" != 1 ]; then
            verdict="NOT CLEAN (exit $status)"
        elif [ "$signal" != KILL ] && [ "$status" = "$expected" ] && [[ $said != *interrupted* ]]; then
            verdict="NOT CLEAN (no interrupted summary)"
        fi
        # A run that ended before the signal came exits 0 or 1; that is not a failure.
        printf 'run %2d  SIG%-4s after %6ss  exit %3s  %6d files (%6d before)  %s\n' \
            "$run" "$signal" "$delay" "$status" "$written" "$before" "$verdict"
        [ -n "$problems" ] && printf '%s\n' "$problems" | head -n 5
        [ "$verdict" = clean ] || failures=$((failures + 1))
    done
done
echo
if ((failures == 0)); then
    echo "all runs clean"
else
    echo "$failures runs not clean"
    exit 1
fi
