#!/usr/bin/env python3
"""Fails when a file under src/platform/ names something of the game.

The engine knows nothing of the game: no component type the game registers, no scene object,
template, tag, animation controller, state or parameter named in content/ may appear in an engine
file (code or comment). The word list is derived, not kept by hand: the game's registered types
from src/ (outside src/platform/), the names in content/ JSON, and for each name its stem (a
"name:" prefix, a trailing "_1" or " 1" copy number). Words the engine registers itself
(Animator, Button...) and a few plain words that also happen to name something in content are
allowed.

usage: scripts/check_platform_names.py [repo root]     exit 0 clean, 1 with a list of findings
"""
import json
import pathlib
import re
import sys

# Plain words that content also uses as object names or states; they mean the same generic thing
# in the engine (a UI "Text", a humanoid "Run" pose, the anatomy of a humanoid rig).
ALLOWED = {
    # the engine's own icon names and particle kinds, and plain words
    "Block", "chest", "Confetti", "key", "Ring", "show",
    "Arch", "Air", "Amount", "Background", "Box", "Caption", "Climb", "Continue", "Edge", "Frame",
    "FX", "Glow", "Icon", "Idle", "Image", "Jump", "Key", "Labels", "Left", "Look", "Mark", "Model",
    "Move", "Name", "New", "Open", "Place", "Placeholder", "Progress", "Right", "Run", "Shadow",
    "Slide", "Slot", "Stage", "Swatch", "Test", "Text", "jump", "land",
}
# Keys whose string values (or lists of strings) name something in content.
NAME_KEYS = {"name", "tag", "template", "type", "controller", "defaultState", "to", "from",
             "bools", "floats", "triggers", "when", "state"}
REGISTER = re.compile(r'registerType<\s*[\w:]+\s*>\(\s*"([^"]+)"')
SOURCE_EXT = {".h", ".hpp", ".cpp", ".cc", ".glsl", ".vert", ".frag", ".txt", ".cmake"}


def content_names(root):
    names = set()

    def walk(x, key=None):
        if isinstance(x, dict):
            for k, v in x.items():
                walk(v, k)
        elif isinstance(x, list):
            for v in x:
                walk(v, key)
        elif isinstance(x, str) and key in NAME_KEYS:
            names.add(x.lstrip("!"))

    for f in sorted((root / "content").rglob("*.json")):
        walk(json.loads(f.read_text(encoding="utf-8")))
    return names


def registered(root, platform):
    out = set()
    for f in (root / "src").rglob("*.cpp"):
        if (f.is_relative_to(root / "src" / "platform")) == platform:
            out.update(REGISTER.findall(f.read_text(encoding="utf-8")))
    return out


def stems(name):
    out = {name}
    if ":" in name:
        out.add(name.split(":", 1)[0] + ":")
    m = re.match(r"^(.*?)[_ ]\d+$", name)
    if m:
        out.add(m.group(1))
    return out


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    words = set()
    for n in content_names(root) | registered(root, platform=False):
        words |= stems(n)
    words -= registered(root, platform=True)
    words -= ALLOWED
    words = {w for w in words if len(w) >= 2}
    # One pattern: a word stands alone when no identifier character touches it.
    alt = "|".join(re.escape(w) for w in sorted(words, key=len, reverse=True))
    pattern = re.compile(r"(?<![A-Za-z0-9_])(?:" + alt + r")(?![A-Za-z0-9_])")
    findings = []
    for f in sorted((root / "src" / "platform").rglob("*")):
        if not f.is_file() or f.suffix not in SOURCE_EXT:
            continue
        for i, line in enumerate(f.read_text(encoding="utf-8").splitlines(), 1):
            for m in pattern.finditer(line):
                findings.append(f"{f.relative_to(root)}:{i}: names '{m.group(0)}' of the game: {line.strip()}")
    for line in findings:
        print(line)
    if findings:
        print(f"check_platform_names: {len(findings)} game name(s) in src/platform/; move them to "
              "src/presentation/ (registered at start-up) or allow a generic word in this script")
        return 1
    print(f"check_platform_names: src/platform/ names nothing of the game ({len(words)} words checked)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
