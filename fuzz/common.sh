# What the fuzz scripts share: the build folder, the targets, their seeds and the options
# every run uses. Sourced from the project's root by fuzz/run.sh, fuzz/speed.sh and the
# test command's fuzz leg (scripts/dev.sh).

FUZZ_BUILD=${BITLOOM_FUZZ_BUILD:-build-fuzz}

# The targets the fuzz build defines (fuzz/targets.cmake), one a line; the build writes each
# with the seed folders it names besides its own.
fuzz_target_list() {
    local list=$FUZZ_BUILD/fuzz_targets.txt
    [ -f "$list" ] || { echo "no $list: configure the fuzz build first (see fuzz/README.md)" >&2; return 2; }
    echo "$list"
}
fuzz_targets() {
    local list
    list=$(fuzz_target_list) || return
    awk 'NF { print $1 }' "$list"
}

fuzz_program() {  # target
    local program=$FUZZ_BUILD/bin/fuzz_$1
    [ -x "$program" ] || { echo "no $program: build it first (see fuzz/README.md)" >&2; return 2; }
    echo "$program"
}

# The seed folders of a target that exist: its committed seeds (fuzz/seeds/<target>/, the
# merged corpus of earlier runs; not with FUZZ_MERGED_SEEDS=0), those targets.cmake names for
# it, the inputs that once failed, the samples and test icons, and, with FUZZ_ALL_SEEDS=1, the
# folder of real icons beside the project.
fuzz_seed_folders() {  # target
    local list named
    list=$(fuzz_target_list) || return
    read -r -a named < <(awk -v t="$1" '$1 == t { $1 = ""; print }' "$list")
    local folders=("${named[@]}" "tests/crashers/$1" samples tests/data)
    [ "${FUZZ_MERGED_SEEDS:-1}" = 1 ] && folders=("fuzz/seeds/$1" "${folders[@]}")
    [ "${FUZZ_ALL_SEEDS:-0}" = 1 ] && folders+=(../shared/corpus)
    local f
    for f in "${folders[@]}"; do
        if [ -d "$f" ]; then echo "$f"; fi
    done
}

# Options of every run. -rss_limit_mb keeps a runaway allocation from passing unnoticed (and
# refuses single allocations above it); a unit may take 10 seconds; inputs stay below 32 KiB,
# far above any real icon's header sections.
FUZZ_OPTIONS=(-rss_limit_mb=512 -timeout=10 -max_len=32768 -print_final_stats=1)

# AddressSanitizer's default quarantine (256 MB of freed memory kept aside) would carry a
# process past the memory limit on pictures the program rightly accepts, each input being
# loaded twice; leaks are looked for at the end of every run.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=32:detect_leaks=1}
