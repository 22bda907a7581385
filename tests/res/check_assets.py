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
        levels = {}
        for name in SOUNDS:
            x, rate, _ = decode_mp3(name)
            seconds = len(x) / rate
            self.assertTrue(0.05 < seconds < 2.5, f"{name}: {seconds:.2f} s")
            peak = 20 * np.log10(np.abs(x).max())
            self.assertTrue(-6.5 < peak < -2.0, f"{name}: peak {peak:.1f} dBFS")
            # 5 ms fades: no click at either end
            self.assertLess(np.abs(x[:20]).max(), 0.05, name)
            self.assertLess(np.abs(x[-20:]).max(), 0.05, name)
            n = rate // 20
            c = np.concatenate([[0], np.cumsum(x ** 2)])
            levels[name] = 10 * np.log10(np.max(c[n:] - c[:-n]) / n)
        spread = max(levels.values()) - min(levels.values())
        self.assertLess(spread, 10, levels)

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

if __name__ == "__main__":
    if len(sys.argv) > 1:
        RES = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=1)
