#!/usr/bin/python3
"""Checks every asset under res/: names the game uses exist, pictures decode, layouts hold their nodes,
fonts cover the texts, sounds decode with sane levels, and the manifest matches the files."""
import hashlib
import json
import os
import re
import subprocess
import sys
import tempfile
import unittest
import wave

import numpy as np
from fontTools.ttLib import TTFont
from PIL import Image

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
RES = os.path.join(ROOT, "res")
sys.path.insert(0, os.path.join(ROOT, "tools", "assets"))
import texts  # noqa: E402  the words the generator draws into the pictures
CODE_DIRS = ["app", "screens", "animation", "board", "platform"]
LANGS = ["EN", "CN", "TW"]
NODE_TYPES = {"node", "sprite", "button", "text"}
TRACK_PROPS = {"position": 2, "scale": 2, "rotation": 1, "opacity": 1, "visible": 1}


def manifest_files():
    with open(os.path.join(RES, "manifest.json")) as f:
        return json.load(f)["files"]


def load_layout(name):
    with open(os.path.join(RES, name), encoding="utf-8") as f:
        return json.load(f)


def walk(node, depth=0):
    yield node, depth
    for c in node.get("children", []):
        yield from walk(c, depth + 1)


def find(node, name):
    for n, _ in walk(node):
        if n.get("name") == name:
            return n
    return None


def code_literals():
    """Every string literal of the game's C++ sources."""
    found = []
    for d in CODE_DIRS:
        for base, _, names in os.walk(os.path.join(ROOT, d)):
            for n in names:
                if n.endswith((".cpp", ".h")):
                    with open(os.path.join(base, n), encoding="utf-8", errors="replace") as f:
                        found += re.findall(r'"((?:[^"\\\n]|\\.)*)"', f.read())
    return found


def picture(name):
    """A picture loaded fully and its file closed."""
    with Image.open(os.path.join(RES, name)) as im:
        im.load()
        return im.copy()


def decode_mp3(name):
    """Decoded samples (mono mix, floats) and sample rate of one MP3, through lame."""
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "out.wav")
        subprocess.run(["lame", "--quiet", "--decode", os.path.join(RES, name), out], check=True)
        with wave.open(out) as w:
            data = np.frombuffer(w.readframes(w.getnframes()), "<i2").astype(np.float64) / 32768
            return data.reshape(-1, w.getnchannels()).mean(axis=1), w.getframerate(), w.getnchannels()


GAME_LAYOUTS = {
    "SceneGame/SceneGame.csb": ["bgBoard", "starPanel", "btnPause", "btnDice", "btnHammer", "layerContinue",
                                "layerExit"] + [b + l for l in LANGS for b in ("stage", "target", "textOver")],
    "SceneMain/SceneMain.csb": ["btnStart", "btnVideo", "btnSet", "btnRank", "btnShare", "animLight",
                                "layerNewSure"] + [b + l for l in LANGS for b in ("logo", "btnContinue")],
    "SceneMain/LayerVideoFinish.csb": ["bgBar"],
    "ScenePause/ScenePause.csb": ["btnClose", "btnHome", "btnTip", "btnMusicOn", "btnMusicOff", "btnDouble1",
                                  "btnDouble2", "btnRate"],
}
for _l in LANGS:
    GAME_LAYOUTS[f"ScenePause/LayerTip/{_l}/LayerTip.csb"] = ["bg_instruction"]
    GAME_LAYOUTS[f"LayerDailyBonus/{_l}/LayerDailyBonus.csb"] = ["btnGet"]

# Nodes the game finds inside another node: (layout, container, children).
NESTED = [
    ("SceneGame/SceneGame.csb", "layerContinue",
     ["btnClose"] + [b + l for l in LANGS for b in ("retryText", "continueText", "btnRetry", "btnFree")]),
    ("SceneGame/SceneGame.csb", "layerExit", ["btnOk", "btnClose"] + ["text2" + l for l in LANGS]),
    ("SceneMain/SceneMain.csb", "layerNewSure", ["btnOk", "btnClose"] + ["text" + l for l in LANGS]),
    ("SceneMain/LayerVideoFinish.csb", "bgBar", ["btnOk"]),
] + [(f"ScenePause/LayerTip/{l}/LayerTip.csb", "bg_instruction", ["btnOk"]) for l in LANGS]

# Nodes that must start hidden: the game shows them when it needs them.
HIDDEN = {
    "SceneGame/SceneGame.csb": ["layerContinue", "layerExit"] + [
        b + l for l in LANGS for b in ("stage", "target", "textOver", "retryText", "continueText", "text2",
                                       "btnRetry", "btnFree")],
    "SceneMain/SceneMain.csb": ["layerNewSure"] + [b + l for l in LANGS for b in ("logo", "btnContinue", "text")],
    "ScenePause/ScenePause.csb": ["btnMusicOn", "btnMusicOff", "btnDouble1", "btnDouble2"],
}

TIMELINES = {
    # name: (loops, longest length in seconds)
    "mahjongclear_Animation/mahjongclear_Animation.csb": (False, 0.5),
    "flashbomb_Animation/flashbomb_Animation.csb": (False, 1.5),
    "hammer_Animation/hammer_Animation.csb": (True, 3.0),
    "Btnlight/animLight.csb": (True, 4.0),
}

PICTURES = (["SceneGame/mj%d.png" % k for k in range(5)] +
            ["SceneGame/MJ_line.png", "space.png", "loading.png", "ScenePause/LayerStore/Public/star0.png",
             "LayerDailyBonus/Public/daydice.png"] +
            [f"SceneGame/{p}{l}.png" for l in LANGS for p in ("goodtext", "cooltext", "greattext", "passtext")])

SOUNDS = ["Music/%s.mp3" % n for n in ("btn", "clear", "fire1", "fire2", "fire3", "landing", "applause",
                                      "applause1", "cheers")]


# Colour science for the tile checks: sRGB <-> linear light, CIELAB (D65) and the Machado, Oliveira and
# Fernandes (2009) full-severity matrices, applied in linear RGB, for simulated colour blindness.
VISIONS = {
    "normal": np.eye(3),
    "protanopia": np.array([[0.152286, 1.052583, -0.204868], [0.114503, 0.786281, 0.099216],
                            [-0.003882, -0.048116, 1.051998]]),
    "deuteranopia": np.array([[0.367322, 0.860646, -0.227968], [0.280085, 0.672501, 0.047413],
                              [-0.011820, 0.042940, 0.968881]]),
    "tritanopia": np.array([[1.255528, -0.076749, -0.178779], [-0.078411, 0.930809, 0.147602],
                            [0.004733, 0.691367, 0.303900]]),
}
RGB_TO_XYZ = np.array([[0.4124564, 0.3575761, 0.1804375], [0.2126729, 0.7151522, 0.0721750],
                       [0.0193339, 0.1191920, 0.9503041]])
D65 = np.array([0.95047, 1.0, 1.08883])
MIN_KIND_DELTA_E = 20.0
TILE_KINDS = 5


def to_linear(srgb8):
    s = np.asarray(srgb8, dtype=np.float64) / 255.0
    return np.where(s <= 0.04045, s / 12.92, ((s + 0.055) / 1.055) ** 2.4)


def lab(linear_rgb):
    t = (RGB_TO_XYZ @ linear_rgb) / D65
    f = np.where(t > (6 / 29) ** 3, np.cbrt(t), t / (3 * (6 / 29) ** 2) + 4 / 29)
    return np.array([116 * f[1] - 16, 500 * (f[0] - f[1]), 200 * (f[1] - f[2])])


def luminance(linear_rgb):
    return float(np.dot([0.2126, 0.7152, 0.0722], linear_rgb))


def contrast(lum_a, lum_b):
    hi, lo = max(lum_a, lum_b), min(lum_a, lum_b)
    return (hi + 0.05) / (lo + 0.05)


def seen(linear_pixels, vision):
    """Linear RGB pixels (..., 3) as the given vision sees them."""
    return np.clip(linear_pixels @ VISIONS[vision].T, 0, 1)


def layout_sprite(layout, name):
    return next(n for n, _ in walk(load_layout(layout)["root"]) if n.get("name") == name)


def board_felt():
    """Mean linear colour of the felt behind the tiles: the board frame's play area over the felt."""
    felt_node = layout_sprite("SceneGame/SceneGame.csb", "bg")
    frame_node = layout_sprite("SceneGame/SceneGame.csb", "boardFrame")
    felt = np.asarray(picture(felt_node["picture"]).convert("RGBA")).astype(np.float64)
    frame = np.asarray(picture(frame_node["picture"]).convert("RGBA")).astype(np.float64)
    fh, fw = frame.shape[:2]
    # pictures are centred on their positions; rows count down from the top of the screen
    def top_left(node, h, w):
        x, y = node["position"]
        return int(round(1334 - y - h / 2)), int(round(x - w / 2))
    ft, fl = top_left(frame_node, fh, fw)
    bt, bl = top_left(felt_node, *felt.shape[:2])
    under = felt[ft - bt:ft - bt + fh, fl - bl:fl - bl + fw]
    alpha = frame[..., 3:4] / 255
    seen_px = to_linear(frame[..., :3]) * alpha + to_linear(under[..., :3]) * (1 - alpha)
    # the tiles' area: x 25-725, y 122.75-1002.75 of the screen
    rows = slice(int(1334 - 1002.75) - ft, int(1334 - 122.75) - ft)
    cols = slice(25 - fl, 725 - fl)
    return seen_px[rows, cols].reshape(-1, 3).mean(axis=0)


def tile_on_felt(kind, felt):
    """Linear pixels of a tile picture composited on the felt colour."""
    rgba = np.asarray(picture(f"SceneGame/mj{kind}.png").convert("RGBA")).astype(np.float64)
    alpha = rgba[..., 3:4] / 255
    return to_linear(rgba[..., :3]) * alpha + felt * (1 - alpha)


def kind_colours():
    """Per vision: the felt's CIELAB colour and each kind's mean CIELAB colour on the felt."""
    felt = board_felt()
    tiles = [tile_on_felt(k, felt).reshape(-1, 3) for k in range(TILE_KINDS)]
    return {v: (lab(seen(felt, v)), [lab(seen(t, v).mean(axis=0)) for t in tiles]) for v in VISIONS}


def closest_kinds(colours):
    """Per vision: (ΔE76, kind a, kind b) of the two kinds whose mean colours are closest."""
    out = {}
    for v, (_, means) in colours.items():
        out[v] = min((float(np.linalg.norm(means[a] - means[b])), a, b)
                     for a in range(TILE_KINDS) for b in range(a + 1, TILE_KINDS))
    return out


class ManifestTest(unittest.TestCase):
    def test_manifest_matches_the_files(self):
        listed = {}
        for e in manifest_files():
            path = os.path.join(RES, e["file"])
            self.assertTrue(os.path.isfile(path), e["file"])
            with open(path, "rb") as f:
                data = f.read()
            self.assertEqual(len(data), e["bytes"], e["file"])
            self.assertEqual(hashlib.sha256(data).hexdigest(), e["sha256"], e["file"] + " changed: rebuild")
            listed[e["file"]] = e["bytes"]
        on_disk = set()
        for base, _, names in os.walk(RES):
            for n in names:
                on_disk.add(os.path.relpath(os.path.join(base, n), RES))
        self.assertEqual(on_disk - {"manifest.json"}, set(listed), "files under res/ not in the manifest")

    def test_repository_stays_small(self):
        entries = manifest_files()
        self.assertLess(sum(e["bytes"] for e in entries), 12_000_000)
        for e in entries:
            self.assertLess(e["bytes"], 1_000_000, e["file"])

    def test_every_name_in_the_code_exists(self):
        names = {e["file"] for e in manifest_files()}
        for lit in code_literals():
            if re.fullmatch(r"[A-Za-z0-9_/%]*[A-Za-z0-9_]\.(png|csb|mp3|ttf)", lit) and not lit.startswith("%"):
                if "%" in lit:
                    pattern = re.escape(lit).replace("%d", r"\d+").replace("%s", "[A-Za-z]+")
                    self.assertTrue(any(re.fullmatch(pattern, n) for n in names), lit)
                else:
                    self.assertIn(lit, names)
            elif re.fullmatch(r"(SceneGame|SceneMain|ScenePause|LayerDailyBonus|Music)/[A-Za-z0-9_]+", lit):
                self.assertTrue(any(n.startswith(lit) for n in names), f"no file begins with {lit}")

    def test_every_name_of_the_game_exists(self):
        names = {e["file"] for e in manifest_files()}
        expected = PICTURES + SOUNDS + list(GAME_LAYOUTS) + list(TIMELINES) + [
            "Music/bgMain.mp3", "FZJZJT.ttf", "FZJZFW.ttf"]
        self.assertEqual([n for n in expected if n not in names], [])


class PictureTest(unittest.TestCase):
    def test_every_picture_decodes(self):
        for e in manifest_files():
            if e["file"].endswith(".png"):
                im = picture(e["file"])
                self.assertGreater(im.size[0] * im.size[1], 0, e["file"])
                self.assertLessEqual(max(im.size), 1400, e["file"] + " is larger than any screen")

    def test_tiles_share_one_size_that_fits_ten_rows(self):
        sizes = {picture("SceneGame/mj%d.png" % k).size for k in range(5)}
        self.assertEqual(len(sizes), 1, sizes)
        w, h = sizes.pop()
        self.assertEqual(w, 70)
        # rows at 166.75 + row * h must stay under the header that begins near y = 1010
        self.assertLessEqual(166.75 + 9 * h + h / 2, 1010)
        self.assertGreaterEqual(166.75 - h / 2, 100)

    def test_tiles_differ_in_colour_and_shape(self):
        faces = []
        for k in range(5):
            im = np.asarray(picture("SceneGame/mj%d.png" % k).convert("RGB")).astype(float)
            faces.append(im[10:70, 10:60])
        for a in range(5):
            for b in range(a + 1, 5):
                diff = np.abs(faces[a] - faces[b]).mean()
                self.assertGreater(diff, 8, f"tiles {a} and {b} look alike")

    def test_kinds_differ_in_mean_colour_for_every_vision(self):
        closest = closest_kinds(kind_colours())
        weak = {v: c for v, c in closest.items() if c[0] < MIN_KIND_DELTA_E}
        self.assertEqual(weak, {}, f"closest pairs (ΔE76, kind, kind): {closest}")

    def test_every_kind_stands_out_from_the_felt(self):
        # a blinking or pulsing tile swaps its own colours with the felt's: that change must show
        for v, (felt, means) in kind_colours().items():
            for k, m in enumerate(means):
                self.assertGreaterEqual(float(np.linalg.norm(m - felt)), MIN_KIND_DELTA_E, f"{v}: kind {k}")

    def test_symbols_are_legible_and_distinct_in_shape(self):
        masks = []
        for k in range(TILE_KINDS):
            face = to_linear(np.asarray(picture(f"SceneGame/mj{k}.png").convert("RGB"))[8:70, 8:62])
            lum = face @ np.array([0.2126, 0.7152, 0.0722])
            # the face's own colour: the median along the edge of this area, where no symbol reaches
            edge = np.concatenate([lum[0], lum[-1], lum[:, 0], lum[:, -1]])
            ground = float(np.median(edge))
            ratio = (np.maximum(lum, ground) + 0.05) / (np.minimum(lum, ground) + 0.05)
            mask = ratio > 1.8
            self.assertGreater(mask.mean(), 0.08, f"kind {k}: symbol too small or too faint")
            self.assertGreaterEqual(float(np.median(ratio[mask])), 3.0, f"kind {k}: symbol contrast")
            masks.append(mask)
        # shape alone tells every two kinds apart: their symbol areas overlap by less than half
        for a in range(TILE_KINDS):
            for b in range(a + 1, TILE_KINDS):
                overlap = (masks[a] & masks[b]).sum() / (masks[a] | masks[b]).sum()
                self.assertLess(overlap, 0.5, f"kinds {a} and {b} have alike symbols")

    def test_selection_frame_shows_on_every_kind(self):
        felt = board_felt()
        frame = np.asarray(picture("SceneGame/MJ_line.png").convert("RGBA")).astype(np.float64)
        fh, fw = frame.shape[:2]
        for k in range(TILE_KINDS):
            tile = tile_on_felt(k, felt)
            th, tw = tile.shape[:2]
            # the frame's lower-left corner sits 2 units left of the tile's
            under = np.broadcast_to(felt, (fh, fw, 3)).copy()
            under[fh - th:, 2:2 + tw] = tile
            alpha = frame[..., 3:4] / 255
            framed = to_linear(frame[..., :3]) * alpha + under * (1 - alpha)
            lum = framed @ np.array([0.2126, 0.7152, 0.0722])
            face = luminance(tile[th // 2 - 20:th // 2 + 20, 14:20].reshape(-1, 3).mean(axis=0))
            felt_lum = luminance(felt)
            mid_row, mid_col = fh - th // 2, 2 + tw // 2
            # crossing each side from the felt to the face, some part of the frame contrasts 3 : 1
            # with both the face inside it and the felt outside it
            sides = {"left": lum[mid_row, :16], "right": lum[mid_row, -16:],
                     "top": lum[fh - th - 4:fh - th + 12, mid_col], "bottom": lum[-12:, mid_col]}
            for side, line in sides.items():
                best_face = max(contrast(p, face) for p in line)
                best_felt = max(contrast(p, felt_lum) for p in line)
                self.assertGreaterEqual(min(best_face, best_felt), 3.0, f"kind {k}, {side} side")

    def test_frame_outlines_a_tile_from_its_lower_left_corner(self):
        tile = picture("SceneGame/mj0.png").size
        frame = picture("SceneGame/MJ_line.png")
        self.assertEqual(frame.size[0], tile[0] + 4)
        self.assertGreaterEqual(frame.size[1], tile[1])
        alpha = np.asarray(frame.convert("RGBA"))[..., 3]
        h = frame.size[1]
        # drawn at x = -2: opaque gold on the tile's left and right edges, clear in its middle
        self.assertGreater(alpha[h // 2, 2:6].max(), 200)
        self.assertGreater(alpha[h // 2, -6:-2].max(), 200)
        self.assertLess(alpha[h // 2, tile[0] // 2], 10)

    def test_shield_picture_is_tiny_and_transparent(self):
        im = picture("space.png").convert("RGBA")
        self.assertLessEqual(max(im.size), 2)
        self.assertEqual(np.asarray(im)[..., 3].max(), 0)

    def test_firework_is_white_so_the_tint_shows(self):
        doc = load_layout("flashbomb_Animation/flashbomb_Animation.csb")
        for n, _ in walk(doc["root"]):
            if n.get("type") == "sprite":
                rgba = np.asarray(picture(n["picture"]).convert("RGBA")).astype(float)
                seen = rgba[rgba[..., 3] > 128][:, :3]
                self.assertGreater(seen.min(), 200, n["picture"])


DOUBLE_DENSITY = os.environ.get("LANTILO_DOUBLE_DENSITY_DIR")


def premultiplied(rgba):
    a = rgba[..., 3:4] / 255
    return np.concatenate([rgba[..., :3] * a, rgba[..., 3:]], axis=-1)


@unittest.skipUnless(DOUBLE_DENSITY, "LANTILO_DOUBLE_DENSITY_DIR names no built set of double-density pictures")
class DoubleDensityTest(unittest.TestCase):
    def test_its_manifest_matches_its_files(self):
        with open(os.path.join(DOUBLE_DENSITY, "manifest.json")) as f:
            entries = json.load(f)["files"]
        for e in entries:
            with open(os.path.join(DOUBLE_DENSITY, e["file"]), "rb") as f:
                self.assertEqual(hashlib.sha256(f.read()).hexdigest(), e["sha256"], e["file"])
        pictures = sorted(e["file"] for e in manifest_files() if e["file"].endswith(".png"))
        self.assertEqual(sorted(e["file"] for e in entries), pictures)

    def test_every_picture_has_a_twin_twice_its_size_that_looks_the_same(self):
        for e in manifest_files():
            if not e["file"].endswith(".png"):
                continue
            one = np.asarray(picture(e["file"]).convert("RGBA")).astype(np.float64)
            with Image.open(os.path.join(DOUBLE_DENSITY, e["file"])) as im:
                two = np.asarray(im.convert("RGBA")).astype(np.float64)
            h, w = one.shape[:2]
            self.assertEqual(two.shape[:2], (2 * h, 2 * w), e["file"])
            # averaged back to one pixel per unit, the twin is the same picture, not just its size
            down = premultiplied(two).reshape(h, 2, w, 2, 4).mean(axis=(1, 3))
            diff = np.abs(down - premultiplied(one))
            self.assertLess(diff.mean(), 1.0, e["file"])
            self.assertLess(diff.max(), 8.0, e["file"])
            if e["file"].startswith("SceneGame/mj"):
                # and the tiles are drawn at that density, with finer edges than their pixels doubled
                doubled = one.repeat(2, axis=0).repeat(2, axis=1)
                self.assertGreater(np.abs(two - doubled).mean(), 2.0, e["file"])


class LayoutTest(unittest.TestCase):
    def all_layouts(self):
        return [e["file"] for e in manifest_files() if e["file"].endswith(".csb")]

    def test_layouts_are_well_formed_and_their_files_exist(self):
        names = {e["file"] for e in manifest_files()}
        for name in self.all_layouts():
            doc = load_layout(name)
            self.assertEqual((doc["format"], doc["version"]), ("lantilo-layout", 1), name)
            for n, depth in walk(doc["root"]):
                self.assertIn(n.get("type", "node"), NODE_TYPES, name)
                self.assertLess(depth, 64)
                for field in ("picture", "normal", "pressed", "disabled"):
                    if field in n:
                        self.assertIn(n[field], names, f"{name}: {n.get('name')} {field}")
                if n.get("type") == "text":
                    self.assertIn(n["font"], ("FZJZJT.ttf", "FZJZFW.ttf"), name)
                    self.assertTrue(n["text"], f"{name}: empty text {n.get('name')}")

    def test_screen_layouts_hold_the_named_nodes(self):
        for name, wanted in GAME_LAYOUTS.items():
            root = load_layout(name)["root"]
            self.assertEqual([w for w in wanted if find(root, w) is None], [], name)
        for name, container, wanted in NESTED:
            box = find(load_layout(name)["root"], container)
            self.assertIsNotNone(box, f"{name}: {container}")
            self.assertEqual([w for w in wanted if find(box, w) is None], [], f"{name}: {container}")

    def test_nodes_shown_later_start_hidden(self):
        for name, hidden in HIDDEN.items():
            root = load_layout(name)["root"]
            shown = [h for h in hidden if find(root, h).get("visible", True)]
            self.assertEqual(shown, [], name)

    def test_buttons_have_pressed_pictures_and_language_nodes_use_their_font(self):
        for name in self.all_layouts():
            for n, _ in walk(load_layout(name)["root"]):
                if n.get("type") == "button" and not n["normal"].startswith("Public/shade"):
                    self.assertIn("pressed", n, f"{name}: {n.get('name')}")
        for name in ("SceneGame/SceneGame.csb", "ScenePause/LayerTip/TW/LayerTip.csb",
                     "LayerDailyBonus/TW/LayerDailyBonus.csb"):
            root = load_layout(name)["root"]
            tw_box = root if "/TW/" in name else None
            for n, _ in walk(root):
                if tw_box is None and n.get("name", "").endswith("TW"):
                    for m, _ in walk(n):
                        if m.get("type") == "text":
                            self.assertEqual(m["font"], "FZJZFW.ttf", f"{name}: {n['name']}")
                elif tw_box is not None and n.get("type") == "text":
                    self.assertEqual(n["font"], "FZJZFW.ttf", name)

    def test_daily_bonus_days_are_direct_children_with_pictures(self):
        for l in LANGS:
            root = load_layout(f"LayerDailyBonus/{l}/LayerDailyBonus.csb")["root"]
            direct = {c.get("name"): c for c in root["children"]}
            for k in range(7):
                for name in (f"day{k}", f"day{k}_select"):
                    self.assertIn(name, direct, l)
                    self.assertEqual(direct[name]["type"], "sprite", name)
            self.assertIn("btnGet", direct)
            # the check mark goes at (120, 190) of a selected day: inside its picture
            w, h = picture(direct["day0_select"]["picture"]).size
            self.assertTrue(120 < w and 190 < h, (w, h))

    def test_instructions_are_real_texts_in_each_language(self):
        for l, pattern in (("EN", r"[A-Za-z]{3,}"), ("CN", r"[\u4e00-\u9fff]{3,}"), ("TW", r"[\u4e00-\u9fff]{3,}")):
            root = load_layout(f"ScenePause/LayerTip/{l}/LayerTip.csb")["root"]
            texts = [n["text"] for n, _ in walk(find(root, "bg_instruction")) if n.get("type") == "text"]
            words = " ".join(texts)
            self.assertGreaterEqual(len(texts), 6, l)
            self.assertRegex(words, pattern)
            for needle in {"EN": ["Dice", "Hammer", "target"], "CN": ["骰子", "锤子", "目标"],
                           "TW": ["骰子", "錘子", "目標"]}[l]:
                self.assertIn(needle, words, l)

    def test_timelines_reach_a_last_frame_on_existing_nodes(self):
        for name, (loops, longest) in TIMELINES.items():
            doc = load_layout(name)
            tl = doc["timeline"]
            self.assertGreater(tl["duration"], 0, name)
            self.assertLessEqual(tl["duration"] / tl["fps"], longest, name)
            self.assertLessEqual(tl["loopStart"], tl["duration"])
            for tr in tl["tracks"]:
                if tr["node"]:
                    self.assertIsNotNone(find(doc["root"], tr["node"]), f"{name}: {tr['node']}")
                frames = [k["frame"] for k in tr["keys"]]
                self.assertEqual(frames, sorted(frames), f"{name}: {tr['node']}")
                self.assertLessEqual(max(frames), tl["duration"], f"{name}: {tr['node']}")
                for k in tr["keys"]:
                    if tr["property"] == "picture":
                        self.assertTrue(os.path.isfile(os.path.join(RES, k["picture"])), k["picture"])
                    else:
                        self.assertEqual(len(k["value"]), TRACK_PROPS[tr["property"]], name)
            # a looping timeline ends where it begins, so the wrap shows no jump
            if loops:
                for tr in tl["tracks"]:
                    first, last = tr["keys"][0], tr["keys"][-1]
                    if tr["property"] != "picture" and first["frame"] == tl["loopStart"]:
                        self.assertEqual(first["value"], last["value"], f"{name}: {tr['node']}")

    def test_main_menu_light_track_resolves_inside_the_light_node(self):
        light = load_layout("Btnlight/animLight.csb")
        node = find(load_layout("SceneMain/SceneMain.csb")["root"], "animLight")
        for tr in light["timeline"]["tracks"]:
            self.assertIsNotNone(find(node, tr["node"]), tr["node"])


def chinese_scripts():
    """The shared table (chinese_scripts.txt beside this file): the simplified-only characters of our
    Chinese texts with their traditional forms, and the characters in both scripts that our
    traditional texts replace with other words."""
    simplified_only, in_both = {}, set()
    with open(os.path.join(os.path.dirname(__file__), "chinese_scripts.txt"), encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            simplified, traditional = line.split(" ")
            if traditional == "-":
                in_both.add(simplified)
            else:
                simplified_only[simplified] = traditional
    return simplified_only, in_both


SIMPLIFIED_ONLY, SAME_IN_BOTH = chinese_scripts()


def han(s):
    return {c for c in s if "\u4e00" <= c <= "\u9fff"}


def flat(table):
    return [s for v in table.values() for s in (v if isinstance(v, list) else [v])]


def traditional_texts():
    """(where, text) of every text shown with region 2 from layouts and the words drawn into pictures
    (the game code's own texts are checked by the game's tests)."""
    found = [("picture words", s) for s in flat(texts.UI["TW"])]
    for e in manifest_files():
        if not e["file"].endswith(".csb"):
            continue
        root = load_layout(e["file"])["root"]
        boxes = [root] if "/TW/" in e["file"] else [n for n, _ in walk(root) if n.get("name", "").endswith("TW")]
        for box in boxes:
            found += [(e["file"], n["text"]) for n, _ in walk(box) if n.get("type") == "text"]
    return found


class TextTest(unittest.TestCase):
    def test_traditional_texts_use_traditional_characters(self):
        wrong = [(where, s, "".join(sorted(han(s) & set(SIMPLIFIED_ONLY)))) for where, s in traditional_texts()
                 if han(s) & set(SIMPLIFIED_ONLY)]
        self.assertEqual(wrong, [])
        # pictures every language shows carry no Chinese: it would be the wrong script for one set
        self.assertEqual([s for s in texts.SHARED.values() if han(s)], [])

    def test_the_simplified_table_covers_every_character_the_traditional_texts_replace(self):
        simplified = set().union(*(han(s) for s in flat(texts.UI["CN"])))
        traditional = set().union(*(han(s) for _, s in traditional_texts()))
        self.assertEqual(sorted(simplified - traditional - set(SIMPLIFIED_ONLY) - SAME_IN_BOTH), [])
        self.assertEqual([k for k, v in SIMPLIFIED_ONLY.items() if k == v], [])


class FontTest(unittest.TestCase):
    def cmaps(self):
        return {n: TTFont(os.path.join(RES, n)).getBestCmap() for n in ("FZJZJT.ttf", "FZJZFW.ttf")}

    def test_fonts_are_small_subsets_that_hold_latin_and_digits(self):
        for name, cmap in self.cmaps().items():
            self.assertLess(os.path.getsize(os.path.join(RES, name)), 1_000_000, name)
            self.assertLess(len(cmap), 3000, name)
            for ch in "0123456789 ABCXYZabcxyz:%!?":
                self.assertIn(ord(ch), cmap, f"{name} lacks {ch!r}")

    def test_fonts_cover_every_text_of_the_code_and_the_layouts(self):
        cmaps = self.cmaps()
        texts = [s for s in code_literals() if any(ord(c) > 127 for c in s)]
        for e in manifest_files():
            if e["file"].endswith(".csb"):
                texts += [n["text"] for n, _ in walk(load_layout(e["file"])["root"]) if n.get("type") == "text"]
        self.assertTrue(any("关卡" in t for t in texts), "the game's Chinese texts were not found")
        for name, cmap in cmaps.items():
            missing = sorted({c for t in texts for c in t if ord(c) >= 32 and ord(c) not in cmap})
            self.assertEqual(missing, [], name)

    def test_fonts_are_the_simplified_and_traditional_faces(self):
        sc = TTFont(os.path.join(RES, "FZJZJT.ttf"))
        tc = TTFont(os.path.join(RES, "FZJZFW.ttf"))
        self.assertIn("SC", sc["name"].getDebugName(4))
        self.assertIn("TC", tc["name"].getDebugName(4))


class SoundTest(unittest.TestCase):
    def test_effects_decode_short_and_even(self):
        # effects' loudness two ways, in dB RMS: over the whole sound and over its loudest 50 ms
        levels = {"whole sound": {}, "loudest 50 ms": {}}
        for name in SOUNDS:
            x, rate, _ = decode_mp3(name)
            seconds = len(x) / rate
            self.assertTrue(0.05 < seconds < 2.5, f"{name}: {seconds:.2f} s")
            peak = 20 * np.log10(np.abs(x).max())
            # peaks near -3 dBFS, well clear of clipping
            self.assertTrue(-6.5 < peak < -2.0, f"{name}: peak {peak:.1f} dBFS")
            # 5 ms fades: no click at either end
            self.assertLess(np.abs(x[:20]).max(), 0.05, name)
            self.assertLess(np.abs(x[-20:]).max(), 0.05, name)
            n = rate // 20
            c = np.concatenate([[0], np.cumsum(x ** 2)])
            levels["whole sound"][name] = 10 * np.log10(np.mean(x ** 2))
            levels["loudest 50 ms"][name] = 10 * np.log10(np.max(c[n:] - c[:-n]) / n)
        for measure, by_name in levels.items():
            spread = max(by_name.values()) - min(by_name.values())
            self.assertLessEqual(spread, 6.0, f"{measure}: {by_name}")

    def test_clear_is_a_short_pluck_near_660_hz(self):
        x, rate, _ = decode_mp3("Music/clear.mp3")
        self.assertLess(len(x) / rate, 0.35)
        spectrum = np.abs(np.fft.rfft(x * np.hanning(len(x))))
        peak_hz = np.fft.rfftfreq(len(x), 1 / rate)[spectrum.argmax()]
        self.assertAlmostEqual(peak_hz, 660, delta=30)
        # it dies away: the last 50 ms far quieter than the first 50 ms
        n = rate // 20
        self.assertLess(np.abs(x[-n:]).max(), np.abs(x[:n]).max() * 0.2)

    def test_music_is_a_quiet_seamless_loop(self):
        x, rate, channels = decode_mp3("Music/bgMain.mp3")
        seconds = len(x) / rate
        self.assertTrue(20 <= seconds <= 40, seconds)
        self.assertLess(20 * np.log10(np.abs(x).max()), -5)
        # the seam: the step from the last sample to the first is no larger than steps inside
        steps = np.abs(np.diff(x))
        self.assertLess(abs(x[0] - x[-1]), np.percentile(steps, 99.9) + 1e-3)
        # across the seam the sound is no harsher than at the sharpest note onset inside the loop
        window = rate // 100
        edge = lambda seg: np.sqrt(np.mean(np.diff(seg) ** 2))
        seam = edge(np.concatenate([x[-window:], x[:window]]))
        inside = max(edge(x[i:i + 2 * window]) for i in range(0, len(x) - 2 * window, window))
        self.assertLessEqual(seam, inside)

def print_colour_report():
    """The figures the tile checks measure: each kind's mean colour and the closest pair per vision."""
    colours = kind_colours()
    for v, (a, b, c) in closest_kinds(colours).items():
        felt, means = colours[v]
        shown = "  ".join(f"{k}: L {m[0]:.0f} a {m[1]:.0f} b {m[2]:.0f}" for k, m in enumerate(means))
        away = min(float(np.linalg.norm(m - felt)) for m in means)
        print(f"{v:13s} closest kinds {b} and {c}: ΔE76 {a:.1f}; nearest to the felt {away:.1f}; {shown}")


if __name__ == "__main__":
    report = "--colour-report" in sys.argv
    if report:
        sys.argv.remove("--colour-report")
    if len(sys.argv) > 1:
        RES = os.path.abspath(sys.argv.pop(1))
    if report:
        print_colour_report()
    else:
        unittest.main(verbosity=1)
