#!/usr/bin/env bash
# Builds the Debian package from the build folder, as the README's package command does, and has
# Debian's package checker look at it: no error and no warning may be left.
#   tests/app/package_test.sh BUILD_DIR
# Exit 77 (skipped) where lintian or dpkg-deb is not installed.
set -euo pipefail
build="$1"
command -v lintian >/dev/null && command -v dpkg-deb >/dev/null || {
    echo "package test: lintian is not installed, skipped"
    exit 77
}
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

fail() { echo "package test: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
    fail "cpack failed: $(cat "$out/cpack.log")"
deb="$(ls "$out"/sketchmobile_*.deb)"

# The game goes where Debian's games go, and its launcher entry starts it from there.
listing="$(dpkg-deb -c "$deb")"
grep -q ' ./usr/games/sketchmobile$' <<<"$listing" || fail "no usr/games/sketchmobile in the package"
dpkg-deb -x "$deb" "$out/root"
grep -qx 'Exec=/usr/games/sketchmobile' "$out/root/usr/share/applications/org.sketchmobile.Sketchmobile.desktop" ||
    fail "the launcher entry does not start /usr/games/sketchmobile"

# Informational tags (I:) may stay; errors (E:) and warnings (W:) may not. Root is told that it
# should not run lintian; that note is not about the package.
report="$(lintian --allow-root "$deb" 2>&1 || true)"
if grep -E '^(E|W): ' <<<"$report"; then fail "lintian found the faults above"; fi
echo "package test: $(basename "$deb") passes lintian"
