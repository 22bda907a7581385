"""Drawing helpers for the asset generator: supersampled cairo canvases, text masks, PNG output."""
import os

import cairo
import numpy as np
from PIL import Image, ImageFont

SS = 4  # drawing resolution: every picture is drawn at 4 pixels per design unit and box-filtered down
DENSITY = 1  # pixels per design unit of the pictures written: 1, or 2 for the double-density set

FONT_DIR = "/usr/share/fonts/opentype/noto"
SANS_BOLD = os.path.join(FONT_DIR, "NotoSansCJK-Bold.ttc")
SANS_REGULAR = os.path.join(FONT_DIR, "NotoSansCJK-Regular.ttc")
SERIF_BOLD = os.path.join(FONT_DIR, "NotoSerifCJK-Bold.ttc")
FACE_SC, FACE_TC = 2, 3


def hex_rgb(code, alpha=1.0):
    """'#rrggbb' -> (r, g, b, a) floats for cairo."""
    code = code.lstrip("#")
    return tuple(int(code[i:i + 2], 16) / 255.0 for i in (0, 2, 4)) + (alpha,)


def mix(c1, c2, t):
    """Linear blend of two colour tuples."""
    return tuple(a + (b - a) * t for a, b in zip(c1, c2))


def shade(c, factor):
    """Colour scaled towards black (factor < 1) or white (factor > 1), alpha kept."""
    if factor <= 1:
        return tuple(v * factor for v in c[:3]) + tuple(c[3:])
    return tuple(v + (1 - v) * (factor - 1) for v in c[:3]) + tuple(c[3:])


class Canvas:
    """A cairo surface in design units (w x h, y down) drawn at SS times the resolution."""

    def __init__(self, w, h):
        self.w, self.h = int(w), int(h)
        self.surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, self.w * SS, self.h * SS)
        self.ctx = cairo.Context(self.surface)
        self.ctx.scale(SS, SS)
        self.ctx.set_antialias(cairo.ANTIALIAS_GOOD)

    # --- shapes -------------------------------------------------------------------------------
    def rounded_rect(self, x, y, w, h, r):
        c = self.ctx
        r = min(r, w / 2, h / 2)
        c.new_sub_path()
        c.arc(x + w - r, y + r, r, -np.pi / 2, 0)
        c.arc(x + w - r, y + h - r, r, 0, np.pi / 2)
        c.arc(x + r, y + h - r, r, np.pi / 2, np.pi)
        c.arc(x + r, y + r, r, np.pi, 3 * np.pi / 2)
        c.close_path()

    def fill_rgba(self, rgba, preserve=False):
        self.ctx.set_source_rgba(*rgba)
        (self.ctx.fill_preserve if preserve else self.ctx.fill)()

    def vgradient(self, y0, y1, stops):
        """Vertical linear gradient: stops = [(offset, rgba), ...]."""
        g = cairo.LinearGradient(0, y0, 0, y1)
        for off, col in stops:
            g.add_color_stop_rgba(off, *col)
        return g

    def lgradient(self, x0, y0, x1, y1, stops):
        g = cairo.LinearGradient(x0, y0, x1, y1)
        for off, col in stops:
            g.add_color_stop_rgba(off, *col)
        return g

    def rgradient(self, cx, cy, r0, r1, stops):
        g = cairo.RadialGradient(cx, cy, r0, cx, cy, r1)
        for off, col in stops:
            g.add_color_stop_rgba(off, *col)
        return g

    def fill_source(self, source, preserve=False):
        self.ctx.set_source(source)
        (self.ctx.fill_preserve if preserve else self.ctx.fill)()

    def stroke_rgba(self, rgba, width, preserve=False):
        self.ctx.set_source_rgba(*rgba)
        self.ctx.set_line_width(width)
        (self.ctx.stroke_preserve if preserve else self.ctx.stroke)()

    def star_path(self, cx, cy, r_out, r_in, points=5, rotation=-np.pi / 2):
        c = self.ctx
        for i in range(points * 2):
            r = r_out if i % 2 == 0 else r_in
            a = rotation + i * np.pi / points
            (c.move_to if i == 0 else c.line_to)(cx + r * np.cos(a), cy + r * np.sin(a))
        c.close_path()

    # --- text ---------------------------------------------------------------------------------
    def text(self, s, cx, cy, size, fill, font=SANS_BOLD, face=FACE_SC, outline=None,
             outline_width=0, shadow=None, max_width=None, anchor_x=0.5):
        """Draws one line of text with its ink box centred vertically on cy.

        fill is an rgba tuple or a cairo pattern (in design units); outline an rgba tuple drawn as a
        dilated stroke of outline_width units around the glyphs; shadow (dx, dy, rgba)."""
        if max_width:
            probe = text_mask(s, size, font, face, 0)
            if probe.shape[1] / SS > max_width:
                size *= max_width / (probe.shape[1] / SS)
        stroke = int(round(outline_width * SS)) if outline else 0
        body = text_mask(s, size, font, face, stroke)
        ox = cx - anchor_x * body.shape[1] / SS
        oy = cy - body.shape[0] / SS / 2
        if shadow:
            dx, dy, col = shadow
            base = text_mask(s, size, font, face, stroke) if stroke else body
            self._paint_mask(base, ox + dx, oy + dy, col)
        if stroke:
            self._paint_mask(body, ox, oy, outline)
            inner = text_mask(s, size, font, face, 0)
            self._paint_mask(inner, ox + stroke / SS, oy + stroke / SS, fill)
        else:
            self._paint_mask(body, ox, oy, fill)
        return body.shape[1] / SS

    def _paint_mask(self, mask, x, y, source):
        h, w = mask.shape
        stride = cairo.ImageSurface.format_stride_for_width(cairo.FORMAT_A8, w)
        buf = np.zeros((h, stride), dtype=np.uint8)
        buf[:, :w] = mask
        surf = cairo.ImageSurface.create_for_data(buf, cairo.FORMAT_A8, w, h, stride)
        c = self.ctx
        c.save()
        if isinstance(source, tuple):
            c.set_source_rgba(*source)
        else:
            c.set_source(source)
        c.translate(x, y)
        c.scale(1.0 / SS, 1.0 / SS)
        c.mask_surface(surf, 0, 0)
        c.restore()

    # --- output -------------------------------------------------------------------------------
    def image(self):
        """The canvas box-filtered down to DENSITY pixels per design unit, as an RGBA PIL image."""
        self.surface.flush()
        raw = np.frombuffer(self.surface.get_data(), dtype=np.uint8)
        stride = self.surface.get_stride()
        arr = raw.reshape(self.h * SS, stride)[:, : self.w * SS * 4].reshape(self.h * SS, self.w * SS, 4)
        bgra = arr.astype(np.float64)
        f = SS // DENSITY
        small = bgra.reshape(self.h * DENSITY, f, self.w * DENSITY, f, 4).mean(axis=(1, 3))
        a = small[..., 3:4]
        rgb = np.where(a > 0, small[..., [2, 1, 0]] * 255.0 / np.maximum(a, 1e-9), 0)
        out = np.concatenate([rgb, a], axis=2)
        return Image.fromarray(np.clip(np.rint(out), 0, 255).astype(np.uint8), "RGBA")


_font_cache = {}


def font(path, face, px):
    key = (path, face, int(round(px)))
    if key not in _font_cache:
        _font_cache[key] = ImageFont.truetype(path, int(round(px)), index=face)
    return _font_cache[key]


def text_mask(s, size, path, face, stroke):
    """Coverage mask (numpy uint8, supersampled) of one line of text, cropped to its ink box."""
    f = font(path, face, size * SS)
    box = f.getbbox(s, stroke_width=stroke)
    w, h = box[2] - box[0] + 2, box[3] - box[1] + 2
    img = Image.new("L", (w, h), 0)
    from PIL import ImageDraw
    ImageDraw.Draw(img).text((1 - box[0], 1 - box[1]), s, font=f, fill=255,
                             stroke_width=stroke, stroke_fill=255)
    return np.array(img)


def save_png(img, path, palette=False):
    """Writes an RGBA image as an optimized PNG (quantized to 256 colours when asked)."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if palette:
        img = img.quantize(colors=256, method=Image.Quantize.FASTOCTREE, dither=Image.Dither.FLOYDSTEINBERG)
    img.save(path, format="PNG", optimize=True)
