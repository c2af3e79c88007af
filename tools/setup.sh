#!/usr/bin/env bash
# One-step set-up for a fresh Debian 12 machine.
#   tools/setup.sh play [game options]   install what is missing, build, launch the game
#   tools/setup.sh test                  install what is missing, build, run the whole test suite
#   tools/setup.sh web                   install what is missing, build the libraries for the web once
#                                        (a cache folder), build the web page into build/web and serve
#                                        it on http://127.0.0.1:8080/
#   tools/setup.sh web-test              the same without serving, then play it in headless Chromium
#   tools/setup.sh ci                    the desktop suite, the web page's test, the suite again under
#                                        the address and undefined-behaviour sanitizers, then each
#                                        fuzz target for 30 s
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

mode="${1:-}"
case "$mode" in
    play|test|build|web|web-test|ci) shift ;;
    *) echo "usage: tools/setup.sh play|test|build|web|web-test|ci [game options]" >&2; exit 2 ;;
esac

packages=(
    build-essential cmake ninja-build pkg-config git
    libsqlite3-dev nlohmann-json3-dev libglm-dev libbullet-dev
    libsdl2-dev libsdl2-ttf-dev libopenal-dev libopenal1
    libgl-dev libegl-dev libgles-dev libgl1-mesa-dri libegl-mesa0 libpng-dev
    fonts-dejavu-core
    libgtest-dev libgmock-dev libbenchmark-dev
    desktop-file-utils appstream
)
# The fuzz targets build with clang and link its libFuzzer runtime.
# CI also checks the Debian package with lintian and the manual page with groff.
if [[ "$mode" == ci ]]; then packages+=(clang libclang-rt-14-dev lintian groff-base); fi
# The web page: Emscripten, what builds the libraries from Debian's sources (SQLite's amalgamation
# is made with tclsh), Chromium and node for its test (puppeteer-core comes from npm).
if [[ "$mode" == web || "$mode" == web-test || "$mode" == ci ]]; then
    packages+=(emscripten dpkg-dev tcl chromium python3)
    # A node and npm from elsewhere (a newer node's own npm) serve as well as Debian's.
    command -v node >/dev/null || packages+=(nodejs)
    command -v npm >/dev/null || packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if ((${#missing[@]})); then
    echo "setup: installing ${missing[*]}"
    sudo=""
    if [[ "$(id -u)" != 0 ]]; then sudo="sudo"; fi
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

preset=release
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j"$(nproc)"

# The web page: the libraries (once, into the cache folder), then the game into build/web.
build_web() {
    local deps
    deps="$(tools/web/build_deps.sh)"
    emcmake cmake -S . -B build/web-build -G Ninja -DCMAKE_BUILD_TYPE=Release -DSKETCHMOBILE_WEB_DEPS="$deps" >/dev/null
    cmake --build build/web-build -j"$(nproc)"
    [[ -d tools/web/node_modules/puppeteer-core ]] || npm ci --prefix tools/web --no-audit --no-fund >/dev/null
}

case "$mode" in
    play) exec "build/$preset/src/app/sketchmobile" "$@" ;;
    web)
        build_web
        echo "setup: the game is served on http://127.0.0.1:8080/ (open it in a browser; Ctrl+C stops)"
        exec python3 -m http.server 8080 --bind 127.0.0.1 --directory build/web
        ;;
    web-test)
        build_web
        node tools/web_test.mjs
        ;;
    test) ctest --preset "$preset" -j"$(nproc)" "$@" ;;
    build) ;;
    ci)
        ctest --preset "$preset" -j"$(nproc)"
        build_web
        node tools/web_test.mjs
        # The sanitizer build (clang) holds the tests, the game and the fuzz targets; no benchmarks.
        cmake --preset sanitize >/dev/null
        cmake --build --preset sanitize -j"$(nproc)"
        # LeakSanitizer's exit check stops every thread of the process it looks at; with Mesa's
        # rasterising threads running it can crash itself ("Tracer caught signal 11"), failing a
        # test that passed. A test that fails is run once more; one that fails twice fails CI.
        ctest --preset sanitize -j"$(nproc)" --repeat until-pass:2
        FUZZ_PRESET=sanitize tools/fuzz.sh 0.5
        ;;
esac
