#!/usr/bin/env python3
"""The whole race as a process: race-seconds per wall-second of `rooftop sim`, start-up included.

    bench/race_process.py [--bin BIN ...] [--runs N] [--stage 20] [--enemies 19] [--startup]

Runs `rooftop sim --seconds 120 --seed 3 --prefs P --scene-file S --script R --quiet`, where S is
the race scene with AI runners added up to 20 (bench/race_dumps.py's crowd scene), P a fresh
prefs file setting LevelNo, and R presses PlayButton at 0.5 s and stops at the stage end. Wall
time runs from spawn to exit; the race-seconds are the game time the sim reports. With several
--bin the binaries alternate run by run, so the machine's load moves them alike. --startup
measures start-up alone (a script that stops at once). Prints min / median / max per binary.
"""
import argparse
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from race_dumps import ROOT, crowd_scene  # noqa: E402


def one_run(binary, scene, script, tmp, stage, i):
    prefs = os.path.join(tmp, "prefs-%d.json" % i)
    with open(prefs, "w") as f:
        json.dump({"version": 1, "ints": {"LevelNo": stage}, "floats": {}}, f)
    cmd = [binary, "sim", "--seconds", "120", "--seed", "3", "--prefs", prefs, "--scene-file", scene,
           "--script", script, "--quiet"]
    t0 = time.perf_counter()
    out = subprocess.run(cmd, check=True, stdout=subprocess.PIPE, text=True).stdout
    wall = time.perf_counter() - t0
    os.remove(prefs)
    m = re.search(r"sim: \d+ frames, ([0-9.]+) s game time", out)
    if not m:
        sys.exit("no summary line from %s:\n%s" % (binary, out))
    return wall, float(m.group(1))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--bin", action="append")
    p.add_argument("--runs", type=int, default=9)
    p.add_argument("--stage", type=int, default=20)
    p.add_argument("--enemies", type=int, default=19)
    p.add_argument("--startup", action="store_true", help="start-up alone: stop before the first frame")
    args = p.parse_args()
    bins = args.bin or [os.path.join(ROOT, "build", "release", "app", "rooftop")]
    with tempfile.TemporaryDirectory() as tmp:
        scene = os.path.join(tmp, "race20.json")
        crowd_scene(args.enemies, scene)
        script = os.path.join(tmp, "script.json")
        actions = ([{"at": 0, "stop": True}] if args.startup else
                   [{"at": 0.5, "press": "Canvas/GamePanel/PlayButton"},
                    {"at": 0, "afterEvent": "stageEnded", "stop": True}])
        with open(script, "w") as f:
            json.dump({"actions": actions}, f)
        results = {b: [] for b in bins}
        for i in range(args.runs):
            for b in bins:
                results[b].append(one_run(b, scene, script, tmp, args.stage, i))
    for b in bins:
        walls = [w for w, _ in results[b]]
        game = results[b][0][1]
        if args.startup:
            ms = sorted(w * 1000 for w in walls)
            print("%s\n  start-up ms  min %.1f  median %.1f  max %.1f  (%d runs)" %
                  (b, ms[0], statistics.median(ms), ms[-1], len(ms)))
        else:
            speeds = sorted(g / w for w, g in results[b])
            print("%s\n  %.2f s game time; race-s per wall-s  min %.0f  median %.0f  max %.0f  (%d runs; "
                  "wall %.0f-%.0f ms)" % (b, game, speeds[0], statistics.median(speeds), speeds[-1], len(speeds),
                                          min(walls) * 1000, max(walls) * 1000))


if __name__ == "__main__":
    main()
