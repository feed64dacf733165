#!/usr/bin/env python3
"""Checks the include direction of src/: the engine includes no game header, and each game folder
includes only the folders it may use. Prints every offending include and exits 1 if there is one.

  python3 scripts/check_includes.py"""
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
SRC = os.path.join(ROOT, "src")

# Folder of src/ -> the folders of src/ (and top-level headers) its files may include.
# "platform" may include only itself; every game folder may include platform, prefkeys and
# GameTypes.h besides what it lists.
GAME_BASE = {"platform", "prefkeys", "GameTypes.h"}
ALLOWED = {
    "platform": {"platform"},
    "prefkeys": {"platform", "prefkeys"},
    "runner": GAME_BASE | {"runner"},
    "racers": GAME_BASE | {"racers", "runner"},
    "progress": GAME_BASE | {"progress", "runner"},
    "race": GAME_BASE | {"race", "runner", "racers", "progress", "host", "scene"},
    "host": GAME_BASE | {"host"},
    "scene": GAME_BASE | {"scene"},
    # The game's looks, registered with the engine at start: it may know every game folder.
    "presentation": GAME_BASE | {"presentation", "runner", "racers", "progress", "race", "host", "scene"},
    "": GAME_BASE,  # GameTypes.cpp and other files at the top of src/
}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def folder_of(rel):
    parts = rel.split("/")
    return parts[0] if len(parts) > 1 else ""


def target_of(inc):
    return inc.split("/")[0] if "/" in inc else inc


def main():
    problems = []
    for dirpath, _, files in os.walk(SRC):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(dirpath, name)
            rel = os.path.relpath(path, SRC).replace(os.sep, "/")
            here = folder_of(rel)
            allowed = ALLOWED.get(here)
            if allowed is None:
                problems.append(f"src/{rel}: folder '{here}' has no entry in scripts/check_includes.py")
                continue
            text = open(path, encoding="utf-8").read()
            for m in INCLUDE.finditer(text):
                inc = m.group(1)
                if target_of(inc) not in allowed:
                    line = text.count("\n", 0, m.start()) + 1
                    problems.append(f"src/{rel}:{line}: includes \"{inc}\" ('{here or 'src'}' may not use "
                                    f"'{target_of(inc)}')")
    for p in problems:
        print(p)
    if problems:
        print(f"check_includes: {len(problems)} include(s) against the direction")
        return 1
    print("check_includes: include direction holds")
    return 0


if __name__ == "__main__":
    sys.exit(main())
