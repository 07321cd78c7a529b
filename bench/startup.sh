#!/usr/bin/env bash
# Start-up time of the viewer: from the start of the process to its window shown on the X
# server (the server's MapNotify) with an icon loaded, without and with the details panel,
# against a bare Qt dialog measured the same way on the same server, in one run. Prints the
# median of each and their ratios.
#   bash bench/startup.sh [build folder] [runs] [icon.info]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
runs=${2:-15}
icon=${3:-$root/samples/NewIcons-new.info}

for tool in Xvfb xev; do
    command -v "$tool" >/dev/null || { echo "needs $tool (packages xvfb, x11-utils)" >&2; exit 1; }
done

work=$(mktemp -d)
server=""
watcher=""
cleanup() {
    [ -n "$watcher" ] && kill "$watcher" 2>/dev/null || true
    [ -n "$server" ] && kill "$server" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# The yardstick, built against the same Qt.
g++ -O2 -fPIC -o "$work/bare_dialog" "$root/bench/bare_dialog.cpp" \
    $(pkg-config --cflags --libs Qt6Widgets)

# shellcheck source=window_timing.sh
source "$root/bench/window_timing.sh"
start_watched_x_server
export QT_QPA_PLATFORM=xcb
export XDG_CONFIG_HOME="$work/config"
unset WAYLAND_DISPLAY

# Milliseconds from starting the command to its first window mapped.
time_to_window() {
    local before start pid
    before=$(windows_mapped)
    start=$(now)
    "$@" >/dev/null 2>&1 &
    pid=$!
    wait_for_window_after "$before"
    echo $((($(now) - start) / 1000000))
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    sleep 0.2
}

# The details panel shown, as a user who left it open starts the program.
mkdir -p "$work/panel/Bitloom"
printf '[view]\ndetails=1\n' >"$work/panel/Bitloom/Bitloom.conf"

: >"$work/viewer"
: >"$work/panel.times"
: >"$work/bare"
# Alternating runs share whatever else the machine is doing.
for _ in $(seq 1 "$runs"); do
    time_to_window "$build/bin/bitloom" "$icon" >>"$work/viewer"
    time_to_window env XDG_CONFIG_HOME="$work/panel" "$build/bin/bitloom" "$icon" >>"$work/panel.times"
    time_to_window "$work/bare_dialog" >>"$work/bare"
done
viewer=$(median <"$work/viewer")
panel=$(median <"$work/panel.times")
bare=$(median <"$work/bare")
echo "bitloom with $(basename "$icon"):               median ${viewer} ms to its window ($runs runs)"
echo "bitloom with it and the details panel: median ${panel} ms to its window ($runs runs)"
echo "bare Qt dialog:                             median ${bare} ms to its window ($runs runs)"
awk -v v="$viewer" -v p="$panel" -v b="$bare" 'BEGIN {
    printf "ratio bitloom / bare dialog: %.2f\n", v / b
    printf "ratio bitloom with the details panel / bare dialog: %.2f\n", p / b
}'
