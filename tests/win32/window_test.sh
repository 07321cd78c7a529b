#!/usr/bin/env bash
# bitloom.exe under Wine on an X display of its own: started from a command line with a path
# with blanks, its pictures found on the screen pixel for pixel (also at 2x), a broken icon
# opened through the open dialog, every save format through the save dialog against the
# converter's files, the About and usage boxes, the registration read back with reg, a
# real XDND drop from X, the details panel, zooming with Ctrl+wheel and panning with the arrow
# keys, the layer and palette choices against the converter's pictures, resizing, browsing
# with Home and End, the choices remembered by the next start, the pictures' size tooltip,
# the open dialog's first folder, the window menu's letters, and the status line: paging
# and rendering changes that say troubles there without a box, a missing layer, the
# registration, a help page that cannot open, a missing icon and drops without one.
#   window_test.sh BITLOOM_EXE CONVERT WINDOW_DRIVER_EXE XDND_DROP_C SAMPLES_DIR HOST_CC TEST_DATA_DIR
#                  WINDOW_MENU_TEST_EXE
# CONVERT is a Linux build's bitloom-convert, whose files the Windows build's are (see
# output_identity.sh).
# Makes a Wine prefix of its own, on the display it starts.
set -euo pipefail
BITLOOM=$1 CONVERT=$2 DRIVER=$3 XDND_SOURCE=$4 SAMPLES=$5 HOST_CC=$6 TEST_DATA=$7 MENU_TEST=$8

# shellcheck source=wine_session.sh
source "$(dirname "$0")/wine_session.sh"
begin_wine_session

# The drag source, an X program of the build machine.
XDND=$work/xdnd_drop
"$HOST_CC" -O2 -o "$XDND" "$XDND_SOURCE" -lX11

mkdir -p "$work/with blanks" "$work/expected" "$work/saved"
icon="$work/with blanks/planar icon.info"
cp "$SAMPLES/planar-Eric_Gerard-New.info" "$icon"
printf '\xe3\x10\x00\x01broken' > "$work/broken.info"
"$CONVERT" -q -f bmp -o "$work/expected" "$icon"
title="planar icon.info - Bitloom"

echo "the window menu: a letter of its own for every entry, the system's included"
wine "$MENU_TEST" >"$work/menu_test.log" 2>&1 || { cat "$work/menu_test.log"; fail "the window menu's letters"; }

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

echo "the details panel shows with I and holds the icon's report"
dropped="dropped.info - Bitloom"
[ "$(drive control "$dropped" 1009 | head -n1 | cut -d' ' -f1)" = hidden ] ||
    fail "the details panel shows before I"
drive key "$dropped" 0x49  # I
for _ in $(seq 50); do
    panel=$(drive control "$dropped" 1009)
    [ "${panel%% *}" = shown ] && break
    sleep 0.1
done
[ "${panel%% *}" = shown ] || fail "I did not show the details panel"
grep -q "Icon by Psyco7" <<<"$panel" || fail "the panel lacks the tooltypes: $panel"

echo "Ctrl+wheel zooms; the arrow keys move both zoomed pictures together"
zoom_shown() {  # expected text of the zoom display
    for _ in $(seq 50); do
        [ "$(drive control "$dropped" 1010 | sed -n 2p | tr -d '\r')" = "$1" ] && return 0
        sleep 0.1
    done
    fail "the zoom display does not show $1: $(drive control "$dropped" 1010)"
}
zoom_shown "1×"
drive wheel "$dropped" 840  # seven notches in one turn: up to 8x
zoom_shown "8×"
for id in 1001 1002; do drive shot "$dropped" "$(winpath "$work/before-$id.bmp")" "$id"; done
drive key "$dropped" 0x27  # Right
drive key "$dropped" 0x28  # Down
for id in 1001 1002; do
    for _ in $(seq 30); do
        drive shot "$dropped" "$(winpath "$work/after-$id.bmp")" "$id"
        drive moved "$(winpath "$work/before-$id.bmp")" "$(winpath "$work/after-$id.bmp")" \
            16 16 2>/dev/null && continue 2
        sleep 0.2
    done
    fail "picture area $id did not move 16 pixels right and down with the keys"
done
drive wheel "$dropped" -120
zoom_shown "7×"
drive command "$dropped" 0x220
zoom_shown "1×"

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

echo "the layer and palette choices change the pictures shown, as the converter draws them"
mkdir -p "$work/browse"
cp "$SAMPLES/NewIcons-new.info" "$work/browse/a.info"
cp "$TEST_DATA/viewer/os1-cdvdfs-install.info" "$work/browse/b.info"
cp "$SAMPLES/planar-Eric_Gerard-New.info" "$work/browse/c.info"
printf 'GIMP Palette\n0 0 0\n255 0 0\n0 255 0\n0 0 255\n' > "$work/rgb.gpl"
for palette in magicwb auto "$work/rgb.gpl"; do
    "$CONVERT" -q --layer classic --palette "$palette" --selected workbench -f bmp \
        -o "$work/classic-$(basename "$palette")" "$work/browse/b.info"
done
classic=$work/classic-magicwb/b.unselected.bmp automatic=$work/classic-auto/b.unselected.bmp
cmp -s "$classic" "$automatic" && fail "the automatic palette draws this icon as MagicWB does"
drive start "$(winpath "$BITLOOM") $(winpath "$work/browse/b.info")"
browsed="b.info - Bitloom"
drive wait "$browsed" >/dev/null || fail "no window for b.info"
drive syscommand "$browsed" $((0x510))  # Layer: Classic
drive find "$browsed" "$(winpath "$classic")" >/dev/null ||
    fail "Layer Classic does not show the planar 63x22 picture"
drive syscommand "$browsed" $((0x400))  # Palette: Automatic
drive find "$browsed" "$(winpath "$automatic")" >/dev/null ||
    fail "Palette Automatic does not show the picture in the palette the icon asks for"
drive syscommand "$browsed" $((0x2C0))  # Selected as Workbench Draws It
drive find "$browsed" "$(winpath "$work/classic-auto/b.selected.bmp")" >/dev/null ||
    fail "no selected picture drawn as Workbench draws it"
drive syscommand "$browsed" $((0x2D0))  # GIMP Palette File...
drive open "Select Palette" "$(winpath "$work/rgb.gpl")"
drive find "$browsed" "$(winpath "$work/classic-rgb.gpl/b.unselected.bmp")" >/dev/null ||
    fail "the palette file's colours are not shown"
drive syscommand "$browsed" $((0x400))  # back to Automatic
drive find "$browsed" "$(winpath "$automatic")" >/dev/null || fail "Automatic after a palette file"

echo "hovering a picture shows its size and a button its key; the open dialog starts in the shown icon's folder"
size=$(python3 -c 'import struct, sys; d = open(sys.argv[1], "rb").read(26); w, h = struct.unpack("<ii", d[18:26]); print(f"{w} \u00d7 {abs(h)} pixels")' "$classic")
tip=$(drive hover "$browsed" 1001 | tr -d '\r')
[ "$tip" = "$size" ] || fail "the tooltip says \"$tip\", not \"$size\""
# The buttons name their keys, from the same table as the Linux window's.
tip=$(drive hover "$browsed" 1005 | tr -d '\r')
[ "$tip" = "Save Selected Image (Ctrl+Shift+S)" ] || fail "the Save Selected button's tooltip says \"$tip\""
drive command "$browsed" 1000
drive texts "Select Icon" | tr -d '\r' | grep -qx browse ||
    fail "the open dialog does not start in the icon's folder: $(drive texts "Select Icon")"
drive box "Select Icon" Cancel >/dev/null

echo "a larger window has larger picture areas; the opening size is the smallest"
size_of() { drive control "$browsed" "$1" | head -n1 | cut -d' ' -f2,3 | tr -d '\r'; }
read -r width height <<<"$(size_of 1001)"
read -r selected_width selected_height <<<"$(size_of 1002)"
drive resize "$browsed" 900 700
for _ in $(seq 50); do
    read -r grown_width grown_height <<<"$(size_of 1001)"
    [ "$grown_width" -gt "$width" ] && break
    sleep 0.1
done
read -r grown_selected_width grown_selected_height <<<"$(size_of 1002)"
[ "$grown_width" -gt "$width" ] && [ "$grown_height" -gt "$height" ] &&
    [ "$grown_selected_width" -gt "$selected_width" ] &&
    [ "$grown_selected_height" -gt "$selected_height" ] ||
    fail "the areas did not grow: ${width}x$height to ${grown_width}x$grown_height," \
        "${selected_width}x$selected_height to ${grown_selected_width}x$grown_selected_height"
drive find "$browsed" "$(winpath "$automatic")" >/dev/null || fail "no picture after growing"
drive resize "$browsed" 50 50
for _ in $(seq 50); do [ "$(size_of 1001)" = "$width $height" ] && break; sleep 0.1; done
[ "$(size_of 1001)" = "$width $height" ] ||
    fail "the window went below its opening size: area $(size_of 1001), opened at $width $height"

echo "End and Home go to the folder's last and first icon, with the place in the title"
drive key "$browsed" 0x23  # End
title_shown=$(drive wait "(3 of 3)" | tr -d '\r')
[ "$title_shown" = "c.info (3 of 3) - Bitloom 1.0" ] || fail "after End: $title_shown"
drive key "c.info (3 of 3)" 0x24  # Home
title_shown=$(drive wait "(1 of 3)" | tr -d '\r')
[ "$title_shown" = "a.info (1 of 3) - Bitloom 1.0" ] || fail "after Home: $title_shown"
drive command "a.info (1 of 3)" 1
drive gone "a.info (1 of 3)" || fail "Exit left the window open"

echo "the next start draws with the choices and shows the panel"
drive start "$(winpath "$BITLOOM") $(winpath "$work/browse/b.info")"
drive find "$browsed" "$(winpath "$automatic")" >/dev/null ||
    fail "the remembered layer and palette are not in force at the start"
[ "$(drive control "$browsed" 1009 | head -n1 | cut -d' ' -f1)" = shown ] ||
    fail "the details panel is not shown again"
drive command "$browsed" 1
drive gone "$browsed" || fail "Exit left the window open"

status_is() {  # title, the status line's expected text
    local shown=""
    for _ in $(seq 50); do
        shown=$(drive control "$1" 1011 | sed -n 2p | tr -d '\r')
        [ "$shown" = "$2" ] && return 0
        sleep 0.1
    done
    fail "the status line says \"$shown\", not \"$2\""
}
no_box() { drive absent "Bitloom Error" 2 || fail "a box stopped $1"; }

echo "paging past a broken and a damaged icon: no box, the status line says it"
mkdir -p "$work/page"
cp "$SAMPLES/NewIcons-new.info" "$work/page/a.info"
printf '\xe3\x10\x00\x01broken' > "$work/page/b.info"
head -c -60 "$SAMPLES/planar-Eric_Gerard-New.info" > "$work/page/c.info"  # its end cut off
cp "$SAMPLES/planar-Eric_Gerard-New.info" "$work/page/d.info"
"$CONVERT" -q --info "$work/page/b.info" >"$work/b.json" 2>/dev/null || true
"$CONVERT" -q --info "$work/page/c.info" >"$work/c.json" 2>/dev/null || true
first_message() {  # the converter's first message of an icon, on one line
    python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["messages"][0]["text"].replace("\n", " "))' "$1"
}
drive start "$(winpath "$BITLOOM") $(winpath "$work/page/a.info")"
drive wait "a.info - Bitloom" >/dev/null || fail "no window for a.info"
status_is "a.info - Bitloom" ""
drive key "a.info - Bitloom" 0x22  # PgDn
drive wait "b.info (2 of 4)" >/dev/null || fail "PgDn did not reach b.info"
no_box "paging onto a broken icon"
status_is "b.info (2 of 4)" "b.info: $(first_message "$work/b.json")"
tip=$(drive hover "b.info (2 of 4)" 1011 | tr -d '\r')
[ "$tip" = "b.info: $(first_message "$work/b.json")" ] || fail "the status line's tooltip says \"$tip\""
drive key "b.info (2 of 4)" 0x22
drive wait "c.info (3 of 4)" >/dev/null || fail "PgDn did not go on to c.info"
no_box "paging onto a damaged icon"
status_is "c.info (3 of 4)" "c.info: $(first_message "$work/c.json")"
drive syscommand "c.info (3 of 4)" $((0x430))  # Palette: OS 2/3
no_box "a palette change"
drive syscommand "c.info (3 of 4)" $((0x400))  # Palette: Automatic
no_box "a palette change"
status_is "c.info (3 of 4)" "c.info: $(first_message "$work/c.json")"
drive key "c.info (3 of 4)" 0x22
drive wait "d.info (4 of 4)" >/dev/null || fail "PgDn did not go on to d.info"
status_is "d.info (4 of 4)" ""

echo "the status line: a missing layer, the registration and a help page that cannot open"
drive syscommand "d.info (4 of 4)" $((0x520))  # Layer: NewIcon
status_is "d.info (4 of 4)" "d.info: This icon has no newicon pictures."
drive syscommand "d.info (4 of 4)" $((0x500))  # Layer: Best
status_is "d.info (4 of 4)" ""
drive syscommand "d.info (4 of 4)" 17
status_is "d.info (4 of 4)" ".info files are registered to open with Bitloom."
# Without a program for web pages the help page cannot open.
for type in .html .htm htmlfile; do wine reg delete "HKLM\\Software\\Classes\\$type" /f >/dev/null 2>&1 || true; done
drive key "d.info (4 of 4)" 0x70  # F1
for _ in $(seq 50); do
    help_status=$(drive control "d.info (4 of 4)" 1011 | sed -n 2p | tr -d '\r')
    [ -n "$help_status" ] && break
    sleep 0.1
done
[[ "$help_status" == "The help page cannot be opened: "?* ]] || fail "F1 said: $help_status"
echo "$help_status"
temp_copy=$(wine winepath -u "$(wine cmd /c echo %TEMP% 2>/dev/null | tr -d '\r')\\Bitloom" 2>/dev/null | tr -d '\r')
[ -e "$temp_copy/index.html" ] || fail "no copy of the help page for the browser in $temp_copy"
drive command "d.info (4 of 4)" 1
drive gone "d.info (4 of 4)" || fail "Exit left the window open"
# The program removes it as it ends, just after its window.
for _ in $(seq 50); do [ -e "$temp_copy" ] || break; sleep 0.1; done
[ ! -e "$temp_copy" ] || fail "the help page's copy is left: $temp_copy"

echo "the status line: a missing icon from the command line, a dropped text file and folder"
drive start "$(winpath "$BITLOOM") $(winpath "$work/gone.info")"
drive wait "gone.info - Bitloom" >/dev/null || fail "no window for gone.info"
status_is "gone.info - Bitloom" "gone.info: The file does not exist."
window=$(xdotool search --onlyvisible --name "^gone.info - Bitloom" | head -n1)
read -r x y < <(drive centre "gone.info - Bitloom" 1001)
echo text >"$work/notes.txt"
"$XDND" "$window" "$x" "$y" "file://$work/notes.txt"
drive wait "Bitloom 1.0" >/dev/null
status_is "Bitloom 1.0" "notes.txt: Not an icon file: its name does not end in \".info\"."
"$XDND" "$window" "$x" "$y" "file://$work/page"
status_is "Bitloom 1.0" "page: This is a folder, not an icon file."
drive command "Bitloom 1.0" 1
drive gone "Bitloom 1.0" || fail "Exit left the window open"

# Each column of the usage box starts at one edge, whatever the font's widths.
usage_columns_line_up() {
    drive columns "Bitloom Command Line Arguments" | tr -d '\r' >"$work/columns"
    drive box "Bitloom Command Line Arguments" >/dev/null
    left_of() { grep -F " $1" "$work/columns" | grep -xE "[0-9]+ $1" | cut -d' ' -f1; }
    for column in "Argument|========|-h|<filename>" "Meaning|=======|This help|Open file"; do
        IFS='|' read -ra texts <<<"$column"
        edge=$(left_of "${texts[0]}")
        [ -n "$edge" ] || fail "no ${texts[0]} in the usage box: $(cat "$work/columns")"
        for text in "${texts[@]}"; do
            [ "$(left_of "$text")" = "$edge" ] ||
                fail "$text does not line up with ${texts[0]}: $(cat "$work/columns")"
        done
    done
    [ "$(left_of Meaning)" -gt "$(left_of Argument)" ] || fail "the columns overlap"
}
echo "the About box shows its lines whole and the usage box's columns line up, at 96 and 144 dpi"
for dpi in 96 144; do
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
    drive start "$(winpath "$BITLOOM")"
    drive wait "Bitloom 1.0" >/dev/null || fail "no window at $dpi dpi"
    drive command "Bitloom 1.0" 1008  # the application icon
    drive fits "About Bitloom" >"$work/fits" || fail "at $dpi dpi: $(cat "$work/fits")"
    grep -q " at $dpi dpi" "$work/fits" || fail "not measured at $dpi dpi: $(cat "$work/fits")"
    drive box "About Bitloom" >/dev/null
    drive command "Bitloom 1.0" 1
    drive gone "Bitloom 1.0" || fail "Exit left the window open"
    drive start "$(winpath "$BITLOOM") /?"
    usage_columns_line_up
done
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1
echo "all passed"
