#!/usr/bin/env bash
# Builds the libFuzzer targets (the fuzz preset, clang) and runs each for a while.
#   tools/fuzz.sh [MINUTES] [TARGET...]
# MINUTES may be a fraction (0.5 is 30 s; default 1). TARGET is one or more of fuzz_script,
# fuzz_content, fuzz_profile, fuzz_remote_config, fuzz_track (road track files), fuzz_notifications
# (the reminder schedule), fuzz_checked (the record of checked content) and fuzz_recording (a script
# played with the recorder on must record a session that reads back and replays the same; default:
# all, run side by side). The corpora grow in
# build/fuzz/corpus/TARGET, seeded from content/ and tests/; inputs that crash a target land in
# build/fuzz/findings/TARGET and make the command exit 1. Each target's log is build/fuzz/logs/TARGET.log.
# FUZZ_PRESET=sanitize takes the targets from the sanitizer build instead (CI builds that one anyway;
# its libraries are instrumented for coverage the same way, at -O1), with everything under build/sanitize.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

minutes="${1:-1}"
if ! [[ "$minutes" =~ ^[0-9]+([.][0-9]+)?$ ]]; then
    echo "usage: tools/fuzz.sh [MINUTES] [TARGET...]" >&2
    exit 2
fi
shift || true
seconds="$(awk -v m="$minutes" 'BEGIN { s = int(m * 60 + 0.5); print (s < 1 ? 1 : s) }')"
all=(fuzz_script fuzz_content fuzz_profile fuzz_remote_config fuzz_track fuzz_notifications fuzz_checked fuzz_recording)
targets=("$@")
((${#targets[@]})) || targets=("${all[@]}")
for t in "${targets[@]}"; do
    [[ " ${all[*]} " == *" $t "* ]] || { echo "fuzz: unknown target '$t' (${all[*]})" >&2; exit 2; }
done

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
preset="${FUZZ_PRESET:-fuzz}"
[[ "$preset" == fuzz || "$preset" == sanitize ]] || { echo "fuzz: FUZZ_PRESET must be fuzz or sanitize" >&2; exit 2; }
# Configured once: configuring again with other options (the compiler launcher) would make the
# build compile everything again.
[[ -f "build/$preset/CMakeCache.txt" ]] || cmake --preset "$preset" "${launcher[@]}" >/dev/null
cmake --build --preset "$preset" -j"${FUZZ_BUILD_JOBS:-$(nproc)}" --target sketchmobile "${all[@]}" >/dev/null

out="build/$preset"
mkdir -p "$out/logs"

# Seeds: the game's own files, refreshed on every run (libFuzzer keeps what it found beside them).
seed() {
    local target="$1" dir="$out/corpus/$1"
    mkdir -p "$dir" "$out/findings/$target"
    case "$target" in
    fuzz_script)
        cp tests/levels/*.script "$dir/"
        printf '0 down 0 0\n0.5 move 10.5 -20\n1 up 10 -20\n1.5 key Escape\n2 shot a.png\n' >"$dir/seed_events.script"
        ;;
    fuzz_content)
        for f in content/scenes/*.json; do cp "$f" "$dir/scene_$(basename "$f")"; done
        for f in content/templates/*.json; do
            { printf '{"name": "S", "objects": [{"template": "fuzz"}]}\n#template\n'; cat "$f"; } >"$dir/template_$(basename "$f")"
        done
        cp tests/world/sample_level.json "$dir/scene_sample_level.json"
        ;;
    fuzz_profile)
        local scratch
        scratch="$(mktemp -d)"
        "$out/src/app/sketchmobile" profile set level int 7 --profile "$scratch/p.db" 2>/dev/null
        "$out/src/app/sketchmobile" profile set first_ad string after_2 --profile "$scratch/p.db" 2>/dev/null
        "$out/src/app/sketchmobile" profile set punch_1 float 4.5 --profile "$scratch/p.db" 2>/dev/null
        { printf '\0'; cat "$scratch/p.db"; } >"$dir/seed_profile"
        { printf '\1'; cat "$scratch/p.db" "$scratch/p.db.backup"; } >"$dir/seed_profile_and_copy"
        rm -rf "$scratch"
        ;;
    fuzz_track)
        # A short road as the road tool writes it, and the same with a pit and a platform.
        printf '%s\n' '{"track": 1, "tiles": [{"position": [0, 0], "angle": 0, "joint": {"ID": 1, "border": false},' \
            '"pieces": [{"x": 0.5, "ID": 2}]}, {"position": [4, 0.5], "angle": 7.5, "joint": {"ID": 1, "border": true}}],' \
            '"platforms": [], "bounds": {"min_x": -2, "min_y": -1, "max_x": 6, "max_y": 2}}' >"$dir/seed_road.json"
        printf '%s\n' '{"track": 1, "tiles": [{"position": [0, 0], "angle": -12, "joint": {"ID": 3}}],' \
            '"platforms": [{"position": [2, 1], "angle": 15}], "bounds": {"min_x": 0, "min_y": 0, "max_x": 1e3, "max_y": 9}}' \
            >"$dir/seed_platform.json"
        ;;
    fuzz_notifications)
        printf '%s\n' '{"next_id": 3, "scheduled": [{"id": 1, "channel": "spin", "title": "Free spin", "text": "The wheel",' \
            '"fire_time": 1700021600}, {"id": 2, "channel": "coins", "title": "Coins\twaiting", "text": "",' \
            '"fire_time": 0}]}' >"$dir/seed_schedule.json"
        printf '{"next_id": 1, "scheduled": []}\n' >"$dir/seed_empty.json"
        ;;
    fuzz_checked)
        printf '{"checked":[{"stamp":"0f1e2d3c4b5a6978","scenes":["Loading","Level 1"]},{"stamp":"x","scenes":[]}]}\n' \
            >"$dir/seed_record.json"
        ;;
    fuzz_recording)
        cp tests/levels/level_1.script "$dir/"
        printf '%s\n' '# sketchmobile recording: play it again with --headless --script r.script' '# version 0.1.0' \
            '# seed 42' '# level 1' '# content 0123456789abcdef' '# size 450x800' '0 dt 0.016' '0.016 down -10.5 20' \
            '0.016 dt 0.021000000000000001' '0.037 move 30 40.25' '0.037 keydown left_ctrl' '0.05 dt 0.5' \
            '0.55 up 30 40.25' '0.55 keyup left ctrl' '0.6 key space' '0.7 shot a.png' >"$dir/seed_recording.script"
        ;;
    fuzz_remote_config)
        printf '{"first_ad": "after_2", "ad_limit": "30_sec"}' >"$dir/seed_readme.json"
        printf '{"first_ad": 3, "ad_limit": true, "x": 1.5e3}' >"$dir/seed_kinds.json"
        cp content/build.json "$dir/seed_build.json"
        cp content/layers.json "$dir/seed_layers.json"
        ;;
    esac
}

run() {
    local target="$1" flags=()
    # The content loader warns about every odd field; its output would only slow it down.
    [[ "$target" == fuzz_content ]] && flags+=(-close_fd_mask=3)
    "$out/fuzz/$target" "$out/corpus/$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=3072 \
        -max_len=262144 -print_final_stats=1 -artifact_prefix="$out/findings/$target/" "${flags[@]}" \
        >"$out/logs/$target.log" 2>&1 || true
}

for t in "${targets[@]}"; do seed "$t"; done
echo "fuzz: running ${targets[*]} for ${seconds} s each"
pids=()
for t in "${targets[@]}"; do
    run "$t" &
    pids+=($!)
done
wait "${pids[@]}"

status=0
for t in "${targets[@]}"; do
    runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/logs/$t.log" | grep -o '[0-9]*$' || echo '?')"
    found="$(find "$out/findings/$t" -type f | wc -l)"
    echo "fuzz: $t: ${runs} runs, ${found} finding(s) in $out/findings/$t"
    ((found == 0)) || status=1
done
exit "$status"
