"""Reusable pictures: felt, lacquer buttons, paper panels, plaques, gold lettering, stars and badges."""
import numpy as np
from PIL import Image

import icons
import paint
from paint import Canvas, SANS_BOLD, FACE_SC, FACE_TC, SS, font as load_font, hex_rgb, shade, save_png, text_mask

RED = hex_rgb("#b3202a")
JADE_BTN = hex_rgb("#1f7a55")
GREY = hex_rgb("#8d8d8d")
PALE_GREY = hex_rgb("#d2cdc3")
WALNUT = hex_rgb("#6b4226")
GOLD_LINE = hex_rgb("#d9b25f")
PAPER = hex_rgb("#f6ecd4")
FELT_IN = hex_rgb("#0f5a45")
FELT_OUT = hex_rgb("#0a3f31")
INK_BROWN = hex_rgb("#613515")
GOLD_TOP = hex_rgb("#fff3a8")
GOLD_MID = hex_rgb("#ffd34d")
GOLD_LOW = hex_rgb("#d88a14")
OUTLINE = hex_rgb("#3a1a08")


def face_for(lang):
    return FACE_TC if lang == "TW" else FACE_SC


def measure(s, size, face=FACE_SC, font=SANS_BOLD):
    m = text_mask(s, size, font, face, 0)
    return m.shape[1] / SS, m.shape[0] / SS


def advance(s, size, face=FACE_SC, font=SANS_BOLD):
    """Horizontal advance of a line of text, as a label lays it out."""
    return load_font(font, face, size * SS).getlength(s) / SS


def ink_right(s, size, face=FACE_SC, font=SANS_BOLD):
    """Right edge of the ink of a line of text, from its origin."""
    return load_font(font, face, size * SS).getbbox(s)[2] / SS


# --- backgrounds ----------------------------------------------------------------------------

def felt_image(w, h):
    """Jade-green felt with a soft radial vignette and a faint woven grain."""
    cv = Canvas(w, h)
    cv.ctx.rectangle(0, 0, w, h)
    cv.fill_source(cv.rgradient(w / 2, h * 0.45, 0, max(w, h) * 0.62,
                                [(0, shade(FELT_IN, 1.12)), (0.55, FELT_IN), (1, FELT_OUT)]))
    img = np.asarray(cv.image()).astype(np.float64)
    # faint diagonal weave so large areas do not look like flat plastic; deterministic, in design units
    yy, xx = np.mgrid[0:img.shape[0], 0:img.shape[1]] / paint.DENSITY
    weave = 1.5 * np.sin((xx + yy) * 0.9) * np.sin((xx - yy) * 0.9)
    img[..., :3] += weave[..., None]
    return Image.fromarray(np.clip(np.rint(img), 0, 255).astype(np.uint8), "RGBA")


# --- buttons --------------------------------------------------------------------------------

def _body_path(cv, x, y, w, h, shape):
    if shape == "circle":
        cv.ctx.new_sub_path()
        cv.ctx.arc(x + w / 2, y + h / 2, min(w, h) / 2, 0, 2 * np.pi)
    else:
        cv.rounded_rect(x, y, w, h, h / 2 if shape == "pill" else min(22, h * 0.3))


def _button(w, h, colour, content, shape, state, light_disabled=False, pad_left=0):
    """One button picture. The body sits 4 units above its darker base; pressed it is 2 lower.

    light_disabled: the game draws this button at half brightness when it is off, so its disabled
    picture is a pale grey that ends up a readable mid grey on screen. pad_left: transparent units
    before the body, for a button whose node the game also uses to place something beside it."""
    cv = Canvas(w + pad_left, h)
    c = cv.ctx
    c.translate(pad_left, 0)
    depth = 4
    bw, bh = w - 4, h - 4 - depth
    x, y = 2, 1
    grey = PALE_GREY if light_disabled else GREY
    if state == "disabled":
        colour = grey
    if state == "pressed":
        colour = shade(colour, 0.95)
        y += 2
    # shadow and base
    _body_path(cv, x, 1 + depth, bw, bh, shape)
    cv.fill_rgba(shade(colour, 0.45) if state != "disabled" else shade(grey, 0.7))
    # body with lighter top edge
    _body_path(cv, x, y, bw, bh, shape)
    if state == "disabled":
        cv.fill_rgba(colour)
    else:
        cv.fill_source(cv.vgradient(y, y + bh, [(0, shade(colour, 1.45)), (0.12, shade(colour, 1.12)),
                                                (0.55, colour), (1, shade(colour, 0.78))]))
        # glossy upper sheen
        c.save()
        _body_path(cv, x, y, bw, bh, shape)
        c.clip()
        if shape == "circle":
            # a wide lens of light across the upper half, following the rim
            c.save()
            c.translate(x + bw / 2, y + bh * 0.3)
            c.scale(bw * 0.4, bh * 0.24)
            c.arc(0, 0, 1, 0, 2 * np.pi)
            c.restore()
        else:
            _body_path(cv, x + bw * 0.08, y + bh * 0.06, bw * 0.84, bh * 0.42, shape)
        cv.fill_source(cv.vgradient(y, y + bh * 0.52, [(0, (1, 1, 1, 0.3)), (1, (1, 1, 1, 0.0))]))
        c.restore()
    _body_path(cv, x + 0.75, y + 0.75, bw - 1.5, bh - 1.5, shape)
    c.set_source_rgba(*shade(colour, 0.6)[:3], 0.9)
    c.set_line_width(1.5)
    c.stroke()
    if state != "disabled":
        tint = (1, 1, 1, 1)
    else:
        tint = shade(grey, 0.55) if light_disabled else (0.9, 0.9, 0.9, 1)
    content(cv, x + bw / 2, y + bh / 2, bw, bh, tint)
    return cv.image()


def button_set(res, name, w, h, colour, content, shape="pill", light_disabled=False, pad_left=0):
    """Writes name.png, name_pressed.png and name_disabled.png; returns the layout fields."""
    out = {}
    for state, suffix in (("normal", ""), ("pressed", "_pressed"), ("disabled", "_disabled")):
        save_png(_button(w, h, colour, content, shape, state, light_disabled, pad_left),
                 f"{res}/{name}{suffix}.png")
        out[state] = f"{name}{suffix}.png"
    return out


def icon_content(fn, scale=0.62, **kw):
    """Content for button_set: a white glyph icon filling part of the button."""
    def draw(cv, cx, cy, bw, bh, tint):
        s = min(bw, bh) * scale
        shadow = (0, 0, 0, 0.25)
        fn(cv, cx, cy + 1.5, s, shadow, **kw)
        fn(cv, cx, cy, s, tint, **kw)
    return draw


def label_content(text, lang, size, icon=None, icon_after=""):
    """Content for button_set: a white word (optionally led by an icon and followed by a short tag)."""
    face = face_for(lang)

    def draw(cv, cx, cy, bw, bh, tint):
        tw, _ = measure(text, size, face)
        iw = size * 1.1 if icon else 0
        aw = measure(icon_after, size, face)[0] + 6 if icon_after else 0
        total = tw + iw + aw
        x = cx - total / 2
        if icon:
            icon(cv, x + iw / 2 - 2, cy, size * 1.05, (1, 0.85, 0.3, 1) if tint[0] == 1 else tint)
        cv.text(text, x + iw + tw / 2, cy - size * 0.04, size, tint, face=face,
                outline=(0, 0, 0, 0.28), outline_width=1.6, max_width=bw * 0.85 - iw - aw)
        if icon_after:
            cv.text(icon_after, x + iw + tw + 6 + aw / 2, cy, size, tint, face=face)
    return draw


# --- panels and plaques ---------------------------------------------------------------------

def paper_panel(w, h, radius=26, border=10):
    """Cream paper with a walnut border, a thin gold line and a soft shadow (8 units margin)."""
    m = 8
    cv = Canvas(w, h)
    c = cv.ctx
    for i in range(6):
        cv.rounded_rect(m - 4 + i, m + 2 + i, w - 2 * m + 8 - 2 * i, h - 2 * m + 4 - 2 * i, radius + 6)
        c.set_source_rgba(0, 0, 0, 0.06)
        c.fill()
    cv.rounded_rect(m, m, w - 2 * m, h - 2 * m, radius)
    cv.fill_source(cv.vgradient(m, h - m, [(0, shade(WALNUT, 1.25)), (1, shade(WALNUT, 0.8))]))
    inner = m + border
    cv.rounded_rect(inner, inner, w - 2 * inner, h - 2 * inner, radius - 6)
    cv.fill_source(cv.rgradient(w / 2, h * 0.4, 0, max(w, h) * 0.7,
                                [(0, shade(PAPER, 1.3)), (0.7, PAPER), (1, shade(PAPER, 0.9))]))
    cv.rounded_rect(inner + 6, inner + 6, w - 2 * inner - 12, h - 2 * inner - 12, radius - 10)
    c.set_source_rgba(*GOLD_LINE)
    c.set_line_width(2)
    c.stroke()
    return cv.image()


def walnut_plaque(w, h, radius=24):
    """A dark inset plaque in a walnut frame with a gold line (score display, star count)."""
    cv = Canvas(w, h)
    c = cv.ctx
    cv.rounded_rect(1, 2, w - 2, h - 2, radius)
    cv.fill_rgba((0, 0, 0, 0.3))
    cv.rounded_rect(1, 0, w - 2, h - 3, radius)
    cv.fill_source(cv.vgradient(0, h, [(0, shade(WALNUT, 1.35)), (1, shade(WALNUT, 0.75))]))
    cv.rounded_rect(7, 6, w - 14, h - 15, radius - 6)
    cv.fill_source(cv.vgradient(6, h - 9, [(0, hex_rgb("#1d120b")), (1, hex_rgb("#3a2415"))]))
    cv.rounded_rect(7, 6, w - 14, h - 15, radius - 6)
    c.set_source_rgba(*GOLD_LINE)
    c.set_line_width(2)
    c.stroke()
    return cv.image()


def emblem(w, h, icon, scale=0.8, **kw):
    """A walnut plaque with a gold glyph: the badge at the top edge of a dialog saying what it is about."""
    img = walnut_plaque(w, h, h * 0.33)
    cv = Canvas(w, h)
    cy = (h - 3) / 2
    icon(cv, w / 2, cy + 2, h * scale, (0, 0, 0, 0.45), **kw)
    icon(cv, w / 2, cy, h * scale, GOLD_MID, **kw)
    img.alpha_composite(cv.image())
    return img


def board_frame(w, h, inner_box):
    """The walnut frame around the board with a gold line; the play area inside is a darker felt."""
    ix, iy, iw, ih = inner_box
    cv = Canvas(w, h)
    c = cv.ctx
    cv.rounded_rect(0, 0, w, h, 26)
    cv.fill_source(cv.lgradient(0, 0, w, h, [(0, shade(WALNUT, 1.3)), (0.5, WALNUT), (1, shade(WALNUT, 0.8))]))
    # grain lines in the wood
    rng = np.random.default_rng(3)
    for _ in range(40):
        y = rng.uniform(0, h)
        c.move_to(0, y)
        c.curve_to(w * 0.3, y + rng.uniform(-6, 6), w * 0.7, y + rng.uniform(-6, 6), w, y + rng.uniform(-4, 4))
        c.set_source_rgba(0.2, 0.1, 0.04, rng.uniform(0.05, 0.15))
        c.set_line_width(rng.uniform(0.6, 1.6))
        c.stroke()
    cv.rounded_rect(ix - 5, iy - 5, iw + 10, ih + 10, 14)
    c.set_source_rgba(*GOLD_LINE)
    c.set_line_width(2.5)
    c.stroke()
    # the inside is cut out and replaced by darker felt
    c.set_operator(0)  # CLEAR
    cv.rounded_rect(ix, iy, iw, ih, 10)
    c.fill()
    c.set_operator(2)  # OVER
    cv.rounded_rect(ix, iy, iw, ih, 10)
    cv.fill_source(cv.rgradient(ix + iw / 2, iy + ih / 2, 0, ih * 0.7,
                                [(0, (0.03, 0.22, 0.17, 0.55)), (1, (0.01, 0.12, 0.09, 0.75))]))
    # inner shadow at the top edge of the play area
    cv.rounded_rect(ix, iy, iw, ih, 10)
    c.save()
    c.clip()
    c.rectangle(ix, iy, iw, 14)
    cv.fill_source(cv.vgradient(iy, iy + 14, [(0, (0, 0, 0, 0.4)), (1, (0, 0, 0, 0))]))
    c.restore()
    return cv.image()


def table_rail(w, h, top):
    """The front edge of the tea table under the board: a walnut rail with a gold inlay and a carved
    band of fret squares; it begins `top` units below the picture's top, where it casts a shadow.
    The width is rounded up to whole fret units and the grain ends where it began, so copies side
    by side continue the rail (the game repeats it to the edges of wide windows)."""
    unit = (h - 19) - (top + 19)
    w = unit * int(np.ceil(w / unit))
    cv = Canvas(w, h)
    c = cv.ctx
    c.rectangle(0, top - 12, w, 12)
    cv.fill_source(cv.vgradient(top - 12, top, [(0, (0, 0, 0, 0)), (1, (0, 0, 0, 0.35))]))
    c.rectangle(0, top, w, h - top)
    cv.fill_source(cv.vgradient(top, h, [(0, shade(WALNUT, 1.35)), (0.12, shade(WALNUT, 1.1)),
                                         (0.6, WALNUT), (1, shade(WALNUT, 0.62))]))
    rng = np.random.default_rng(11)
    for _ in range(18):
        y = rng.uniform(top + 4, h)
        c.move_to(0, y)
        c.curve_to(w * 0.3, y + rng.uniform(-4, 4), w * 0.7, y + rng.uniform(-4, 4), w, y)
        c.set_source_rgba(0.2, 0.1, 0.04, rng.uniform(0.06, 0.16))
        c.set_line_width(rng.uniform(0.6, 1.4))
        c.stroke()
    c.rectangle(0, top, w, 1.5)
    cv.fill_rgba((1, 0.9, 0.75, 0.35))
    for y in (top + 8, h - 10):
        c.rectangle(0, y, w, 2)
        cv.fill_rgba(GOLD_LINE)
    # an inlaid key-fret band: hooks spiralling in from a running base line
    band_top, band_bottom = top + 19, h - 19
    g = (band_bottom - band_top) / 4
    unit = 4 * g
    count = int(w / unit) + 2
    x0 = w / 2 - (count // 2) * unit - 0.5 * unit
    for ink, d in ((shade(WALNUT, 0.45)[:3] + (0.9,), 1.2), (GOLD_LINE[:3] + (0.72,), 0.0)):
        c.move_to(0, band_bottom + d)
        c.line_to(w, band_bottom + d)
        for i in range(count):
            x = x0 + i * unit
            pts = [(0, 4), (0, 0), (3, 0), (3, 3), (1, 3), (1, 1), (2, 1), (2, 2)]
            c.move_to(x + pts[0][0] * g, band_top + pts[0][1] * g + d)
            for px, py in pts[1:]:
                c.line_to(x + px * g, band_top + py * g + d)
        c.set_source_rgba(*ink)
        c.set_line_width(2.2)
        c.set_line_join(0)
        c.set_line_cap(2)
        c.stroke()
    return cv.image()


def inset_well(w, h, radius):
    """A shallow recess pressed into the paper: darker at its upper edge, lit along its lower rim."""
    cv = Canvas(w, h)
    c = cv.ctx
    cv.rounded_rect(1, 2, w - 2, h - 3, radius)
    cv.fill_rgba((1, 1, 1, 0.7))
    cv.rounded_rect(1, 1, w - 2, h - 3, radius)
    cv.fill_source(cv.vgradient(0, h, [(0, shade(PAPER, 0.8)), (0.35, shade(PAPER, 0.9)), (1, shade(PAPER, 0.95))]))
    c.save()
    cv.rounded_rect(1, 1, w - 2, h - 3, radius)
    c.clip()
    cv.rounded_rect(-6, -4, w + 12, h + 2, radius + 6)
    c.set_source_rgba(0.3, 0.18, 0.08, 0.25)
    c.set_line_width(10)
    c.stroke()
    c.restore()
    cv.rounded_rect(1, 1, w - 2, h - 3, radius)
    c.set_source_rgba(*GOLD_LINE[:3], 0.55)
    c.set_line_width(1.5)
    c.stroke()
    return cv.image()


def divider(w, h=24):
    """A gold rule fading out at both ends with a small lozenge in the middle."""
    cv = Canvas(w, h)
    c = cv.ctx
    cy = h / 2
    c.rectangle(0, cy - 1, w, 2)
    cv.fill_source(cv.lgradient(0, 0, w, 0, [(0, GOLD_LINE[:3] + (0,)), (0.3, GOLD_LINE), (0.7, GOLD_LINE),
                                             (1, GOLD_LINE[:3] + (0,))]))
    d = h * 0.4
    c.move_to(w / 2 - d * 1.4, cy)
    c.line_to(w / 2, cy - d)
    c.line_to(w / 2 + d * 1.4, cy)
    c.line_to(w / 2, cy + d)
    c.close_path()
    cv.fill_rgba(GOLD_LINE)
    return cv.image()


def focus_corner(size=30, arm=24, width=6, pad=4):
    """One corner of the keyboard focus: a white L with a dark rim whose outer corner lies `pad`
    units in from the picture's top-left; turned by quarter turns about that point it marks the
    four corners of a button or a tile."""
    cv = Canvas(size, size)
    c = cv.ctx
    inner = pad + width / 2
    for line, rgba in ((width + 3, (0.1, 0.05, 0.02, 0.8)), (width, (1, 1, 1, 1))):
        c.move_to(inner, pad + arm)
        c.line_to(inner, inner)
        c.line_to(pad + arm, inner)
        c.set_source_rgba(*rgba)
        c.set_line_width(line)
        c.set_line_cap(2)   # square
        c.set_line_join(0)  # mitre
        c.stroke()
    return cv.image()


def shade_picture():
    """4x4 translucent black: scaled up, it dims everything behind a dialog."""
    cv = Canvas(4, 4)
    cv.ctx.rectangle(0, 0, 4, 4)
    cv.fill_rgba((0, 0, 0, 0.62))
    return cv.image()


# --- stars, badges --------------------------------------------------------------------------

def draw_star(cv, cx, cy, r):
    """A gold five-pointed star with a bevel."""
    c = cv.ctx
    cv.star_path(cx, cy + r * 0.06, r, r * 0.45)
    cv.fill_rgba((0.35, 0.18, 0.0, 0.45))
    cv.star_path(cx, cy, r, r * 0.45)
    cv.fill_source(cv.vgradient(cy - r, cy + r, [(0, GOLD_TOP), (0.5, GOLD_MID), (1, GOLD_LOW)]))
    cv.star_path(cx, cy, r, r * 0.45)
    c.set_line_join(1)
    c.set_source_rgba(*shade(GOLD_LOW, 0.7))
    c.set_line_width(r * 0.07)
    c.stroke()
    cv.star_path(cx - r * 0.05, cy - r * 0.08, r * 0.45, r * 0.2)
    cv.fill_rgba((1, 1, 1, 0.45))


def star_picture(size):
    cv = Canvas(size, size)
    draw_star(cv, size / 2, size / 2, size * 0.47)
    return cv.image()


def check_stamp(size):
    """A jade seal with a white check mark, pressed slightly askew: a day already claimed."""
    cv = Canvas(size, size)
    c = cv.ctx
    cx = cy = size / 2
    r = size * 0.45
    c.arc(cx, cy + size * 0.025, r, 0, 2 * np.pi)
    cv.fill_rgba((0.1, 0.05, 0, 0.35))
    c.arc(cx, cy, r, 0, 2 * np.pi)
    cv.fill_source(cv.rgradient(cx - r * 0.3, cy - r * 0.4, r * 0.1, r * 1.3,
                                [(0, shade(JADE_BTN, 1.45)), (0.6, JADE_BTN), (1, shade(JADE_BTN, 0.7))]))
    c.arc(cx, cy, r - size * 0.01, 0, 2 * np.pi)
    c.set_source_rgba(*shade(JADE_BTN, 0.5)[:3], 1)
    c.set_line_width(size * 0.02)
    c.stroke()
    c.arc(cx, cy, r * 0.82, 0, 2 * np.pi)
    c.set_source_rgba(1, 1, 1, 0.75)
    c.set_line_width(size * 0.028)
    c.stroke()
    c.save()
    c.translate(cx, cy)
    c.rotate(np.radians(-8))
    icons.check(cv, 0, 3, size * 0.84, (0, 0, 0, 0.25), width=0.14)
    icons.check(cv, 0, 1, size * 0.84, (1, 1, 1, 1), width=0.14)
    c.restore()
    return cv.image()


def ribbon(w, h, colour=RED):
    """A lacquer ribbon banner with folded, notched tails: the title strip of a dialog."""
    cv = Canvas(w, h)
    c = cv.ctx
    band_h = h * 0.72
    tail_w, tail_drop = w * 0.14, h * 0.2
    top = (h - band_h - tail_drop) / 2
    bx0, bx1 = tail_w, w - tail_w
    y0, y1 = top + tail_drop, top + tail_drop + band_h    # the tails hang lower, behind the band
    for side, x_in in ((-1, bx0), (1, bx1)):
        x_out = 2 if side < 0 else w - 2
        c.move_to(x_in - side * 10, y0)
        c.line_to(x_out, y0)
        c.line_to(x_out - side * tail_w * 0.35, (y0 + y1) / 2)
        c.line_to(x_out, y1)
        c.line_to(x_in, y1)
        c.close_path()
        cv.fill_source(cv.vgradient(y0, y1, [(0, shade(colour, 0.85)), (1, shade(colour, 0.55))]))
        # the fold where the band turns back into its tail
        c.move_to(x_in, top + band_h)
        c.line_to(x_in - side * tail_drop, top + band_h)
        c.line_to(x_in, y1)
        c.close_path()
        cv.fill_rgba(shade(colour, 0.32))
    cv.rounded_rect(bx0, top + 3, bx1 - bx0, band_h, 8)
    cv.fill_rgba((0, 0, 0, 0.3))
    cv.rounded_rect(bx0, top, bx1 - bx0, band_h, 8)
    cv.fill_source(cv.vgradient(top, top + band_h, [(0, shade(colour, 1.35)), (0.15, shade(colour, 1.08)),
                                                    (0.6, colour), (1, shade(colour, 0.75))]))
    for y in (top + 6, top + band_h - 6):
        c.move_to(bx0 + 6, y)
        c.line_to(bx1 - 6, y)
        c.set_source_rgba(*GOLD_LINE[:3], 0.95)
        c.set_line_width(2)
        c.stroke()
    return cv.image(), (w / 2, top + band_h / 2)


def ribbon_title(text, lang, w=600, h=150, size=62):
    """A dialog title: gold lettering with a dark outline on a lacquer ribbon."""
    img, (cx, cy) = ribbon(w, h)
    cv = Canvas(w, h)
    cv.text(text, cx, cy - 2, size, gold_fill(cv, cy, size), face=face_for(lang), outline=OUTLINE,
            outline_width=4, shadow=(0, 4, (0, 0, 0, 0.4)), max_width=w * 0.6)
    img.alpha_composite(cv.image())
    return img


# --- gold lettering -------------------------------------------------------------------------

def gold_fill(cv, cy, size):
    return cv.vgradient(cy - size * 0.5, cy + size * 0.5,
                        [(0, GOLD_TOP), (0.45, GOLD_MID), (0.55, hex_rgb("#f5b82e")), (1, GOLD_LOW)])


def burst(cv, cx, cy, r_in, r_out, rays, rgba):
    c = cv.ctx
    for i in range(rays):
        a0 = 2 * np.pi * i / rays
        a1 = a0 + np.pi / rays * 0.9
        c.move_to(cx + r_in * np.cos(a0), cy + r_in * np.sin(a0))
        c.line_to(cx + r_out * np.cos(a0), cy + r_out * np.sin(a0))
        c.line_to(cx + r_out * np.cos(a1), cy + r_out * np.sin(a1))
        c.close_path()
    cv.fill_source(cv.rgradient(cx, cy, r_in, r_out, [(0, rgba), (1, rgba[:3] + (0,))]))


def gold_words(text, lang, size, tilt=-6, with_burst=True, pad=30, sub=None, sub_size=0):
    """Bold gold lettering with a dark outline, slightly tilted, over a soft ray burst."""
    face = face_for(lang)
    tw, th = measure(text, size, face)
    w = int(tw + 2 * pad + size * 0.4)
    h = int(th + 2 * pad + size * 0.3 + (sub_size * 1.6 if sub else 0))
    cv = Canvas(w, h)
    c = cv.ctx
    cx, cy = w / 2, pad + size * 0.15 + th / 2
    if with_burst:
        # an elliptical burst that fades out before the picture's edges
        c.save()
        c.translate(w / 2, h / 2)
        c.scale(w / h * 0.98, 1)
        burst(cv, 0, 0, h * 0.08, h / 2, 20, (1, 0.85, 0.35, 0.6))
        c.arc(0, 0, h * 0.45, 0, 2 * np.pi)
        cv.fill_source(cv.rgradient(0, 0, 0, h * 0.45, [(0, (1, 0.95, 0.7, 0.45)), (1, (1, 0.9, 0.5, 0))]))
        c.restore()
    c.save()
    c.translate(w / 2, h / 2)
    c.rotate(np.radians(tilt))
    c.translate(-w / 2, -h / 2)
    outline = max(3.0, size * 0.07)
    cv.text(text, cx, cy, size, gold_fill(cv, cy, th), face=face, outline=OUTLINE, outline_width=outline,
            shadow=(0, size * 0.06, (0, 0, 0, 0.45)))
    if sub:
        sy = cy + th / 2 + sub_size * 0.9
        cv.text(sub, cx, sy, sub_size, (1, 0.97, 0.88, 1), face=face, outline=OUTLINE, outline_width=2.5)
    c.restore()
    return cv.image()
