#!/usr/bin/env bash
# Makes the window's pictures in docs/, each from the real bitloom on a virtual X server of its
# own, grabbed from the server's contents of its window:
#   screenshot.png       a NewIcon at 3x zoom on the checkerboard
#   details-panel.png    the same icon with the details panel
#   os1-auto-palette.png an OS 1.x icon's classic pictures in the colours `auto` picks, 2x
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
    for _ in $(seq 1 300); do
        window=$(xdotool search --onlyvisible --name 'Bitloom 1\.0$' 2>/dev/null | head -n 1 || true)
        [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || { echo "the window did not appear" >&2; exit 1; }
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
