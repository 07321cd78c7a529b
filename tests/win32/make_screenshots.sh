#!/usr/bin/env bash
# Renews docs/win32-1x.png, docs/win32-4x.png and docs/win32-status.png: bitloom.exe under
# Wine on an X display of its own, showing the NewIcon sample at 1x and at 4x on the
# checkerboard, and paged on to a damaged icon, which the status line explains.
#   bash tests/win32/make_screenshots.sh [windows build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-windows}
work=$(mktemp -d)
server=""
cleanup() {
    [ -d "$work/prefix" ] && { wineserver -k 2>/dev/null || true; wineserver -w 2>/dev/null || true; }
    [ -n "$server" ] && kill "$server" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
server=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n 1 "$work/display")"
# A Wine prefix of its own, made while the display is there: Wine's desktop binds to the
# display it first sees, and a prefix booted without one shows new windows late or never.
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
wineserver -p
wineboot -i >/dev/null 2>&1

driver=$build/bin/window_driver.exe
mkdir -p "$work/icons"
cp "$root/samples/NewIcons-new.info" "$work/icons/NewIcons-new.info"
# A planar icon whose end is cut off: its pictures draw, its tooltypes are lost.
head -c -60 "$root/samples/planar-Eric_Gerard-New.info" >"$work/icons/Tool (damaged).info"
title="NewIcons-new.info - Bitloom"
wine "$build/bin/bitloom.exe" "$work/icons/NewIcons-new.info" >/dev/null 2>&1 &
wine "$driver" wait "$title" >/dev/null
wine "$driver" syscommand "$title" 0x320  # the checkerboard
sleep 1
wine "$driver" shot "$title" "Z:${work//\//\\}\\1x.bmp"
for _ in 1 2 3; do wine "$driver" command "$title" 0x200; done
sleep 1
wine "$driver" shot "$title" "Z:${work//\//\\}\\4x.bmp"
wine "$driver" command "$title" 0x220  # back to 1x for the next run's settings
wine "$driver" key "$title" 0x22  # Page Down: no box, the status line says what is wrong
paged="Tool (damaged).info (2 of 2)"
wine "$driver" wait "$paged" >/dev/null
sleep 1
wine "$driver" shot "$paged" "Z:${work//\//\\}\\status.bmp"
wine "$driver" command "$paged" 1
python3 - "$work" "$root/docs" <<'PY'
import struct, sys, zlib
work, docs = sys.argv[1:]
for name in ("1x", "4x", "status"):
    data = open(f"{work}/{name}.bmp", "rb").read()
    width, height = struct.unpack("<ii", data[18:26])
    height = abs(height)
    pixels = data[54:]
    raw = b"".join(b"\0" + b"".join(pixels[(y * width + x) * 4:(y * width + x) * 4 + 3][::-1]
                                      for x in range(width)) for y in range(height))
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    open(f"{docs}/win32-{name}.png", "wb").write(png)
PY
echo "wrote docs/win32-1x.png, docs/win32-4x.png and docs/win32-status.png"
