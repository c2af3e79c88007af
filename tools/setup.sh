#!/usr/bin/env bash
# One-step set-up for a fresh Debian 12 machine.
#   tools/setup.sh play [game options]   install what is missing, build, launch the game
#   tools/setup.sh test                  install what is missing, build, run the whole test suite
#   tools/setup.sh ci                    the same, then the suite again under the address and
#                                        undefined-behaviour sanitizers, then each fuzz target for 30 s
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

mode="${1:-}"
case "$mode" in
    play|test|build|ci) shift ;;
    *) echo "usage: tools/setup.sh play|test|build|ci [game options]" >&2; exit 2 ;;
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

case "$mode" in
    play) exec "build/$preset/src/app/sketchmobile" "$@" ;;
    test) ctest --preset "$preset" -j"$(nproc)" "$@" ;;
    build) ;;
    ci)
        ctest --preset "$preset" -j"$(nproc)"
        # The sanitizer build (clang) holds the tests, the game and the fuzz targets; no benchmarks.
        cmake --preset sanitize >/dev/null
        cmake --build --preset sanitize -j"$(nproc)"
        ctest --preset sanitize -j"$(nproc)"
        FUZZ_PRESET=sanitize tools/fuzz.sh 0.5
        ;;
esac
