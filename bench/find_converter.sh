# Sourced by the corpus benchmarks: sets `program` to the converter to measure (the first
# argument, else build-release/bin/bitloom-convert, else build/bin/bitloom-convert) and `corpus`
# to the icons (CORPUS, default ../shared/corpus beside the repository). Exits 2 without one.
program=${1:-}
if [ -z "$program" ]; then
    for candidate in build-release/bin/bitloom-convert build/bin/bitloom-convert; do
        [ -x "$candidate" ] && { program=$candidate; break; }
    done
fi
if [ -z "$program" ] || [ ! -x "$program" ]; then
    echo "bitloom-convert not found; build it first (bash scripts/dev.sh bench) or pass its path" >&2
    exit 2
fi
program=$(realpath "$program")
corpus=$(realpath "${CORPUS:-../shared/corpus}")
