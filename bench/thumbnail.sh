#!/usr/bin/env bash
# Thumbnail of a typical icon, whole process, against gdk-pixbuf-thumbnailer making the
# thumbnail of a PNG file of the same picture size (the icon's normal picture as
# bitloom-convert --alpha writes it), at 128 and 256 pixels. The two commands run in turn,
# RUNS times each after a warm-up; the figures are the median wall times and their ratio
# (bitloom-thumbnailer / gdk-pixbuf-thumbnailer, below 1 is faster).
#
#   bash bench/thumbnail.sh [BUILD_FOLDER] [ICON]
# Defaults: build-release, else build; samples/NewIcons-new.info. RUNS=50 by default.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-}
if [ -z "$build" ]; then
    for candidate in build-release build; do
        [ -x "$candidate/bin/bitloom-thumbnailer" ] && { build=$candidate; break; }
    done
fi
icon=$(realpath "${2:-samples/NewIcons-new.info}")
runs=${RUNS:-50}
thumbnailer=$(realpath "$build/bin/bitloom-thumbnailer")
convert=$(realpath "$build/bin/bitloom-convert")
command -v gdk-pixbuf-thumbnailer >/dev/null || {
    echo "gdk-pixbuf-thumbnailer is missing (Debian package libgdk-pixbuf2.0-bin)" >&2
    exit 2
}

work=$(mktemp -d "${TMPDIR:-/tmp}/bitloom-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
"$convert" -q --alpha -w unselected -o "$work" "$icon"
png=$(echo "$work"/*.unselected.png)

now() { date +%s%N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "icon: $icon ($(file -b "$png" | cut -d, -f2 | tr -d ' ') pixels), $runs runs each"
for size in 128 256; do
    : > "$work/ours" && : > "$work/theirs"
    for ((i = 0; i <= runs; i++)); do
        start=$(now)
        "$thumbnailer" -s "$size" "$icon" "$work/ours.png"
        middle=$(now)
        gdk-pixbuf-thumbnailer -s "$size" "$png" "$work/theirs.png"
        end=$(now)
        # Run 0 warms the caches and is not counted.
        if ((i > 0)); then
            echo $((middle - start)) >> "$work/ours"
            echo $((end - middle)) >> "$work/theirs"
        fi
    done
    ours=$(median < "$work/ours")
    theirs=$(median < "$work/theirs")
    awk -v s="$size" -v a="$ours" -v b="$theirs" 'BEGIN {
        printf "size %d: bitloom-thumbnailer %.2f ms, gdk-pixbuf-thumbnailer %.2f ms, ratio %.2f\n",
               s, a / 1e6, b / 1e6, a / b }'
done
