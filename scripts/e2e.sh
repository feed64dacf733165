#!/usr/bin/env bash
# End-to-end test of the real game window: starts Xvfb, runs `rooftop play` on a fresh profile and
# drives it with xdotool like a player: start the race, wait for the finish and the win panel, get
# the loot panel through the rewarded placeholder, open a chest, go back to a new race, open the
# shop and pick another character, Escape to the pause overlay, switch the sound off and quit; then
# a second run in a portrait (phone-shaped) window checks that the sound is still off, that the
# steering arrows sit at the bottom corners, races to the end panel, whose buttons must span the
# lower part of the screen, and opens the loot panel (after a win) and the shop upright. Asserts on the game's own state (the JSON state file the game
# writes: objects, prefs, log lines, button rectangles) and saves a screenshot of each step.
#
#   scripts/e2e.sh [path/to/rooftop] [output dir]
set -euo pipefail

BIN=${1:-${ROOFTOP_BIN:-build/release/app/rooftop}}
OUT=${2:-e2e-out}
RACE_TIMEOUT=${E2E_RACE_TIMEOUT:-240}
. "$(dirname "$0")/e2e_lib.sh"
start_display 1280x1280

# A fresh profile with two more characters unlocked, so that the shop has a choice.
cat >"$work/prefs.json" <<'JSON'
{"version": 1, "ints": {"UnlockedCH": 2}, "floats": {}}
JSON
"$BIN" play --prefs "$work/prefs.json" --state-file "$STATE" >"$work/game.log" 2>&1 &
GPID=$!

wait_for "button('Canvas/GamePanel/PlayButton')" 60 "the race scene"
WID=$(xdotool search --sync --name Rooftop | head -n 1)
[ -n "$WID" ] || fail "no game window"
pass "window up, race scene loaded"
level0=$(q "p.get('LevelNo', 0)")
shot 01-start

click Canvas/GamePanel/PlayButton
wait_for "not active('Canvas/GamePanel/PlayButton')" 10 "the play control to go"
pass "race started"
sleep 6
shot 02-race

wait_for "event('stageEnded')" "$RACE_TIMEOUT" "the stage end"
pass "the runner reached the finish"
# The first stage end shows the host's placeholder interstitial (for a few seconds only). Its
# timer runs on real time: when this run still finds it up, the game is stopped for longer than
# a showing lasts, and the first frames after it must find the showing over (a timer on the
# loop's clamped frame time would keep it up for seconds more).
[ -n "$(q "'[host] interstitial shown (stand-in)' in log")" ] || fail "the first stage end should show an interstitial"
if [ -n "$(q "ui.get('interstitial')")" ]; then
  shot 03a-interstitial
  kill -STOP "$GPID"
  sleep 3.3
  kill -CONT "$GPID"
  wait_for "not ui.get('interstitial')" 2 "the interstitial to end after a 3.3 s stall"
  pass "the interstitial's timer ran on through a stalled frame"
fi
pass "interstitial shown"
wait_for "active('Canvas/EndPanel/WinPanel') and not ui.get('interstitial')" 20 "the win panel"
[ "$(q "s['timeScale'] == 0")" = 1 ] || fail "the clock should stand still on the win panel"
[ "$(q "p.get('LevelNo', 0) == $level0 + 1")" = 1 ] || fail "LevelNo should go from $level0 to $((level0 + 1))"
pass "win panel shown, LevelNo $level0 -> $((level0 + 1))"
sleep 0.6
shot 03-win

click Canvas/EndPanel/WinPanel/InstantLoot
wait_for "ui.get('rewarded')" 10 "the rewarded placeholder"
shot 04-rewarded
click_rect "$(q "' '.join(str(v) for v in ui['rewarded']['watch'])")"
wait_for "active('LootPanel')" 10 "the loot panel"
pass "rewarded placeholder watched, loot panel open"
sleep 0.8
shot 05-loot

coins0=$(q "p.get('Coins', 0)")
click LootPanel/LootCanvas/Chests/Chest0
wait_for "p.get('Coins', 0) > $coins0 or p.get('UnlockedCH', 0) > 2 or p.get('UnlockedTr', 0) > 0" 10 "the chest's prize"
pass "chest opened: $(q "'Coins %d, UnlockedCH %d, UnlockedTr %d' % (p.get('Coins', 0), p.get('UnlockedCH', 0), p.get('UnlockedTr', 0))")"
sleep 1.2
shot 06-chest

click LootPanel/LootCanvas/BackButton
wait_for "not active('LootPanel') and button('Canvas/GamePanel/PlayButton')" 20 "a new race"
pass "back to a new race"

click Canvas/GamePanel/ShopButton
wait_for "active('ShopPanel')" 10 "the shop"
sleep 0.8
shot 07-shop
click ShopPanel/ShopCanvas/OutfitsList/CharButton1
wait_for "p.get('Selected', 0) == 1" 10 "character 1 to be selected"
pass "shop: character 1 selected"
sleep 1.0
shot 08-shop-selected

xdotool key --window "$WID" Escape
wait_for "not active('ShopPanel')" 10 "Escape to close the shop"
pass "Escape closed the shop"
xdotool key --window "$WID" Escape
wait_for "ui.get('hud', {}).get('paused')" 10 "Escape to open the pause overlay"
sleep 0.4
shot 09-pause
pass "Escape on the race screen paused"
# The sound switch, turned off here, stays off in the next run (a preference of its own).
click_hud mute
wait_for "ui['hud']['muted'] and p.get('SoundOff') == 1" 5 "the sound to go off and be kept"
pass "sound switched off (kept as SoundOff)"
click_hud quit
for _ in $(seq 40); do kill -0 "$GPID" 2>/dev/null || break; sleep 0.25; done
kill -0 "$GPID" 2>/dev/null && fail "quit in the pause overlay should end the game"
wait "$GPID" || fail "the game exited with an error"
GPID=""
pass "quit in the pause overlay ended the game"

# Portrait: a phone-shaped window gets the upright layout.
cp -f "$work/game.log" "$work/game-landscape.log"
"$BIN" play --width 720 --height 1280 --prefs "$work/prefs.json" --state-file "$STATE" >"$work/game.log" 2>&1 &
GPID=$!
sleep 1
wait_for "button('Canvas/GamePanel/PlayButton') and ui.get('height') == 1280" 60 "the portrait race scene"
WID=$(xdotool search --sync --name Rooftop | head -n 1)
[ "$(q "ui['hud']['muted']")" = 1 ] || fail "the sound switch should still be off in the next run"
pass "the next run starts with the sound off"
# Both arrows in the bottom quarter, one in each half, each at least 150 pixels (thumb-sized);
# the start control between them and above.
layout=$(q "all(ui['buttons'][b]['rect'][3] <= 1280 and ui['buttons'][b]['rect'][1] >= 960 and ui['buttons'][b]['rect'][2] - ui['buttons'][b]['rect'][0] >= 150 for b in ('Canvas/GamePanel/LeftButton', 'Canvas/GamePanel/RightButton')) and ui['buttons']['Canvas/GamePanel/LeftButton']['rect'][2] < 360 and ui['buttons']['Canvas/GamePanel/RightButton']['rect'][0] > 360 and ui['buttons']['Canvas/GamePanel/PlayButton']['rect'][3] < ui['buttons']['Canvas/GamePanel/LeftButton']['rect'][1] and ui['buttons']['Canvas/GamePanel/PlayButton']['rect'][0] >= 0 and ui['buttons']['Canvas/GamePanel/PlayButton']['rect'][2] <= 720")
[ -n "$layout" ] || fail "portrait layout: arrows at the bottom corners, start control above them: $(q "ui['buttons']")"
pass "portrait layout: arrows at the bottom corners, the start control above"
click Canvas/GamePanel/PlayButton
wait_for "not active('Canvas/GamePanel/PlayButton')" 10 "the portrait race to start"
sleep 5
shot 09-portrait-race
pass "portrait race running"
# The end screen upright: its big buttons span most of the width in the lower part of the screen,
# where the thumbs are.
wait_for "event('stageEnded', stage=$((level0 + 1)))" "$RACE_TIMEOUT" "the portrait stage end"
# A new run's first stage end shows the placeholder again; its close control ends it at once.
close=$(q "' '.join(str(v) for v in ui['interstitialClose']) if ui.get('interstitialClose') else None")
if [ -n "$close" ]; then
  click_rect "$close"
  wait_for "not ui.get('interstitial')" 5 "the interstitial to close"
  if [ -n "$(q "'[host] interstitial closed' in log")" ]; then pass "interstitial closed by its close control"
  else pass "interstitial ended on its own before the click landed"; fi
fi
wait_for "(active('Canvas/EndPanel/WinPanel') or active('Canvas/EndPanel/LosePanel')) and not ui.get('interstitial')" 20 "the portrait end panel"
sleep 0.8
shot 10-portrait-end
end_buttons="[r['rect'] for k, r in ui['buttons'].items() if k.startswith('Canvas/EndPanel/') and not k.endswith('AdButton')]"
[ -n "$(q "len($end_buttons) > 0 and all(r[0] >= 0 and r[2] <= 720 and r[3] <= 1280 and r[1] >= 1280 * 0.6 and r[2] - r[0] >= 720 * 0.7 and r[3] - r[1] >= 90 for r in $end_buttons)")" ] ||
  fail "portrait end panel: wide buttons in the lower part: $(q "$end_buttons")"
panel=$(q "'win' if active('Canvas/EndPanel/WinPanel') else 'lose'")
pass "portrait $panel panel: $(q "len($end_buttons)") wide buttons at the bottom"

# fits_upright PREFIX MIN: every live button under PREFIX lies inside the 720x1280 window and is
# at least MIN pixels on each side (a fingertip), and there is at least one.
fits_upright() {
  q "len([1 for k in ui['buttons'] if k.startswith('$1')]) > 0 and all(r['rect'][0] >= 0 and r['rect'][1] >= 0 and r['rect'][2] <= 720 and r['rect'][3] <= 1280 and min(r['rect'][2] - r['rect'][0], r['rect'][3] - r['rect'][1]) >= $2 for k, r in ui['buttons'].items() if k.startswith('$1'))"
}
if [ "$panel" = win ]; then
  # The loot panel upright: through the rewarded placeholder, or straight in when the chest opened.
  if [ -n "$(q "button('Canvas/EndPanel/WinPanel/Loot')")" ]; then click Canvas/EndPanel/WinPanel/Loot
  else
    click Canvas/EndPanel/WinPanel/InstantLoot
    wait_for "ui.get('rewarded')" 10 "the portrait rewarded placeholder"
    click_rect "$(q "' '.join(str(v) for v in ui['rewarded']['watch'])")"
  fi
  wait_for "active('LootPanel') and button('LootPanel/LootCanvas/Chests/Chest8')" 10 "the portrait loot panel"
  sleep 0.8
  shot 11-portrait-loot
  [ -n "$(fits_upright LootPanel/LootCanvas/Chests/ 120)" ] || fail "portrait loot panel: chests inside the window, fingertip-sized"
  pass "portrait loot panel: nine fingertip-sized chests inside the window"
  click LootPanel/LootCanvas/BackButton
else
  click Canvas/EndPanel/LosePanel/RestartButton
fi
wait_for "button('Canvas/GamePanel/ShopButton') and not active('LootPanel')" 20 "a new portrait race"
click Canvas/GamePanel/ShopButton
wait_for "active('ShopPanel')" 10 "the portrait shop"
sleep 0.8
shot 12-portrait-shop
[ -n "$(fits_upright ShopPanel/ShopCanvas/OutfitsList/ 120)" ] || fail "portrait shop: tiles inside the window, fingertip-sized"
pass "portrait shop: every tile inside the window and fingertip-sized"
kill "$GPID" 2>/dev/null || true
wait "$GPID" 2>/dev/null || true
GPID=""
echo "e2e: PASS"
