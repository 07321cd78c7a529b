#!/usr/bin/env bash
# Renews docs/win32-1x.png, docs/win32-4x.png and docs/win32-information.png: bitloom.exe
# under Wine on an X display of its own, showing the NewIcon sample at 1x and at 4x on the
# checkerboard, and the Information dialog of a drawer icon with tooltypes.
#   bash tests/win32/make_screenshots.sh [windows build folder] [linux build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-windows}
linux=${2:-$root/build}
DRIVER=$build/bin/window_driver.exe
# shellcheck source=wine_session.sh
source "$root/tests/win32/wine_session.sh"
begin_wine_session

title="NewIcons-new.info - Bitloom"
wine "$build/bin/bitloom.exe" "$root/samples/NewIcons-new.info" >/dev/null 2>&1 &
drive wait "$title" >/dev/null
drive syscommand "$title" 0x320  # the checkerboard
sleep 1
drive shot "$title" "$(winpath "$work/1x.bmp")"
for _ in 1 2 3; do drive command "$title" 0x200; done
sleep 1
drive shot "$title" "$(winpath "$work/4x.bmp")"
drive command "$title" 0x220  # back to 1x for the next run's settings
drive command "$title" 1

# The Information dialog of a drawer given two tooltypes.
cp "$root/tests/data/document/classic-def_drawer.info" "$work/Drawer.info"
"$linux/bin/bitloom-icon" set -q --tooltype DONOTWAIT --disable DONOTWAIT --tooltype TOOLPRI=2 \
    "$work/Drawer.info"
drawer="Drawer.info - Bitloom"
wine "$build/bin/bitloom.exe" "$(winpath "$work/Drawer.info")" >/dev/null 2>&1 &
drive wait "$drawer" >/dev/null
drive type "$drawer" ctrl+i
drive wait "Information" >/dev/null
sleep 1
drive shot "Information" "$(winpath "$work/information.bmp")"
drive command "Information" 2
drive command "$drawer" 1
python3 - "$work" "$root/docs" <<'PY'
import struct, sys, zlib
work, docs = sys.argv[1:]
for name in ("1x", "4x", "information"):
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
echo "wrote docs/win32-1x.png, docs/win32-4x.png and docs/win32-information.png"
