#!/usr/bin/env bash
# The Windows converter writes the same files as the Linux one: every icon of a folder in the
# four formats, plain and --exact, and the --info report, compared byte for byte, with the
# messages and the exit status of every run.
#   output_identity.sh LINUX_CONVERT WINDOWS_CONVERT ICON_FOLDER [EMULATOR...]
# EMULATOR (wine64 on Linux) runs the Windows program. Each program runs in a folder of its
# own with the same relative names in it, so that their reports can match exactly.
set -euo pipefail
[ $# -ge 3 ] || { echo "usage: $0 LINUX_CONVERT WINDOWS_CONVERT ICON_FOLDER [EMULATOR...]" >&2; exit 2; }
linux=$1 windows=$2
icons=$(cd "$3" && pwd)
shift 3
emulator=("$@")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for side in linux windows; do
    mkdir -p "$work/$side/out" "$work/$side/runs"
    ln -s "$icons" "$work/$side/icons"
done

convert() {  # side, run name, arguments...
    local side=$1 name=$2; shift 2
    local program=("$linux")
    [ "$side" = linux ] || program=("${emulator[@]}" "$windows")
    local status=0
    (cd "$work/$side" && "${program[@]}" "$@" >"runs/$name.out" 2>"runs/$name.err") || status=$?
    echo "$status" >"$work/$side/runs/$name.status"
}

runs=()
for format in bmp jpg png tif; do
    runs+=("$format|-q -r -f $format -o out/$format icons")
    runs+=("$format-exact|-q -r --exact -f $format -o out/$format-exact icons")
done
runs+=("info|-q -r --info icons")
for entry in "${runs[@]}"; do
    name=${entry%%|*}
    read -ra arguments <<<"${entry#*|}"
    for side in linux windows; do convert "$side" "$name" "${arguments[@]}"; done
done

pictures=$(find "$work/linux/out" -type f | wc -l)
[ "$pictures" -gt 0 ] || { echo "the Linux converter wrote no pictures" >&2; exit 1; }

# A JPEG file whose bytes differ passes when both decode to the same pixels (djpeg): the
# encoders then rounded differently; anything else that differs fails.
same_jpeg_pixels() {  # relative name
    command -v djpeg >/dev/null &&
        cmp -s <(djpeg -bmp "$work/linux/$1") <(djpeg -bmp "$work/windows/$1")
}
different=() same_pixels=0
while IFS= read -r -d '' file; do
    relative=${file#"$work/linux/"}
    if [ ! -f "$work/windows/$relative" ]; then
        different+=("$relative (missing in the Windows output)")
    elif cmp -s "$file" "$work/windows/$relative"; then
        :
    elif [[ $relative == *.jpg ]] && same_jpeg_pixels "$relative"; then
        same_pixels=$((same_pixels + 1))
    else
        different+=("$relative")
    fi
done < <(find "$work/linux/out" "$work/linux/runs" -type f -print0)
while IFS= read -r relative; do
    [ -e "$work/linux/$relative" ] || different+=("$relative (written only by the Windows converter)")
done < <(cd "$work/windows" && find out runs -type f)

echo "compared $pictures pictures and the reports, messages and exit status of ${#runs[@]} runs"
((same_pixels == 0)) ||
    echo "$same_pixels JPEG files differ in their bytes but decode to the same pixels"
if ((${#different[@]})); then
    echo "${#different[@]} files differ:"
    printf '  %s\n' "${different[@]}" | head -50
    for relative in "${different[@]}"; do
        case $relative in
        runs/*) [ -f "$work/windows/$relative" ] &&
                    diff "$work/linux/$relative" "$work/windows/$relative" | head -10 ;;
        esac
    done
    exit 1
fi
echo "identical"
