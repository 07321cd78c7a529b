#!/usr/bin/env bash
# One entry point for setting up, building, running and testing Bitloom on Debian 12.
#   bash scripts/dev.sh run     install what is missing, build, open the viewer on a sample icon
#   bash scripts/dev.sh test    install what is missing, build, run every test (also under sanitizers,
#                               and the Debian packages' install and purge)
#   bash scripts/dev.sh build   install what is missing and build
#   bash scripts/dev.sh bench   build in release mode and run the benchmarks
#   bash scripts/dev.sh fuzz    build every fuzzer with clang into build-fuzz/ and run each
#                               briefly from its seeds, as the test command does
#   bash scripts/dev.sh deb     build the Debian packages into build-deb/ and check them with lintian
#   bash scripts/dev.sh windows cross-build the converter, the thumbnail handler, the tests,
#                               the installer and the portable zip for 64-bit Windows into
#                               build-windows/ (the test command also runs them under Wine)
# Packages are installed only when missing, so the script also works offline once they are there.
set -euo pipefail
cd "$(dirname "$0")/.."

# Besides the build: the programs the desktop tests drive (the MIME tools, GdkPixbuf, Qt 5,
# bubblewrap, tumbler on a D-Bus session bus of its own, makeinfo for a real GNU info file).
PACKAGES=(
    g++ make cmake ninja-build pkg-config clang-format
    libgtest-dev libgmock-dev libbenchmark-dev
    libpng-dev libjpeg62-turbo-dev libtiff-dev zlib1g-dev libimagequant-dev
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

# Debian's packaging tools, for the deb command and the packages' test.
# gtk-update-icon-cache makes the icon theme's cache that the test looks into.
DEB_PACKAGES=(debhelper dpkg-dev lintian gtk-update-icon-cache)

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

# Every C and C++ file as the project's .clang-format lays it out; the first that differs fails.
check_format() {
    local folders=()
    for folder in src tests fuzz bench; do [ -d "$folder" ] && folders+=("$folder"); done
    ((${#folders[@]})) || return 0
    find "${folders[@]}" -type f \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) -print0 |
        xargs -0 -r clang-format --dry-run -Werror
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

# Debian's packaging tools, then what debian/control names to build the packages with and
# this machine lacks (debhelper-compat is debhelper's; of alternatives the first is taken).
install_deb_tools() {
    install_missing "${DEB_PACKAGES[@]}"
    local unmet
    unmet=$({ dpkg-checkbuilddeps 2>&1 || true; } | sed -n 's/.*Unmet build dependencies: //p' |
            sed -e 's/([^)]*)//g' -e 's/|[[:space:]]*[^[:space:]]*//g' -e 's/\bdebhelper-compat\b/debhelper/')
    # shellcheck disable=SC2086 # one name a word
    [ -z "$unmet" ] || install_missing $unmet
}

# The Debian packages, built by dpkg-buildpackage from a copy of the source in
# build-deb/bitloom-VERSION (it writes its packages beside the source folder, so they land in
# build-deb/): the files git knows or would add, with their times, so that the build folder
# kept inside the copy is brought up to date and not built anew. The changelog entry is
# written from the version in CMakeLists.txt, the one place it is kept.
DEB_DIR=build-deb
build_deb() {
    local version
    version=$(sed -n 's/^project(Bitloom VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
    [ -n "$version" ] || { echo "CMakeLists.txt names no version" >&2; return 1; }
    local source=$DEB_DIR/bitloom-$version
    mkdir -p "$source"
    find "$source" -mindepth 1 -maxdepth 1 ! -name 'obj-*' -exec rm -rf {} +
    # The packages of earlier builds go, of any version: the packages' test installs them all.
    rm -f "$DEB_DIR"/bitloom*_*
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files -z --cached --others --exclude-standard |
            while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
            tar --null -T - -cf - | tar -xf - -C "$source"
    else
        tar --exclude='./build*' -cf - . | tar -xf - -C "$source"
    fi
    local maintainer date
    maintainer=$(sed -n 's/^Maintainer: //p' debian/control)
    date=$(git log -1 --format=%cD 2>/dev/null || date -R)
    printf 'bitloom (%s-1) unstable; urgency=medium\n\n  * Bitloom %s.\n\n -- %s  %s\n' \
        "$version" "$version" "$maintainer" "$date" > "$source/debian/changelog"
    # A release build without the tests (nocheck) and without debug symbol packages (noddebs),
    # so without debug information either, on every core unless DEB_BUILD_OPTIONS names a
    # number of jobs. -nc keeps the build folder.
    local options=${DEB_BUILD_OPTIONS:-}
    [[ $options == *parallel=* ]] || options+=" parallel=$(nproc)"
    (cd "$source" &&
        DEB_BUILD_OPTIONS="$options nocheck noddebs" \
        DEB_CFLAGS_STRIP=-g DEB_CXXFLAGS_STRIP=-g \
        dpkg-buildpackage -b -us -uc -nc)
    # Errors and warnings fail the build; informational tags are shown too.
    lintian --fail-on error,warning --display-info \
        "$DEB_DIR"/bitloom*_"$version"-1_*.deb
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
        check_format
        configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBITLOOM_SANITIZE=OFF "${TEST_OPTIONS[@]}"
        run_tests build
        # The Debian packages, installed and purged again (their test uses the Qt reader
        # programs of the tests just built).
        install_deb_tools
        build_deb
        python3 tests/packaging/deb_test.py --debs "$DEB_DIR" --build build --source .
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
    deb)
        install_missing
        install_deb_tools
        build_deb
        ;;
    bench)
        install_missing
        configure_and_build build-release -DCMAKE_BUILD_TYPE=Release -DBITLOOM_BUILD_TESTS=OFF
        for b in build-release/bin/bench_*; do "$b"; done
        ;;
    *)
        echo "usage: bash scripts/dev.sh run|build|test|bench|fuzz|deb|windows" >&2
        exit 2
        ;;
esac
