#!/usr/bin/env bash
# Builds the libraries the web page links (SDL2, SDL2_ttf, FreeType, zlib, libpng, SQLite, Bullet)
# for WebAssembly from Debian's own source packages, once, into a cache folder; a second run finds
# each library already built and reuses it.
#   tools/web/build_deps.sh [CACHE_DIR]
# CACHE_DIR defaults to $XDG_CACHE_HOME/sketchmobile/web-deps (else ~/.cache/...). The system's apt
# sources are left as they are: the source lists live in a private apt configuration in the cache.
# Prints the prefix (CACHE_DIR/prefix) on its last line.
set -euo pipefail

cache="${1:-${XDG_CACHE_HOME:-$HOME/.cache}/sketchmobile/web-deps}"
mkdir -p "$cache"
cache="$(cd "$cache" && pwd)"
prefix="$cache/prefix"
src="$cache/src"
mkdir -p "$prefix/include" "$prefix/lib" "$src"
jobs="$(nproc)"
log() { echo "web deps: $*" >&2; }

command -v emcc >/dev/null || { log "emcc not found: install Debian's emscripten package"; exit 2; }

# A private apt configuration that knows Debian 12's source packages.
# (Written every run, so a cache folder that was moved still works.)
aptdir="$cache/apt"
mkdir -p "$aptdir/lists/partial" "$aptdir/archives/partial" "$aptdir/sources.list.d"
echo "deb-src http://deb.debian.org/debian bookworm main" >"$aptdir/sources.list"
cat >"$aptdir/apt.conf" <<EOF
Dir::Etc::sourcelist "$aptdir/sources.list";
Dir::Etc::sourceparts "$aptdir/sources.list.d";
Dir::State::Lists "$aptdir/lists";
Dir::Cache::archives "$aptdir/archives";
APT::Sandbox::User "$(id -un)";
EOF
export APT_CONFIG="$aptdir/apt.conf"

# fetch PACKAGE: Debian's source of PACKAGE, unpacked with Debian's patches; prints its folder.
fetch() {
    local pkg="$1"
    local dir
    dir="$(find "$src" -maxdepth 1 -mindepth 1 -type d -name "$pkg-[0-9]*" | head -n1)"
    if [[ -z "$dir" ]]; then
        [[ -n "$(ls "$aptdir/lists" 2>/dev/null | grep -v partial || true)" ]] || apt-get update -qq >&2
        (cd "$src" && apt-get source -qq "$pkg" >&2)
        dir="$(find "$src" -maxdepth 1 -mindepth 1 -type d -name "$pkg-[0-9]*" | head -n1)"
    fi
    [[ -n "$dir" ]] || { log "no source folder for $pkg"; exit 1; }
    echo "$dir"
}

# built NAME: true when NAME was built by an earlier run.
built() { [[ -f "$prefix/.built-$1" ]]; }
done_with() { touch "$prefix/.built-$1"; log "$1 built"; }

emcmake_build() { # SOURCE BUILD_DIR [cmake options...]
    local s="$1" b="$2"
    shift 2
    emcmake cmake -S "$s" -B "$b" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >"$b.log" 2>&1 ||
        { tail -30 "$b.log" >&2; log "configuring $(basename "$s") failed (log: $b.log)"; exit 1; }
    cmake --build "$b" -j"$jobs" >>"$b.log" 2>&1 && cmake --install "$b" >>"$b.log" 2>&1 ||
        { tail -30 "$b.log" >&2; log "building $(basename "$s") failed (log: $b.log)"; exit 1; }
}

# zlib: its CMake file does not build for the web, so its C files are compiled directly.
if ! built zlib; then
    s="$(fetch zlib)"
    o="$cache/build-zlib"
    rm -rf "$o" && mkdir -p "$o"
    for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees uncompr zutil; do
        emcc -O2 -DHAVE_UNISTD_H -DHAVE_STDARG_H -c "$s/$f.c" -o "$o/$f.o"
    done
    emar rcs "$prefix/lib/libz.a" "$o"/*.o
    cp "$s/zlib.h" "$s/zconf.h" "$prefix/include/"
    done_with zlib
fi
zlib=(-DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include")

if ! built libpng; then
    s="$(fetch libpng1.6)"
    emcmake_build "$s" "$cache/build-libpng" "${zlib[@]}" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
        -DPNG_EXECUTABLES=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF
    done_with libpng
fi

# FreeType against the zlib above (its own copy of zlib clashes with it at link time).
if ! built freetype; then
    s="$(fetch freetype)"
    emcmake_build "$s" "$cache/build-freetype" "${zlib[@]}" -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
        -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
    done_with freetype
fi

if ! built sdl2; then
    s="$(fetch libsdl2)"
    emcmake_build "$s" "$cache/build-sdl2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON
    done_with sdl2
fi

if ! built sdl2_ttf; then
    s="$(fetch libsdl2-ttf)"
    emcmake_build "$s" "$cache/build-sdl2-ttf" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF \
        -DSDL2_DIR="$prefix/lib/cmake/SDL2" -DFREETYPE_LIBRARY="$prefix/lib/libfreetype.a" \
        -DFREETYPE_INCLUDE_DIRS="$prefix/include/freetype2"
    done_with sdl2_ttf
fi

# SQLite: the single-file amalgamation that its own configure and make produce.
if ! built sqlite; then
    s="$(fetch sqlite3)"
    o="$cache/build-sqlite"
    mkdir -p "$o"
    if [[ ! -f "$o/sqlite3.c" ]]; then
        (cd "$o" && "$s/configure" >"$o.log" 2>&1 && make sqlite3.c >>"$o.log" 2>&1) ||
            { tail -30 "$o.log" >&2; log "making the SQLite amalgamation failed (log: $o.log)"; exit 1; }
    fi
    emcc -O2 -c "$o/sqlite3.c" -o "$o/sqlite3.o" -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=0
    emar rcs "$prefix/lib/libsqlite3.a" "$o/sqlite3.o"
    cp "$o/sqlite3.h" "$prefix/include/"
    done_with sqlite
fi

if ! built bullet; then
    s="$(fetch bullet)"
    emcmake_build "$s" "$cache/build-bullet" -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF \
        -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF \
        -DUSE_DOUBLE_PRECISION=OFF -DINSTALL_LIBS=ON -DUSE_GRAPHICAL_BENCHMARK=OFF -DBUILD_ENET=OFF \
        -DBUILD_CLSOCKET=OFF
    done_with bullet
fi

# GLM and nlohmann-json are header-only: their two folders alone, never the whole system include
# folder (its C library headers are not the web's).
for h in glm nlohmann; do
    [[ -d "/usr/include/$h" ]] || { log "/usr/include/$h is missing: install libglm-dev and nlohmann-json3-dev"; exit 2; }
    ln -sfn "/usr/include/$h" "$prefix/include/$h"
done

echo "$prefix"
