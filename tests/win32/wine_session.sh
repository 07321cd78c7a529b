# Shared by the scripts that drive bitloom.exe under Wine: sourced, not run.
# begin_wine_session makes the run's folder $work, removed at the end with the Wine prefix's
# programs and the X server, starts Xvfb on a display it picks itself, and makes a Wine prefix
# of the run's own while the display is there: Wine's desktop binds to the display it first
# sees, and a prefix booted without one shows new windows late or never.
# The helpers: fail, winpath (a Linux path as Wine names it) and drive DRIVER_VERB... (the
# window driver in $DRIVER).

begin_wine_session() {
    work=$(mktemp -d)
    xvfb_pid=""
    trap end_wine_session EXIT
    exec {display_fd}>"$work/display"
    Xvfb -displayfd "$display_fd" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    export DISPLAY=:$(head -n1 "$work/display")
    export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    mkdir -p "$WINEPREFIX"
    wineserver -p
    wineboot -i >/dev/null 2>&1
}

end_wine_session() {
    [ -d "$work/prefix" ] && { wineserver -k 2>/dev/null || true; wineserver -w 2>/dev/null || true; }
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}

fail() { echo "FAIL: $*" >&2; exit 1; }
winpath() { echo "Z:${1//\//\\}"; }
drive() { wine "$DRIVER" "$@"; }
