#!/usr/bin/env bash
# Cost of tiny icons that claim huge pictures in the programs Bitloom runs inside of: the
# thumbnailer as its .thumbnailer entry runs it, gdk-pixbuf-thumbnailer through the GdkPixbuf
# loader, Qt 6 and Qt 5 programs through QImageReader and the image plugins, and, for
# comparison, bitloom-convert --alpha. Each file is made here; every host reads it three times
# under GNU time. Prints the worst wall time and the worst peak resident set size of each file
# in each host, then the worst per file over all hosts against the goal: 0.5 s and 64 MB.
#   bash bench/host_cost.sh [BUILD_DIR]     # default: build
# The build needs the thumbnailer, the loader, the plugins, bitloom-convert and the tests'
# qt6_read_icon / qt5_read_icon (a build with tests). Build in release mode (or RelWithDebInfo)
# for figures that mean something; a sanitizer build adds its own shadow memory.
set -euo pipefail
cd "$(dirname "$0")/.."

build=$(cd "${1:-build}" && pwd)
[ -x /usr/bin/time ] || { echo "needs GNU time (/usr/bin/time, Debian package time)" >&2; exit 2; }
goal_seconds=0.5
goal_kb=$((64 * 1024))

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" > /dev/null

# The hosts: label and command line with ICON and OUT standing for the file and an output.
declare -a labels commands
add_host() { labels+=("$1"); commands+=("$2"); }

entry=$prefix/share/thumbnailers/bitloom.thumbnailer
exec_line=$(sed -n 's/^Exec=//p' "$entry")
add_host "thumbnailer entry -s 256" "${exec_line//%s/256}"
cache=$(find "$prefix" -name loaders.cache | head -n 1)
if [ -n "$cache" ] && command -v gdk-pixbuf-thumbnailer > /dev/null; then
    add_host "gdk-pixbuf-thumbnailer -s 256" "env GDK_PIXBUF_MODULE_FILE=$cache gdk-pixbuf-thumbnailer -s 256 %i %o"
fi
for major in 6 5; do
    reader=$build/bin/qt${major}_read_icon
    plugins=$(find "$prefix" -path "*qt${major}/plugins" -type d | head -n 1)
    if [ -x "$reader" ] && [ -n "$plugins" ]; then
        add_host "Qt $major QImageReader" "env QT_PLUGIN_PATH=$plugins QT_QPA_PLATFORM=offscreen $reader %i %o"
    fi
done
add_host "bitloom-convert --alpha" "$build/bin/bitloom-convert -q --alpha -o %o %i"

mkdir -p "$work/icons"
python3 - "$work/icons" <<'PY'
import os, struct, sys, zlib
out = sys.argv[1]

def header(select=0, flags=0):
    h = bytearray(78)
    h[0:4] = b'\xe3\x10\x00\x01'
    struct.pack_into('>H', h, 16, flags)
    struct.pack_into('>I', h, 22, 0x1000)          # first image present
    struct.pack_into('>I', h, 26, select)
    h[48] = 3
    return bytes(h)

def image(width, height, depth, pick, on_off=0):
    return struct.pack('>HHHHHIBBI', 0, 0, width, height, depth, 0x2000, pick, on_off, 0)

def write(name, data):
    with open(os.path.join(out, name + '.info'), 'wb') as f:
        f.write(data)

def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))

def png(width, height, extra=b''):
    raw = zlib.compress(bytes((width * 4 + 1) * height), 9)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', raw) + extra + chunk(b'IEND', b''))

# Depth 0 with a plane picked: no plane data in the file, every pixel colour 0, which the
# transparency fill visits one by one.
write('classic-16384x1024-in-98-bytes', header() + image(16384, 1024, 0, 1))
write('classic-4096x4096-in-98-bytes', header() + image(4096, 4096, 0, 1))
write('classic-65535x65535-8-planes-in-200-bytes', (header() + image(0xFFFF, 0xFFFF, 8, 0xFF)).ljust(200, b'\x55'))
write('classic-selected-4096x4096-after-4x2', header(select=0x3000) + image(4, 2, 1, 1) + bytes(4) + image(4096, 4096, 0, 1))
write('classic-1025x1024-just-beyond', header() + image(1025, 1024, 0, 1))
# The largest pictures still read, as square, strips and a backfilled pair (normal and
# selected with the Workbench backfill highlight).
write('classic-1024x1024-largest-read', header() + image(1024, 1024, 0, 1))
write('classic-65535x16-longest-row', header() + image(65535, 16, 0, 1))
write('classic-16x65535-longest-column', header() + image(16, 65535, 0, 1))
write('classic-two-1024x1024-backfill', header(select=0x3000, flags=1) + image(1024, 1024, 0, 1) + image(1024, 1024, 0, 1))
write('classic-40x0-empty', header() + image(40, 0, 2, 3))
# A PNG icon of two 1024 by 1024 pictures, the largest a PNG icon may have, in a few KiB.
icon_chunk = chunk(b'icOn', bytes.fromhex('000000010000000a00000014'))
write('png-icon-two-1024x1024', png(1024, 1024, icon_chunk) + png(1024, 1024))
PY

# "seconds cpu_seconds peak_kb status" of one host on one file: the slowest wall time, the
# most processor time and the largest peak of three runs. On a busy machine the wall time
# includes waiting for a processor; the processor time does not.
measure() {  # command-template icon
    local run command out
    for run in 1 2 3; do
        out=$work/out-$run
        rm -rf "$out"
        command=${1//%i/$2}
        command=${command//%u/file:\/\/$2}
        command=${command//%o/$out}
        /usr/bin/time -f '%e %U %S %M %x' -o "$work/time.txt" $command > /dev/null 2>&1 || true
        tail -n 1 "$work/time.txt"
    done | awk '$1 > t {t = $1} $2 + $3 > c {c = $2 + $3} $4 > p {p = $4} {s = $5}
                END {printf "%.2f %.2f %d %s\n", t, c, p, s}'
}

printf '%-46s %-30s %7s %7s %9s %5s\n' "file (bytes)" "host" "wall s" "cpu s" "peak KB" "exit"
declare -A worst_time worst_cpu worst_peak
files=("$work"/icons/*.info)
for icon in samples/planar-Eric_Gerard-New.info "${files[@]}"; do
    name=$(basename "$icon" .info)
    for i in "${!labels[@]}"; do
        read -r seconds cpu peak status < <(measure "${commands[$i]}" "$icon")
        printf '%-46s %-30s %7s %7s %9s %5s\n' "$name ($(stat -c %s "$icon"))" "${labels[$i]}" \
            "$seconds" "$cpu" "$peak" "$status"
        # The converter is no host; it stands beside them for comparison only.
        [[ ${labels[$i]} == bitloom-convert* ]] && continue
        worst_time[$name]=$(awk -v a="${worst_time[$name]:-0}" -v b="$seconds" 'BEGIN {print (b > a) ? b : a}')
        worst_cpu[$name]=$(awk -v a="${worst_cpu[$name]:-0}" -v b="$cpu" 'BEGIN {print (b > a) ? b : a}')
        worst_peak[$name]=$(awk -v a="${worst_peak[$name]:-0}" -v b="$peak" 'BEGIN {print (b > a) ? b : a}')
    done
done

echo
printf '%-46s %7s %7s %9s %12s %12s\n' "worst over the hosts" "wall s" "cpu s" "peak KB" "wall / 0.5 s" "peak / 64 MB"
over=0
for icon in samples/planar-Eric_Gerard-New.info "${files[@]}"; do
    name=$(basename "$icon" .info)
    read -r tr pr < <(awk -v t="${worst_time[$name]}" -v p="${worst_peak[$name]}" -v gt="$goal_seconds" \
        -v gp="$goal_kb" 'BEGIN {printf "%.2f %.2f\n", t / gt, p / gp}')
    printf '%-46s %7s %7s %9s %12s %12s\n' "$name" "${worst_time[$name]}" "${worst_cpu[$name]}" \
        "${worst_peak[$name]}" "$tr" "$pr"
    awk -v a="$tr" -v b="$pr" 'BEGIN {exit !(a > 1 || b > 1)}' && over=$((over + 1))
done
uptime
echo "files over the goal in some host: $over of $(( ${#files[@]} + 1 ))"
