#!/usr/bin/env bash
# Runs the fuzzers of build-fuzz/ (see fuzz/README.md for building them).
#   bash fuzz/run.sh load_icon 600        # fuzz_load_icon for ten minutes
#   bash fuzz/run.sh encode_png 600 -jobs=2 ...   # further options go to libFuzzer
#   bash fuzz/run.sh all 1800             # every target at once in fork mode, going on past
#                                         # findings, then a table and the seeds merged
#   bash fuzz/run.sh check 30             # the test command's leg: every target from the
#                                         # committed seeds; fails on the first finding
# A run's growing corpus stays in build-fuzz/corpus/<target>/ (so a later run goes on from it),
# inputs that failed land in build-fuzz/artifacts/<target>/, and each run's log, with the
# executions, in build-fuzz/logs/. Copy a failing input into tests/crashers/<target>/ once it
# is understood, and say in tests/crashers/README.md what it did.
#
# Targets run at once on up to BITLOOM_FUZZ_JOBS cores (the machine's, unless set), under
# nice, so the machine stays usable for building.
set -euo pipefail
cd "$(dirname "$0")/.."
source fuzz/common.sh

usage="usage: fuzz/run.sh TARGET|all|check SECONDS [libFuzzer options]"
what=${1:?$usage}
seconds=${2:?$usage}
shift 2
jobs=${BITLOOM_FUZZ_JOBS:-$(nproc)}
mkdir -p "$FUZZ_BUILD/logs"
stamp=$(date +%Y%m%d-%H%M%S)

# One target: its log in $FUZZ_BUILD/logs, the options after the first two going to libFuzzer.
# Returns libFuzzer's status: 0 unless it stopped on a finding.
fuzz_one() {  # target seconds [options]
    local target=$1 time=$2 program
    shift 2
    program=$(fuzz_program "$target")
    local corpus=$FUZZ_BUILD/corpus/$target artifacts=$FUZZ_BUILD/artifacts/$target
    mkdir -p "$corpus" "$artifacts"
    local seeds
    mapfile -t seeds < <(fuzz_seed_folders "$target")
    nice -n 10 "$program" "$corpus" "${seeds[@]}" "${FUZZ_OPTIONS[@]}" \
        -max_total_time="$time" -artifact_prefix="$artifacts/" "$@" \
        >"$FUZZ_BUILD/logs/$target-$stamp.log" 2>&1
}

# Runs fuzz_one for every target, at most $jobs at a time; each one's status in $status_dir.
status_dir=$(mktemp -d)
trap 'rm -rf "$status_dir"' EXIT
fuzz_every() {  # seconds [options]
    local target running=0
    while read -r target; do
        if ((running >= jobs)); then
            wait -n
            running=$((running - 1))
        fi
        (
            status=0
            fuzz_one "$target" "$@" || status=$?
            echo "$status" >"$status_dir/$target"
        ) &
        running=$((running + 1))
    done < <(fuzz_targets)
    wait
}

# What a run's log says at its end: executions, coverage and the corpus. In fork mode
# libFuzzer writes "#N: cov: C ft: F corp: K exec/s ...", in one process "#N ... cov: C ft: F
# corp: K/size ...".
last_status() {  # log
    grep -E '^#[0-9]+:?[[:space:]].*cov: ' "$1" | tail -1 || true
}
field() {  # status-line name
    sed -nE "s/.* $2:? ([0-9]+).*/\1/p" <<<"$1"
}

findings() {  # target: failing inputs saved by this run
    find "$FUZZ_BUILD/artifacts/$1" -type f -newer "$status_dir" 2>/dev/null | wc -l
}

# Reduces the corpus a long run grew, with the committed seeds, to the fewest inputs that
# reach everything they reach together, into fuzz/seeds/<target>/.
merge_seeds() {  # target
    local target=$1 program merged
    program=$(fuzz_program "$target")
    merged=$(mktemp -d)
    local inputs=("$FUZZ_BUILD/corpus/$target")
    [ -d "fuzz/seeds/$target" ] && inputs+=("fuzz/seeds/$target")
    if nice -n 10 "$program" -merge=1 "${FUZZ_OPTIONS[@]}" "$merged" "${inputs[@]}" \
        >"$FUZZ_BUILD/logs/$target-$stamp-merge.log" 2>&1; then
        rm -rf "fuzz/seeds/$target"
        mkdir -p "fuzz/seeds/$target"
        find "$merged" -type f -exec mv -t "fuzz/seeds/$target" {} +
    else
        echo "merging the corpus of $target failed: see $FUZZ_BUILD/logs/$target-$stamp-merge.log" >&2
    fi
    rm -rf "$merged"
}

case "$what" in
    all)
        # Fork mode, so that a finding is saved and the run goes on; each target gets an
        # equal share of the cores.
        targets=$(fuzz_targets | wc -l)
        per_target=$((jobs / targets))
        ((per_target >= 1)) || per_target=1
        jobs=$targets
        echo "every target for ${seconds}s, $per_target worker(s) each; logs in $FUZZ_BUILD/logs/*-$stamp.log"
        FUZZ_ALL_SEEDS=${FUZZ_ALL_SEEDS:-1}
        fuzz_every "$seconds" -fork="$per_target" -ignore_crashes=1 -ignore_ooms=1 \
            -ignore_timeouts=1 "$@"
        while read -r target; do merge_seeds "$target" & done < <(fuzz_targets)
        wait
        printf '%-18s %11s %8s %8s %7s %9s %18s %6s\n' target executions coverage features \
            corpus findings oom/timeout/crash seeds
        while read -r target; do
            line=$(last_status "$FUZZ_BUILD/logs/$target-$stamp.log")
            printf '%-18s %11s %8s %8s %7s %9s %18s %6s\n' "$target" \
                "$(sed -nE 's/^#([0-9]+).*/\1/p' <<<"$line")" "$(field "$line" cov)" \
                "$(field "$line" ft)" "$(field "$line" corp)" "$(findings "$target")" \
                "$(sed -nE 's|.* oom/timeout/crash: ([0-9/]+).*|\1|p' <<<"$line")" \
                "$(find "fuzz/seeds/$target" -type f | wc -l)"
        done < <(fuzz_targets)
        echo "coverage: edges reached; features: libFuzzer's finer measure; corpus: inputs kept;"
        echo "findings: failing inputs saved in $FUZZ_BUILD/artifacts/<target>/; seeds: fuzz/seeds/<target>/ merged"
        ;;
    check)
        # One process per target from the committed seeds only, as on a fresh clone: the
        # first crash, leak, timeout or out-of-memory stops it with a status of its own.
        export FUZZ_ALL_SEEDS=0
        fuzz_every "$seconds" "$@"
        failed=0
        while read -r target; do
            log=$FUZZ_BUILD/logs/$target-$stamp.log
            status=$(cat "$status_dir/$target" 2>/dev/null || echo missing)
            line=$(last_status "$log")
            if [ "$status" = 0 ]; then
                echo "fuzz_$target: ${seconds}s, $(sed -nE 's/^#([0-9]+).*/\1/p' <<<"$line") executions, no finding"
            else
                failed=1
                echo "fuzz_$target FAILED (status $status); the end of $log:"
                tail -40 "$log"
            fi
        done < <(fuzz_targets)
        exit $failed
        ;;
    *)
        export FUZZ_ALL_SEEDS=${FUZZ_ALL_SEEDS:-1}
        echo "fuzz_$what for ${seconds}s, log in $FUZZ_BUILD/logs/$what-$stamp.log"
        status=0
        fuzz_one "$what" "$seconds" "$@" || status=$?
        tail -25 "$FUZZ_BUILD/logs/$what-$stamp.log"
        exit $status
        ;;
esac
