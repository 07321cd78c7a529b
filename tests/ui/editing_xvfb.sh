#!/usr/bin/env bash
# Drives the real bitloom on a virtual X server of its own and edits an icon from the keyboard
# as a user would: Ctrl+I opens Information, where the default tool is typed and a tooltype
# added; a PNG is dropped on the unselected picture through XDND, as a file manager drops it;
# the title shows the unsaved changes; Ctrl+Shift+I saves. The saved file is then the icon
# bitloom-icon makes with the same edits and picture, byte for byte, and bitloom-convert --info
# tells it from the icon read only by those edits. Last, an edit the user gives up when the
# window closes leaves the file as it was.
#   editing_xvfb.sh BITLOOM ICON.info BITLOOM-CONVERT BITLOOM-ICON WINDOW_GRAB XDND_DROP_C CC PICTURE-ICON
set -euo pipefail
program=$1
icon=$2
convert=$3
icontool=$4
grab=$5
xdnd_source=$6
host_cc=$7
picture_icon=$8

# shellcheck source=x_session.sh
source "$(dirname "$0")/x_session.sh"
begin_x_session

fail() {
    echo "$1" >&2
    [ -n "${2:-}" ] && cp "$2" "${TMPDIR:-/tmp}/bitloom-editing-$(basename "$2")" 2>/dev/null
    exit 1
}

"$host_cc" -O2 -o "$work/xdnd_drop" "$xdnd_source" -lX11 || { echo "skipped: no Xlib to build the drag source" >&2; exit 77; }

cp "$icon" "$work/Tool.info"
cp "$icon" "$work/original.info"
mkdir "$work/shown" "$work/picture"
"$convert" -q -w unselected -o "$work/shown" "$work/Tool.info"
# The picture dropped: another icon's, as a PNG with its alpha.
"$convert" -q --alpha -w unselected -o "$work/picture" "$picture_icon"
picture=$(ls "$work"/picture/*.png)
tool='SYS:Utilities/MultiView'

title='^Tool\.info - Bitloom 1\.0$'
unsaved='^\*Tool\.info - Bitloom 1\.0$'
"$program" "$work/Tool.info" &
pid=$!
wait_for "$title"
window=$(window_of "$title")
at_unselected() { place=$("$grab" find "$1" "$work/shown/Tool.unselected.png" 2>/dev/null); }
grab_until at_unselected "$work/start.png" || fail "the icon does not show" "$work/start.png"

# Information: the default tool typed, a tooltype added after the last one.
xdotool windowfocus --sync "$window"
xdotool key ctrl+i
wait_for '^Information$'
dialog=$(window_of '^Information$')
xdotool windowfocus --sync "$dialog"
xdotool key alt+t ctrl+a
xdotool type --delay 5 "$tool"
xdotool key alt+o End alt+n
sleep 0.3
xdotool type --delay 5 'DONOTWAIT'
xdotool key Return
sleep 0.3
xdotool key Return
wait_for '^Information$' gone
wait_for "$unsaved"
echo "Information's OK marks the title: $(xdotool getwindowname "$window")"

# The PNG dropped in the middle of the unselected picture, in root coordinates.
eval "$(xdotool getwindowgeometry --shell "$window")"
read -r px py <<<"$place"
"$work/xdnd_drop" "$window" $((X + px + 4)) $((Y + py + 4)) "file://$picture"
at_new() { "$grab" find "$1" "$picture" >/dev/null 2>&1; }
# The classic picture made from it is in MagicWB's colours, not the PNG's: look for the
# icon's old picture to go instead.
gone_old() { ! at_unselected "$1"; }
grab_until gone_old "$work/dropped.png" || fail "the drop did not replace the picture" "$work/dropped.png"
echo "the dropped PNG replaced the unselected picture"

xdotool windowfocus --sync "$window"
xdotool key ctrl+shift+i
wait_for "$title"
echo "Ctrl+Shift+I saved: the title is $(xdotool getwindowname "$window")"

# The same edits and picture through bitloom-icon.
cp "$work/original.info" "$work/expected.info"
"$icontool" set -q --tooltype DONOTWAIT --default-tool "$tool" --picture "$picture" \
    "$work/expected.info"
cmp "$work/Tool.info" "$work/expected.info" || fail "the saved icon is not bitloom-icon's"
echo "the saved icon is byte for byte what bitloom-icon set makes with the same edits"

# --info: the saved icon against the one read only by the tooltype and default tool edits.
cp "$work/original.info" "$work/fields.info"
"$icontool" set -q --tooltype DONOTWAIT --default-tool "$tool" "$work/fields.info"
info() { "$convert" --info "$1" 2>/dev/null | python3 -c '
import json, sys
report = json.loads(sys.stdin.readline())
for key in ("path", "messages", "file_size", "unselected", "images", "layers", "gadget_flags", "highlight"):
    report.pop(key, None)
print(json.dumps(report, sort_keys=True))'; }
[ "$(info "$work/Tool.info")" = "$(info "$work/fields.info")" ] ||
    fail "--info differs beyond the pictures: $(info "$work/Tool.info")"
"$convert" --info "$work/Tool.info" 2>/dev/null | grep -q '"default_tool":"SYS:Utilities/MultiView"' ||
    fail "no default tool in --info"
"$convert" --info "$work/Tool.info" 2>/dev/null | grep -q '"(PUBSCREEN=<public screen name>)","DONOTWAIT"\]' ||
    fail "the tooltype is not the last in --info"
echo "bitloom-convert --info shows the default tool and the tooltype and nothing else but the pictures"

# An edit given up on closing: Ctrl+Z, Ctrl+Y, then Escape asks; Discard leaves the file.
saved=$(sha256sum <"$work/Tool.info")
xdotool windowfocus --sync "$window"
xdotool key ctrl+z
wait_for "$unsaved"
xdotool key ctrl+y
wait_for "$title"
xdotool key ctrl+z
wait_for "$unsaved"
xdotool key Escape
wait_for '^Bitloom 1\.0$'
xdotool windowfocus --sync "$(window_of '^Bitloom 1\.0$')"
xdotool key alt+d
wait "$pid" || true
pid=""
[ "$(sha256sum <"$work/Tool.info")" = "$saved" ] || fail "the given-up change was written"
echo "Ctrl+Z and Ctrl+Y step through the changes; closing asks, and Discard writes nothing"
