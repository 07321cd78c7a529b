#!/usr/bin/env bash
# Peak memory of loading hostile icons: headers and records that claim far more than their
# file holds. Each file is made here, loaded once by bitloom-inspect (the loading sequence
# the window runs) under GNU time, and its peak resident set size printed beside that of a
# real icon. Usage:
#   bash bench/hostile_memory.sh [BUILD_DIR]     # default: build (needs bin/bitloom-inspect)
# Build in release mode for figures that mean something; a sanitizer build adds its own
# shadow memory and quarantine.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
inspect=$build/bin/bitloom-inspect
[ -x "$inspect" ] || { echo "no $inspect: build the bitloom-inspect target first" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "needs GNU time (/usr/bin/time, Debian package time)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" <<'PY'
import struct, sys, os
out = sys.argv[1]

def header(select=0, default_tool=0, tool_types=0, drawer=0):
    h = bytearray(78)
    h[0:4] = b'\xe3\x10\x00\x01'
    struct.pack_into('>I', h, 22, 0x1000)          # first image present
    struct.pack_into('>I', h, 26, select)
    h[48] = 3
    struct.pack_into('>I', h, 50, default_tool)
    struct.pack_into('>I', h, 54, tool_types)
    struct.pack_into('>I', h, 66, drawer)
    return bytes(h)

def image(width, height, depth, pick, on_off=0):
    return struct.pack('>HHHHHIBBI', 0, 0, width, height, depth, 0x2000, pick, on_off, 0)

def solid_image(width=4, height=2):
    row = (width + 15) // 16 * 2
    return image(width, height, 2, 3) + b'\xff' * (row * height) + b'\x00' * (row * height)

def string(text):
    data = text.encode('latin-1') + b'\0'
    return struct.pack('>I', len(data)) + data

def tool_types(lines, size=None):
    size = (len(lines) + 1) * 4 if size is None else size
    return struct.pack('>I', size) + b''.join(string(l) for l in lines)

def newicon_lines(prefix, width, height, colours, values_per_line):
    # Header, then palette and pixels packed 7 bits per character, values_per_line per line.
    head = prefix + 'B' + chr(width + 0x21) + chr(height + 0x21) + chr((colours >> 6) + 0x21) + chr((colours & 63) + 0x21)
    def lines_of(values, bits):
        result = []
        for at in range(0, len(values), values_per_line):
            acc, n, s = 0, 0, ''
            for v in values[at:at + values_per_line]:
                acc = (acc << bits) | v; n += bits
                while n >= 7:
                    n -= 7; s += chr(0x20 + ((acc >> n) & 0x7f))
            if n: s += chr(0x20 + ((acc << (7 - n)) & 0x7f))
            result.append(prefix + s)
        return result
    palette = [(i * 37) % 256 for i in range(colours * 3)]
    bits = max(1, (colours - 1).bit_length())
    pixels = [(i * 31) % colours for i in range(width * height)]
    return [head] + lines_of(palette, 8) + lines_of(pixels, bits)

def write(name, data):
    with open(os.path.join(out, name), 'wb') as f:
        f.write(data)

plain = header(tool_types=0x5000) + solid_image()
write('01-planar-65535x65535-8-planes-in-200-bytes.info',
      (header() + image(0xFFFF, 0xFFFF, 8, 0xFF)).ljust(200, b'\x55'))
write('02-planar-depth0-16383x16383-in-98-bytes.info', header() + image(16383, 16383, 0, 1))
write('03-planar-depth0-4096x4096-largest-allowed.info', header() + image(4096, 4096, 0, 1))
write('04-default-tool-length-4294967295.info',
      header(default_tool=0x4000) + solid_image() + struct.pack('>I', 0xFFFFFFFF))
write('05-tooltype-length-4294967294-over-1-mib.info',
      plain + struct.pack('>II', 8, 0xFFFFFFFE) + b'A' * (1 << 20))
write('06-tooltype-count-4294967295-no-records.info', plain + struct.pack('>I', 0))
write('07-tooltype-count-4294967295-100000-records.info',
      plain + tool_types(['TOOL=%d' % i for i in range(100000)], size=0))
write('08-newicon-header-then-4000-empty-lines.info',
      plain + tool_types(['IM1=B\x80\x80%!'] + ['IM1='] * 4000))
lines = newicon_lines('IM1=', 95, 95, 256, 1) + newicon_lines('IM2=', 95, 95, 256, 1)
write('09-newicon-95x95-256-colours-one-value-per-line-%d-lines.info' % len(lines),
      plain + tool_types(lines))
PY

measure() {  # file
    local report peak seconds
    report=$( { /usr/bin/time -v "$inspect" "$1" > "$work/out.txt"; } 2>&1 )
    peak=$(sed -n 's/.*Maximum resident set size (kbytes): //p' <<< "$report")
    seconds=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' <<< "$report")
    local said
    said=$(grep -v -e "^$1\$" "$work/out.txt" | tr '\n' ';' | sed 's/;$//')
    printf '%-62s %9s %9s KB %8s  %s\n' "$(basename "$1")" "$(stat -c %s "$1")" "$peak" "$seconds" "$said"
}

printf '%-62s %9s %12s %8s  %s\n' "input" "bytes" "peak RSS" "time" "what bitloom-inspect printed"
measure samples/NewIcons-new.info
for f in "$work"/*.info; do measure "$f"; done

# Large files: the structure walk and the loading sequence over millions of empty tooltypes
# (the header's tooltype flag set, a count of 0xFFFFFFFC, then zeros), against the same file
# with the flag cleared and against half the size; and default tools whose length claims a
# sparse file of 1 GiB and 4 GiB that takes 4 KB on disk. Goals: peak memory at most twice the
# file size plus 8 MB, time linear in the size, and the sparse default tool under 64 MB and 2 s.
python3 - "$work" <<'PY'
import os, struct, sys
out = sys.argv[1]
def header(default_tool=0, tool_types=0):
    h = bytearray(78)
    h[0:4] = b'\xe3\x10\x00\x01'
    struct.pack_into('>I', h, 22, 0x1000)
    h[48] = 3
    struct.pack_into('>I', h, 50, default_tool)
    struct.pack_into('>I', h, 54, tool_types)
    return bytes(h)
image = struct.pack('>HHHHHIBBI', 0, 0, 4, 2, 2, 0x2000, 3, 0, 0) + b'\xff' * 4 + b'\x00' * 4
for mib, flag, name in ((16, 0x5000, 'big-16-flag'), (8, 0x5000, 'big-8-flag'), (16, 0, 'big-16-clear')):
    start = header(tool_types=flag) + image + struct.pack('>I', 0xFFFFFFFC)
    with open(os.path.join(out, name + '.bin'), 'wb') as f:
        f.write(start)
        f.truncate(mib << 20)
for claimed, size, name in ((1 << 30, None, 'sparse-1g'), (0xFFFFFFFE, 4 << 30, 'sparse-4g')):
    start = header(default_tool=0x4000) + image + struct.pack('>I', claimed)
    with open(os.path.join(out, name + '.bin'), 'wb') as f:
        f.write(start)
        f.truncate(size if size else len(start) + claimed)
PY

large() {  # name -> "peak_kb seconds": the highest peak and the shortest time of three runs
    local run
    for run in 1 2 3; do
        /usr/bin/time -f '%M %e' -o "$work/large-time.txt" "$inspect" "$work/$1.bin" > /dev/null 2>&1 || true
        cat "$work/large-time.txt"
    done | sort -k2,2n | awk 'NR == 1 {t = $2} $1 > p {p = $1} END {print p, t}'
}
echo
printf '%-44s %12s %12s %9s %8s\n' "large file (loading sequence)" "apparent" "on disk" "peak RSS" "time"
declare -A peak secs
for name in big-16-flag big-8-flag big-16-clear sparse-1g sparse-4g; do
    read -r peak[$name] secs[$name] < <(large "$name")
    printf '%-44s %12s %9s KB %9s KB %7ss\n' "$name" "$(stat -c %s "$work/$name.bin")" \
        "$(du -k "$work/$name.bin" | cut -f1)" "${peak[$name]}" "${secs[$name]}"
done
awk -v p16="${peak[big-16-flag]}" -v p8="${peak[big-8-flag]}" -v pc="${peak[big-16-clear]}" \
    -v t16="${secs[big-16-flag]}" -v t8="${secs[big-8-flag]}" -v tc="${secs[big-16-clear]}" \
    -v p1="${peak[sparse-1g]}" -v p4="${peak[sparse-4g]}" -v t1="${secs[sparse-1g]}" -v t4="${secs[sparse-4g]}" 'BEGIN {
    goal = (2 * 16 * 1024 + 8 * 1024)  # KB: twice 16 MiB plus 8 MB
    printf "16 MiB, flag set: peak / (2 x size + 8 MB) = %.2f (goal <= 1)\n", p16 / goal
    printf "16 MiB, flag set against cleared: peak %.2f, time %.2f\n", p16 / pc, t16 / (tc > 0 ? tc : 0.01)
    printf "16 MiB against 8 MiB, flag set: peak %.2f, time %.2f (size ratio 2)\n", p16 / p8, t16 / (t8 > 0 ? t8 : 0.01)
    printf "sparse default tool, 1 GiB: peak / 64 MB = %.2f, time / 2 s = %.2f (goals <= 1)\n", p1 / 65536, t1 / 2
    printf "sparse default tool, 4 GiB: peak / 64 MB = %.2f, time / 2 s = %.2f\n", p4 / 65536, t4 / 2
}'

# The same millions of empty tooltypes through the converter's --info report, which counts
# them all and lists the first ones. Same goal: twice the file size plus 8 MB.
convert=$build/bin/bitloom-convert
if [ -x "$convert" ]; then
    info_peak() {  # name -> "peak_kb seconds" of --info, as large() measures them
        local run
        for run in 1 2 3; do
            /usr/bin/time -f '%M %e' -o "$work/info-time.txt" "$convert" --info "$work/$1.bin" \
                > /dev/null 2>&1 || true
            tail -n 1 "$work/info-time.txt"  # after "Command exited with non-zero status"
        done | sort -k2,2n | awk 'NR == 1 {t = $2} $1 > p {p = $1} END {print p, t}'
    }
    read -r ip16 it16 < <(info_peak big-16-flag)
    read -r ip8 it8 < <(info_peak big-8-flag)
    printf '%-44s %9s KB %7ss\n' "--info, big-16-flag" "$ip16" "$it16"
    printf '%-44s %9s KB %7ss\n' "--info, big-8-flag" "$ip8" "$it8"
    awk -v p16="$ip16" -v p8="$ip8" -v t16="$it16" -v t8="$it8" 'BEGIN {
        printf "--info, 16 MiB: peak / (2 x size + 8 MB) = %.2f (goal <= 1)\n", p16 / (2 * 16 * 1024 + 8 * 1024)
        printf "--info, 16 MiB against 8 MiB: peak %.2f, time %.2f (size ratio 2)\n", p16 / p8, t16 / (t8 > 0 ? t8 : 0.01)
    }'
fi
rm -f "$work"/*.bin

# bitloom-convert with many workers on icons that each claim two 4096 by 4096 pictures (64 MiB
# each) in 118 bytes: the pictures of all workers share one memory budget, so the peak stays
# under it whatever -j is. Needs bin/bitloom-convert in the same build.
if [ -x "$convert" ]; then
    budget_kib=$((1024 * 1024))  # the converter's documented budget: 1 GiB for the whole run
    mkdir -p "$work/many"
    python3 - "$work/many" <<'PY'
import os, struct, sys
h = bytearray(78)
h[0:4] = b'\xe3\x10\x00\x01'
struct.pack_into('>I', h, 22, 0x1000)  # first image
struct.pack_into('>I', h, 26, 0x2000)  # second image
h[48] = 3
image = struct.pack('>HHHHHIBBI', 0, 0, 4096, 4096, 0, 0x2000, 1, 0, 0)
icon = bytes(h) + image + image
assert len(icon) == 118
for i in range(32):
    with open(os.path.join(sys.argv[1], 'big%02d.info' % i), 'wb') as f:
        f.write(icon)
PY
    echo
    printf '%-44s %12s %8s  %s\n' "bitloom-convert, 32 icons of 118 bytes" "peak RSS" "time" "peak / budget"
    many() {  # label, arguments...
        local label=$1 report peak seconds
        shift
        /usr/bin/time -v -o "$work/many-time.txt" "$convert" -q "$@" > /dev/null 2>&1 || true
        report=$(cat "$work/many-time.txt")
        peak=$(sed -n 's/.*Maximum resident set size (kbytes): //p' <<< "$report")
        seconds=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' <<< "$report")
        printf '%-44s %9s KB %8s  %.2f (budget %d KB)\n' "$label" "$peak" "$seconds" \
            "$(awk -v p="$peak" -v b="$budget_kib" 'BEGIN {print p / b}')" "$budget_kib"
    }
    many "--info -j 32" --info -j 32 -r "$work/many"
    many "-f png -j 32" -f png -j 32 -r -o "$work/many-out" "$work/many"
    rm -rf "$work/many-out"
else
    echo "(no $convert: the run with many workers is left out)"
fi
