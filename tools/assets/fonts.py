"""The two game fonts: Noto Sans CJK (SC and TC faces) subset to the characters the game shows."""
from fontTools import subset
from fontTools.ttLib import TTFont

from paint import SANS_BOLD, FACE_SC, FACE_TC
from texts import font_characters

# FZJZJT.ttf: simplified Chinese and Latin; FZJZFW.ttf: traditional Chinese and Latin.
GAME_FONTS = {"FZJZJT.ttf": FACE_SC, "FZJZFW.ttf": FACE_TC}


def subset_font(face, chars, out_path):
    font = TTFont(SANS_BOLD, fontNumber=face, recalcTimestamp=False, lazy=False)
    cmap = font.getBestCmap()
    missing = [c for c in chars if ord(c) not in cmap]
    if missing:
        raise SystemExit(f"font face {face} lacks {''.join(missing)!r}")
    options = subset.Options()
    options.layout_features = ["kern", "palt", "locl"]
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.hinting = False
    options.desubroutinize = False
    sub = subset.Subsetter(options)
    sub.populate(unicodes=[ord(c) for c in chars])
    sub.subset(font)
    font.save(out_path)


def build(res):
    chars = font_characters()
    for name, face in GAME_FONTS.items():
        subset_font(face, chars, f"{res}/{name}")
    return chars
