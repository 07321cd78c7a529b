# Shared by the start-up benchmarks: sourced, not run. An X server of the run's own, a watcher
# that sees every top-level window the server maps, and the median of a column of numbers.
# $work must name the run's folder; $server and $watcher are for the caller's cleanup.

# Starts Xvfb on a display it picks itself, then the watcher: each window mapped adds one
# MapNotify line to $work/events.
start_watched_x_server() {
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
    server=$!
    for _ in $(seq 1 100); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    export DISPLAY=":$(head -n 1 "$work/display")"
    stdbuf -oL xev -root -event substructure >"$work/events" 2>/dev/null &
    watcher=$!
    sleep 0.5
}

now() { date +%s%N; }

windows_mapped() { grep -c MapNotify "$work/events" || true; }

# Waits until the server has mapped more windows than the count given.
wait_for_window_after() {
    while [ "$(windows_mapped)" -le "$1" ]; do
        sleep 0.002
    done
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
