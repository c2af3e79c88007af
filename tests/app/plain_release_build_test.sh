#!/usr/bin/env bash
# Builds the game the way packagers build a CMake project, with no preset:
#   cmake -B DIR -DCMAKE_BUILD_TYPE=Release && cmake --build DIR
# Warnings must not stop such a build, while the presets keep them errors. The interface library
# (whose string building once drew a false -Wrestrict from GCC at -O3) is built with warnings as errors
# to show the Release build stays warning-free there; building everything at -O3 takes minutes.
#   tests/app/plain_release_build_test.sh SOURCE_DIR
set -euo pipefail
src="$1"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

fail() { echo "plain release build test: $*" >&2; exit 1; }

launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

cmake -S "$src" -B "$out/plain" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSKETCHMOBILE_TESTS=OFF \
    -DSKETCHMOBILE_BENCHMARKS=OFF "${launcher[@]}" >"$out/configure.log" 2>&1 ||
    { cat "$out/configure.log" >&2; fail "a plain Release configure failed"; }
grep -q '^SKETCHMOBILE_WERROR:BOOL=OFF$' "$out/plain/CMakeCache.txt" ||
    fail "a build without a preset treats warnings as errors"

# The presets turn warnings into errors (every configure preset inherits the setting).
python3 - "$src/CMakePresets.json" <<'PY' || fail "a preset that builds the tests does not treat warnings as errors"
import json, sys
presets = {p["name"]: p for p in json.load(open(sys.argv[1]))["configurePresets"]}
def value(name, key):
    p = presets[name]
    v = p.get("cacheVariables", {}).get(key)
    if v is not None: return v
    parents = p.get("inherits", [])
    for parent in [parents] if isinstance(parents, str) else parents:
        v = value(parent, key)
        if v is not None: return v
    return None
for name in ("debug", "release", "sanitize"):
    assert value(name, "SKETCHMOBILE_WERROR") == "ON", name
PY

cmake -S "$src" -B "$out/plain" -G Ninja -DSKETCHMOBILE_WERROR=ON >/dev/null 2>&1 || true
# Only the interface library's own objects: the libraries under it would take minutes more.
mapfile -t objects < <(cd "$out/plain" && ninja -t targets all | sed -n 's|^\(src/ui/CMakeFiles/ui\.dir/[^:]*\.o\):.*|\1|p')
[[ ${#objects[@]} -gt 0 ]] || fail "no objects of the interface library to build"
(cd "$out/plain" && ninja -j"$(nproc)" "${objects[@]}") >"$out/build.log" 2>&1 ||
    { grep -E 'warning|error' "$out/build.log" | head -20 >&2; fail "the interface library does not build warning-free at Release"; }
if grep -q 'warning:' "$out/build.log"; then
    grep 'warning:' "$out/build.log" | head -20 >&2
    fail "the Release build warns"
fi
echo "plain release build: configured without -Werror, the interface library built warning-free"
