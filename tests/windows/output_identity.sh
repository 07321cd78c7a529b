#!/usr/bin/env bash
# The Windows converter writes the same files as the Linux one: every icon of a folder in the
# four formats, plain and --exact, and the --info report, compared byte for byte, with the
# messages and the exit status of every run.
#   output_identity.sh LINUX_CONVERT WINDOWS_CONVERT ICON_FOLDER [EMULATOR...]
# EMULATOR (wine64 on Linux) runs the Windows program. Each program runs in a folder of its
# own with the same relative names in it, so that their reports can match exactly.
# KEEP=1 keeps the folder of both programs' files for a look.
set -euo pipefail
[ $# -ge 3 ] || { echo "usage: $0 LINUX_CONVERT WINDOWS_CONVERT ICON_FOLDER [EMULATOR...]" >&2; exit 2; }
linux=$(realpath "$1") windows=$(realpath "$2")
icons=$(realpath "$3")
shift 3
emulator=("$@")

work=$(mktemp -d)
[ -z "${KEEP:-}" ] || echo "files in $work"
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
for side in linux windows; do
    mkdir -p "$work/$side/out" "$work/$side/runs"
    ln -s "$icons" "$work/$side/icons"
done

convert() {  # side, run name, arguments...
    local side=$1 name=$2; shift 2
    local program=("$linux")
    [ "$side" = linux ] || program=("${emulator[@]}" "$windows")
    local status=0
    [ -x "${program[0]}" ] || { echo "cannot run ${program[0]}" >&2; exit 1; }
    (cd "$work/$side" && "${program[@]}" "$@" >"runs/$name.out" 2>"runs/$name.err") || status=$?
    echo "$status" >"$work/$side/runs/$name.status"
}

runs=()
for format in bmp jpg png tif; do
    runs+=("$format|-q -r --sync none -f $format -o out/$format icons")
    runs+=("$format-exact|-q -r --sync none --exact -f $format -o out/$format-exact icons")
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
while IFS= read -r line; do
    case $line in
    "Only in $work/linux/"*)
        relative=${line#"Only in $work/linux/"}
        different+=("${relative/: //} (missing in the Windows output)") ;;
    "Only in $work/windows/"*)
        relative=${line#"Only in $work/windows/"}
        different+=("${relative/: //} (written only by the Windows converter)") ;;
    Files*)
        relative=${line#"Files $work/linux/"}
        relative=${relative%% and *}
        if [[ $relative == *.jpg ]] && same_jpeg_pixels "$relative"; then
            same_pixels=$((same_pixels + 1))
        else
            different+=("$relative")
        fi ;;
    *) different+=("$line") ;;
    esac
done < <(diff -rq "$work/linux/out" "$work/windows/out" || true
         diff -rq "$work/linux/runs" "$work/windows/runs" || true)

echo "compared $pictures pictures and the reports, messages and exit status of ${#runs[@]} runs"
((same_pixels == 0)) ||
    echo "$same_pixels JPEG files differ in their bytes but decode to the same pixels"
if ((${#different[@]})); then
    echo "${#different[@]} files differ:"
    printf '  %s\n' "${different[@]}" | head -50
    for relative in "${different[@]}"; do
        case $relative in
        runs/*) [ -f "$work/windows/$relative" ] &&
                    diff "$work/linux/$relative" "$work/windows/$relative" | head -10 || true ;;
        esac
    done
    exit 1
fi
echo "identical"
