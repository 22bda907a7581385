"""Tile pictures of the five kinds, the gold selection frame and the transparent shield picture."""
import numpy as np
from PIL import Image

from paint import Canvas, SERIF_BOLD, FACE_SC, hex_rgb, save_png, shade

TILE_W, TILE_H = 70, 88
FACE_H = 76          # ivory face height; the jade back shows below it
FRAME_W, FRAME_H = TILE_W + 4, TILE_H + 4

IVORY = hex_rgb("#fbf6ea")
JADE_BACK = hex_rgb("#2f7d5b")
CRIMSON = hex_rgb("#c8102e")
JADE = hex_rgb("#1b8a5a")
ROYAL = hex_rgb("#1f4fa8")
OLIVE = hex_rgb("#4f7d1a")
INK = hex_rgb("#1a1a1a")
GOLD = hex_rgb("#ffd34d")


def tile_body(cv, x=0.0, y=0.0, w=TILE_W, h=TILE_H, face_h=FACE_H):
    """The blank tile: jade back edge at the bottom, bevelled ivory face on top."""
    c = cv.ctx
    r = w * 0.13
    cv.rounded_rect(x + 0.6, y + 0.6, w - 1.2, h - 1.2, r)
    cv.fill_source(cv.vgradient(y, y + h, [(0, shade(JADE_BACK, 1.2)), (0.85, shade(JADE_BACK, 1.12)),
                                           (1, shade(JADE_BACK, 0.7))]))
    # a thin bone layer between face and back, as on real tiles
    cv.rounded_rect(x + 0.9, y + 0.9, w - 1.8, face_h + 2.2, r * 0.95)
    cv.fill_rgba(hex_rgb("#e6d6b4"))
    cv.rounded_rect(x + 1.2, y + 1.0, w - 2.4, face_h, r * 0.9)
    cv.fill_source(cv.vgradient(y, y + face_h, [(0, hex_rgb("#fffdf6")), (0.55, IVORY),
                                                (1, hex_rgb("#eee3c9"))]))
    # bevel: light upper-left rim, soft darker lower rim
    cv.rounded_rect(x + 2.6, y + 2.4, w - 5.2, face_h - 3.0, r * 0.75)
    c.set_line_width(1.3)
    c.set_source(cv.vgradient(y, y + face_h, [(0, (1, 1, 1, 0.95)), (0.5, (1, 1, 1, 0.0)),
                                              (1, (0.55, 0.45, 0.3, 0.35))]))
    c.stroke()


def symbol_red_dragon(cv, cx, cy):
    cv.text("中", cx, cy, 50, CRIMSON, font=SERIF_BOLD, face=FACE_SC)


def symbol_green_dragon(cv, cx, cy):
    cv.text("發", cx, cy, 44, JADE, font=SERIF_BOLD, face=FACE_SC)


def symbol_dot(cv, cx, cy):
    c = cv.ctx
    rings = [(22.0, ROYAL), (18.2, IVORY), (15.8, ROYAL), (11.6, IVORY), (9.0, ROYAL)]
    for r, col in rings:
        c.arc(cx, cy, r, 0, 2 * np.pi)
        cv.fill_rgba(col)
    # eight petals on the middle ring and a red heart, like the classic one-dot tile
    for i in range(8):
        a = i * np.pi / 4
        c.arc(cx + 13.7 * np.cos(a), cy + 13.7 * np.sin(a), 1.6, 0, 2 * np.pi)
        cv.fill_rgba(IVORY)
    c.arc(cx, cy, 4.2, 0, 2 * np.pi)
    cv.fill_rgba(hex_rgb("#c8102e"))
    c.arc(cx, cy, 1.6, 0, 2 * np.pi)
    cv.fill_rgba(IVORY)


def bamboo_stick(cv, cx, top, length, width=10.0):
    """One olive bamboo stick with three joints."""
    c = cv.ctx
    seg = length / 3
    for i in range(3):
        y0 = top + i * seg
        cv.rounded_rect(cx - width / 2, y0 + 0.8, width, seg - 1.6, width * 0.45)
        cv.fill_source(cv.lgradient(cx - width / 2, 0, cx + width / 2, 0,
                                    [(0, shade(OLIVE, 0.8)), (0.4, shade(OLIVE, 1.35)),
                                     (1, shade(OLIVE, 0.7))]))
        cv.rounded_rect(cx - width / 2 - 1.2, y0 - 1.0, width + 2.4, 2.0, 1.0)
        cv.fill_rgba(shade(OLIVE, 0.6))
    cv.rounded_rect(cx - width / 2 - 1.2, top + length - 1.0, width + 2.4, 2.0, 1.0)
    cv.fill_rgba(shade(OLIVE, 0.6))
    c.move_to(cx - 0.8, top + 3)
    c.line_to(cx - 0.8, top + length - 3)
    c.set_source_rgba(1, 1, 1, 0.25)
    c.set_line_width(0.9)
    c.stroke()


def symbol_bamboo(cv, cx, cy):
    # three sticks: one above, two below, as on the three-bamboo tile
    bamboo_stick(cv, cx, cy - 27, 26)
    bamboo_stick(cv, cx - 12.5, cy + 1, 27)
    bamboo_stick(cv, cx + 12.5, cy + 1, 27)


def symbol_east(cv, cx, cy):
    cv.text("東", cx, cy, 46, INK, font=SERIF_BOLD, face=FACE_SC)


SYMBOLS = [symbol_red_dragon, symbol_green_dragon, symbol_dot, symbol_bamboo, symbol_east]


def draw_tile(kind, w=TILE_W, h=TILE_H):
    cv = Canvas(w, h)
    cv.ctx.scale(w / TILE_W, h / TILE_H)
    tile_body(cv)
    SYMBOLS[kind](cv, TILE_W / 2, 1.0 + FACE_H / 2)
    return cv.image()


def draw_frame():
    """Gold glow outline; drawn from the tile's lower-left corner at x = -2 it hugs the tile."""
    cv = Canvas(FRAME_W, FRAME_H)
    c = cv.ctx
    # the tile occupies x 2..72 and (from the top) y 4..92 of this picture
    x0, y0, w, h = 2.0, 4.0, TILE_W, TILE_H
    r = TILE_W * 0.13
    for grow, alpha in ((3.0, 0.18), (1.5, 0.35)):
        cv.rounded_rect(x0 - 0.5 + grow / 2, y0 - 0.5 + grow / 2, w + 1 - grow, h + 1 - grow, r)
        c.set_source_rgba(*GOLD[:3], alpha)
        c.set_line_width(4 + grow * 2)
        c.stroke()
    cv.rounded_rect(x0, y0, w, h, r)
    c.set_source(cv.vgradient(y0, y0 + h, [(0, hex_rgb("#fff2b0")), (0.5, GOLD), (1, hex_rgb("#f0b020"))]))
    c.set_line_width(4)
    c.stroke()
    cv.rounded_rect(x0 + 3.0, y0 + 3.0, w - 6, h - 6, r * 0.8)
    c.set_source_rgba(1, 0.95, 0.7, 0.55)
    c.set_line_width(1.2)
    c.stroke()
    # a warm glow spilling a few units onto the face, fading towards its middle
    for inset, alpha in ((4.5, 0.3), (6.5, 0.18), (8.5, 0.09)):
        cv.rounded_rect(x0 + inset, y0 + inset, w - 2 * inset, h - 2 * inset, max(2.0, r - inset * 0.6))
        c.set_source_rgba(*GOLD[:3], alpha)
        c.set_line_width(2.2)
        c.stroke()
    return cv.image()


def draw_icon(size=256):
    """The desktop icon: a red dragon tile on a rounded square of jade felt."""
    cv = Canvas(size, size)
    cv.rounded_rect(8, 8, size - 16, size - 16, size * 0.18)
    cv.fill_source(cv.rgradient(size / 2, size * 0.4, size * 0.1, size * 0.75,
                                [(0, hex_rgb("#0f5a45")), (1, hex_rgb("#0a3f31"))]))
    cv.rounded_rect(8, 8, size - 16, size - 16, size * 0.18)
    cv.stroke_rgba(hex_rgb("#d9b25f"), 5)
    k = size * 0.62 / TILE_H
    cv.ctx.save()
    cv.ctx.translate((size - TILE_W * k) / 2, (size - TILE_H * k) / 2)
    cv.ctx.scale(k, k)
    tile_body(cv)
    SYMBOLS[0](cv, TILE_W / 2, 1.0 + FACE_H / 2)
    cv.ctx.restore()
    return cv.image()


def build(res):
    save_png(draw_icon(), f"{res}/icon.png")
    for kind in range(5):
        save_png(draw_tile(kind), f"{res}/SceneGame/mj{kind}.png")
    save_png(draw_frame(), f"{res}/SceneGame/MJ_line.png")
    save_png(Image.new("RGBA", (1, 1), (0, 0, 0, 0)), f"{res}/space.png")
