#!/usr/bin/env bash
# Starts the real bitloom under a virtual X server with Qt's xcb platform and ends it with
# SIGTERM, expecting a clean exit with status 0 each time:
#   1. on a good icon: its window "Bitloom 1.0" appears and no error box does;
#   2. on a file that is no icon: the error box "Bitloom Error" appears before the window,
#      and the window never shows.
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

# Whether a window of that title is on the screen (created and mapped).
shown() { (xwininfo -name "$1" 2>/dev/null || true) | grep -q "Map State: IsViewable"; }

# run_case file expected-window-title unexpected-window-title
run_case() {
    local file=$1 expected=$2 unexpected=$3
    "$program" "$file" &
    local pid=$! found=""
    for _ in $(seq 1 300); do
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "bitloom ended before \"$expected\" appeared" >&2
            wait "$pid" || true
            return 1
        fi
        if shown "$expected"; then
            found=yes
            break
        fi
        sleep 0.1
    done
    if [ -z "$found" ]; then
        echo "no window \"$expected\" appeared for $file" >&2
        kill -KILL "$pid" 2>/dev/null || true
        return 1
    fi
    if shown "$unexpected"; then
        echo "a window \"$unexpected\" appeared for $file" >&2
        kill -KILL "$pid" 2>/dev/null || true
        return 1
    fi
    echo "found \"$expected\" for $file"
    kill -TERM "$pid"
    local status=0
    wait "$pid" || status=$?
    if [ "$status" -ne 0 ]; then
        echo "bitloom exited with status $status after SIGTERM" >&2
        return 1
    fi
    echo "bitloom ended cleanly"
}

run_case "$icon" "Bitloom 1.0" "Bitloom Error"

broken=$(mktemp --suffix=.info)
trap 'rm -f "$broken"' EXIT
head -c 100 /dev/zero | tr '\0' 'x' >"$broken"
run_case "$broken" "Bitloom Error" "Bitloom 1.0"
