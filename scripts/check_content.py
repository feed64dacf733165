#!/usr/bin/env python3
"""Checks the shipped content: regenerating it with scripts/content/make_content.py gives the files
in content/ byte for byte, and every scene and template file there passes docs/scene.schema.json.
Prints what differs or fails and exits 1 if anything does.

  python3 scripts/check_content.py"""
import filecmp
import glob
import json
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))


def content_files(root):
    base = os.path.join(root, "content")
    return sorted(os.path.relpath(p, base) for p in glob.glob(os.path.join(base, "**", "*.json"), recursive=True))


def regenerated_differences():
    """Runs the generator on a copy of the tree, so the checkout is never touched."""
    with tempfile.TemporaryDirectory() as tmp:
        shutil.copytree(os.path.join(ROOT, "scripts", "content"), os.path.join(tmp, "scripts", "content"),
                        ignore=shutil.ignore_patterns("__pycache__"))
        os.makedirs(os.path.join(tmp, "content"))
        run = subprocess.run([sys.executable, os.path.join(tmp, "scripts", "content", "make_content.py")],
                             capture_output=True, text=True)
        if run.returncode != 0:
            return [f"make_content.py failed ({run.returncode}): {run.stderr.strip()}"]
        shipped, made = set(content_files(ROOT)), set(content_files(tmp))
        out = [f"content/{f}: shipped but not generated" for f in sorted(shipped - made)]
        out += [f"content/{f}: generated but not shipped" for f in sorted(made - shipped)]
        for f in sorted(shipped & made):
            if not filecmp.cmp(os.path.join(ROOT, "content", f), os.path.join(tmp, "content", f), shallow=False):
                out.append(f"content/{f}: differs from what make_content.py writes (run it and commit)")
        return out


def schema_failures():
    try:
        import jsonschema
    except ImportError:
        return ["python3-jsonschema is missing (bash scripts/setup.sh installs it)"]
    with open(os.path.join(ROOT, "docs", "scene.schema.json"), encoding="utf-8") as f:
        schema = json.load(f)
    validator = jsonschema.Draft202012Validator(schema)
    out = []
    for rel in content_files(ROOT):
        with open(os.path.join(ROOT, "content", rel), encoding="utf-8") as f:
            data = json.load(f)
        for e in sorted(validator.iter_errors(data), key=lambda e: list(e.absolute_path))[:10]:
            where = "/".join(str(p) for p in e.absolute_path) or "(top)"
            out.append(f"content/{rel}: {where}: {e.message[:200]}")
    return out


def main():
    problems = regenerated_differences() + schema_failures()
    for p in problems:
        print(p)
    if problems:
        print(f"check_content: {len(problems)} problem(s)")
        return 1
    print(f"check_content: {len(content_files(ROOT))} content files regenerate unchanged and pass the schema")
    return 0


if __name__ == "__main__":
    sys.exit(main())
