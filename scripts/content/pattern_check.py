#!/usr/bin/env python3
"""Runs each course piece alone with the player's runner and with an AI runner over seeds and
reports whether it reached "END", in how long, and how often it fell.

  ROOFTOP_BIN=build/release/app/rooftop python3 scripts/content/pattern_check.py [--seeds 5] [--pattern Pool_Gaps]
"""
import argparse
import concurrent.futures as cf
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import courses  # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
TEMPLATES = os.path.join(ROOT, "content", "templates")


def scene_for(pattern, runner, stage):
    return {"include": [os.path.join(TEMPLATES, f) for f in ("characters.json", "runners.json", "courses.json")],
            "objects": [{"instance": pattern, "position": [0, 0, 0]},
                        {"instance": runner, "name": "Runner", "position": [0, 1, 6]}]}


def run(pattern, runner, seed, limit, stage):
    tpl = courses.templates()[pattern]
    end = next(c for c in tpl["children"] if c["name"] == "END")["position"]
    with tempfile.TemporaryDirectory() as d:
        sf = os.path.join(d, "scene.json")
        json.dump(scene_for(pattern, runner, stage), open(sf, "w"))
        prefs = os.path.join(d, "p.json")
        json.dump({"version": 1, "ints": {"LevelNo": stage}, "floats": {}}, open(prefs, "w"))
        acts = [{"at": round(i * 0.1, 2), "dump": str(i)} for i in range(int(limit * 10))]
        script = os.path.join(d, "s.json")
        json.dump({"actions": acts}, open(script, "w"))
        dump = os.path.join(d, "d.json")
        subprocess.run([os.environ.get("ROOFTOP_BIN", os.path.join(ROOT, "build/release/app/rooftop")), "sim", "--seconds",
                        str(limit), "--seed", str(seed), "--prefs", prefs, "--scene-file", sf, "--script", script,
                        "--dump", dump, "--quiet"], check=True, stdout=subprocess.DEVNULL)
        data = json.load(open(dump))
    reached, falls, lastz, miny, stuck = None, 0, 6, 1e9, 0
    for dd in data["dumps"]:
        o = next((o for o in dd["objects"] if o["path"] == "Runner"), None)
        if not o:
            continue
        x, y, z = o["position"]
        miny = min(miny, y)
        if z < lastz - 2:
            falls += 1
        lastz = z
        if reached is None and z >= end[2] - 0.5:
            reached = dd["time"]
            break
    return reached, falls, miny, end


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--seeds", type=int, default=5)
    ap.add_argument("--pattern")
    ap.add_argument("--runner", default="PlayerRunner,AIRunner")
    ap.add_argument("--limit", type=float, default=40)
    ap.add_argument("--stage", type=int, default=0)
    a = ap.parse_args()
    pats = [a.pattern] if a.pattern else courses.pattern_names()
    with cf.ThreadPoolExecutor(int(os.environ.get("JOBS", "4"))) as ex:
        jobs = {(p, r, s): ex.submit(run, p, r, s, a.limit, a.stage) for p in pats for r in a.runner.split(",")
                for s in range(1, a.seeds + 1)}
        for p in pats:
            for r in a.runner.split(","):
                res = [jobs[(p, r, s)].result() for s in range(1, a.seeds + 1)]
                times = [x[0] for x in res]
                ok = sum(1 for t in times if t is not None)
                print(f"{p:18} {r:12} reached {ok}/{a.seeds} times {[round(t, 1) if t else None for t in times]} "
                      f"falls {[x[1] for x in res]} miny {min(x[2] for x in res):.1f}")


if __name__ == "__main__":
    main()
