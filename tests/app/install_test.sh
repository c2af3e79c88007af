#!/usr/bin/env bash
# Installs the build into a fresh prefix and plays level 1 from there: the installed game must find
# its own content (never the checkout's), and its launcher entry and metadata must validate.
#   tests/app/install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$1"
src="$2"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT

fail() { echo "install test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

id=org.sketchmobile.Sketchmobile
for f in games/sketchmobile share/sketchmobile/build.json share/applications/$id.desktop \
         share/metainfo/$id.metainfo.xml share/icons/hicolor/scalable/apps/$id.svg \
         share/man/man6/sketchmobile.6.gz share/doc/sketchmobile/copyright share/doc/sketchmobile/changelog.gz; do
    [[ -e "$prefix/$f" ]] || fail "missing $f"
done
for s in 16 24 32 48 64 128 256 512; do
    [[ -s "$prefix/share/icons/hicolor/${s}x${s}/apps/$id.png" ]] || fail "missing the ${s}x${s} icon"
done
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "the desktop entry does not validate"
fi
grep -qx "Exec=$prefix/games/sketchmobile" "$prefix/share/applications/$id.desktop" ||
    fail "the launcher entry does not start $prefix/games/sketchmobile: $(grep Exec= "$prefix/share/applications/$id.desktop")"
if command -v groff >/dev/null; then
    warnings="$(zcat "$prefix/share/man/man6/sketchmobile.6.gz" | groff -ww -man -Tutf8 -z 2>&1)"
    [[ -z "$warnings" ]] || fail "the manual page renders with warnings: $warnings"
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" >/dev/null ||
        fail "the metainfo file does not validate"
fi

# Play from outside the checkout, on a copy of the script, with a profile inside the prefix (seed 1,
# as the solution tests: the level is won by this stroke only under some seeds).
cp "$src/tests/levels/level_1.script" "$prefix/level_1.script"
cd "$prefix"
log="$("$prefix/games/sketchmobile" --headless --seed 1 --frames 1800 --script "$prefix/level_1.script" \
        --profile "$prefix/profile.db" --verbose 2>&1)" || fail "the installed game failed: $log"
grep -qF "content from $prefix/share/sketchmobile" <<<"$log" ||
    fail "the installed game did not read its own content: $(grep 'content from' <<<"$log" || true)"
"$prefix/games/sketchmobile" events --profile "$prefix/profile.db" | grep -q "progression complete int level 1" ||
    fail "the installed game did not win level 1"
echo "install test: installed into $prefix and won level 1 from there"
