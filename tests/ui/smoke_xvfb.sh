#!/usr/bin/env bash
# Starts the real bitloom on an icon under a virtual X server with Qt's xcb platform, waits
# until its window "Bitloom 1.0" is mapped, checks that no error box came up, then ends it
# with SIGTERM and expects a clean exit with status 0.
#   smoke_xvfb.sh path/to/bitloom path/to/icon.info
set -euo pipefail
program=$1
icon=$2

for tool in xvfb-run xwininfo; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: $tool is not installed" >&2
        exit 77
    fi
done

if [ -z "${BITLOOM_SMOKE_INSIDE:-}" ]; then
    exec env BITLOOM_SMOKE_INSIDE=1 xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi

export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
"$program" "$icon" &
pid=$!

windows() { xwininfo -root -tree 2>/dev/null || true; }

found=""
for _ in $(seq 1 300); do
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "bitloom ended before its window appeared" >&2
        wait "$pid" || true
        exit 1
    fi
    if windows | grep -q '"Bitloom 1.0"'; then
        found=yes
        break
    fi
    sleep 0.1
done
if [ -z "$found" ]; then
    echo "no window \"Bitloom 1.0\" appeared" >&2
    kill -KILL "$pid" 2>/dev/null || true
    exit 1
fi
if windows | grep -q '"Bitloom Error"'; then
    echo "an error box appeared for $icon" >&2
    kill -KILL "$pid" 2>/dev/null || true
    exit 1
fi
echo "window found:"
windows | grep '"Bitloom 1.0"'

kill -TERM "$pid"
status=0
wait "$pid" || status=$?
if [ "$status" -ne 0 ]; then
    echo "bitloom exited with status $status after SIGTERM" >&2
    exit 1
fi
echo "bitloom ended cleanly"
