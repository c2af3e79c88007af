#!/usr/bin/env bash
# A person's session, recorded and replayed: the game runs in a real window under Xvfb, xdotool
# plays level 1's solution with real pointer events, --record writes the session, and a headless
# replay of that recording must win the same level at the same game time (within one frame).
#   tools/record_windowed_check.sh [BINARY]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bin="${1:-$here/build/release/src/app/sketchmobile}"
work="$(mktemp -d)"
display=":$((90 + RANDOM % 9))"
Xvfb "$display" -screen 0 1280x1024x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; [[ -n "${KEEP:-}" ]] || rm -rf "$work"' EXIT
export DISPLAY="$display"
sleep 1

# The solution's canvas positions as window pixels of the 450 x 800 window (y down), one xdotool
# chain with the script's own pauses between the events.
chain=()
prev=0
while read -r t verb x y; do
    [[ -z "$t" || "$t" == \#* ]] && continue
    pause=$(awk -v a="$t" -v b="$prev" 'BEGIN { d = a - b; if (d < 0) d = 0; printf "%.3f", d }')
    prev=$t
    chain+=(sleep "$pause")
    if [[ "$verb" == down || "$verb" == move || "$verb" == up ]]; then
        px=$(awk -v c="$x" 'BEGIN { printf "%d", (c + 360) / 720 * 450 }')
        py=$(awk -v c="$y" 'BEGIN { printf "%d", 800 - (c + 640) / 1280 * 800 }')
        chain+=(mousemove --window '%1' "$px" "$py")
        [[ "$verb" == down ]] && chain+=(mousedown 1)
        [[ "$verb" == up ]] && chain+=(mouseup 1)
    fi
done <"$here/tests/levels/level_1.script"

"$bin" --seed 1 --profile "$work/live.db" --record "$work/session.script" --frames 1000 2>"$work/live.log" &
game=$!
for _ in $(seq 50); do
    wid=$(xdotool search --name Sketchmobile 2>/dev/null | head -n 1 || true)
    [[ -n "$wid" ]] && break
    sleep 0.1
done
[[ -n "${wid:-}" ]] || { echo "no game window appeared"; exit 1; }
# Game time starts with the first frame, a moment after the window shows: start a little late.
sleep 0.3
xdotool search --name Sketchmobile "${chain[@]}" >/dev/null
wait $game

"$bin" --headless --script "$work/session.script" --frames 1000 --profile "$work/replay.db" 2>"$work/replay.log"
won() { "$bin" events --profile "$1" | awk -F'\t' '/progression complete int level 1/ { print $1; exit }'; }
echo "work folder: $work"
live=$(won "$work/live.db")
replay=$(won "$work/replay.db")
frames=$(grep -c ' dt ' "$work/session.script" || true)
events=$(grep -cE ' (down|move|up|key) ' "$work/session.script" || true)
echo "recorded $events events over $frames frames of uneven length"
echo "live: level 1 won at ${live:-never}; replay: won at ${replay:-never}"
[[ -n "$live" && -n "$replay" ]] || exit 1
awk -v a="$live" -v b="$replay" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= 1 / 60 + 1e-6) }' ||
    { echo "the replay won at another time"; exit 1; }
echo "the replay matches the session"
