#!/usr/bin/env bash
# One entry point for setting up, building, running and testing Bitloom on Debian 12.
#   bash scripts/dev.sh run     install what is missing, build, open the viewer on a sample icon
#   bash scripts/dev.sh test    install what is missing, build, run every test (also under sanitizers)
#   bash scripts/dev.sh build   install what is missing and build
#   bash scripts/dev.sh bench   build in release mode and run the benchmarks
#   bash scripts/dev.sh fuzz    build every fuzzer with clang into build-fuzz/ and run each
#                               briefly from its seeds, as the test command does
#   bash scripts/dev.sh windows cross-build the converter, the thumbnail handler, the tests,
#                               the installer and the portable zip for 64-bit Windows into
#                               build-windows/ (the test command also runs them under Wine)
# Packages are installed only when missing, so the script also works offline once they are there.
set -euo pipefail
cd "$(dirname "$0")/.."

# Besides the build: the programs the desktop tests drive (the MIME tools, GdkPixbuf, Qt 5,
# bubblewrap, tumbler on a D-Bus session bus of its own, makeinfo for a real GNU info file).
PACKAGES=(
    g++ cmake ninja-build pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev
    libpng-dev libjpeg62-turbo-dev libtiff-dev zlib1g-dev
    qt6-base-dev qt6-qpa-plugins fonts-dejavu-core
    libcli11-dev nlohmann-json3-dev
    xvfb xauth x11-utils xdotool xdg-utils shared-mime-info desktop-file-utils
    time python3
    libgdk-pixbuf-2.0-dev libgdk-pixbuf2.0-bin qtbase5-dev bubblewrap
    python3-gi gir1.2-gdkpixbuf-2.0 libglib2.0-bin libfile-mimeinfo-perl
    tumbler dbus-daemon dbus-session-bus-common texinfo
)
# The Windows build: the cross compiler, the tools that build the image libraries from
# Debian's sources (scripts/mingw_deps.sh), NSIS for the installer, Wine, which runs the
# Windows tests, djpeg, which decodes JPEG files whose bytes differ between the two builds,
# and the X server, the X tool and the Xlib headers the window's test drives bitloom.exe with.
WINDOWS_PACKAGES=(
    g++-mingw-w64-x86-64-posix libz-mingw-w64-dev nasm dpkg-dev libjpeg-turbo-progs
    libgtest-dev libcli11-dev nlohmann-json3-dev
    nsis wine wine64
    xvfb xdotool libx11-dev
)

# The fuzzers: clang with its libFuzzer and sanitizer runtimes, and llvm-symbolizer, which
# puts names and lines into the stacks a finding prints.
FUZZ_PACKAGES=(clang libclang-rt-14-dev llvm)

install_missing() {  # packages... (all of PACKAGES when none are named)
    local missing=() wanted=("$@")
    ((${#wanted[@]})) || wanted=("${PACKAGES[@]}")
    for p in "${wanted[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if ((${#missing[@]})); then
        echo "Installing missing packages: ${missing[*]}"
        local sudo=""
        [ "$(id -u)" -eq 0 ] || sudo="sudo"
        $sudo apt-get update
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
    fi
}

# ccache, where the machine has it, makes a build of a fresh clone reuse what earlier builds of
# any clone compiled: paths under the checkout count relative to it.
export CCACHE_BASEDIR=$PWD
compiler_launcher() {
    if command -v ccache >/dev/null; then
        echo -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
    fi
}

configure_and_build() {  # dir, extra cmake args...
    local dir=$1; shift
    local launcher
    launcher=$(compiler_launcher)
    # shellcheck disable=SC2086 # two options or none
    cmake -S . -B "$dir" -G Ninja $launcher "$@"
    cmake --build "$dir"
}

run_tests() {  # dir
    # Qt tests draw without a display. A folder without tests is a failure, not a pass.
    QT_QPA_PLATFORM=offscreen ctest --test-dir "$1" --output-on-failure --no-tests=error -j "$(nproc)"
}

# Every test and everything the tests drive, whatever an earlier command configured in the
# same folder (the run command, for one, turns the tests off).
TEST_OPTIONS=(
    -DBITLOOM_BUILD_TESTS=ON -DBITLOOM_BUILD_UI=ON -DBITLOOM_BUILD_BENCH=OFF
    -DBITLOOM_FUZZ=OFF -DBITLOOM_WERROR=ON
)

# The Windows build, cross-compiled with mingw-w64: an -O2 release build without sanitizers.
# Extra arguments go to CMake.
build_windows() {
    local deps
    deps=$(bash scripts/mingw_deps.sh)
    # Libraries found in another cache folder (of other versions) are looked up afresh.
    local fresh=()
    if [ -f build-windows/CMakeCache.txt ] &&
       grep -F "/$(basename "$(dirname "$deps")")/mingw-deps-" build-windows/CMakeCache.txt |
           grep -qvF "$deps"; then
        fresh=(--fresh)
    fi
    configure_and_build build-windows "${fresh[@]}" --toolchain cmake/mingw-w64-x86_64.cmake \
        -DCMAKE_PREFIX_PATH="$deps" -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" \
        -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
        -DBITLOOM_BUILD_UI=OFF -DBITLOOM_BUILD_BENCH=OFF "$@"
}

# The Windows build's tests run under Wine, in a Wine prefix made for the run. Now and then
# Wine fails to start one of the hundreds of test programs at all (it ends at once, before the
# test prints a line, and passes when run again), so a failing test gets one more run; a test
# that fails twice fails the leg.
run_windows_tests() {  # build folder
    bash scripts/with_wine.sh ctest --test-dir "$1" --output-on-failure --no-tests=error \
        --repeat until-pass:2 -j "$(nproc)"
}

# The fuzz leg: every fuzzer (fuzz/targets.cmake) built with clang in a folder of its own,
# with nothing else of the program, then each run for BITLOOM_FUZZ_SECONDS (30 unless set)
# from its committed seeds, as many at once as there are cores. A crash, a leak, a timeout or
# an out-of-memory fails the leg.
fuzz_leg() {
    install_missing "${FUZZ_PACKAGES[@]}"
    local launcher
    launcher=$(compiler_launcher)
    # shellcheck disable=SC2086 # two options or none
    cmake -S . -B build-fuzz -G Ninja $launcher -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBITLOOM_FUZZ=ON -DBITLOOM_BUILD_UI=OFF \
        -DBITLOOM_BUILD_TESTS=OFF -DBITLOOM_BUILD_BENCH=OFF -DBITLOOM_WERROR=ON
    cmake --build build-fuzz --target fuzzers
    BITLOOM_FUZZ_BUILD=build-fuzz bash fuzz/run.sh check "${BITLOOM_FUZZ_SECONDS:-30}"
}

SAMPLE=samples/NewIcons-new.info

cmd=${1:-run}
case "$cmd" in
    run)
        install_missing
        configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBITLOOM_BUILD_TESTS=OFF -DBITLOOM_BUILD_BENCH=OFF
        if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x build/bin/bitloom ]; then
            exec build/bin/bitloom "$SAMPLE"
        fi
        echo "No display found: showing what Bitloom reads from $SAMPLE instead of opening its window."
        if [ -x build/bin/bitloom-convert ]; then
            exec build/bin/bitloom-convert --info "$SAMPLE"
        fi
        exec build/bin/bitloom-inspect "$SAMPLE"
        ;;
    build)
        install_missing
        configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
        ;;
    test)
        install_missing
        configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBITLOOM_SANITIZE=OFF "${TEST_OPTIONS[@]}"
        run_tests build
        configure_and_build build-asan -DCMAKE_BUILD_TYPE=Debug -DBITLOOM_SANITIZE=ON "${TEST_OPTIONS[@]}"
        ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
        LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp":print_suppressions=0 \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
            run_tests build-asan
        fuzz_leg
        install_missing "${WINDOWS_PACKAGES[@]}"
        build_windows -DBITLOOM_WERROR=ON -DBITLOOM_BUILD_TESTS=ON -DBITLOOM_REFERENCE_CONVERT="$PWD/build/bin/bitloom-convert"
        run_windows_tests build-windows
        ;;
    windows)
        install_missing "${WINDOWS_PACKAGES[@]}"
        build_windows
        ;;
    fuzz)
        install_missing
        fuzz_leg
        ;;
    bench)
        install_missing
        configure_and_build build-release -DCMAKE_BUILD_TYPE=Release -DBITLOOM_BUILD_TESTS=OFF
        for b in build-release/bin/bench_*; do "$b"; done
        ;;
    *)
        echo "usage: bash scripts/dev.sh run|build|test|bench|fuzz|windows" >&2
        exit 2
        ;;
esac
