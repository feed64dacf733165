#!/usr/bin/env bash
# End-to-end test of pause and sound in the real window: the pause button freezes the race (no
# runner moves, the clock stands), the sound toggle silences the sound card's output (SDL's disk
# audio driver records what the game plays), the overlay hides the race's own screen (the first
# race's steering hint), losing the window's focus pauses, Escape opens the pause overlay, its
# quit ends the game.
#
#   scripts/e2e_pause.sh [path/to/rooftop] [output dir]
set -euo pipefail

BIN=${1:-${ROOFTOP_BIN:-build/release/app/rooftop}}
OUT=${2:-e2e-out}
. "$(dirname "$0")/e2e_lib.sh"
start_display 1280x720

AUDIO="$work/audio.raw"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$AUDIO" \
  "$BIN" play --memory-prefs --state-file "$STATE" >"$work/game.log" 2>&1 &
GPID=$!
wait_for "button('Canvas/GamePanel/PlayButton')" 60 "the race scene"
WID=$(xdotool search --sync --name Rooftop | head -n 1)
[ -n "$WID" ] || fail "no game window"

# audio_level SECONDS: the loudest sample the game sent to the sound card in the last SECONDS.
audio_level() {
  local from
  from=$(stat -c %s "$AUDIO")
  sleep "$1"
  python3 - "$AUDIO" "$from" <<'PY'
import array, sys
with open(sys.argv[1], "rb") as f:
    f.seek(int(sys.argv[2]) // 2 * 2)
    a = array.array("h", f.read())
print(max((abs(x) for x in a), default=0))
PY
}
[ -s "$AUDIO" ] || fail "the game opened no sound output"
[ "$(audio_level 1)" -gt 300 ] || fail "the menu music should be heard"
pass "sound plays"

click Canvas/GamePanel/PlayButton
sleep 2
# The first race's steering hint is up (its arrows sit left and right of the screen's middle,
# beside where the overlay's title goes); under the pause overlay none of it may show.
hint_boxes=("130x80+280+140" "130x80+870+140")
shot race-hint
for g in "${hint_boxes[@]}"; do
  [ "$(warm_pixels "$OUT/race-hint.png" "$g" 0.3)" -gt 100 ] || fail "the steering hint's arrow should show in $g before the pause"
done
runner_z() { q "round(o['Player']['position'][2], 3)"; }
click_hud pause
wait_for "ui['hud']['paused']" 5 "the pause overlay"
z0=$(runner_z)
sleep 1.5
z1=$(runner_z)
[ -n "$z0" ] && [ "$z0" = "$z1" ] || fail "the runner moved while paused ($z0 -> $z1)"
pass "paused: the runner stands at z $z0"
shot pause
for g in "${hint_boxes[@]}"; do
  n=$(warm_pixels "$OUT/pause.png" "$g" 0.06)
  [ "$n" -eq 0 ] || fail "the steering hint peeks out from under the pause overlay ($n pixels in $g)"
done
pass "the pause overlay hides the steering hint"

click_hud mute
wait_for "ui['hud']['muted']" 5 "the sound to go off"
sleep 0.5
[ "$(audio_level 1)" -eq 0 ] || fail "muted, the sound card should get silence"
click_hud mute
wait_for "not ui['hud']['muted']" 5 "the sound to come back"
sleep 0.5
[ "$(audio_level 1)" -gt 300 ] || fail "unmuted, the sound should come back"
pass "the sound toggle silences and restores the sound"

click_hud resume
wait_for "not ui['hud']['paused']" 5 "the race to go on"
sleep 1.5
z2=$(runner_z)
[ "$z2" != "$z1" ] || fail "the runner should run again after the pause"
pass "resumed: the runner ran on to z $z2"

# The window loses the focus (it goes to the root window, as when the player switches away): the
# race pauses; the game took no notice of focus moves while its window first came up.
[ -z "$(q "'host: paused (focus)' in log")" ] || fail "the game paused on a focus change at start"
xdotool windowfocus --sync "$WID"
sleep 1
xdotool windowfocus "$(xwininfo -root | awk '/Window id:/ {print $4}')"
wait_for "ui['hud']['paused'] and 'host: paused (focus)' in log" 5 "a focus loss to pause"
pass "losing the focus paused the race"
click_hud resume
wait_for "not ui['hud']['paused']" 5 "the race to go on after the focus pause"

xdotool key --window "$WID" Escape
wait_for "ui['hud']['paused']" 5 "Escape to pause"
click_hud quit
for _ in $(seq 40); do kill -0 "$GPID" 2>/dev/null || break; sleep 0.25; done
kill -0 "$GPID" 2>/dev/null && fail "quit in the pause overlay should end the game"
wait "$GPID" || fail "the game exited with an error"
GPID=""
pass "Escape paused, quit ended the game"
echo "e2e: PASS"
