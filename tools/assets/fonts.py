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
    write_notice(res)
    return chars


NOTICE = """FZJZJT.ttf and FZJZFW.ttf are subsets of Noto Sans CJK SC Bold and Noto Sans CJK TC Bold
(Debian package fonts-noto-cjk), cut down by tools/assets/fonts.py to the characters the game shows
and saved under the file names the game uses. The pictures under res/ draw their lettering with
Noto Sans CJK and Noto Serif CJK from the same package.

Copyright 2010-2012 Google Corporation. Licensed under the SIL Open Font License, Version 1.1:

"""


def ofl_text(copyright_file="/usr/share/doc/fonts-noto-cjk/copyright"):
    """The SIL Open Font License text as Debian ships it with the fonts."""
    lines, inside = [], False
    with open(copyright_file, encoding="utf-8") as f:
        for line in f:
            if line.rstrip("\n") == "License: SIL-1.1":
                inside = True
                continue
            if inside:
                if not line.startswith(" "):
                    if lines:
                        break
                    inside = False  # the short licence field of a files stanza
                    continue
                body = line[1:].rstrip("\n")
                lines.append("" if body == "." else body)
    return "\n".join(lines).strip() + "\n"


def write_notice(res):
    with open(f"{res}/fonts-LICENSE.txt", "w", encoding="utf-8") as f:
        f.write(NOTICE + ofl_text())
