#!/usr/bin/env bash
# bitloom.exe under Wine on an X display of its own: started from a command line with a path
# with blanks, its pictures found on the screen pixel for pixel (also at 2x), a broken icon
# opened through the open dialog, every save format through the save dialog against the
# converter's files, the About and usage boxes, the registration read back with reg, and a
# real XDND drop from X.
#   window_test.sh BITLOOM_EXE CONVERT WINDOW_DRIVER_EXE XDND_DROP_C SAMPLES_DIR HOST_CC
# CONVERT is a Linux build's bitloom-convert, whose files the Windows build's are (see
# output_identity.sh).
# Makes a Wine prefix of its own, on the display it starts.
set -euo pipefail
BITLOOM=$1 CONVERT=$2 DRIVER=$3 XDND_SOURCE=$4 SAMPLES=$5 HOST_CC=$6

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
    [ -d "$work/prefix" ] && { wineserver -k 2>/dev/null || true; wineserver -w 2>/dev/null || true; }
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# A display of its own: Xvfb names a free one.
exec {fd}>"$work/display"
Xvfb -displayfd "$fd" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -n1 "$work/display")
# A Wine prefix of its own, made while the display is there: Wine's desktop binds to the
# display it first sees, and a prefix booted without one shows new windows late or never.
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
wineserver -p
wineboot -i >/dev/null 2>&1

# The drag source, an X program of the build machine.
XDND=$work/xdnd_drop
"$HOST_CC" -O2 -o "$XDND" "$XDND_SOURCE" -lX11

fail() { echo "FAIL: $*" >&2; exit 1; }
winpath() { echo "Z:${1//\//\\}"; }
drive() { wine "$DRIVER" "$@"; }

mkdir -p "$work/with blanks" "$work/expected" "$work/saved"
icon="$work/with blanks/planar icon.info"
cp "$SAMPLES/planar-Eric_Gerard-New.info" "$icon"
printf '\xe3\x10\x00\x01broken' > "$work/broken.info"
"$CONVERT" -q -f bmp -o "$work/expected" "$icon"
title="planar icon.info - Bitloom"

echo "usage box for -h, -help and /?"
for argument in -h -help '/?'; do
    drive start "$(winpath "$BITLOOM") $argument"
    texts=$(drive box "Bitloom Command Line Arguments")
    grep -q "<filename>" <<<"$texts" || fail "usage box for $argument: $texts"
done

echo "a path with blanks and without quotes opens"
drive start "\"$(winpath "$BITLOOM")\" $(winpath "$icon")"
drive wait "$title" >/dev/null || fail "no window titled $title"
for picture in unselected selected; do
    drive find "$title" "$(winpath "$work/expected/planar icon.$picture.bmp")" >/dev/null ||
        fail "the $picture picture is not on the screen"
done

echo "zoom in: the pictures at 2x"
drive command "$title" 0x200
drive find "$title" "$(winpath "$work/expected/planar icon.unselected.bmp")" 2 >/dev/null ||
    fail "no 2x picture after zooming in"
drive command "$title" 0x220  # back to 1x

echo "About box"
drive syscommand "$title" 16
about=$(drive box "About Bitloom")
grep -q "Bitloom Version 1.0" <<<"$about" || fail "About box: $about"

echo "registration under the user's classes, naming the real program"
drive syscommand "$title" 17
program=$(winpath "$(readlink -f "$BITLOOM")")
for _ in $(seq 50); do
    wine reg query 'HKCU\Software\Classes\Bitloom.info\shell\open\command' >"$work/reg" 2>/dev/null && break
    sleep 0.2
done
grep -qiF "\"$program\" %1" "$work/reg" || fail "command value: $(cat "$work/reg")"
wine reg query 'HKCU\Software\Classes\.info' | grep -q "Bitloom.info" || fail "no .info key"
wine reg query 'HKCU\Software\Classes\Bitloom.info\DefaultIcon' | grep -qiF "$program,2" ||
    fail "no document icon"

echo "save through the dialog in each format, as the converter writes"
formats=(bmp jpg png tif)
for index in 1 2 3 4; do
    extension=${formats[index - 1]}
    drive command "$title" 1004
    drive open "Save Unselected Image As..." "$(winpath "$work/saved/picture")" "$index"
    for _ in $(seq 300); do [ -s "$work/saved/picture.$extension" ] && break; sleep 0.1; done
    [ -s "$work/saved/picture.$extension" ] || fail "no picture.$extension saved; saved: $(ls "$work/saved")"
done
for extension in "${formats[@]}"; do
    mkdir -p "$work/converted-$extension"
    "$CONVERT" -q --exact -w unselected -f "$extension" \
        -o "$work/converted-$extension" "$icon"
    cmp "$work/saved/picture.$extension" "$work/converted-$extension/planar icon.unselected."* ||
        fail "the saved $extension file differs from the converter's"
done

echo "a real XDND drop on the selected picture"
window=$(xdotool search --onlyvisible --name "^$title" | head -n1)
read -r x y < <(drive centre "$title" 1002)
cp "$SAMPLES/NewIcons-new.info" "$work/dropped.info"
"$XDND" "$window" "$x" "$y" "file://$work/dropped.info"
drive wait "dropped.info - Bitloom" >/dev/null || fail "the drop did not open the icon"

echo "a broken icon through the open dialog: an error box, then empty pictures"
drive command "dropped.info - Bitloom" 1000
drive open "Select Icon" "$(winpath "$work/broken.info")"
box=$(drive box "Bitloom Error")
[ -n "$box" ] || fail "no error text"
echo "$box"
# A failed open keeps the name of the file it tried, so the user knows which one failed.
title_shown=$(drive wait "broken.info - Bitloom" | tr -d '\r')
[ "$title_shown" = "broken.info - Bitloom 1.0" ] ||
    fail "the title does not name the icon that failed: $title_shown"
drive command "broken.info - Bitloom" 1  # Exit
drive gone "broken.info - Bitloom" || fail "Exit left the window open"
echo "all passed"
