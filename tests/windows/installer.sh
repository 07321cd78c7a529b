#!/usr/bin/env bash
# The installer under Wine, as a user without administrator rights runs it: a silent install
# into a fresh prefix, then the files, the keys, the Start-menu shortcut and the PATH; a
# silent uninstall, then nothing of them left. Then installs into a folder of the user's
# choice, again without one (which finds that folder), and into another one (which removes
# the first copy); a stray copy's uninstaller that leaves the installed copy's keys; and the
# installed copy's uninstaller, after which nothing is left. The portable zip holds the same
# files.
#   installer.sh WINE SETUP.exe FILE-TYPE-KEYS.exe PORTABLE.zip with-window|without-window
set -euo pipefail
wine=$1 setup=$2 keys_check=$3 portable=$4 window=$5
fail() { echo "FAIL: $*" >&2; exit 1; }

windows_variable() { "$wine" cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'; }
unix_path() { "$wine" winepath -u "$1" 2>/dev/null | tr -d '\r'; }
windows_path() { "$wine" winepath -w "$1" 2>/dev/null | tr -d '\r'; }
reg_value() {  # KEY NAME
    "$wine" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}
# The user's own PATH, as the installer keeps it.
user_path() { reg_value 'HKCU\Environment' Path; }
# A silent setup into FOLDER, or into the folder it finds itself: /D= must come last,
# unquoted, also with blanks, as cmd passes it on.
setup_into() {  # [FOLDER]
    local line="$(windows_path "$setup") /S"
    [ $# -eq 0 ] || line+=" /D=$1"
    "$wine" cmd /c "$line" || fail "the installer failed: $line"
}
# The uninstaller copies itself away (Au_.exe) to remove its own file and returns at once;
# the copy is waited for. (The run's Wine server is persistent, so "wineserver -w" would
# wait for ever.)
uninstall_from() {  # UNIX-FOLDER
    "$wine" "$1/uninstall.exe" /S || fail "the uninstaller in $1 failed"
    for _ in $(seq 1200); do
        [ -e "$1" ] || pgrep -f 'Au_[.]exe' >/dev/null || break
        sleep 0.1
    done
    [ ! -e "$1" ] || fail "left behind: $(find "$1")"
}
on_path() {  # WINDOWS-FOLDER: how often it stands in the user's PATH
    user_path | tr ';' '\n' | grep -cixF -- "$1" || true
}

local_app_data=$(windows_variable LOCALAPPDATA)
install_dir="$local_app_data\\Programs\\Bitloom"
unix_install_dir=$(unix_path "$install_dir")
start_menu=$(unix_path "$(windows_variable APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs")
shortcut=$start_menu/Bitloom.lnk
files=(bitloom-convert.exe bitloom-icon.exe bitloom-thumbnails.dll LICENSE help/index.html help/notices.html)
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
# The pages describe the Windows program, which has no Qt in it.
grep -q 'bitloom-convert /?' "$unix_install_dir/help/index.html" || fail "the help page is not the Windows one"
grep -q 'bitloom-icon /?' "$unix_install_dir/help/index.html" || fail "the help page does not tell of bitloom-icon"
if grep -q '<b>Qt</b>' "$unix_install_dir/help/notices.html"; then fail "the notices credit Qt"; fi
# ... and credit every library the programs are statically linked with (scripts/mingw_deps.sh).
for library in libjpeg-turbo libpng zlib libimagequant LibTIFF CLI11 "JSON for Modern C++"; do
    grep -q "<b>$library</b>" "$unix_install_dir/help/notices.html" ||
        fail "the notices do not credit $library"
done
"$wine" "$keys_check" present "${keys_arguments[@]}" || fail "the .info type's keys differ"
"$wine" reg query "$handler_class\\InprocServer32" /ve 2>/dev/null | tr -d '\r' |
    grep -qiF "$install_dir\\bitloom-thumbnails.dll" || fail "the thumbnail handler is not registered"
"$wine" reg query "$handler_entry" /ve >/dev/null 2>&1 || fail ".info has no thumbnail entry"
"$wine" reg query "$uninstall_key" /v UninstallString 2>/dev/null | tr -d '\r' |
    grep -qiF "$install_dir\\uninstall.exe" || fail "no entry in the installed programs"
"$wine" reg query "$uninstall_key" /v QuietUninstallString 2>/dev/null | grep -q '/S' ||
    fail "no silent uninstall entry"
[ "$(on_path "$install_dir")" = 1 ] || fail "not once on the user's PATH: $(user_path)"
echo "installed: files, keys, thumbnail handler, shortcut, uninstall entry and PATH"

# What the window leaves for its uninstaller: its settings and the help page's copy.
settings_key='HKCU\Software\Bitloom'
"$wine" reg add "$settings_key" /v Zoom /t REG_DWORD /d 2 /f >/dev/null 2>&1
temp_copy=$(unix_path "$(windows_variable TEMP)\\Bitloom")
mkdir -p "$temp_copy" && echo page >"$temp_copy/index.html"

nothing_left() {  # what: no file, key, shortcut, setting or PATH entry of any copy
    [ ! -e "$shortcut" ] || fail "$1: the shortcut is left"
    "$wine" "$keys_check" absent || fail "$1: the .info type's keys are left"
    for key in "$handler_class" "$handler_entry" "$uninstall_key" "$settings_key"; do
        if "$wine" reg query "$key" >/dev/null 2>&1; then fail "$1: key left: $key"; fi
    done
    [ ! -e "$temp_copy" ] || fail "$1: the help page's copy is left"
    user_path | grep -qi bitloom && fail "$1: the PATH keeps $(user_path)"
    return 0
}
uninstall_from "$unix_install_dir"
nothing_left "uninstalled"
echo "uninstalled: no file, key, shortcut, setting or PATH entry left"

# Only the installer's files of a chosen folder, and a check that all are there.
installed_in() {  # WINDOWS-FOLDER
    local folder
    folder=$(unix_path "$1")
    for file in "${files[@]}" uninstall.exe; do
        [ -f "$folder/$file" ] || fail "not installed in $1: $file"
    done
    [ "$(reg_value "$uninstall_key" InstallLocation)" = "$1" ] ||
        fail "the uninstall entry names $(reg_value "$uninstall_key" InstallLocation), not $1"
    [ "$(on_path "$1")" = 1 ] || fail "$1 not once on the user's PATH: $(user_path)"
}
chosen='C:\Tools\Bitloom App' other='C:\Other Place\Bitloom'
setup_into "$chosen"
installed_in "$chosen"
setup_into
installed_in "$chosen"
[ ! -e "$unix_install_dir" ] || fail "a second setup installed into the default folder too"
echo "a second setup installs over the copy in its folder"

setup_into "$other"
installed_in "$other"
[ ! -e "$(unix_path "$chosen")" ] || fail "the first copy is left: $(find "$(unix_path "$chosen")")"
[ "$(on_path "$chosen")" = 0 ] || fail "the first copy's folder stays on the PATH"
other_keys=("$other\\bitloom.exe" "${keys_arguments[@]:1}")
"$wine" "$keys_check" present "${other_keys[@]}" || fail "the keys do not name $other"
echo "a setup into another folder removes the copy installed first"

# A copy of the installed folder elsewhere, with its own uninstaller: that one removes its
# files and nothing of the installed copy.
stray=$(unix_path 'C:\Stray copy')
cp -r "$(unix_path "$other")" "$stray"
uninstall_from "$stray"
installed_in "$other"
"$wine" "$keys_check" present "${other_keys[@]}" || fail "a stray copy's uninstaller took the keys"
"$wine" reg query "$handler_class\\InprocServer32" /ve 2>/dev/null | tr -d '\r' |
    grep -qiF "$other\\bitloom-thumbnails.dll" || fail "a stray copy's uninstaller took the handler"
[ -f "$shortcut" ] || fail "a stray copy's uninstaller took the shortcut"
echo "a stray copy's uninstaller leaves the installed copy's keys"

uninstall_from "$(unix_path "$other")"
nothing_left "after the last uninstall"
[ ! -e "$(unix_path 'C:\Tools')/Bitloom App" ] || fail "the chosen folder is back"
echo "the installed copy's uninstaller leaves nothing"
