"""Builders for layout files (.csb): node dictionaries in the lantilo-layout JSON format."""
import json
import os

FONT_SC, FONT_TC = "FZJZJT.ttf", "FZJZFW.ttf"
SCREEN_W, SCREEN_H = 750, 1334


def font_for(lang):
    return FONT_TC if lang == "TW" else FONT_SC


def _common(d, name, pos, visible, anchor, scale, rotation, opacity, z, color, children):
    if name:
        d["name"] = name
    if pos is not None:
        d["position"] = [round(float(pos[0]), 2), round(float(pos[1]), 2)]
    if anchor is not None:
        d["anchor"] = [float(anchor[0]), float(anchor[1])]
    if scale is not None:
        d["scale"] = scale if not isinstance(scale, (list, tuple)) else [float(scale[0]), float(scale[1])]
    if rotation:
        d["rotation"] = rotation
    if opacity is not None:
        d["opacity"] = opacity
    if z:
        d["z"] = z
    if color is not None:
        d["color"] = list(color)
    if not visible:
        d["visible"] = False
    if children:
        d["children"] = list(children)
    return d


def node(name="", pos=(0, 0), size=None, children=(), visible=True, anchor=None, scale=None,
         rotation=0, opacity=None, z=0, color=None):
    d = {"type": "node"}
    if size is not None:
        d["size"] = [size[0], size[1]]
    return _common(d, name, pos, visible, anchor, scale, rotation, opacity, z, color, children)


def sprite(name, picture, pos, children=(), visible=True, anchor=None, scale=None, rotation=0,
           opacity=None, z=0, color=None):
    d = {"type": "sprite", "picture": picture}
    return _common(d, name, pos, visible, anchor, scale, rotation, opacity, z, color, children)


def button(name, pictures, pos, children=(), visible=True, anchor=None, scale=None, z=0, enabled=True):
    d = {"type": "button", "normal": pictures["normal"]}
    if "pressed" in pictures:
        d["pressed"] = pictures["pressed"]
    if "disabled" in pictures:
        d["disabled"] = pictures["disabled"]
    if not enabled:
        d["enabled"] = False
    return _common(d, name, pos, visible, anchor, scale, 0, None, z, None, children)


def text(name, s, pos, lang="EN", size=24, color=(255, 255, 255, 255), outline=None, anchor=None,
         visible=True, z=0):
    d = {"type": "text", "text": s, "font": font_for(lang), "fontSize": size, "textColor": list(color)}
    if outline:
        d["outline"] = list(outline)
    return _common(d, name, pos, visible, anchor, None, 0, None, z, None, ())


def shade_button(name="shade"):
    """A full-screen translucent dark button: dims what lies behind and swallows its touches."""
    return button(name, {"normal": "Public/shade.png"}, (SCREEN_W / 2, SCREEN_H / 2), scale=[600.0, 420.0])


def write(path, root, timeline=None):
    doc = {"format": "lantilo-layout", "version": 1, "root": root}
    if timeline:
        doc["timeline"] = timeline
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(doc, f, ensure_ascii=False, indent=1)
        f.write("\n")


def screen_root(children):
    return node("root", (0, 0), size=(SCREEN_W, SCREEN_H), children=children)


def key(frame, value=None, ease=None, picture=None):
    k = {"frame": frame}
    if picture is not None:
        k["picture"] = picture
    else:
        k["value"] = list(value) if isinstance(value, (list, tuple)) else [value]
    if ease:
        k["ease"] = ease
    return k


def track(node_name, prop, keys):
    return {"node": node_name, "property": prop, "keys": keys}


def timeline(duration, tracks, fps=60, loop_start=0):
    return {"fps": fps, "duration": duration, "loopStart": loop_start, "tracks": tracks}
