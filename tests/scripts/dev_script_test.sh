#!/usr/bin/env bash
# scripts/dev.sh against stand-ins of cmake, ctest and dpkg-query that keep a cache of the
# options of each build folder as CMake does: the test command must build and run every test
# whatever the run command (or anything else) configured before in the same folders.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/bitloom-dev-script-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tree/scripts" "$work/bin"
cp "$source_dir/scripts/dev.sh" "$work/tree/scripts/dev.sh"
log=$work/log

cat > "$work/bin/dpkg-query" <<'STUB'
#!/usr/bin/env bash
echo "install ok installed"
STUB
# A configure adds its -D options to the folder's cache; a build leaves the programs there.
cat > "$work/bin/cmake" <<'STUB'
#!/usr/bin/env bash
if [ "$1" = --build ]; then
    mkdir -p "$2/bin"
    printf '#!/bin/sh\nexit 0\n' > "$2/bin/bitloom-convert"
    chmod +x "$2/bin/bitloom-convert"
    exit 0
fi
dir=""
for ((i = 1; i <= $#; i++)); do [ "${!i}" = -B ] && { j=$((i + 1)); dir=${!j}; }; done
mkdir -p "$dir"
for a in "$@"; do
    case $a in -D*=*) name=${a#-D}; name=${name%%=*}
        grep -v "^$name=" "$dir/cache" > "$dir/cache.new" 2>/dev/null || true
        echo "${a#-D}" >> "$dir/cache.new"; mv "$dir/cache.new" "$dir/cache" ;;
    esac
done
STUB
# Tests exist only as the cached options (CMake's defaults when unset) have them.
cat > "$work/bin/ctest" <<'STUB'
#!/usr/bin/env bash
dir="" noTests=ignore
for ((i = 1; i <= $#; i++)); do
    [ "${!i}" = --test-dir ] && { j=$((i + 1)); dir=${!j}; }
    [ "${!i}" = --no-tests=error ] && noTests=error
done
value() { grep "^$1=" "$dir/cache" | tail -n 1 | cut -d= -f2; }
if [ "$(value BITLOOM_BUILD_TESTS)" = OFF ]; then
    echo "$dir: no tests" >> "$LOG"
    [ $noTests = error ] && exit 8
    exit 0
fi
echo "$dir: tests ui=$(value BITLOOM_BUILD_UI) sanitize=$(value BITLOOM_SANITIZE)" >> "$LOG"
STUB
# The Debian packages: dpkg-buildpackage tells which version the changelog it was given
# names, lintian which packages it checked, and the packages' test what it was given.
printf 'project(Bitloom VERSION 4.5.6 LANGUAGES C CXX)\n' > "$work/tree/CMakeLists.txt"
mkdir -p "$work/tree/debian" "$work/tree/tests/packaging"
printf 'Source: bitloom\nMaintainer: Someone <someone@example.org>\n' > "$work/tree/debian/control"
cat > "$work/bin/dpkg-buildpackage" <<'STUB'
#!/usr/bin/env bash
version=$(sed -n '1s/^bitloom (\(.*\)) .*/\1/p' debian/changelog)
echo "deb: $(basename "$PWD") $version $*" >> "$LOG"
touch "../bitloom_${version}_amd64.deb"
STUB
cat > "$work/bin/lintian" <<'STUB'
#!/usr/bin/env bash
echo "lintian: ${*: -1}" >> "$LOG"
STUB
cat > "$work/tree/tests/packaging/deb_test.py" <<'STUB'
import os, sys
with open(os.environ["LOG"], "a") as log:
    log.write("deb test: " + " ".join(sys.argv[1:]) + "\n")
STUB
chmod +x "$work/bin/"*
# The Windows leg's library cache and Wine prefix: a folder name, and the command run as it is.
printf '#!/usr/bin/env bash\necho "$PWD/mingw-deps"\n' > "$work/tree/scripts/mingw_deps.sh"
printf '#!/usr/bin/env bash\nexec "$@"\n' > "$work/tree/scripts/with_wine.sh"
# The fuzz leg's runner: what it was asked for, with the options its build folder holds.
mkdir -p "$work/tree/fuzz"
cat > "$work/tree/fuzz/run.sh" <<'STUB'
#!/usr/bin/env bash
value() { grep "^$1=" "$BITLOOM_FUZZ_BUILD/cache" | tail -n 1 | cut -d= -f2; }
echo "$BITLOOM_FUZZ_BUILD: fuzz $1 fuzz=$(value BITLOOM_FUZZ) compiler=$(value CMAKE_CXX_COMPILER) tests=$(value BITLOOM_BUILD_TESTS)" >> "$LOG"
STUB

run() {
    (cd "$work/tree" && env -u DISPLAY -u WAYLAND_DISPLAY PATH="$work/bin:$PATH" LOG="$log" \
        bash scripts/dev.sh "$@") > "$work/out" 2>&1 || { cat "$work/out"; return 1; }
}
fail() { echo "FAIL: $*"; cat "$log" 2>/dev/null; exit 1; }

# As a newcomer: the run command, then the test command; and after folders configured
# without the window, with the sanitizers swapped.
run run || fail "dev.sh run"
# A package of an earlier version, which the packages' test would install with the new ones.
mkdir -p "$work/tree/build-deb"
touch "$work/tree/build-deb/bitloom_4.5.5-1_amd64.deb"
run test || fail "dev.sh test after dev.sh run"
[ ! -e "$work/tree/build-deb/bitloom_4.5.5-1_amd64.deb" ] || fail "an earlier package was left"
expected="build: tests ui=ON sanitize=OFF
deb: bitloom-4.5.6 4.5.6-1 -b -us -uc -nc
lintian: build-deb/bitloom_4.5.6-1_amd64.deb
deb test: --debs build-deb --build build --source .
build-asan: tests ui=ON sanitize=ON
build-fuzz: fuzz check fuzz=ON compiler=clang++ tests=OFF
build-windows: tests ui=OFF sanitize="
[ "$(cat "$log")" = "$expected" ] || fail "dev.sh test after dev.sh run ran other tests"

: > "$log"
printf 'BITLOOM_BUILD_UI=OFF\nBITLOOM_SANITIZE=ON\nBITLOOM_BUILD_TESTS=OFF\n' > "$work/tree/build/cache"
printf 'BITLOOM_BUILD_UI=OFF\nBITLOOM_BUILD_TESTS=OFF\n' > "$work/tree/build-asan/cache"
printf 'BITLOOM_BUILD_TESTS=OFF\n' > "$work/tree/build-windows/cache"
printf 'BITLOOM_FUZZ=OFF\nCMAKE_CXX_COMPILER=g++\nBITLOOM_BUILD_TESTS=ON\n' > "$work/tree/build-fuzz/cache"
run test || fail "dev.sh test after other options"
[ "$(cat "$log")" = "$expected" ] || fail "dev.sh test after other options ran other tests"
echo "dev.sh: 2 passed, 0 failed"
