#!/usr/bin/env python3
"""Replays the hostile inputs of docs/reliability.md through two builds of `rooftop` and prints,
per case, what each build did with the same input (a markdown table).

    tests/reliability/old_vs_new.py OLD_TREE NEW_TREE [CASE...]

A tree is a checkout with its release build (TREE/build/release/app/rooftop); each build runs on
its own tree's content. Every run has a time limit and a memory limit, so an old build that
hangs or grows without end is stopped and reported as such. Cases that need a window, the JVM
or a kill at a chosen moment are left to the unit tests named in docs/reliability.md.
"""
import json
import os
import resource
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time

MEM_LIMIT = 3 << 30  # bytes of address space per run


class Run:
    def __init__(self, code, out, err, secs, peak_mb):
        self.code, self.out, self.err, self.secs, self.peak_mb = code, out, err, secs, peak_mb

    def what(self):
        if self.code == "timeout":
            return f"still running after {self.secs:.0f} s (stopped)"
        if self.code < 0:
            return f"killed by {signal.Signals(-self.code).name} after {self.secs:.1f} s"
        return f"exit {self.code} in {self.secs:.1f} s, {self.peak_mb} MB"

    def died(self):
        return self.code == "timeout" or self.code < 0

    def line(self, *needles):
        """The first output line holding one of the needles (for the table)."""
        for l in (self.err + self.out).splitlines():
            if any(n in l for n in needles):
                return l.strip()[:140]
        return ""


class MeasuredPopen(subprocess.Popen):
    """Popen that keeps the reaped child's own peak resident size (wait4 instead of waitpid)."""
    peak_kb = 0

    def _try_wait(self, wait_flags):
        try:
            pid, sts, usage = os.wait4(self.pid, wait_flags)
        except ChildProcessError:
            return (self.pid, 0)
        if pid:
            self.peak_kb = usage.ru_maxrss
        return (pid, sts)


def run(args, timeout=30, cwd=None, env=None, uid=None):
    def limits():
        resource.setrlimit(resource.RLIMIT_AS, (MEM_LIMIT, MEM_LIMIT))
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
        if uid is not None:
            os.setgid(uid)
            os.setuid(uid)

    t0 = time.time()
    p = MeasuredPopen(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=cwd, env=env,
                      preexec_fn=limits, start_new_session=True)
    try:
        out, err = p.communicate(timeout=timeout)
        code = p.returncode
    except subprocess.TimeoutExpired:
        os.killpg(p.pid, signal.SIGKILL)
        out, err = p.communicate()
        code = "timeout"
    # The peak resident size of this run alone: wait4 gives the reaped child's own usage.
    peak = p.peak_kb
    return Run(code, out.decode(errors="replace"), err.decode(errors="replace"), time.time() - t0, peak // 1024)


class Tree:
    def __init__(self, root, tmp):
        self.root = os.path.abspath(root)
        self.bin = os.path.join(self.root, "build/release/app/rooftop")
        self.tmp = tmp
        self.n = 0

    def file(self, name, text):
        self.n += 1
        p = os.path.join(self.tmp, f"{self.n}-{name}")
        with open(p, "wb") as f:
            f.write(text.encode() if isinstance(text, str) else text)
        return p

    def race(self):
        """The tree's race scene with its includes made absolute (for variants in a temp folder)."""
        scenes = os.path.join(self.root, "content/scenes")
        d = json.load(open(os.path.join(scenes, "race.json")))
        d["include"] = [os.path.normpath(os.path.join(scenes, i)) for i in d.get("include", [])]
        return d

    def scene(self, d):
        return self.file("scene.json", json.dumps(d))

    def sim(self, *args, timeout=30, **kw):
        return run([self.bin, "sim", *args], timeout=timeout, **kw)


def obj(d, name):
    return next(o for o in d["objects"] if o.get("name") == name)


def comp(o, type_):
    return next(c for c in o["components"] if c["type"] == type_)


def script(tree, actions):
    return tree.file("script.json", json.dumps({"actions": actions}))


def call(at, component, method, *args):
    return {"at": at, "call": component, "component": component, "method": method, "args": list(args)}


SAVE = '{"version": 1, "ints": {"LevelNo": 20, "Coins": 50}, "floats": {}}\n'


def readj(path):
    try:
        return json.load(open(path))
    except (OSError, ValueError):
        return None


# Each case: (tree) -> (fault: bool, summary). `fault` is the old behaviour the issue describes.
def case1(t):
    r = t.sim("--memory-prefs", "--scene-file", t.file("n.json", '{"objects":[{"name":5}]}'), "--seconds", "0.1")
    return r.died() or "type_error" in r.err, f"{r.what()}; {r.line('type_error', 'name must', 'error')}"


def case2(t):
    d = t.race()
    click = lambda target: [{"target": target, "component": "Button", "method": "Click"}]
    d["objects"] += [{"name": "Self", "components": [{"type": "Button", "onClick": click("Self")}]},
                     {"name": "PingA", "components": [{"type": "Button", "onClick": click("PingB")}]},
                     {"name": "PingB", "components": [{"type": "Button", "onClick": click("PingA")}]}]
    res = []
    for b in ("Self", "PingA"):
        r = t.sim("--memory-prefs", "--scene-file", t.scene(d), "--seconds", "0.5", "--script",
                  script(t, [{"at": 0.1, "press": b}]))
        res.append((r.died(), f"{b}: {r.what()} {r.line('cycle')}"))
    return any(f for f, _ in res), "; ".join(s for _, s in res)


def case3(t):
    d = t.race()
    d["templates"] = {"Broken": {"name": "Broken", "components": [{"type": "NoSuchType"}]}}
    gm = comp(obj(d, "GameManager"), "GameManager")
    gm["Patterns"] = ["Broken" for _ in gm["Patterns"]]
    r = t.sim("--memory-prefs", "--scene-file", t.scene(d), "--seconds", "2", "--script",
              script(t, [{"at": 0.5, "press": "Canvas/GamePanel/PlayButton"}]))
    return r.died(), f"{r.what()}; {r.line('NoSuchType', 'template copy failed')}"


def case4(t):
    play = os.path.join(os.path.dirname(t.bin), "rooftop")
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen")
    res = []
    for p in ("/nonexistent/dir/s.json", t.tmp):
        r = run([play, "play", "--frames", "5", "--state-file", p], env=env, timeout=60)
        res.append((r.died(), f"{'folder' if p == t.tmp else p}: {r.what()} {r.line('filesystem', 'state-file')}"))
    return any(f for f, _ in res), "; ".join(s for _, s in res)


def nested(levels):
    return "{\"objects\": [" + "{\"name\": \"n\", \"children\": [" * levels + "]}" * levels + "]}"


def case5(t):
    res = []
    for n in (10000, 50000):
        r = t.sim("--memory-prefs", "--scene-file", t.file("deep.json", nested(n)), "--seconds", "0.1", timeout=60)
        res.append((r.died() or r.secs > 30, f"{n} levels: {r.what()} {r.line('nested')}"))
    return any(f for f, _ in res), "; ".join(s for _, s in res)


def case6(t):
    ints = ", ".join(f'"k{i}": 1e999' for i in range(16000))
    p = t.file("prefs.json", '{"version": 1, "ints": {' + ints + '}, "floats": {}}\n')
    r = t.sim("--prefs", p, "--seconds", "0", "--quiet", timeout=30)
    return r.died() or r.secs > 10, f"16,000 numbers past double range: {r.what()}"


def case7(t):
    ints = ", ".join(f'"k{i}": {i}' for i in range(40000))
    p = t.file("prefs.json", '{"version": 1, "ints": {' + ints + '}, "floats": {}}\n')
    acts = [call(0.1 * (i + 1), "ShopManager", "SelectTrail", i % 2) for i in range(5)]
    r = t.sim("--prefs", p, "--seconds", "1", "--quiet", "--script", script(t, acts), timeout=60)
    return r.died() or r.secs > 5, f"40,000 keys, 5 saves: {r.what()}"


def case8(t):
    fifo = os.path.join(t.tmp, "fifo")
    if not os.path.exists(fifo):
        os.mkfifo(fifo)
    res = []
    for what, args in (("FIFO as --scene-file", ["--memory-prefs", "--scene-file", fifo]),
                       ("/dev/zero as --scene-file", ["--memory-prefs", "--scene-file", "/dev/zero"]),
                       ("FIFO as --script", ["--memory-prefs", "--script", fifo]),
                       ("FIFO as --prefs", ["--prefs", fifo])):
        r = t.sim(*args, "--seconds", "0.1", timeout=10)
        res.append((r.died(), f"{what}: {r.what()} {r.line('regular file', 'larger')}"))
    return any(f for f, _ in res), "; ".join(s for _, s in res)


def case9(t):
    s = "{\"templates\": {"
    for i in range(20):
        s += (", " if i else "") + f'"T{i}": {{"name": "T"'
        if i + 1 < 20:
            s += f', "children": [{{"instance": "T{i + 1}"}}, {{"instance": "T{i + 1}"}}]'
        s += "}"
    s += "}, \"objects\": [{\"instance\": \"T0\"}]}"
    r = t.sim("--memory-prefs", "--scene-file", t.file("double.json", s), "--seconds", "0.1", timeout=60)
    return r.died() or r.peak_mb > 1000, f"{r.what()} (3 GB limit) {r.line('templates copying', 'bad_alloc')}"


def case10(t):
    # A, the first game, saves a character at once and a trail later; B starts on the same save
    # after A's first save and saves a character of its own after A's trail. B must not undo A.
    p = t.file("prefs.json", SAVE)
    a = subprocess.Popen([t.bin, "sim", "--prefs", p, "--seconds", "900", "--quiet", "--script",
                          script(t, [call(0.1, "ShopManager", "SelectCh", 1),
                                     call(300, "ShopManager", "SelectTrail", 1), {"at": 890, "stop": True}])],
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(2000):
        if '"Selected"' in open(p).read():
            break
        time.sleep(0.002)
    b = t.sim("--prefs", p, "--seconds", "900", "--quiet", "--script",
              script(t, [call(850, "ShopManager", "SelectCh", 2), {"at": 890, "stop": True}]), timeout=120)
    a.wait()
    saved = json.load(open(p))["ints"]
    kept = saved.get("Selectedbrec") == 1
    return not kept, (f"first game's trail {'kept' if kept else 'undone'}; saved Selected {saved.get('Selected')}, "
                      f"Selectedbrec {saved.get('Selectedbrec')}; second: {b.line('in use', 'not saved')}")


def banner(dump, text):
    return dump is not None and text in json.dumps(dump, ensure_ascii=False)


def case11(t):
    blocker = t.file("blocker", "x")
    out = os.path.join(t.tmp, "r11.json")
    r = t.sim("--prefs", blocker + "/prefs.json", "--seconds", "1", "--quiet", "--dump", out, "--script",
              script(t, [call(0.1, "ShopManager", "SelectCh", 1)]))
    d = readj(out)
    shown = banner(d and d.get("final"), "进度保存失败")
    return not shown, (f"{r.what()}; banner {'shown' if shown else 'not shown'}; save entry "
                       f"{json.dumps((d or {}).get('final', {}).get('save'), ensure_ascii=False)}; "
                       f"{r.line('not saved')}")


def race_end(t, prefs, seed):
    out = os.path.join(t.tmp, "end.json")
    acts = [{"at": 0.5, "press": "Canvas/GamePanel/PlayButton"}, {"at": 0, "afterLog": "cg", "dump": "end"},
            {"at": 0, "afterLog": "cg", "stop": True}]
    t.sim("--seed", seed, "--prefs", prefs, "--seconds", "600", "--quiet", "--script", script(t, acts), "--dump", out,
          timeout=120)
    d = readj(out)
    return d["dumps"][0]["unscaledTime"] if d and d["dumps"] else None


def case12(t):
    # A won race with the chest open, then the loot panel's three chests, on tampered counters.
    text = '{"version": 1, "ints": {"LevelNo": 3, "Keys": 2, "Coins": 2147483647, "UnlockedCH": 2147483647}, ' \
           '"floats": {}}\n'
    for seed in map(str, range(1, 12)):
        probe = t.file("prefs.json", text)
        end = race_end(t, probe, seed)
        if end is None or json.load(open(probe))["ints"].get("LevelNo") != 4:
            continue  # lost: try another seed
        p = t.file("prefs.json", text)
        acts = [{"at": 0.5, "press": "Canvas/GamePanel/PlayButton"}, {"at": 0, "ad": True},
                {"at": end + 0.3, "press": "Canvas/EndPanel/WinPanel/InstantLoot"},
                {"at": end + 0.3, "press": "Canvas/EndPanel/WinPanel/Loot"}]
        acts += [{"at": end + 0.8 + 1.5 * i, "press": f"LootPanel/LootCanvas/Chests/Chest{c}"}
                 for i, c in enumerate((1, 4, 7))]
        acts += [{"at": end + 6, "stop": True}]
        t.sim("--seed", seed, "--prefs", p, "--seconds", "600", "--quiet", "--script", script(t, acts), timeout=120)
        s = json.load(open(p))["ints"]
        bad = s.get("Coins", 0) < 0 or s.get("UnlockedCH", 0) < 0
        return bad, f"seed {seed}: saved Coins {s.get('Coins')}, UnlockedCH {s.get('UnlockedCH')}"
    return False, "no seed won stage 3"


def case13(t):
    res, fault = [], False
    out = os.path.join(t.tmp, "r13.json")
    for what, text, want in (("a key twice", '{"version": 1, "ints": {"Coins": 5, "Coins": 7}, "floats": {}}', 5),
                             ("a NUL then junk", SAVE.rstrip("\n") + "\0junk}", 50)):
        p = t.file("prefs.json", text)
        t.sim("--prefs", p, "--seconds", "0", "--dump", out)
        d = readj(out)
        coins = d["final"]["prefs"].get("Coins") if d else None
        told = d is not None and any("damaged" in l for l in d["final"]["log"])
        fault |= coins != want or not told
        res.append(f"{what}: Coins {coins}, {'reported' if told else 'not reported'}")
    p = t.file("prefs.json", SAVE)
    os.chmod(p, 0o444)
    t.sim("--prefs", p, "--seconds", "0.5", "--quiet", "--script", script(t, [call(0.1, "ShopManager", "SelectCh", 1)]))
    mode, same = stat.S_IMODE(os.stat(p).st_mode), open(p).read() == SAVE
    fault |= not same or mode != 0o444
    res.append(f"read-only save: mode {mode:o}, {'unchanged' if same else 'replaced'}")
    if os.getuid() == 0:
        cwd = os.path.join(t.tmp, "cwd13")
        os.makedirs(cwd, exist_ok=True)
        os.chmod(cwd, 0o777)
        env = {k: v for k, v in os.environ.items() if k not in ("HOME", "XDG_DATA_HOME")}
        run([t.bin, "sim", "--seconds", "0.5", "--quiet", "--script",
             script(t, [call(0.1, "ShopManager", "SelectCh", 1)])], cwd=cwd, env=env, uid=54321)
        here = os.path.exists(os.path.join(cwd, "rooftop"))
        fault |= here
        res.append(f"no HOME, no passwd entry: {'saved in ./rooftop/' if here else 'nothing written'}")
    return fault, "; ".join(res)


def case14(t):
    fake = os.path.join(t.tmp, "fakebin")
    os.makedirs(fake, exist_ok=True)
    marker = os.path.join(t.tmp, "opener-started")
    with open(os.path.join(fake, "xdg-open"), "w") as f:
        f.write(f"#!/bin/sh\ntouch {marker}\n")
    os.chmod(os.path.join(fake, "xdg-open"), 0o755)
    env = dict(os.environ, PATH=fake + ":" + os.environ["PATH"])
    r = t.sim("--memory-prefs", "--seconds", "1", "--script",
              script(t, [call(0.1, "ShopManager", "RateUs", "https://example.com/rate")]), env=env)
    time.sleep(0.3)
    started = os.path.exists(marker)
    return started, f"{'xdg-open started' if started else 'no program started'}; {r.line('link')}"


def case15(t):
    res, fault = [], False

    def variant(what, edit):
        nonlocal fault
        d = t.race()
        edit(d)
        r = t.sim("--memory-prefs", "--scene-file", t.scene(d), "--seconds", "5", "--script",
                  script(t, [{"at": 0.5, "press": "Canvas/GamePanel/PlayButton"}]))
        refused = r.code not in (0, "timeout") and not r.died()
        fault |= not refused
        lines = len(r.out.splitlines()) + len(r.err.splitlines())
        res.append(f"{what}: {'refused' if refused else 'loaded'} ({r.what()}, {lines} output lines)"
                   f" {r.line('could not end', 'out of range', 'fixedDeltaTime')}")

    def drop(field):
        return lambda d: comp(obj(d, "GameManager"), "GameManager").pop(field)

    def setting(v):
        return lambda d: d["settings"].__setitem__("fixedDeltaTime", v)

    def player(key, v):
        def edit(d):
            o = obj(d, "Player")
            if key == "position":
                o["position"] = v
            else:  # the runner is a template copy: its component's field is set on the copy
                o.setdefault("components", []).append({"type": "Player", key: v})
        return edit

    variant("no EndPanel", drop("EndPanel"))
    variant("no WinPanel", drop("WinPanel"))
    variant("position 1e39", player("position", [0, 1e39, 0]))
    variant("fixedDeltaTime 1e39", setting(1e39))
    variant("fixedDeltaTime 1e-9", setting(1e-9))
    variant("Speed 1e39", player("Speed", 1e39))

    # A reload of a scene file that broke meanwhile (replaced while the game runs): the running
    # scene must stay, not give way to nothing.
    path = t.scene(t.race())
    out = os.path.join(t.tmp, "r15.json")
    game = subprocess.Popen([t.bin, "sim", "--memory-prefs", "--seconds", "6000", "--scene-file", path, "--dump", out,
                             "--script", script(t, [call(5000, "GameManager", "Restart"),
                                                    {"at": 5500, "stop": True}])],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1)  # loaded by now; the reload comes seconds later
    with open(path, "w") as f:
        f.write('{"objects": [{"name": "a", "components": [{"type": "NoSuchType"}]}]}')
    game.wait()
    d = readj(out)
    objects = [o["path"] for o in d["final"]["objects"]] if d else []
    kept = "GameManager" in objects
    fault |= not kept
    told = next((l for l in (d["final"]["log"] if d else []) if "NoSuchType" in l), "")
    res.append(f"a reload of a file broken meanwhile: {len(objects)} objects after it, "
               f"{'the race scene kept' if kept else 'no race scene'}; {told[:100]}")
    return fault, "; ".join(res)


def case16(t):
    res, fault = [], False
    s = script(t, [{"at": 0.1, "stop": True}])
    for args in (["--seconds", "1abc"], ["--fps", "60abc"], ["--fps", "60.5"], ["--seconds", "0x10"],
                 ["--seed", "-1"], ["--dump", "/nonexistent/d.json"],
                 ["--script", script(t, [{"at": 1e300, "stop": True}])],
                 ["--script", script(t, [{"at": 0.1, "stop": False}, {"at": 0.5, "dump": "after"}])]):
        out = os.path.join(t.tmp, "r16.json")
        r = t.sim("--memory-prefs", *args, *(["--seconds", "1"] if "--seconds" not in args else []),
                  *(["--dump", out] if "--dump" not in args else []))
        ok = r.code == 2
        if "stop" in json.dumps(args) and r.code == 0:
            d = readj(out)
            ok = False if d is None or not d["dumps"] else ok
        fault |= not ok
        shown = " ".join(a if len(a) < 30 else "script" for a in args)
        res.append(f"`{shown}`: {r.code}")
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen")
    for args in (["--width", "abc"], ["--width", "2147483648"], ["--frames", "abc"], ["--fixed-fps", "abc"],
                 ["--fixed-fps", "-5"]):
        r = run([t.bin, "play", *args, "--frames" if "--frames" not in args else "--width",
                 "3" if "--frames" not in args else "640"], env=env, timeout=60)
        ok = r.code == 2
        fault |= not ok
        res.append(f"`play {' '.join(args)}`: {r.code}")
    del s
    return fault, ", ".join(res)


CASES = {1: case1, 2: case2, 3: case3, 4: case4, 5: case5, 6: case6, 7: case7, 8: case8, 9: case9, 10: case10,
         11: case11, 12: case12, 13: case13, 14: case14, 15: case15, 16: case16}


def main():
    old, new, *only = sys.argv[1:]
    chosen = [int(c) for c in only] or sorted(CASES)
    tmp = tempfile.mkdtemp(prefix="rooftop-old-vs-new-")
    os.chmod(tmp, 0o777)
    print("| case | old build | new build |\n|---|---|---|")
    try:
        for c in chosen:
            cells = []
            for tree in (old, new):
                d = tempfile.mkdtemp(dir=tmp)
                os.chmod(d, 0o777)
                try:
                    fault, summary = CASES[c](Tree(tree, d))
                except Exception as e:  # a run whose output cannot be read at all
                    fault, summary = True, f"harness: {type(e).__name__}: {e}"
                cells.append(("FAULT: " if fault else "ok: ") + summary.replace("|", "/"))
            print(f"| {c} | {cells[0]} | {cells[1]} |", flush=True)
    finally:
        for root, dirs, _ in os.walk(tmp):
            for x in dirs:
                os.chmod(os.path.join(root, x), 0o777)
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
