#!/usr/bin/env bash
# Drives the real bitloom on a virtual X server of its own, as a collector would, from the
# keyboard, and checks what reaches the screen and the clipboard:
#   1. I shows the details panel, which widens the window; its text, selected and copied,
#      is the icon's report with its tooltypes;
#   2. the window menu's Layer > Classic, Palette > Automatic and "Selected as Workbench Draws
#      It" redraw an OS 1.x icon: the window shows what bitloom-convert makes with --layer
#      classic, then with --palette auto, then with --selected workbench;
#   3. a larger window gives the room to the pictures: the selected one moves right by half of
#      what the window grew;
#   4. the choices and the panel last: a second run shows the same.
#   collector_xvfb.sh path/to/bitloom path/to/os1-icon.info path/to/bitloom-convert path/to/window_grab
set -euo pipefail
program=$1
icon=$2
convert=$3
grab=$4

# shellcheck source=x_session.sh
source "$(dirname "$0")/x_session.sh"
begin_x_session

fail() {
    echo "$1" >&2
    [ -n "${2:-}" ] && cp "$2" "${TMPDIR:-/tmp}/bitloom-collector-$(basename "$2")" 2>/dev/null
    exit 1
}

cp "$icon" "$work/os1.info"
# The pictures the window should show: the NewIcon as it is (its colour 0 over white), then
# the classic layer in MagicWB's colours, then in the colours auto picks for an OS 1.x icon.
mkdir "$work/newicon" "$work/classic" "$work/auto" "$work/workbench"
"$convert" -q --alpha -o "$work/newicon" "$work/os1.info"
"$convert" -q --layer classic -o "$work/classic" "$work/os1.info"
"$convert" -q --layer classic --palette auto -o "$work/auto" "$work/os1.info"
"$convert" -q --layer classic --palette auto --selected workbench -o "$work/workbench" "$work/os1.info"
cmp -s "$work/classic/os1.unselected.png" "$work/auto/os1.unselected.png" &&
    fail "the two palettes give the same picture: the icon shows nothing"

shows() {  # shot, folder of the pictures: true when they show, the selected one to the right
    local place
    place=$("$grab" find "$1" "$2/os1.unselected.png" 2>/dev/null) || return 1
    left_x=${place%% *}
    [ -e "$2/os1.selected.png" ] || return 0
    place=$("$grab" find "$1" "$2/os1.selected.png" $((left_x + 1)) 2>/dev/null) || return 1
    right_x=${place%% *}
}
shows_newicon() { shows "$1" "$work/newicon"; }
shows_classic() { shows "$1" "$work/classic"; }
shows_auto() { shows "$1" "$work/auto"; }
shows_workbench() { shows "$1" "$work/workbench"; }

main_window='os1\.info - Bitloom 1\.0$'
width_of() { xdotool getwindowgeometry "$1" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p'; }
menu_keys() {  # opens the window menu from the keyboard and types the mnemonics
    xdotool windowfocus --sync "$window"
    xdotool key shift+F10
    sleep 0.3
    xdotool key "$@"
    sleep 0.3
}

"$program" "$work/os1.info" &
pid=$!
wait_for "$main_window"
window=$(window_of "$main_window")
grab_until shows_newicon "$work/start.png" || fail "the icon does not show" "$work/start.png"
narrow=$(width_of "$window")

# 1. The details panel, its text selected and copied from the keyboard.
xdotool windowfocus --sync "$window"
xdotool key i
for _ in $(seq 1 50); do
    [ "$(width_of "$window")" -gt "$narrow" ] && break
    sleep 0.1
done
wide=$(width_of "$window")
[ "$wide" -gt "$narrow" ] || fail "I did not widen the window for the details panel"
echo "I shows the details panel: the window grows from $narrow to $wide pixels"
# A click in the panel, right of where the window ended before; Ctrl+A and Ctrl+C copy its text.
xdotool mousemove --window "$window" $((narrow + 60)) 60 click 1
sleep 0.3
xdotool key ctrl+a ctrl+c
sleep 0.3
"$grab" clipboard >"$work/details.txt" || fail "nothing reached the clipboard from the panel"
grep -qx 'path: .*/os1\.info' "$work/details.txt" || fail "the copied details name no icon"
grep -qx 'auto palette: wb13' "$work/details.txt" || fail "the details miss the palette auto picks"
grep -qx 'tooltypes:' "$work/details.txt" || fail "the details miss the tooltypes"
grep -qx 'unselected: width 36, height 40, source newicon' "$work/details.txt" ||
    fail "the details do not say where the pictures come from"
echo "the details panel's text is the icon's report, and it copies"

# 2. Layer Classic, then Palette Automatic, from the window menu.
menu_keys y c
grab_until shows_classic "$work/classic.png" ||
    fail "Layer > Classic does not show the classic pictures" "$work/classic.png"
echo "Layer > Classic shows the classic pictures"
menu_keys e a
grab_until shows_auto "$work/auto.png" ||
    fail "Palette > Automatic does not show the OS 1.x colours" "$work/auto.png"
echo "Palette > Automatic shows them in the OS 1.x colours"
menu_keys w
grab_until shows_workbench "$work/workbench.png" ||
    fail "Selected as Workbench Draws It does not show Workbench's selected picture" "$work/workbench.png"
echo "Selected as Workbench Draws It shows the selected picture Workbench draws"
before_gap=$((right_x - left_x))

# 3. A larger window: the pictures' areas take the room.
height=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: [0-9]*x\([0-9]*\).*/\1/p')
xdotool windowsize --sync "$window" $((wide + 200)) $((height + 100)) || true
sleep 0.5
[ "$(width_of "$window")" -eq $((wide + 200)) ] || fail "the window did not take the new size"
grab_until shows_workbench "$work/large.png" || fail "the pictures are gone in the larger window" "$work/large.png"
[ $((right_x - left_x)) -eq $((before_gap + 100)) ] ||
    fail "the areas did not share the room: the pictures were $before_gap apart, now $((right_x - left_x))"
echo "the larger window gives each picture area half of the room"
end_program "$pid"
grep -q '^palette=auto$' "$work/config/Bitloom/Bitloom.conf" || fail "the palette was not kept"

# 4. The next run remembers.
"$program" "$work/os1.info" &
pid=$!
wait_for "$main_window"
window=$(window_of "$main_window")
grab_until shows_workbench "$work/again.png" || fail "the choices were not kept" "$work/again.png"
[ "$(width_of "$window")" -eq "$wide" ] || fail "the details panel was not kept"
echo "the next run shows the same choices and the details panel"
end_program "$pid"
