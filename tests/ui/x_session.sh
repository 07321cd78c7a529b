# Shared by the scripts that drive the real bitloom on a virtual X server: sourced, not run.
# begin_x_session skips the run (status 77) without the X tools, makes the run's folder $work,
# removed at the end with the program $pid and the server, and starts Xvfb on a display it
# picks itself, with the program's settings in a folder of the run.

begin_x_session() {
    for tool in Xvfb xdotool; do
        if ! command -v "$tool" >/dev/null; then
            echo "skipped: $tool is not installed" >&2
            exit 77
        fi
    done
    work=$(mktemp -d)
    server=""
    pid=""
    trap end_x_session EXIT
    start_x_server
}

end_x_session() {
    [ -n "$pid" ] && kill -TERM "$pid" 2>/dev/null || true
    [ -n "$server" ] && kill "$server" 2>/dev/null || true
    rm -rf "$work"
}

# The server writes the number of the display it found free once it is ready; -noreset keeps
# it up between programs (it would otherwise restart when its last client leaves).
start_x_server() {
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" \
        2>"$work/xvfb.log" &
    server=$!
    for _ in $(seq 1 100); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    [ -s "$work/display" ] || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
    export DISPLAY=":$(head -n 1 "$work/display")"
    export QT_QPA_PLATFORM=xcb
    # The program's settings go to a folder of this run, not the user's.
    export XDG_CONFIG_HOME="$work/config"
    unset WAYLAND_DISPLAY
}

# The id of a window of that name (a regular expression) once it is on the screen.
window_of() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1; }

# Waits until a window of that name shows (or, with "gone", no longer shows).
wait_for() {
    local name=$1 state=${2:-shown}
    for _ in $(seq 1 300); do
        if [ -n "$(window_of "$name")" ]; then
            [ "$state" = shown ] && return 0
        else
            [ "$state" = gone ] && return 0
        fi
        sleep 0.1
    done
    echo "window \"$name\" did not become $state" >&2
    return 1
}

# Screenshots the window $window until the check passes on the shot, for up to 10 s: on a
# loaded machine the program paints late.
grab_until() {
    local check=$1 shot=$2
    for _ in $(seq 1 20); do
        if "$grab" grab "$window" "$shot" && "$check" "$shot"; then return 0; fi
        sleep 0.5
    done
    return 1
}

end_program() {
    local ended=$1 status=0
    kill -TERM "$ended"
    wait "$ended" || status=$?
    [ "$ended" = "$pid" ] && pid=""
    if [ "$status" -ne 0 ]; then
        echo "bitloom exited with status $status after SIGTERM" >&2
        return 1
    fi
    echo "bitloom ended cleanly"
}
