#!/usr/bin/env bash
# The installer under Wine, as a user without administrator rights runs it: a silent install
# into a fresh prefix, then the files, the keys and the Start-menu shortcut; a silent
# uninstall, then nothing of them left. The portable zip holds the same files.
#   installer.sh WINE SETUP.exe FILE-TYPE-KEYS.exe PORTABLE.zip with-window|without-window
set -euo pipefail
wine=$1 setup=$2 keys_check=$3 portable=$4 window=$5
fail() { echo "FAIL: $*" >&2; exit 1; }

windows_variable() { "$wine" cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'; }
unix_path() { "$wine" winepath -u "$1" 2>/dev/null | tr -d '\r'; }

local_app_data=$(windows_variable LOCALAPPDATA)
install_dir="$local_app_data\\Programs\\Bitloom"
unix_install_dir=$(unix_path "$install_dir")
start_menu=$(unix_path "$(windows_variable APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs")
shortcut=$start_menu/Bitloom.lnk
files=(bitloom-convert.exe bitloom-icon.exe bitloom-thumbnails.dll help/index.html help/notices.html)
keys_arguments=("$install_dir\\bitloom.exe")
if [ "$window" = with-window ]; then
    files+=(bitloom.exe)
else
    keys_arguments+=(--without-window)
    [ ! -e "$unix_install_dir/bitloom.exe" ] || fail "unexpected bitloom.exe"
fi
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Bitloom'
handler_class='HKCU\Software\Classes\CLSID\{3713DE8B-7EC6-42A6-99C3-7797E97E0405}'
handler_entry='HKCU\Software\Classes\.info\ShellEx\{E357FCCD-A995-4576-B01F-234630154E96}'

# The portable zip: the same files in one folder.
listing=$(python3 -c 'import sys, zipfile; print("\n".join(zipfile.ZipFile(sys.argv[1]).namelist()))' "$portable")
for file in "${files[@]}"; do
    grep -q "^Bitloom-[^/]*/$file\$" <<<"$listing" || fail "the zip lacks $file"
done
[ "$(grep -vc '/$' <<<"$listing")" -eq "${#files[@]}" ] || fail "the zip holds other files: $listing"

"$wine" "$setup" /S || fail "the installer failed"
for file in "${files[@]}" uninstall.exe; do
    [ -f "$unix_install_dir/$file" ] || fail "not installed: $file"
done
[ -f "$shortcut" ] || fail "no Start-menu shortcut"
"$wine" "$keys_check" present "${keys_arguments[@]}" || fail "the .info type's keys differ"
"$wine" reg query "$handler_class\\InprocServer32" /ve 2>/dev/null | tr -d '\r' |
    grep -qiF "$install_dir\\bitloom-thumbnails.dll" || fail "the thumbnail handler is not registered"
"$wine" reg query "$handler_entry" /ve >/dev/null 2>&1 || fail ".info has no thumbnail entry"
"$wine" reg query "$uninstall_key" /v UninstallString 2>/dev/null | tr -d '\r' |
    grep -qiF "$install_dir\\uninstall.exe" || fail "no entry in the installed programs"
"$wine" reg query "$uninstall_key" /v QuietUninstallString 2>/dev/null | grep -q '/S' ||
    fail "no silent uninstall entry"
echo "installed: files, keys, thumbnail handler, shortcut and uninstall entry"

# The uninstaller copies itself away (Au_.exe) to remove its own file and returns at once;
# the copy is waited for here. (The run's Wine server is persistent, so "wineserver -w" would
# wait for ever.)
"$wine" "$unix_install_dir/uninstall.exe" /S || fail "the uninstaller failed"
for _ in $(seq 1200); do
    [ -e "$unix_install_dir" ] || pgrep -f 'Au_[.]exe' >/dev/null || break
    sleep 0.1
done
[ ! -e "$unix_install_dir" ] || fail "left behind: $(find "$unix_install_dir")"
[ ! -e "$shortcut" ] || fail "the shortcut is left"
"$wine" "$keys_check" absent || fail "the .info type's keys are left"
for key in "$handler_class" "$handler_entry" "$uninstall_key"; do
    if "$wine" reg query "$key" >/dev/null 2>&1; then fail "key left: $key"; fi
done
echo "uninstalled: no file, key or shortcut left"
