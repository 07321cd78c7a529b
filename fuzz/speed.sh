#!/usr/bin/env bash
# How fast each fuzzer runs: every target for SECONDS (60 unless given) on a core of its own,
# from a fresh corpus of its seeds (the real icons beside the project included, the merged
# corpora of earlier runs not, so that figures of two versions compare), then a table of
# executions a second, of the clock and of the processor time the fuzzer had.
# BITLOOM_FUZZ_BUILD names another build folder to measure. Up to JOBS targets run at once (BITLOOM_FUZZ_JOBS, 8 unless set,
# never more than the machine's cores), each pinned to one core.
#   bash fuzz/speed.sh            # every target, 60 s each
#   bash fuzz/speed.sh 30 load_icon render_icon
set -euo pipefail
cd "$(dirname "$0")/.."
source fuzz/common.sh

seconds=${1:-60}
shift || true
mapfile -t targets < <(if (($#)); then printf '%s\n' "$@"; else fuzz_targets; fi)
cores=$(nproc)
jobs=${BITLOOM_FUZZ_JOBS:-8}
((jobs > cores)) && jobs=$cores

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run_one() {  # target core
    local target=$1 core=$2 program
    program=$(fuzz_program "$target")
    mkdir -p "$work/$target/corpus"
    mapfile -t seeds < <(FUZZ_ALL_SEEDS=1 FUZZ_MERGED_SEEDS=0 fuzz_seed_folders "$target")
    # The processor time it had, besides the time it took: on a machine that others share, a
    # core is not always the fuzzer's alone, and executions per second of processor time
    # compare versions where executions per second of the clock cannot.
    local TIMEFORMAT='%U %S'
    { time taskset -c "$core" nice -n 10 "$program" "$work/$target/corpus" "${seeds[@]}" \
        "${FUZZ_OPTIONS[@]}" -max_total_time="$seconds" \
        -artifact_prefix="$work/$target/" >"$work/$target/log" 2>&1 || true; } 2>"$work/$target/times"
}

# Runs JOBS at a time, each on the next core, so no two share one.
running=0
for i in "${!targets[@]}"; do
    run_one "${targets[$i]}" $((i % jobs)) &
    running=$((running + 1))
    if ((running == jobs)); then wait; running=0; fi
done
wait

printf '%-20s %12s %10s %14s  %s\n' target executions exec/s "exec/cpu-s" "how it ended"
for target in "${targets[@]}"; do
    log=$work/$target/log
    # The last status line has the count and the rate of the whole run; a run stopped by a
    # finding still has the rate up to it.
    status=$(grep -E '^#[0-9]+' "$log" | tail -1 || true)
    execs=$(sed -nE 's/^#([0-9]+).*/\1/p' <<<"$status")
    rate=$(sed -nE 's/.* exec\/s: ([0-9]+).*/\1/p' <<<"$status")
    ended="ran ${seconds}s"
    if grep -q 'ERROR: libFuzzer: timeout' "$log"; then ended="stopped: timeout"
    elif grep -q 'ERROR: libFuzzer: out-of-memory' "$log"; then ended="stopped: out of memory"
    elif grep -q 'ERROR: LeakSanitizer' "$log"; then ended="stopped: leak"
    elif grep -qE 'ERROR: (AddressSanitizer|libFuzzer: deadly signal)|runtime error:' "$log"; then ended="stopped: crash"
    fi
    cpu_rate=$(awk -v n="${execs:-0}" '{ t = $1 + $2; print (t > 0 ? int(n / t) : 0) }' \
        "$work/$target/times")
    printf '%-20s %12s %10s %14s  %s\n' "$target" "${execs:-0}" "${rate:-0}" "$cpu_rate" "$ended"
done
