#!/usr/bin/env python3
"""The difficulty curve: runs the idle player (no sideways input, play pressed at 0.5 s) through
stages over seeds with `rooftop sim` and prints the median place and finishing time per stage.

  ROOFTOP_BIN=build/release/app/rooftop python3 scripts/content/stage_table.py [--stages 3,10,25,50,100] [--seeds 20]

The finishing time is game seconds from the press of the play control to the finish line."""
import argparse
import concurrent.futures as cf
import json
import os
import statistics
import subprocess
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
START = 0.5


def rooftop():
    return os.environ.get("ROOFTOP_BIN") or os.path.join(ROOT, "build", "release", "app", "rooftop")


def run(stage, seed, limit):
    with tempfile.TemporaryDirectory() as d:
        prefs = os.path.join(d, "prefs.json")
        with open(prefs, "w") as f:
            json.dump({"version": 1, "ints": {"LevelNo": stage}, "floats": {}}, f)
        script = os.path.join(d, "s.json")
        with open(script, "w") as f:
            json.dump({"actions": [{"at": START, "press": "Canvas/GamePanel/PlayButton"},
                                   {"at": 0, "afterEvent": "stageEnded", "dump": "end"},
                                   {"at": 0, "afterEvent": "stageEnded", "stop": True}]}, f)
        dump = os.path.join(d, "d.json")
        subprocess.run([rooftop(), "sim", "--seconds", str(limit), "--seed", str(seed), "--prefs", prefs,
                        "--content", os.path.join(ROOT, "content"), "--script", script, "--dump", dump, "--quiet"],
                       check=True, stdout=subprocess.DEVNULL)
        data = json.load(open(dump))
    for dd in data["dumps"]:
        if dd["label"] == "end":
            place = next(e for e in dd["events"] if e["name"] == "stageEnded")["fields"]["place"]
            return place, dd["time"] - START
    return None, None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--stages", default="3,10,25,50,100")
    ap.add_argument("--seeds", type=int, default=20)
    ap.add_argument("--limit", type=float, default=150)
    ap.add_argument("--jobs", type=int, default=os.cpu_count())
    a = ap.parse_args()
    stages = [int(s) for s in a.stages.split(",")]
    jobs = {}
    with cf.ThreadPoolExecutor(a.jobs) as ex:
        for st in stages:
            for seed in range(1, a.seeds + 1):
                jobs[(st, seed)] = ex.submit(run, st, seed, a.limit)
    print("| stage | median place | median time (s) | wins | unfinished |")
    print("|---:|---:|---:|---:|---:|")
    for st in stages:
        res = [jobs[(st, s)].result() for s in range(1, a.seeds + 1)]
        done = [r for r in res if r[0] is not None]
        places = [r[0] for r in done]
        times = [r[1] for r in done]
        mp = statistics.median(places) if places else float("nan")
        mt = statistics.median(times) if times else float("nan")
        wins = sum(1 for p in places if p == 1)
        print(f"| {st} | {mp:g} | {mt:.1f} | {wins}/{a.seeds} | {a.seeds - len(done)} |")


if __name__ == "__main__":
    main()
