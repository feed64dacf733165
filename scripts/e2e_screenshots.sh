#!/usr/bin/env bash
# README's screenshots, taken from the real game window on SDL's offscreen driver (no display
# needed), seeded and at a fixed frame rate so that every run shows the same moments: the race with
# the player's marker and the field's stacked labels, the finish moment (win panel and confetti),
# the shop (unlocked, locked, selected), the loot panel with a chest opened, and a race in a
# portrait window. The pause overlay comes from the window test (scripts/e2e_pause.sh) and the
# browser shot from the browser test; this script copies them when their runs left them.
#
#   scripts/e2e_screenshots.sh [path/to/rooftop] [output dir]
set -euo pipefail

BIN=${1:-${ROOFTOP_BIN:-build/release/app/rooftop}}
OUT=${2:-docs/screenshots}
[ -x "$BIN" ] || { echo "screenshots: no game binary at $BIN"; exit 1; }
mkdir -p "$OUT"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
SEED=7

# play NAME WxH PREFS FRAMES ARGS...: one offscreen run on a profile of its own.
play() {
  local name=$1 size=$2 prefs=$3 frames=$4
  shift 4
  printf '{"version": 1, "ints": %s, "floats": {}}\n' "$prefs" >"$work/$name.prefs"
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$BIN" play --width "${size%x*}" --height "${size#*x}" \
    --prefs "$work/$name.prefs" --seed "$SEED" --fixed-fps 30 --frames "$frames" \
    --state-file "$work/$name.json" "$@" >"$work/$name.log" 2>&1 || { tail "$work/$name.log"; exit 1; }
}
# end_frame NAME: the frame at which that run's stage ended.
end_frame() {
  python3 -c "import json,sys; s=json.load(open(sys.argv[1])); print(next(e['frame'] for e in s['events'] if e['name'] == 'stageEnded'))" "$work/$1.json"
}
PLAY=10:Canvas/GamePanel/PlayButton

# The race: stage 6, a second in, the field still around the player's runner.
play race 1280x720 '{"LevelNo": 6}' 61 --press "$PLAY" --shot "60:$OUT/race.png"

# The finish moment: a first run finds the stage end, the second shoots 3.5 s after it (the
# placeholder interstitial gone, the confetti still falling).
play finish-probe 1280x720 '{}' 1500 --press "$PLAY"
f=$(end_frame finish-probe)
play finish 1280x720 '{}' $((f + 106)) --press "$PLAY" --shot "$((f + 105)):$OUT/win-panel.png"

# The loot panel: the third key opens the chest on the win panel, straight into the loot panel;
# one chest opened.
play loot-probe 1280x720 '{"Keys": 2}' 1500 --press "$PLAY"
f=$(end_frame loot-probe)
play loot 1280x720 '{"Keys": 2}' $((f + 161)) --press "$PLAY" --press "$((f + 100)):Canvas/EndPanel/WinPanel/Loot" \
  --press "$((f + 120)):LootPanel/LootCanvas/Chests/Chest4" --shot "$((f + 160)):$OUT/loot-panel.png"

# The shop: three characters unlocked, the second one selected, the others locked.
play shop 1280x720 '{"UnlockedCH": 2, "Selected": 1}' 61 --press 10:Canvas/GamePanel/ShopButton --shot "60:$OUT/shop.png"

# A race upright (720x1280), the first race's steering hint still up.
play portrait 720x1280 '{}' 181 --press "$PLAY" --shot "180:$OUT/portrait-race.png"

for copy in "build/release/e2e-pause/pause.png:pause.png" "build/web-out/02-portrait-race.png:web-portrait.png"; do
  if [ -f "${copy%%:*}" ]; then cp -f "${copy%%:*}" "$OUT/${copy#*:}"; echo "screenshots: copied ${copy%%:*}"; fi
done
# The browser shot is taken at the phone's 3 device pixels per CSS pixel; README shows it small,
# so it keeps the viewport's own size (390 wide).
if [ -f "$OUT/web-portrait.png" ]; then convert "$OUT/web-portrait.png" -resize '390x>' "$OUT/web-portrait.png"; fi
ls -l "$OUT"
