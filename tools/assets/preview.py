#!/usr/bin/python3
"""Renders a layout file to a PNG the way the game draws it, for looking at layouts without the game.

usage: preview.py RES LAYOUT.csb OUT.png [--show NAME ...] [--width W] [--frame N]"""
import argparse
import json
import os

from PIL import Image, ImageFont, ImageDraw


def load(res, name):
    return Image.open(os.path.join(res, name)).convert("RGBA")


def text_image(res, d):
    size = int(round(d.get("fontSize", 24)))
    font = ImageFont.truetype(os.path.join(res, d.get("font", "FZJZJT.ttf")), size)
    s = d.get("text", "")
    asc, desc = font.getmetrics()
    w = int(font.getlength(s)) + 2
    outline = d.get("outline")
    ow = int(outline[4]) if outline else 0
    img = Image.new("RGBA", (w + 2 * ow, asc + desc + 2 * ow), (0, 0, 0, 0))
    fill = tuple(d.get("textColor", [255, 255, 255, 255]))
    draw = ImageDraw.Draw(img)
    if outline:
        draw.text((ow, ow), s, font=font, fill=fill, stroke_width=ow, stroke_fill=tuple(outline[:4]))
    else:
        draw.text((0, 0), s, font=font, fill=fill)
    return img


def apply_timeline(root, tl, frame):
    """Sets each tracked property to its value at the given frame (linear between keys)."""
    by_name = {}

    def index(n):
        by_name.setdefault(n.get("name", ""), n)
        for c in n.get("children", []):
            index(c)
    index(root)
    for tr in tl.get("tracks", []):
        n = root if tr["node"] == "" else by_name.get(tr["node"])
        keys = tr["keys"]
        prev = keys[0]
        nxt = None
        for k in keys:
            if k["frame"] <= frame:
                prev = k
            elif nxt is None:
                nxt = k
        prop = tr["property"]
        if prop == "picture":
            n["picture"] = prev["picture"]
            continue
        v = prev["value"]
        if nxt and prop != "visible" and nxt.get("ease") != "step" and frame > prev["frame"]:
            t = (frame - prev["frame"]) / (nxt["frame"] - prev["frame"])
            e = nxt.get("ease", "linear")
            t = t ** 4 if e == "quarticIn" else 1 - (1 - t) ** 4 if e == "quarticOut" else t
            v = [a + (b - a) * t for a, b in zip(prev["value"], nxt["value"])]
        if prop == "visible":
            n["visible"] = bool(v[0])
        elif prop == "opacity":
            n["opacity"] = v[0]
        elif prop == "rotation":
            n["rotation"] = v[0]
        else:
            n[prop] = v


def draw_node(canvas, res, d, ox, oy, sx, sy, opacity, show, origin_h):
    name = d.get("name", "")
    if not d.get("visible", True) and name not in show:
        return
    kind = d.get("type", "node")
    img = None
    if kind == "sprite":
        img = load(res, d["picture"])
    elif kind == "button":
        img = load(res, d["normal"])
    elif kind == "text":
        img = text_image(res, d)
    if img is not None:
        w, h = img.size
        default_anchor = [0.5, 0.5]
    else:
        w, h = d.get("size", [0, 0])
        default_anchor = [0, 0]
    ax, ay = d.get("anchor", default_anchor)
    scale = d.get("scale", 1)
    nsx, nsy = (scale, scale) if not isinstance(scale, list) else scale
    px, py = d.get("position", [0, 0])
    # world position of this node's lower-left content corner
    wx = ox + px * sx - ax * w * sx * nsx
    wy = oy + py * sy - ay * h * sy * nsy
    op = opacity * d.get("opacity", 255) / 255
    tsx, tsy = sx * nsx, sy * nsy
    if img is not None and tsx > 0 and tsy > 0:
        tw, th = max(1, int(round(w * tsx))), max(1, int(round(h * tsy)))
        im = img.resize((tw, th), Image.BILINEAR) if (tw, th) != img.size else img
        rot = d.get("rotation", 0)
        cx, cy = wx + tw / 2, wy + th / 2
        if rot:
            im = im.rotate(-rot, expand=True, resample=Image.BICUBIC)
        col = d.get("color")
        if col or op < 1:
            r, g, b, a = im.split()
            if col:
                r = r.point(lambda v, k=col[0]: v * k // 255)
                g = g.point(lambda v, k=col[1]: v * k // 255)
                b = b.point(lambda v, k=col[2]: v * k // 255)
            a = a.point(lambda v: int(v * op))
            im = Image.merge("RGBA", (r, g, b, a))
        x0 = int(round(cx - im.size[0] / 2))
        y0 = int(round(origin_h - (cy + im.size[1] / 2)))
        canvas.alpha_composite(im, (x0, y0)) if 0 <= x0 and 0 <= y0 and x0 + im.size[0] <= canvas.size[0] \
            and y0 + im.size[1] <= canvas.size[1] else paste_clipped(canvas, im, x0, y0)
    kids = sorted(enumerate(d.get("children", [])), key=lambda kv: (kv[1].get("z", 0), kv[0]))
    for _, c in kids:
        draw_node(canvas, res, c, wx, wy, tsx, tsy, op, show, origin_h)


def paste_clipped(canvas, im, x0, y0):
    layer = Image.new("RGBA", canvas.size, (0, 0, 0, 0))
    layer.paste(im, (x0, y0), im)
    canvas.alpha_composite(layer)


def render(res, layout_path, show=(), width=750, frame=None, background=(20, 20, 20, 255)):
    doc = json.load(open(layout_path, encoding="utf-8"))
    if frame is not None and "timeline" in doc:
        apply_timeline(doc["root"], doc["timeline"], frame)
    canvas = Image.new("RGBA", (width, 1334), background)
    draw_node(canvas, res, doc["root"], (width - 750) / 2, 0, 1, 1, 1, set(show), 1334)
    return canvas


if __name__ == "__main__":
    ap = argparse.ArgumentParser()
    ap.add_argument("res")
    ap.add_argument("layout")
    ap.add_argument("out")
    ap.add_argument("--show", nargs="*", default=[])
    ap.add_argument("--width", type=int, default=750)
    ap.add_argument("--frame", type=int)
    a = ap.parse_args()
    render(a.res, a.layout, a.show, a.width, a.frame).convert("RGB").save(a.out)
