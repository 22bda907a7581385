#!/usr/bin/python3
"""Regenerates every asset under res/ from the recipes in this folder, byte for byte the same each run."""
import hashlib
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SYSTEM_PYTHON = "/usr/bin/python3"


def ensure_python():
    """The recipes need Debian's python3-pil, -numpy, -cairo and -fonttools: re-run under it if needed."""
    try:
        import cairo, numpy, PIL, fontTools  # noqa: F401
    except ImportError:
        if os.path.realpath(sys.executable) != os.path.realpath(SYSTEM_PYTHON) and os.path.exists(SYSTEM_PYTHON):
            os.execv(SYSTEM_PYTHON, [SYSTEM_PYTHON] + sys.argv)
        raise SystemExit("needs python3-pil python3-numpy python3-cairo python3-fonttools (scripts/deps.sh --assets)")


def write_manifest(res):
    """res/manifest.json: every generated file with its size and SHA-256."""
    files = []
    for base, _, names in os.walk(res):
        for n in names:
            rel = os.path.relpath(os.path.join(base, n), res)
            if rel != "manifest.json":
                files.append(rel)
    entries = []
    for rel in sorted(files):
        data = open(os.path.join(res, rel), "rb").read()
        entries.append({"file": rel, "bytes": len(data), "sha256": hashlib.sha256(data).hexdigest()})
    with open(os.path.join(res, "manifest.json"), "w") as f:
        json.dump({"files": entries}, f, indent=1)
        f.write("\n")
    return entries


def main():
    ensure_python()
    sys.path.insert(0, HERE)
    import effects, fonts, scene_game, screens_front, sounds, tiles
    res = os.path.join(ROOT, "res") if len(sys.argv) < 2 else os.path.abspath(sys.argv[1])
    steps = [("tiles", tiles.build), ("game screen", scene_game.build), ("front screens", screens_front.build),
             ("effects", effects.build), ("fonts", fonts.build), ("sounds", sounds.build)]
    for label, step in steps:
        print(f"building {label}", flush=True)
        step(res)
    entries = write_manifest(res)
    total = sum(e["bytes"] for e in entries)
    print(f"{len(entries)} files, {total / 1e6:.2f} MB in {res}")


if __name__ == "__main__":
    main()
