# Shared by the window's end-to-end scripts: a display of our own, the game's state file queries,
# waits and clicks. Source it after setting BIN and OUT: it checks the tools and the game binary,
# makes OUT absolute and a temp folder `work`; call start_display, then start the game with
# --state-file "$STATE" and set GPID.
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
for tool in Xvfb xdotool import python3; do
  command -v "$tool" >/dev/null || { echo "e2e: $tool is missing (scripts/setup.sh installs it)"; exit 1; }
done
[ -x "$BIN" ] || { echo "e2e: no game binary at $BIN"; exit 1; }
work=$(mktemp -d)
XPID="" GPID=""
STATE="$work/state.json"
cleanup() {
  [ -n "$GPID" ] && kill "$GPID" 2>/dev/null || true
  [ -n "$XPID" ] && kill "$XPID" 2>/dev/null || true
  wait 2>/dev/null || true
  cp -f "$work/game.log" "$OUT/game.log" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "e2e: FAIL: $*"
  tail -n 20 "$work/game.log" 2>/dev/null | sed 's/^/  game: /'
  import -window root "$OUT/failure.png" 2>/dev/null || true
  exit 1
}
pass() { echo "e2e: ok: $*"; }

# start_display WxH: Xvfb on a free display number.
start_display() {
  for n in $(seq 91 140); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then DISP=":$n"; break; fi
  done
  Xvfb "$DISP" -screen 0 "${1}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
  XPID=$!
  export DISPLAY="$DISP"
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  xdpyinfo >/dev/null 2>&1 || fail "Xvfb did not start"
}

# q EXPR: evaluates a Python expression over the state (s), its objects by path (o), prefs (p),
# log lines (log), events (ev) and UI (ui); prints the result. event(NAME, field=value...) is true
# once such an event has been published.
q() {
  python3 - "$STATE" "$1" <<'PY'
import json, sys
try:
    s = json.load(open(sys.argv[1]))
except Exception:
    print(""); sys.exit(0)
o = {x["path"]: x for x in s.get("objects", [])}
p = s.get("prefs", {}); log = s.get("log", []); ui = s.get("ui", {}); ev = s.get("events", [])
def event(name, **f):
    return any(e["name"] == name and all(e["fields"].get(k) == v for k, v in f.items()) for e in ev)
def active(path): return bool(o.get(path, {}).get("active"))
def button(path): return ui.get("buttons", {}).get(path)
try:
    v = eval(sys.argv[2])
except Exception:
    v = None
print("" if v is None or v is False else ("1" if v is True else v))
PY
}
# wait_for EXPR SECONDS WHAT
wait_for() {
  local deadline=$((SECONDS + $2))
  while [ $SECONDS -lt $deadline ]; do
    kill -0 "$GPID" 2>/dev/null || fail "the game exited while waiting for: $3"
    [ -n "$(q "$1")" ] && return 0
    sleep 0.25
  done
  fail "timed out waiting for: $3"
}
# click_rect "x0 y0 x1 y1"
click_rect() {
  read -r x0 y0 x1 y1 <<<"$1"
  local cx cy
  cx=$(python3 -c "print(int(($x0 + $x1) / 2))")
  cy=$(python3 -c "print(int(($y0 + $y1) / 2))")
  xdotool mousemove --window "$WID" "$cx" "$cy" sleep 0.05 click 1
}
click() {
  wait_for "button('$1') and button('$1')['interactable'] and not ui.get('interstitial')" 20 "button $1"
  click_rect "$(q "' '.join(str(v) for v in button('$1')['rect'])")"
  sleep 0.4
}
# click_hud NAME: the window's own controls ("pause", "mute", or "resume"/"restart"/"quit" of the menu).
click_hud() {
  click_rect "$(q "' '.join(str(v) for v in (ui['hud'].get('$1') or ui['hud']['menu']['$1']))")"
  sleep 0.4
}
# shot NAME: the game window (WID) once it is known, else the whole display.
shot() { import -window "${WID:-root}" "$OUT/$1.png" && echo "e2e: screenshot $OUT/$1.png"; }
# warm_pixels FILE GEOMETRY MIN_WARMTH: pixels in the crop WxH+X+Y whose red and green each exceed
# blue by MIN_WARMTH (0..1): yellow or orange, as the steering hint's arrows are drawn.
warm_pixels() {
  convert "$1" -crop "$2" +repage -fx "(r - b > $3) && (g - b > $3 * 0.7)" -format "%[fx:round(mean * w * h)]" info:
}
