#!/usr/bin/python3
"""Regenerates every asset under res/ from the recipes in this folder, byte for byte the same each run.

    build.py [RES]                       every asset into RES (default: the repository's res/)
    build.py --double-density OUT        only the pictures, at twice the design density, into OUT
                                         (OUT/NAME is RES/NAME drawn at two pixels per design unit)
"""
import hashlib
import json
import os
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SYSTEM_PYTHON = "/usr/bin/python3"
PICTURE_MODULES = ["cairo", "numpy", "PIL"]
ALL_MODULES = PICTURE_MODULES + ["fontTools"]


def ensure_python(modules):
    """The recipes need Debian's python3 modules: re-run under the system Python if this one lacks them."""
    try:
        for m in modules:
            __import__(m)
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


def picture_steps():
    import effects, scene_game, screens_front, tiles
    return [("tiles", tiles.build), ("game screen", scene_game.build), ("front screens", screens_front.build),
            ("effects", effects.build)]


def build_all(res):
    import fonts, sounds
    for label, step in picture_steps() + [("fonts", fonts.build), ("sounds", sounds.build)]:
        print(f"building {label}", flush=True)
        step(res)
    return write_manifest(res)


def build_double_density(out):
    """Every picture again at two pixels per design unit, under the same relative names, with a
    manifest of its own; the layouts the steps also write are those of the 1x run and are dropped."""
    import paint
    paint.DENSITY = 2
    shutil.rmtree(out, ignore_errors=True)
    with tempfile.TemporaryDirectory() as tmp:
        for label, step in picture_steps():
            print(f"building {label} at double density", flush=True)
            step(tmp)
        for base, _, names in os.walk(tmp):
            for n in names:
                if n.endswith(".png"):
                    rel = os.path.relpath(os.path.join(base, n), tmp)
                    os.makedirs(os.path.dirname(os.path.join(out, rel)), exist_ok=True)
                    shutil.move(os.path.join(tmp, rel), os.path.join(out, rel))
    return write_manifest(out)


def main():
    args = sys.argv[1:]
    double = "--double-density" in args
    if double:
        args.remove("--double-density")
    if len(args) > 1 or (double and not args) or any(a.startswith("-") for a in args):
        raise SystemExit(__doc__)
    ensure_python(PICTURE_MODULES if double else ALL_MODULES)
    sys.path.insert(0, HERE)
    if double:
        out = os.path.abspath(args[0])
        entries = build_double_density(out)
    else:
        out = os.path.abspath(args[0]) if args else os.path.join(ROOT, "res")
        entries = build_all(out)
    total = sum(e["bytes"] for e in entries)
    print(f"{len(entries)} files, {total / 1e6:.2f} MB in {out}")


if __name__ == "__main__":
    main()
