#!/usr/bin/env bash
# Drives the real bitloom on a virtual X server of its own (the server picks a free display)
# with Qt's xcb platform, and ends it with SIGTERM, expecting a clean exit with status 0:
#   1. a good icon, then a broken file opened from the window: the window shows both
#      pictures of the icon, the error box "Bitloom Error" appears, and once it is closed the
#      window's picture areas are empty again (checked on a screenshot of the real window);
#      before that, Shift+F10 and the menu key open the window menu and Escape closes it alone;
#   2. a broken file on the command line: the error box appears before the window, and the
#      window never shows.
#   smoke_xvfb.sh path/to/bitloom path/to/icon.info path/to/bitloom-convert path/to/window_grab
set -euo pipefail
program=$1
icon=$2
convert=$3
grab=$4

# shellcheck source=x_session.sh
source "$(dirname "$0")/x_session.sh"
begin_x_session

# Presses Return in the file dialog until it closes. The dialog's name completion may be showing
# its list when the key arrives; the list then takes the key and the dialog stays open.
accept_file_dialog() {
    local dialog
    for _ in $(seq 1 10); do
        dialog=$(window_of '^Select Icon$')
        [ -z "$dialog" ] && return 0
        xdotool windowfocus --sync "$dialog"
        xdotool key Return
        for _ in $(seq 1 50); do
            [ -z "$(window_of '^Select Icon$')" ] && return 0
            sleep 0.1
        done
    done
    echo "the file dialog did not take the typed name" >&2
    return 1
}

# The areas (x y width height) where the good icon's two pictures show in a screenshot,
# the selected one right of the unselected one; false while either does not show.
locate_pictures() {
    local shot=$1 which picture place size right_of=0
    areas=()
    for which in unselected selected; do
        picture="$work/good.$which.png"
        place=$("$grab" find "$shot" "$picture" "$right_of" 2>/dev/null) || return 1
        right_of=$((${place%% *} + 1))
        size=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print(*struct.unpack(">II", d[16:24]))' "$picture")
        areas+=("$place $size")
    done
}

# Whether every area found by locate_pictures is white in a screenshot.
areas_blank() {
    local shot=$1 area
    for area in "${areas[@]}"; do
        # shellcheck disable=SC2086
        "$grab" blank "$shot" $area 2>/dev/null || return 1
    done
}

main_window='Bitloom 1\.0$'
error_box='^Bitloom Error$'
broken="$work/broken.info"
head -c 100 /dev/zero | tr '\0' 'x' >"$broken"

# 1. A good icon, then a broken file.
cp "$icon" "$work/good.info"
"$convert" -q --alpha -o "$work" "$work/good.info"
"$program" "$work/good.info" &
pid=$!
wait_for "$main_window"
window=$(window_of "$main_window")
if [ -n "$(window_of "$error_box")" ]; then
    echo "an error box appeared for the good icon" >&2
    exit 1
fi
if ! grab_until locate_pictures "$work/before.png"; then
    echo "the good icon's pictures do not show in the window" >&2
    cp "$work/before.png" "${TMPDIR:-/tmp}/bitloom-smoke-before.png" || true
    exit 1
fi
echo "the unselected picture shows at ${areas[0]% * *}"
echo "the selected picture shows at ${areas[1]% * *}"

# The keyboard opens the window menu (a popup window of its own), and Escape closes it
# without ending the program.
visible_windows() { xdotool search --onlyvisible --name '' 2>/dev/null | wc -l; }
wait_for_count() {
    for _ in $(seq 1 50); do
        [ "$(visible_windows)" -eq "$1" ] && return 0
        sleep 0.1
    done
    return 1
}
before=$(visible_windows)
for keys in shift+F10 Menu; do
    xdotool windowfocus --sync "$window"
    xdotool key "$keys"
    wait_for_count $((before + 1)) || { echo "$keys did not open the window menu" >&2; exit 1; }
    xdotool key Escape
    wait_for_count "$before" || { echo "Escape did not close the window menu" >&2; exit 1; }
    sleep 0.3
    if ! kill -0 "$pid" 2>/dev/null || [ -z "$(window_of "$main_window")" ]; then
        echo "Escape in the window menu ended the program" >&2
        exit 1
    fi
    echo "$keys opens the window menu, and Escape closes it"
done

# Open the broken file: "Open Amiga Icon" has the focus, the file dialog takes a typed name.
xdotool windowfocus --sync "$window"
xdotool key space
wait_for '^Select Icon$'
sleep 0.5
# The typed name goes to the dialog's name field, which has the focus once the dialog has.
xdotool windowfocus --sync "$(window_of '^Select Icon$')"
xdotool type --delay 5 "$broken"
accept_file_dialog
wait_for "$error_box"
echo "found \"Bitloom Error\" for the broken file"
xdotool windowfocus --sync "$(window_of "$error_box")"
xdotool key Return
wait_for "$error_box" gone
if ! grab_until areas_blank "$work/after.png"; then
    echo "a picture area still shows the good icon's picture" >&2
    for area in "${areas[@]}"; do
        # shellcheck disable=SC2086
        "$grab" blank "$work/after.png" $area || true  # says which pixel is not white
    done
    cp "$work/after.png" "${TMPDIR:-/tmp}/bitloom-smoke-after.png" || true
    exit 1
fi
echo "both picture areas are empty after the broken file"
end_program "$pid"

# 2. A broken file on the command line.
"$program" "$broken" &
pid=$!
wait_for "$error_box"
if [ -n "$(window_of "$main_window")" ]; then
    echo "the window showed before the error box was closed" >&2
    exit 1
fi
echo "found \"Bitloom Error\" before the window"
end_program "$pid"
