"""White glyph icons drawn as cairo paths into a box centred on (cx, cy) of size s."""
import numpy as np

WHITE = (1, 1, 1, 1)


def _stroke(cv, width, rgba=WHITE):
    c = cv.ctx
    c.set_line_cap(1)   # round
    c.set_line_join(1)  # round
    c.set_source_rgba(*rgba)
    c.set_line_width(width)
    c.stroke()


def pause(cv, cx, cy, s, rgba=WHITE):
    for dx in (-0.17, 0.17):
        cv.rounded_rect(cx + dx * s - 0.09 * s, cy - 0.3 * s, 0.18 * s, 0.6 * s, 0.05 * s)
        cv.fill_rgba(rgba)


def play(cv, cx, cy, s, rgba=WHITE):
    c = cv.ctx
    c.move_to(cx - 0.22 * s, cy - 0.32 * s)
    c.line_to(cx + 0.34 * s, cy)
    c.line_to(cx - 0.22 * s, cy + 0.32 * s)
    c.close_path()
    c.set_line_join(1)
    c.set_source_rgba(*rgba)
    c.set_line_width(0.08 * s)
    c.stroke_preserve()
    c.fill()


def close(cv, cx, cy, s, rgba=WHITE):
    c = cv.ctx
    d = 0.24 * s
    c.move_to(cx - d, cy - d)
    c.line_to(cx + d, cy + d)
    c.move_to(cx + d, cy - d)
    c.line_to(cx - d, cy + d)
    _stroke(cv, 0.14 * s, rgba)


def check(cv, cx, cy, s, rgba=WHITE, width=0.14):
    c = cv.ctx
    c.move_to(cx - 0.28 * s, cy + 0.0 * s)
    c.line_to(cx - 0.08 * s, cy + 0.2 * s)
    c.line_to(cx + 0.3 * s, cy - 0.22 * s)
    _stroke(cv, width * s, rgba)


def dice(cv, cx, cy, s, rgba=WHITE, pip=(0.55, 0.1, 0.1, 1)):
    """A die seen slightly from above: white cube face with pips, a darker side face."""
    c = cv.ctx
    h = 0.34 * s
    cv.rounded_rect(cx - h, cy - h, 2 * h, 2 * h, 0.14 * s)
    c.set_source_rgba(*rgba)
    c.fill()
    for px, py in [(-1, -1), (1, 1), (0, 0), (1, -1), (-1, 1)]:
        c.arc(cx + px * 0.17 * s, cy + py * 0.17 * s, 0.065 * s, 0, 2 * np.pi)
        c.set_source_rgba(*pip)
        c.fill()


def hammer(cv, cx, cy, s, rgba=WHITE):
    c = cv.ctx
    c.save()
    c.translate(cx, cy)
    c.rotate(-np.pi / 4)
    cv.rounded_rect(-0.05 * s, -0.12 * s, 0.1 * s, 0.52 * s, 0.04 * s)
    cv.fill_rgba(rgba)
    cv.rounded_rect(-0.26 * s, -0.36 * s, 0.52 * s, 0.24 * s, 0.06 * s)
    cv.fill_rgba(rgba)
    c.restore()


def home(cv, cx, cy, s, rgba=WHITE):
    c = cv.ctx
    c.move_to(cx - 0.36 * s, cy - 0.02 * s)
    c.line_to(cx, cy - 0.34 * s)
    c.line_to(cx + 0.36 * s, cy - 0.02 * s)
    _stroke(cv, 0.1 * s, rgba)
    c.move_to(cx - 0.25 * s, cy - 0.06 * s)
    c.line_to(cx - 0.25 * s, cy + 0.3 * s)
    c.line_to(cx - 0.07 * s, cy + 0.3 * s)
    c.line_to(cx - 0.07 * s, cy + 0.1 * s)
    c.line_to(cx + 0.07 * s, cy + 0.1 * s)
    c.line_to(cx + 0.07 * s, cy + 0.3 * s)
    c.line_to(cx + 0.25 * s, cy + 0.3 * s)
    c.line_to(cx + 0.25 * s, cy - 0.06 * s)
    c.line_to(cx, cy - 0.25 * s)
    c.close_path()
    cv.fill_rgba(rgba)


def speaker(cv, cx, cy, s, rgba=WHITE, on=True):
    c = cv.ctx
    x = cx - 0.12 * s
    c.move_to(x - 0.2 * s, cy - 0.1 * s)
    c.line_to(x - 0.06 * s, cy - 0.1 * s)
    c.line_to(x + 0.12 * s, cy - 0.28 * s)
    c.line_to(x + 0.12 * s, cy + 0.28 * s)
    c.line_to(x - 0.06 * s, cy + 0.1 * s)
    c.line_to(x - 0.2 * s, cy + 0.1 * s)
    c.close_path()
    c.set_line_join(1)
    c.set_source_rgba(*rgba)
    c.set_line_width(0.05 * s)
    c.stroke_preserve()
    c.fill()
    if on:
        for r in (0.18, 0.32):
            c.new_sub_path()
            c.arc(x + 0.12 * s, cy, r * s, -0.8, 0.8)
            _stroke(cv, 0.07 * s, rgba)
    else:
        d = 0.1 * s
        ox = cx + 0.24 * s
        c.move_to(ox - d, cy - d)
        c.line_to(ox + d, cy + d)
        c.move_to(ox + d, cy - d)
        c.line_to(ox - d, cy + d)
        _stroke(cv, 0.07 * s, rgba)


def finger(cv, cx, cy, s, rgba=WHITE, taps=1):
    """A tapping finger with one or two ripple rings above its tip: single or double tap."""
    c = cv.ctx
    tip_x, tip_y = cx - 0.02 * s, cy - 0.12 * s
    for i in range(taps):
        c.new_sub_path()
        c.arc(tip_x, tip_y, (0.13 + 0.1 * i) * s, np.pi * 1.05, np.pi * 1.95)
        _stroke(cv, 0.05 * s, rgba)
    # finger and hand
    cv.rounded_rect(tip_x - 0.07 * s, tip_y - 0.02 * s, 0.14 * s, 0.32 * s, 0.07 * s)
    cv.fill_rgba(rgba)
    cv.rounded_rect(tip_x - 0.07 * s, cy + 0.08 * s, 0.34 * s, 0.28 * s, 0.1 * s)
    cv.fill_rgba(rgba)
    for k in range(3):
        cv.rounded_rect(tip_x + (0.06 + 0.085 * k) * s, cy + 0.02 * s, 0.085 * s, 0.16 * s, 0.04 * s)
        cv.fill_rgba(rgba)


def book(cv, cx, cy, s, rgba=WHITE):
    """Instructions: an open book with a question mark."""
    c = cv.ctx
    for side in (-1, 1):
        c.move_to(cx, cy - 0.22 * s)
        c.curve_to(cx + side * 0.12 * s, cy - 0.3 * s, cx + side * 0.28 * s, cy - 0.3 * s,
                   cx + side * 0.38 * s, cy - 0.24 * s)
        c.line_to(cx + side * 0.38 * s, cy + 0.26 * s)
        c.curve_to(cx + side * 0.28 * s, cy + 0.2 * s, cx + side * 0.12 * s, cy + 0.2 * s, cx, cy + 0.28 * s)
        c.close_path()
        cv.fill_rgba(rgba)
    c.move_to(cx, cy - 0.22 * s)
    c.line_to(cx, cy + 0.28 * s)
    c.set_source_rgba(0, 0, 0, 0.35)
    c.set_line_width(0.03 * s)
    c.stroke()


def star(cv, cx, cy, s, rgba=WHITE):
    cv.star_path(cx, cy, 0.4 * s, 0.17 * s)
    c = cv.ctx
    c.set_line_join(1)
    c.set_source_rgba(*rgba)
    c.set_line_width(0.05 * s)
    c.stroke_preserve()
    c.fill()


def trophy(cv, cx, cy, s, rgba=WHITE):
    c = cv.ctx
    c.move_to(cx - 0.22 * s, cy - 0.3 * s)
    c.line_to(cx + 0.22 * s, cy - 0.3 * s)
    c.curve_to(cx + 0.22 * s, cy + 0.05 * s, cx + 0.1 * s, cy + 0.1 * s, cx + 0.04 * s, cy + 0.12 * s)
    c.line_to(cx + 0.04 * s, cy + 0.22 * s)
    c.line_to(cx - 0.04 * s, cy + 0.22 * s)
    c.line_to(cx - 0.04 * s, cy + 0.12 * s)
    c.curve_to(cx - 0.1 * s, cy + 0.1 * s, cx - 0.22 * s, cy + 0.05 * s, cx - 0.22 * s, cy - 0.3 * s)
    c.close_path()
    cv.fill_rgba(rgba)
    cv.rounded_rect(cx - 0.17 * s, cy + 0.22 * s, 0.34 * s, 0.09 * s, 0.03 * s)
    cv.fill_rgba(rgba)
    for side in (-1, 1):
        c.new_sub_path()
        c.arc(cx + side * 0.25 * s, cy - 0.16 * s, 0.09 * s,
              -np.pi / 2 if side > 0 else np.pi / 2, np.pi / 2 if side > 0 else 3 * np.pi / 2)
        _stroke(cv, 0.05 * s, rgba)


def share(cv, cx, cy, s, rgba=WHITE):
    c = cv.ctx
    pts = [(cx + 0.2 * s, cy - 0.22 * s), (cx - 0.2 * s, cy), (cx + 0.2 * s, cy + 0.22 * s)]
    c.move_to(*pts[0])
    c.line_to(*pts[1])
    c.line_to(*pts[2])
    _stroke(cv, 0.06 * s, rgba)
    for x, y in pts:
        c.arc(x, y, 0.1 * s, 0, 2 * np.pi)
        cv.fill_rgba(rgba)


def video(cv, cx, cy, s, rgba=WHITE):
    """Rewarded video: a film screen with a play triangle."""
    c = cv.ctx
    cv.rounded_rect(cx - 0.36 * s, cy - 0.25 * s, 0.72 * s, 0.5 * s, 0.08 * s)
    cv.fill_rgba(rgba)
    c.move_to(cx - 0.08 * s, cy - 0.13 * s)
    c.line_to(cx + 0.14 * s, cy)
    c.line_to(cx - 0.08 * s, cy + 0.13 * s)
    c.close_path()
    c.set_source_rgba(0.1, 0.3, 0.2, 1)
    c.fill()


def thumb(cv, cx, cy, s, rgba=WHITE):
    """Rating: a heart."""
    c = cv.ctx
    c.move_to(cx, cy + 0.3 * s)
    c.curve_to(cx - 0.45 * s, cy - 0.02 * s, cx - 0.3 * s, cy - 0.42 * s, cx, cy - 0.16 * s)
    c.curve_to(cx + 0.3 * s, cy - 0.42 * s, cx + 0.45 * s, cy - 0.02 * s, cx, cy + 0.3 * s)
    c.close_path()
    cv.fill_rgba(rgba)


def gear(cv, cx, cy, s, rgba=WHITE):
    """Settings: a cog wheel with eight teeth and a hole."""
    c = cv.ctx
    teeth = 8
    r_out, r_in = 0.36 * s, 0.27 * s
    for i in range(teeth * 4):
        a = 2 * np.pi * i / (teeth * 4) - np.pi / (teeth * 4)
        r = r_out if (i % 4) in (1, 2) else r_in
        (c.move_to if i == 0 else c.line_to)(cx + r * np.cos(a), cy + r * np.sin(a))
    c.close_path()
    c.new_sub_path()
    c.arc_negative(cx, cy, 0.12 * s, 2 * np.pi, 0)
    c.set_fill_rule(1)  # even-odd
    cv.fill_rgba(rgba)
    c.set_fill_rule(0)
