#!/usr/bin/env bash
# Explorer's way to a thumbnail, under Wine: the handler registered with regsvr32, then
# explorer-probe asks it for thumbnails at 128 and 256 pixels of a classic, a NewIcon, a
# colour and a PNG icon and compares them pixel for pixel, with alpha, with what
# `bitloom-convert --alpha --fit SIZE` writes. Unregistering leaves none of its keys.
#   explorer_thumbnails.sh WINE PROBE.exe HANDLER.dll ICONS... -- CONVERTER...
# CONVERTER is the converter's command line (a Linux build's, or Wine and the .exe).
set -euo pipefail
wine=$1 probe=$2 dll=$3
shift 3
icons=()
while [ "$1" != "--" ]; do icons+=("$1"); shift; done
shift
convert=("$@")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# Wine's drive Z: is the root folder; spelling the name saves starting winepath each time.
windows_path() { local p; p=$(realpath "$1"); printf 'Z:%s' "${p//\//\\}"; }

clsid='{3713DE8B-7EC6-42A6-99C3-7797E97E0405}'
class_key="HKCU\\Software\\Classes\\CLSID\\$clsid"
entry_key='HKCU\Software\Classes\.info\ShellEx\{E357FCCD-A995-4576-B01F-234630154E96}'
windows_dll=$(windows_path "$dll")

"$wine" regsvr32 /s "$windows_dll" || fail "regsvr32 could not register the handler"
"$wine" reg query "$class_key\\InprocServer32" /ve 2>/dev/null | tr -d '\r' |
    grep -qF "$windows_dll" || fail "the handler's class does not name the DLL"
"$wine" reg query "$class_key\\InprocServer32" /v ThreadingModel 2>/dev/null |
    grep -q Both || fail "the handler's threading model is not Both"
"$wine" reg query "$entry_key" /ve 2>/dev/null | grep -qF "$clsid" ||
    fail ".info has no thumbnail entry naming the handler"
# Windows finds classes of the user's own through HKEY_CLASSES_ROOT; Wine looks only at the
# machine's, so CoCreateInstance gets the class from there while the probe runs.
machine_class="HKLM${class_key#HKCU}"
"$wine" reg copy "$class_key" "$machine_class" /s /f >/dev/null ||
    fail "cannot show the class to Wine's COM"

for icon in "${icons[@]}"; do
    name=$(basename "$icon" .info)
    for size in 128 256; do
        out=$work/$size
        mkdir -p "$out"
        "${convert[@]}" -q --alpha --fit "$size" -w unselected -o "$out" "$icon" ||
            fail "the converter could not write $icon"
        echo -n "$name at $size: "
        "$wine" "$probe" compare "$(windows_path "$icon")" "$size" \
            "$(windows_path "$out/$name.unselected.png")" ||
            fail "$icon at $size differs from the converter's picture"
    done
done

"$wine" reg delete "$machine_class" /f >/dev/null
"$wine" regsvr32 /u /s "$windows_dll" || fail "regsvr32 could not unregister the handler"
for key in "$class_key" "$entry_key" 'HKCU\Software\Classes\.info'; do
    if "$wine" reg query "$key" >/dev/null 2>&1; then fail "$key is left after unregistering"; fi
done
echo "registered, drawn the same as the converter, unregistered without a trace"
