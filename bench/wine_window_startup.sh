#!/usr/bin/env bash
# Start-up of the Windows window under Wine: from the start of the process to its window shown
# on the X server (the server's MapNotify) with an icon loaded, against a bare Win32 window
# measured the same way, in one run, in a Wine prefix of its own; with the peak memory of each
# process. Prints the medians and their ratios. (bash bench/startup.sh measures the Qt window
# against a bare Qt dialog the same way on Linux.)
#   bash bench/wine_window_startup.sh [windows build folder] [runs] [icon.info]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-windows}
runs=${2:-11}
icon=${3:-$root/samples/NewIcons-new.info}

for tool in Xvfb xev x86_64-w64-mingw32-gcc; do
    command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 1; }
done
work=$(mktemp -d)
server=""
watcher=""
cleanup() {
    [ -d "$work/prefix" ] && { wineserver -k 2>/dev/null || true; wineserver -w 2>/dev/null || true; }
    [ -n "$watcher" ] && kill "$watcher" 2>/dev/null || true
    [ -n "$server" ] && kill "$server" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

x86_64-w64-mingw32-gcc -O2 -municode -mwindows -static -o "$work/bare_window.exe" \
    "$root/bench/bare_window_windows.c"

# shellcheck source=window_timing.sh
source "$root/bench/window_timing.sh"
start_watched_x_server
# A Wine prefix of its own, made while the display is there: Wine's desktop binds to the
# display it first sees, and a prefix booted without one shows new windows late or never.
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
wineserver -p
wineboot -i >/dev/null 2>&1

# "milliseconds kilobytes": from the start to the first window mapped, and the peak memory.
measure() {
    local before start pid
    before=$(windows_mapped)
    start=$(now)
    /usr/bin/time -f %M -o "$work/memory" "$@" >/dev/null 2>&1 &
    pid=$!
    wait_for_window_after "$before"
    local elapsed=$((($(now) - start) / 1000000))
    sleep 0.5  # settled, so the peak includes the first paint
    pkill -TERM -P "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    echo "$elapsed $(tail -n 1 "$work/memory")"
}

: >"$work/bitloom" ; : >"$work/bare"
for _ in $(seq "$runs"); do
    measure wine "$build/bin/bitloom.exe" "$icon" >>"$work/bitloom"
    measure wine "$work/bare_window.exe" >>"$work/bare"
done
bt=$(cut -d' ' -f1 "$work/bitloom" | median); bm=$(cut -d' ' -f2 "$work/bitloom" | median)
rt=$(cut -d' ' -f1 "$work/bare" | median); rm_=$(cut -d' ' -f2 "$work/bare" | median)
echo "bitloom.exe with an icon: ${bt} ms to the window, ${bm} KB peak"
echo "bare Win32 window:        ${rt} ms to the window, ${rm_} KB peak"
awk -v a="$bt" -v b="$rt" -v c="$bm" -v d="$rm_" \
    'BEGIN {printf "ratios: time %.2f, memory %.2f\n", a / b, c / d}'
