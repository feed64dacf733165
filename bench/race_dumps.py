#!/usr/bin/env python3
"""Dumps of 20-runner races at stages 1, 10 and 60, to show that a change keeps behaviour.

    bench/race_dumps.py OUT_DIR [--bin build/release/app/rooftop] [--seeds 1 2 3]
    bench/race_dumps.py --compare DIR_A DIR_B

The first form runs `rooftop sim` on the race scene with AI runners added up to 20 (the layout
of bench/budget_bench.cpp's crowdScene), presses the play control at 0.5 s and dumps the whole
state 10 s into the race and at the stage end; one dump file per stage and seed, and prints its
SHA-256. The second form compares two such folders file by file (exit 1 on any difference).
"""
import argparse
import hashlib
import json
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
STAGES = (1, 10, 60)


def crowd_scene(enemies, path):
    scenes = os.path.join(ROOT, "content", "scenes")
    with open(os.path.join(scenes, "race.json")) as f:
        s = json.load(f)
    for o in s["objects"]:
        if o.get("name") != "Enemies":
            continue
        kids = o["children"]
        proto = kids[0]
        for i in range(len(kids), enemies):
            e = json.loads(json.dumps(proto))
            e["name"] = "Enemy%d" % (i + 1)
            row, col = 1 + (i - 6) // 7, (i - 6) % 7
            e["position"] = [-3.6 + 1.2 * col, 1, -8 - 1.6 * row]
            kids.append(e)
    if "include" in s:
        s["include"] = [os.path.join(scenes, inc) for inc in s["include"]]
    with open(path, "w") as f:
        json.dump(s, f)


def run(args):
    os.makedirs(args.out, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        scene = os.path.join(tmp, "race20.json")
        crowd_scene(19, scene)
        script = os.path.join(tmp, "script.json")
        with open(script, "w") as f:
            json.dump({"actions": [
                {"at": 0.5, "press": "Canvas/GamePanel/PlayButton"},
                {"at": 10.5, "dump": "mid-race"},
                {"at": 0, "afterEvent": "stageEnded", "dump": "stage end"},
                {"at": 0, "afterEvent": "stageEnded", "stop": True}]}, f)
        for stage in STAGES:
            for seed in args.seeds:
                prefs = os.path.join(tmp, "prefs-%d-%d.json" % (stage, seed))
                with open(prefs, "w") as f:
                    json.dump({"version": 1, "ints": {"LevelNo": stage}, "floats": {}}, f)
                dump = os.path.join(args.out, "stage%d-seed%d.json" % (stage, seed))
                subprocess.run([args.bin, "sim", "--quiet", "--seconds", "150", "--seed", str(seed),
                                "--prefs", prefs, "--script", script, "--scene-file", scene,
                                "--dump", dump], check=True, stdout=subprocess.DEVNULL)
                with open(dump, "rb") as f:
                    data = f.read()
                ended = b'"stage end"' in data
                print("stage %2d seed %d  %s%s" % (stage, seed, hashlib.sha256(data).hexdigest()[:16],
                                                   "" if ended else "  (no stage end)"))


def compare(a, b):
    names = sorted(set(os.listdir(a)) | set(os.listdir(b)))
    same = True
    for n in names:
        pa, pb = os.path.join(a, n), os.path.join(b, n)
        if not (os.path.exists(pa) and os.path.exists(pb)):
            print("%s: only in one folder" % n)
            same = False
            continue
        with open(pa, "rb") as fa, open(pb, "rb") as fb:
            eq = fa.read() == fb.read()
        print("%s: %s" % (n, "identical" if eq else "DIFFERENT"))
        same &= eq
    return 0 if same else 1


def main():
    p = argparse.ArgumentParser()
    p.add_argument("out", nargs="?")
    p.add_argument("--bin", default=os.path.join(ROOT, "build", "release", "app", "rooftop"))
    p.add_argument("--seeds", type=int, nargs="+", default=[1, 2, 3])
    p.add_argument("--compare", nargs=2, metavar=("A", "B"))
    args = p.parse_args()
    if args.compare:
        sys.exit(compare(*args.compare))
    if not args.out:
        p.error("an output folder or --compare A B")
    run(args)


if __name__ == "__main__":
    main()
