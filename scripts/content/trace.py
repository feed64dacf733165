#!/usr/bin/env python3
"""Traces runners through a simulated race: positions and a few flags every `--every` seconds.

  python3 scripts/content/trace.py [--stage N] [--seed S] [--seconds T] [--every DT] [--who Player,Enemies/Enemy1]
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


def rooftop():
    return os.environ.get("ROOFTOP_BIN") or os.path.join(ROOT, "build", "release", "app", "rooftop")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--stage", type=int, default=1)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--seconds", type=float, default=40)
    ap.add_argument("--every", type=float, default=0.5)
    ap.add_argument("--who", default="Player")
    ap.add_argument("--scene-file")
    a = ap.parse_args()
    with tempfile.TemporaryDirectory() as d:
        prefs = os.path.join(d, "prefs.json")
        if a.stage > 1:
            with open(prefs, "w") as f:
                json.dump({"version": 1, "ints": {"LevelNo": a.stage}, "floats": {}}, f)
        acts = [{"at": 0.5, "press": "Canvas/GamePanel/PlayButton"}]
        t = 0.0
        while t < a.seconds:
            acts.append({"at": round(t, 3), "dump": f"t{t:.2f}"})
            t += a.every
        acts.append({"at": 0, "afterEvent": "stageEnded", "dump": "end"})
        script = os.path.join(d, "s.json")
        with open(script, "w") as f:
            json.dump({"actions": acts}, f)
        dump = os.path.join(d, "d.json")
        cmd = [rooftop(), "sim", "--seconds", str(a.seconds), "--seed", str(a.seed), "--prefs", prefs,
               "--content", os.path.join(ROOT, "content"), "--script", script, "--dump", dump, "--quiet"]
        if a.scene_file:
            cmd += ["--scene-file", a.scene_file]
        subprocess.run(cmd, check=True)
        data = json.load(open(dump))
    who = a.who.split(",")
    for dd in data["dumps"]:
        objs = {o["path"]: o for o in dd["objects"]}
        row = [f"{dd['label']:>7} t={dd['time']:6.2f}"]
        for w in who:
            o = objs.get(w)
            if not o:
                row.append(f"{w}: -")
                continue
            p = o["position"]
            comp = next((c for c in o["components"] if c["type"] in ("Player", "Enemy")), None)
            flags = ""
            if comp:
                fl = comp["fields"]
                flags = (f" m{fl.get('multiplier', 0):.2f} {'A' if fl.get('Onetime') else '-'}"
                         f"{'J' if fl.get('JumpCheck') else '-'}{'C' if fl.get('ClimbCheck') else '-'}"
                         f"{'W' if fl.get('LeftRight') else '-'}")
            row.append(f"{w.split('/')[-1]} ({p[0]:6.2f} {p[1]:6.2f} {p[2]:7.2f}){flags}")
        print("  ".join(row))
    log = data["final"]["log"]
    print("log lines:", len(log))


if __name__ == "__main__":
    main()
