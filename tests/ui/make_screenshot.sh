#!/usr/bin/env bash
# Makes docs/screenshot.png: the real bitloom with a NewIcon loaded, on a virtual X server,
# grabbed from the server's contents of its window.
#   make_screenshot.sh path/to/build [icon.info] [output.png]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
icon=${2:-$root/samples/NewIcons-new.info}
output=${3:-$root/docs/screenshot.png}

if [ -z "${BITLOOM_SCREENSHOT_INSIDE:-}" ]; then
    exec env BITLOOM_SCREENSHOT_INSIDE=1 xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$build" "$icon" "$output"
fi

export QT_QPA_PLATFORM=xcb
"$build/bin/bitloom" "$icon" &
pid=$!
trap 'kill -TERM "$pid" 2>/dev/null || true' EXIT

window=""
for _ in $(seq 1 300); do
    window=$( (xwininfo -name "Bitloom 1.0" 2>/dev/null || true) | sed -n 's/^xwininfo: Window id: \(0x[0-9a-f]*\).*/\1/p')
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "no window \"Bitloom 1.0\" appeared" >&2; exit 1; }
# Let the first paint reach the server.
sleep 1
"$build/bin/bitloom_window_grab" grab "$window" "$output"
echo "wrote $output"
