#!/usr/bin/env bash
# bitloom.exe under Wine on an X display of its own, editing an icon from the keyboard: Ctrl+I
# opens Information, where the default tool is typed and a tooltype added in the list view; a
# PNG is dropped on the unselected picture through XDND from X; the title shows the unsaved
# changes; Ctrl+Shift+I saves. The saved file is then the icon bitloom-icon makes with the same
# edits and picture, byte for byte. Last, a change given up when the window closes is not
# written.
#   editing_test.sh BITLOOM_EXE CONVERT ICON_TOOL WINDOW_DRIVER_EXE XDND_DROP_C HOST_CC TEST_DATA_DIR
# CONVERT and ICON_TOOL are a Linux build's bitloom-convert and bitloom-icon.
set -euo pipefail
BITLOOM=$1 CONVERT=$2 ICON_TOOL=$3 DRIVER=$4 XDND_SOURCE=$5 HOST_CC=$6 TEST_DATA=$7

# shellcheck source=wine_session.sh
source "$(dirname "$0")/wine_session.sh"
begin_wine_session

XDND=$work/xdnd_drop
"$HOST_CC" -O2 -o "$XDND" "$XDND_SOURCE" -lX11

cp "$TEST_DATA/document/classic-ahi-tool.info" "$work/Tool.info"
cp "$work/Tool.info" "$work/original.info"
mkdir -p "$work/picture"
"$CONVERT" -q --alpha -w unselected -o "$work/picture" "$TEST_DATA/document/colour-yam-tool.info"
picture=$(ls "$work"/picture/*.png)
tool='SYS:Utilities/MultiView'
title="Tool.info - Bitloom 1.0"

echo "Information from the keyboard: the default tool and a new tooltype"
drive start "$(winpath "$BITLOOM") $(winpath "$work/Tool.info")"
drive wait "$title" >/dev/null || fail "no window titled $title"
drive type "$title" ctrl+i
drive wait "Information" >/dev/null || fail "Ctrl+I did not open Information"
drive type "Information" alt+t ctrl+a "text:$tool" alt+o End alt+n "text:DONOTWAIT" Return Return
drive gone "Information" || fail "Return did not end the Information dialog"
shown=$(drive wait "*Tool.info" | tr -d '\r')
[ "$shown" = "*$title" ] || fail "the title does not show the unsaved changes: $shown"

echo "a PNG dropped through XDND on the unselected picture replaces it"
window=$(xdotool search --onlyvisible --name "Tool.info - Bitloom" | head -n1)
read -r x y < <(drive centre "*$title" 1001)
drive shot "*$title" "$(winpath "$work/before.bmp")" 1001
"$XDND" "$window" "$x" "$y" "file://$picture"
for _ in $(seq 50); do
    drive shot "*$title" "$(winpath "$work/after.bmp")" 1001
    cmp -s "$work/before.bmp" "$work/after.bmp" || break
    sleep 0.2
done
cmp -s "$work/before.bmp" "$work/after.bmp" && fail "the drop did not change the unselected picture"

echo "Ctrl+Shift+I saves"
drive type "*$title" ctrl+shift+i
for _ in $(seq 100); do
    [ "$(drive wait "Tool.info - Bitloom" | tr -d '\r')" = "$title" ] && break
    sleep 0.1
done
[ "$(drive wait "Tool.info - Bitloom" | tr -d '\r')" = "$title" ] || fail "Ctrl+Shift+I did not save"

cp "$work/original.info" "$work/expected.info"
"$ICON_TOOL" set -q --tooltype DONOTWAIT --default-tool "$tool" --picture "$picture" \
    "$work/expected.info"
cmp "$work/Tool.info" "$work/expected.info" ||
    fail "the saved icon is not bitloom-icon's: $("$CONVERT" --info "$work/Tool.info" 2>/dev/null)"
"$CONVERT" --info "$work/Tool.info" 2>/dev/null |
    grep -q '"default_tool":"SYS:Utilities/MultiView".*"(PUBSCREEN=<public screen name>)","DONOTWAIT"\]' ||
    fail "--info lacks the default tool or the tooltype"
echo "the saved icon is byte for byte what bitloom-icon set makes with the same edits"

echo "Ctrl+Z, then closing: the question's No writes nothing"
saved=$(sha256sum <"$work/Tool.info")
drive type "$title" ctrl+z
drive wait "*$title" >/dev/null || fail "Ctrl+Z did not undo"
drive command "*$title" 2  # IDCANCEL: Escape, the close box
texts=$(drive box "Bitloom 1.0" "&No")
grep -q "Do you want to save the changes to Tool.info?" <<<"$texts" || fail "the question: $texts"
drive gone "Tool.info - Bitloom" || fail "No left the window open"
[ "$(sha256sum <"$work/Tool.info")" = "$saved" ] || fail "the given-up change was written"
echo "all passed"
