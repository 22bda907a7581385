"""Tile pictures of the five kinds, the gold selection frame and the transparent shield picture.

Each kind has its own face colour, symbol ink and back edge, taken from the Okabe–Ito palette (made
to stay apart for colour-blind eyes) and spread in lightness from a pale jade face to a slate one, so
a group reads by colour before its symbol is read; the symbols keep their distinct shapes."""
from collections import namedtuple

import numpy as np
from PIL import Image

import paint
from paint import Canvas, SERIF_BOLD, FACE_SC, hex_rgb, mix, save_png, shade

TILE_W, TILE_H = 70, 88
FACE_H = 76          # face height; the kind's coloured back shows below it
FACE_RIM = 1.6       # ivory rim between the tile's edge and its coloured face
FRAME_W, FRAME_H = TILE_W + 4, TILE_H + 4

IVORY = hex_rgb("#fbf6ea")
BONE = hex_rgb("#e6d6b4")
GOLD = hex_rgb("#ffd34d")
FRAME_KEYLINE = hex_rgb("#3a1a08")

# Okabe–Ito colours
VERMILLION = hex_rgb("#d55e00")
BLUISH_GREEN = hex_rgb("#009e73")
BLUE = hex_rgb("#0072b2")
SKY_BLUE = hex_rgb("#56b4e9")
YELLOW = hex_rgb("#f0e442")
BLACK = hex_rgb("#000000")

Kind = namedtuple("Kind", "name face ink back symbol")


def symbol_red_dragon(cv, cx, cy, kind):
    cv.text("中", cx, cy, 50, kind.ink, font=SERIF_BOLD, face=FACE_SC)


def symbol_green_dragon(cv, cx, cy, kind):
    cv.text("發", cx, cy, 44, kind.ink, font=SERIF_BOLD, face=FACE_SC)


def symbol_dot(cv, cx, cy, kind):
    """Concentric rings with eight petals and a vermillion heart, like the classic one-dot tile."""
    c = cv.ctx
    rings = [(22.0, kind.ink), (18.2, kind.face), (15.8, kind.ink), (11.6, kind.face), (9.0, kind.ink)]
    for r, col in rings:
        c.arc(cx, cy, r, 0, 2 * np.pi)
        cv.fill_rgba(col)
    for i in range(8):
        a = i * np.pi / 4
        c.arc(cx + 13.7 * np.cos(a), cy + 13.7 * np.sin(a), 1.6, 0, 2 * np.pi)
        cv.fill_rgba(kind.face)
    c.arc(cx, cy, 4.2, 0, 2 * np.pi)
    cv.fill_rgba(VERMILLION)
    c.arc(cx, cy, 1.6, 0, 2 * np.pi)
    cv.fill_rgba(kind.face)


def bamboo_stick(cv, cx, top, length, colour, width=10.0):
    """One bamboo stick with three joints."""
    c = cv.ctx
    seg = length / 3
    for i in range(3):
        y0 = top + i * seg
        cv.rounded_rect(cx - width / 2, y0 + 0.8, width, seg - 1.6, width * 0.45)
        cv.fill_source(cv.lgradient(cx - width / 2, 0, cx + width / 2, 0,
                                    [(0, shade(colour, 0.8)), (0.4, shade(colour, 1.35)),
                                     (1, shade(colour, 0.7))]))
        cv.rounded_rect(cx - width / 2 - 1.2, y0 - 1.0, width + 2.4, 2.0, 1.0)
        cv.fill_rgba(shade(colour, 0.6))
    cv.rounded_rect(cx - width / 2 - 1.2, top + length - 1.0, width + 2.4, 2.0, 1.0)
    cv.fill_rgba(shade(colour, 0.6))
    c.move_to(cx - 0.8, top + 3)
    c.line_to(cx - 0.8, top + length - 3)
    c.set_source_rgba(1, 1, 1, 0.25)
    c.set_line_width(0.9)
    c.stroke()


def symbol_bamboo(cv, cx, cy, kind):
    # three sticks: one above, two below, as on the three-bamboo tile
    bamboo_stick(cv, cx, cy - 27, 26, kind.ink)
    bamboo_stick(cv, cx - 12.5, cy + 1, 27, kind.ink)
    bamboo_stick(cv, cx + 12.5, cy + 1, 27, kind.ink)


def symbol_east(cv, cx, cy, kind):
    cv.text("東", cx, cy, 46, kind.ink, font=SERIF_BOLD, face=FACE_SC)


# Kinds 0 to 4, in the order of the picture names mj0 ... mj4.
KINDS = [
    Kind("red dragon", mix(IVORY, VERMILLION, 0.6), shade(VERMILLION, 0.4), shade(VERMILLION, 0.85),
         symbol_red_dragon),
    Kind("green dragon", mix(IVORY, BLUISH_GREEN, 0.15), shade(BLUISH_GREEN, 0.75), shade(BLUISH_GREEN, 0.85),
         symbol_green_dragon),
    Kind("one dot", BLUE, mix(IVORY, SKY_BLUE, 0.6), shade(BLUE, 0.8), symbol_dot),
    Kind("three bamboo", YELLOW, shade(VERMILLION, 0.55), shade(YELLOW, 0.7), symbol_bamboo),
    Kind("east wind", mix(IVORY, BLACK, 0.65), mix(IVORY, BLACK, 0.2), hex_rgb("#2a2a2a"), symbol_east),
]


def tile_body(cv, kind, x=0.0, y=0.0, w=TILE_W, h=TILE_H, face_h=FACE_H):
    """The tile without its symbol: the kind's back edge at the bottom, a thin bone layer, an ivory
    rim and the kind's bevelled face."""
    c = cv.ctx
    r = w * 0.13
    cv.rounded_rect(x + 0.6, y + 0.6, w - 1.2, h - 1.2, r)
    cv.fill_source(cv.vgradient(y, y + h, [(0, shade(kind.back, 1.2)), (0.85, shade(kind.back, 1.1)),
                                           (1, shade(kind.back, 0.7))]))
    # a thin bone layer between face and back, as on real tiles
    cv.rounded_rect(x + 0.9, y + 0.9, w - 1.8, face_h + 2.2, r * 0.95)
    cv.fill_rgba(BONE)
    cv.rounded_rect(x + 1.2, y + 1.0, w - 2.4, face_h, r * 0.9)
    cv.fill_source(cv.vgradient(y, y + face_h, [(0, hex_rgb("#fffdf6")), (0.55, IVORY),
                                                (1, hex_rgb("#eee3c9"))]))
    inset = FACE_RIM
    cv.rounded_rect(x + 1.2 + inset, y + 1.0 + inset, w - 2.4 - 2 * inset, face_h - 2 * inset, r * 0.75)
    cv.fill_source(cv.vgradient(y, y + face_h, [(0, shade(kind.face, 1.1)), (0.5, kind.face),
                                                (1, shade(kind.face, 0.9))]))
    cv.rounded_rect(x + 1.2 + inset, y + 1.0 + inset, w - 2.4 - 2 * inset, face_h - 2 * inset, r * 0.75)
    c.set_source_rgba(*shade(kind.back, 0.7)[:3], 1)
    c.set_line_width(1.2)
    c.stroke()
    # bevel: light upper rim, soft darker lower rim
    cv.rounded_rect(x + 3.6, y + 3.4, w - 7.2, face_h - 5.0, r * 0.65)
    c.set_line_width(1.0)
    c.set_source(cv.vgradient(y, y + face_h, [(0, (1, 1, 1, 0.55)), (0.5, (1, 1, 1, 0.0)),
                                              (1, (0, 0, 0, 0.12))]))
    c.stroke()


def draw_kind(cv, k):
    """One whole tile of kind k at the canvas origin, in tile units."""
    tile_body(cv, KINDS[k])
    KINDS[k].symbol(cv, TILE_W / 2, 1.0 + FACE_H / 2, KINDS[k])


def draw_tile(kind):
    cv = Canvas(TILE_W, TILE_H)
    draw_kind(cv, kind)
    return cv.image()


def frame_outline(cv, x0, y0, w, h, r, width=4.0):
    """A gold band just inside the outline (x0, y0, w, h), where neighbouring tiles cannot cover it,
    with a dark keyline inside the band so it shows on every face colour."""
    c = cv.ctx
    inner = width + 0.7
    cv.rounded_rect(x0 + inner, y0 + inner, w - 2 * inner, h - 2 * inner, max(1.0, r - inner))
    c.set_source_rgba(*FRAME_KEYLINE[:3], 1.0)
    c.set_line_width(1.6)
    c.stroke()
    cv.rounded_rect(x0 + width / 2, y0 + width / 2, w - width, h - width, max(1.0, r - width / 2))
    c.set_source(cv.vgradient(y0, y0 + h, [(0, hex_rgb("#fff2b0")), (0.5, GOLD), (1, hex_rgb("#f0b020"))]))
    c.set_line_width(width)
    c.stroke()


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
    frame_outline(cv, x0, y0, w, h, r)
    # a warm glow spilling a few units onto the face, fading towards its middle
    for inset, alpha in ((7.5, 0.3), (9.5, 0.18), (11.5, 0.09)):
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
    draw_kind(cv, 0)
    cv.ctx.restore()
    return cv.image()


def build(res):
    save_png(draw_icon(), f"{res}/icon.png")
    for kind in range(len(KINDS)):
        save_png(draw_tile(kind), f"{res}/SceneGame/mj{kind}.png")
    save_png(draw_frame(), f"{res}/SceneGame/MJ_line.png")
    save_png(Image.new("RGBA", (paint.DENSITY,) * 2, (0, 0, 0, 0)), f"{res}/space.png")
