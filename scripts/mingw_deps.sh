#!/usr/bin/env bash
# Builds the libraries the Windows programs link, statically, for x86_64-w64-mingw32, from
# Debian's own sources of the versions the Linux build uses, so that both builds write the
# same bytes: libpng, libjpeg-turbo (with its SIMD code, through nasm), libtiff and
# libimagequant, plus
# GoogleTest from /usr/src/googletest. zlib is Debian's static mingw build (libz-mingw-w64-dev).
# The header-only libraries (CLI11, nlohmann-json) are copied in from their Debian packages,
# so the cross build finds every library in this one folder and nothing of the build machine's.
#
#   bash scripts/mingw_deps.sh     prints the folder to pass as CMAKE_PREFIX_PATH
#
# The folder lies outside the checkout, in the user's cache, and is named by the versions,
# so every later run and every checkout reuses it. It is built in a temporary folder beside
# it and moved into place when complete: a stopped run leaves no half-built cache.
# The sources come through apt-get with a private source list (the machine's own list with
# deb-src entries) and private package lists; no system file changes.
set -euo pipefail

PNG_VERSION=1.6.39
JPEG_VERSION=2.1.5
TIFF_VERSION=4.5.0
IMAGEQUANT_VERSION=2.17.0
GTEST_SOURCE=/usr/src/googletest
TRIPLE=x86_64-w64-mingw32
HERE=$(cd "$(dirname "$0")/.." && pwd)
TOOLCHAIN=$HERE/cmake/mingw-w64-x86_64.cmake

gtest_version=$(dpkg-query -W -f='${Version}' googletest 2>/dev/null ||
                dpkg-query -W -f='${Version}' libgtest-dev)
gtest_version=${gtest_version%%-*}
package_version() { local v; v=$(dpkg-query -W -f='${Version}' "$1"); v=${v#*:}; echo "${v%%[-+~]*}"; }
header_only="cli11-$(package_version libcli11-dev)-json$(package_version nlohmann-json3-dev)"
cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/bitloom
cache=$cache_root/mingw-deps-png$PNG_VERSION-jpeg$JPEG_VERSION-tiff$TIFF_VERSION-iq$IMAGEQUANT_VERSION-gtest$gtest_version-$header_only

if [ -f "$cache/.complete" ]; then
    echo "$cache"
    exit 0
fi

mkdir -p "$cache_root"
work=$(mktemp -d "$cache_root/.mingw-deps.XXXXXX")
trap 'rm -rf "$work"' EXIT
# Installed with the cache's own path as their prefix (so pkg-config files and the like name
# it), staged below the temporary folder until complete.
stage=$work/stage
prefix=$stage$cache
jobs=$(nproc)

log() { echo "mingw_deps: $*" >&2; }

fetch_sources() {
    local apt=$work/apt
    mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial" "$work/src"
    # The machine's own entries, as source entries; nothing else of them changes.
    local found=0
    for list in /etc/apt/sources.list.d/*.sources; do
        [ -f "$list" ] || continue
        sed 's/^Types:.*/Types: deb-src/' "$list" >"$apt/sources.list.d/$(basename "$list")"
        found=1
    done
    if [ -f /etc/apt/sources.list ]; then
        sed -n 's/^deb[[:space:]]/deb-src /p' /etc/apt/sources.list >"$apt/sources.list"
        [ -s "$apt/sources.list" ] && found=1
    fi
    [ "$found" -eq 1 ] || { log "no apt source entries found in /etc/apt"; exit 1; }
    touch "$apt/sources.list"
    local options=(
        -o "Dir::Etc::SourceList=$apt/sources.list"
        -o "Dir::Etc::SourceParts=$apt/sources.list.d"
        -o "Dir::State::Lists=$apt/lists"
        -o "Dir::Cache=$apt/cache"
        -o "APT::Sandbox::User=root"
    )
    log "fetching the sources of libpng $PNG_VERSION, libjpeg-turbo $JPEG_VERSION, tiff $TIFF_VERSION, libimagequant $IMAGEQUANT_VERSION"
    apt-get "${options[@]}" -qq update >&2
    (cd "$work/src" && apt-get "${options[@]}" -qq source \
        "libpng1.6/bookworm" "libjpeg-turbo/bookworm" "tiff/bookworm" "libimagequant/bookworm" >&2)
}

source_dir() {  # name, version
    local dir=$work/src/$1-$2
    [ -d "$dir" ] || { log "the source of $1 is not version $2: $(ls "$work/src")"; exit 1; }
    echo "$dir"
}

cmake_build() {  # name, source folder, options...
    local name=$1 src=$2; shift 2
    log "building $name"
    cmake -S "$src" -B "$work/build/$name" -G Ninja --toolchain "$TOOLCHAIN" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$cache" -DCMAKE_PREFIX_PATH="$prefix" \
        -DBUILD_SHARED_LIBS=OFF "$@" >"$work/build-$name.log" 2>&1 ||
        { tail -40 "$work/build-$name.log" >&2; exit 1; }
    { cmake --build "$work/build/$name" -j "$jobs" &&
      DESTDIR=$stage cmake --install "$work/build/$name"; } >>"$work/build-$name.log" 2>&1 ||
        { tail -40 "$work/build-$name.log" >&2; exit 1; }
}

fetch_sources

zlib=/usr/$TRIPLE/lib/libz.a
[ -f "$zlib" ] || { log "$zlib is missing (package libz-mingw-w64-dev)"; exit 1; }
zlib_options=(-DZLIB_LIBRARY="$zlib" -DZLIB_INCLUDE_DIR=/usr/$TRIPLE/include)

cmake_build libpng "$(source_dir libpng1.6 "$PNG_VERSION")" "${zlib_options[@]}" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_PROGRAMS=ON

# The SIMD code makes the DCT round as the Linux build's does.
cmake_build libjpeg-turbo "$(source_dir libjpeg-turbo "$JPEG_VERSION")" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=ON -DREQUIRE_SIMD=ON -DWITH_TURBOJPEG=OFF \
    -DCMAKE_ASM_NASM_COMPILER=nasm

# The TIFF writer compresses with PackBits, which libtiff always has; no other codec, no tools.
cmake_build tiff "$(source_dir tiff "$TIFF_VERSION")" \
    -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF -Dtiff-docs=OFF -Dcxx=OFF \
    -Dzlib=OFF -Dlibdeflate=OFF -Djpeg=OFF -Dold-jpeg=OFF -Djbig=OFF -Dlerc=OFF -Dlzma=OFF \
    -Dzstd=OFF -Dwebp=OFF -Dpixarlog=OFF

# libimagequant's own CMake file installs a shared library and names no library folder, so its
# seven C files are compiled here into the static library, with SSE as on Linux and without
# OpenMP (the Windows programs run one picture at a time).
build_imagequant() {  # source folder
    local src=$1 out=$work/build/imagequant
    log "building libimagequant"
    mkdir -p "$out" "$prefix/lib" "$prefix/include"
    for f in libimagequant blur mediancut mempool nearest pam kmeans; do
        $TRIPLE-gcc-posix -std=c99 -O2 -DNDEBUG -DUSE_SSE=1 -c "$src/$f.c" -o "$out/$f.o" ||
            { log "compiling libimagequant's $f.c failed"; exit 1; }
    done
    $TRIPLE-ar rcs "$prefix/lib/libimagequant.a" "$out"/*.o
    cp "$src/libimagequant.h" "$prefix/include/"
}
build_imagequant "$(source_dir libimagequant "$IMAGEQUANT_VERSION")"

cmake_build googletest "$GTEST_SOURCE" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON

# Relocatable as they are: their CMake files find the headers from their own place.
log "copying CLI11 and nlohmann-json"
mkdir -p "$prefix/include" "$prefix/share/cmake"
cp -r /usr/include/CLI /usr/include/nlohmann "$prefix/include/"
cp -r /usr/share/cmake/CLI11 /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"

touch "$prefix/.complete"
rm -rf "$cache"
mv "$prefix" "$cache"
log "built into $cache"
echo "$cache"
