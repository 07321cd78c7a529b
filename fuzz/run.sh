#!/usr/bin/env bash
# Runs one fuzzer from build-fuzz/ for a while with the project's seeds.
#   bash fuzz/run.sh load_icon 600        # fuzz_load_icon for ten minutes
#   bash fuzz/run.sh encode_png 600 -jobs=2 ...   # further options go to libFuzzer
# The growing corpus stays in build-fuzz/corpus/<target>/ (so a later run goes on from
# it), crash inputs land in build-fuzz/artifacts/<target>/, and the run's log, with the
# executions, in build-fuzz/logs/. Copy a crash input into tests/crashers/<target>/ once
# it is understood, and say in tests/crashers/README.md what it did.
set -euo pipefail
cd "$(dirname "$0")/.."

target=${1:?usage: fuzz/run.sh TARGET SECONDS [libFuzzer options]}
seconds=${2:?usage: fuzz/run.sh TARGET SECONDS [libFuzzer options]}
shift 2
build=${BITLOOM_FUZZ_BUILD:-build-fuzz}
program=$build/bin/fuzz_$target
[ -x "$program" ] || { echo "no $program: build it first (see fuzz/README.md)" >&2; exit 2; }

corpus=$build/corpus/$target
artifacts=$build/artifacts/$target
mkdir -p "$corpus" "$artifacts" "$build/logs"
seeds=(samples tests/data "tests/crashers/$target" ../shared/corpus)
[[ $target == encode_* ]] && seeds+=(fuzz/seeds/encode)
[[ $target == icon_encode_* ]] && seeds+=(fuzz/seeds/icon_encode)
existing=()
for s in "${seeds[@]}"; do [ -d "$s" ] && existing+=("$s"); done

# A picture may take 64 MiB of pixels plus its index array, and each input is loaded twice;
# AddressSanitizer's default quarantine (256 MB of freed memory kept aside) would then carry
# the process past the memory limit on pictures the program rightly accepts.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=32}

log=$build/logs/$target-$(date +%Y%m%d-%H%M%S).log
echo "fuzz_$target for ${seconds}s, log in $log"
# -rss_limit_mb keeps a runaway allocation from passing unnoticed; nice leaves the machine
# usable for building.
nice -n 10 "$program" "$corpus" "${existing[@]}" \
    -max_total_time="$seconds" -rss_limit_mb=512 -timeout=10 -max_len=32768 \
    -artifact_prefix="$artifacts/" -print_final_stats=1 "$@" 2>&1 | tee "$log" | tail -25
