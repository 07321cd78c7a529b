#!/usr/bin/env bash
# Makes docs/screenshot.png: the real bitloom with a NewIcon at 3x zoom on the checkerboard,
# on a virtual X server of its own, grabbed from the server's contents of its window.
#   make_screenshot.sh path/to/build [icon.info] [output.png]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
icon=${2:-$root/samples/NewIcons-new.info}
output=${3:-$root/docs/screenshot.png}

work=$(mktemp -d)
server=""
pid=""
cleanup() {
    [ -n "$pid" ] && kill -TERM "$pid" 2>/dev/null || true
    [ -n "$server" ] && kill "$server" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
server=$!
for _ in $(seq 1 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
export DISPLAY=":$(head -n 1 "$work/display")"
export QT_QPA_PLATFORM=xcb
# The view settings of this picture, in a settings folder of its own.
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME/Bitloom"
printf '[view]\nzoom=3\nbackground=checkerboard\n' >"$XDG_CONFIG_HOME/Bitloom/Bitloom.conf"

"$build/bin/bitloom" "$icon" &
pid=$!
window=""
for _ in $(seq 1 300); do
    window=$(xdotool search --onlyvisible --name 'Bitloom 1\.0$' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "the window did not appear" >&2; exit 1; }
# Let the first paint reach the server.
sleep 1
"$build/bin/bitloom_window_grab" grab "$window" "$output"
echo "wrote $output"
