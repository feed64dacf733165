#!/usr/bin/python3
"""Cuts the UI font to the characters the game can show, for the browser build.

The characters: printable ASCII, every character of every string in the content (scenes and
templates), and every non-ASCII character in the game's and the platform's sources (texts written
in code). The whole CJK font is about 5 MB; the game uses a few hundred of its glyphs.

    web_font.py --content DIR --out FILE [--font FILE] [--sources DIR...]
"""
import argparse
import json
import os
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def strings(node, out):
    if isinstance(node, str):
        out.update(node)
    elif isinstance(node, list):
        for v in node:
            strings(v, out)
    elif isinstance(node, dict):
        for k, v in node.items():
            strings(v, out)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--content", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--font", default="/usr/share/fonts/truetype/wqy/wqy-microhei.ttc")
    ap.add_argument("--sources", nargs="*", default=[os.path.join(ROOT, d) for d in ("src", "app")])
    a = ap.parse_args()

    chars = set(chr(c) for c in range(0x20, 0x7F))
    for base, _, files in os.walk(a.content):
        for f in files:
            if f.endswith(".json"):
                with open(os.path.join(base, f), encoding="utf-8") as fh:
                    strings(json.load(fh), chars)
    for src in a.sources:
        for base, _, files in os.walk(src):
            for f in files:
                if f.endswith((".cpp", ".h")):
                    with open(os.path.join(base, f), encoding="utf-8", errors="replace") as fh:
                        chars.update(c for c in fh.read() if ord(c) > 0x7F and c != "\ufffd")
    chars = {c for c in chars if 0x20 <= ord(c) <= 0xFFFF}

    font = TTFont(a.font, fontNumber=0, lazy=False)
    opts = subset.Options()
    opts.layout_features = []  # ImGui reads only the outlines and the advance widths
    opts.hinting = False
    opts.name_IDs = [1, 2]
    opts.notdef_outline = True
    s = subset.Subsetter(opts)
    s.populate(unicodes=[ord(c) for c in chars])
    s.subset(font)
    os.makedirs(os.path.dirname(os.path.abspath(a.out)), exist_ok=True)
    font.save(a.out)
    print(f"web_font: {len(chars)} characters, {os.path.getsize(a.out)} bytes -> {a.out}")


if __name__ == "__main__":
    sys.exit(main())
