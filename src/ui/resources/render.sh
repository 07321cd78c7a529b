#!/usr/bin/env bash
# Renders the PNGs compiled into the program from their SVG sources (needs rsvg-convert from
# librsvg2-bin). Run after changing an SVG; the PNGs are kept in the repository so building
# needs no SVG renderer. The file type registration installs the icon128 and icon140 sizes.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 22 24 32 48 64 128 256; do
    rsvg-convert --width "$size" --height "$size" --output "icon128-$size.png" icon128.svg
    rsvg-convert --width "$size" --height "$size" --output "icon140-$size.png" icon140.svg
done
for size in 32 64; do
    rsvg-convert --width "$size" --height "$size" --output "icon136-$size.png" icon136.svg
done
rsvg-convert --width 57 --height 21 --output bitmap137.png bitmap137.svg
