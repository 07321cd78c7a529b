#!/usr/bin/env bash
# Makes the window's pictures in docs/, each from the real bitloom on a virtual X server of its
# own, grabbed from the server's contents of its window:
#   screenshot.png       a NewIcon at 3x zoom on the checkerboard
#   details-panel.png    the same icon with the details panel
#   os1-auto-palette.png an OS 1.x icon's classic pictures in the colours `auto` picks, 2x
#   made-*.png           a picture and the icon made from it in each kind (see below)
#   information.png      the Information dialog of a drawer icon with tooltypes
#   make_screenshot.sh [path/to/build]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}

# shellcheck source=x_session.sh
source "$root/tests/ui/x_session.sh"
begin_x_session

# Each picture's view settings, in a settings folder of its own.
shoot() {  # icon, output, settings lines
    local icon=$1 output=$2 window=""
    export XDG_CONFIG_HOME="$work/config-$(basename "$output" .png)"
    mkdir -p "$XDG_CONFIG_HOME/Bitloom"
    printf '%b' "$3" >"$XDG_CONFIG_HOME/Bitloom/Bitloom.conf"
    "$build/bin/bitloom" "$icon" &
    pid=$!
    wait_for 'Bitloom 1\.0$'
    window=$(window_of 'Bitloom 1\.0$')
    # Let the first paint reach the server.
    sleep 1
    "$build/bin/bitloom_window_grab" grab "$window" "$output"
    kill -TERM "$pid"
    wait "$pid" || true
    pid=""
    echo "wrote $output"
}

shoot "$root/samples/NewIcons-new.info" "$root/docs/screenshot.png" \
    '[view]\nzoom=3\nbackground=checkerboard\n'
shoot "$root/samples/NewIcons-new.info" "$root/docs/details-panel.png" \
    '[view]\nzoom=3\nbackground=checkerboard\ndetails=1\n'
shoot "$root/tests/data/viewer/os1-cdvdfs-install.info" "$root/docs/os1-auto-palette.png" \
    '[view]\nzoom=2\n[render]\npalette=auto\nlayer=classic\nworkbench_selected=1\n'

# An icon made from a picture in each kind, with the glow as its selected picture:
#   made-picture.png     the picture, a 48 by 48 PNG with a soft edge, at 3x
#   made-KIND.png        the icon made from it with --kinds KIND, that layer at 3x
python3 - "$work/tool.png" "$root/docs/made-picture.png" <<'PY'
import math, struct, sys, zlib
size, zoom = 48, 3
def pixel(x, y):
    d = math.hypot(x - 23.5, y - 23.5)
    a = max(0.0, min(1.0, 19.0 - d))
    ring = 8 < d < 12
    return (250 if ring else 40 + x * 4, 200 if ring else 120 + y * 2, 60 if ring else 230 - x * 3, int(a * 255))
def png(path, scale, background):
    rows = b""
    for y in range(size * scale):
        rows += b"\0"
        for x in range(size * scale):
            r, g, b, a = pixel(x // scale, y // scale)
            if background:  # drawn over a checkerboard, as the window shows transparency
                c = 204 if ((x // 8) + (y // 8)) % 2 else 255
                r, g, b, a = (r * a + c * (255 - a)) // 255, (g * a + c * (255 - a)) // 255, (b * a + c * (255 - a)) // 255, 255
            rows += bytes((r, g, b, a))
    chunk = lambda t, d: struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d))
    head = struct.pack(">IIBBBBB", size * scale, size * scale, 8, 6, 0, 0, 0)
    open(path, "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
png(sys.argv[1], 1, False)
png(sys.argv[2], zoom, True)
PY
echo "wrote $root/docs/made-picture.png"
for kind in classic newicon colour argb png; do
    layer=$kind
    [ "$kind" = argb ] || [ "$kind" = png ] && layer=colour
    "$build/bin/bitloom-icon" create -q "$work/$kind.info" --picture "$work/tool.png" --type tool \
        --selected glow --kinds "$kind"
    shoot "$work/$kind.info" "$root/docs/made-$kind.png" \
        "[view]\nzoom=3\nbackground=checkerboard\n[render]\nlayer=$layer\n"
done

# The Information dialog, opened with Ctrl+I on a drawer given two tooltypes.
cp "$root/tests/data/document/classic-def_drawer.info" "$work/Drawer.info"
"$build/bin/bitloom-icon" set -q --tooltype DONOTWAIT --disable DONOTWAIT --tooltype TOOLPRI=2 \
    "$work/Drawer.info"
export XDG_CONFIG_HOME="$work/config-information"
"$build/bin/bitloom" "$work/Drawer.info" &
pid=$!
wait_for 'Drawer\.info - Bitloom 1\.0$'
xdotool windowfocus --sync "$(window_of 'Drawer\.info - Bitloom 1\.0$')"
xdotool key ctrl+i
wait_for '^Information$'
sleep 1
"$build/bin/bitloom_window_grab" grab "$(window_of '^Information$')" "$root/docs/information.png"
xdotool key Escape
kill -TERM "$pid"
wait "$pid" || true
pid=""
echo "wrote $root/docs/information.png"
