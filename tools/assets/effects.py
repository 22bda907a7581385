"""Effect timelines and their pictures: clear sparks, firework burst, hammer swing, button light sweep."""
import numpy as np

import layout as L
from paint import Canvas, hex_rgb, save_png, shade

CLEAR_DIR = "mahjongclear_Animation"
FIRE_DIR = "flashbomb_Animation"
HAMMER_DIR = "hammer_Animation"
LIGHT_DIR = "Btnlight"

CONTINUE_BUTTON = (400, 116)   # the light sweep covers the main menu's continue button
LIGHT_FRAMES = 12
MALLET_SCALE = 1.3


def glow(size, rgba_core, rgba_edge):
    cv = Canvas(size, size)
    cv.ctx.arc(size / 2, size / 2, size / 2, 0, 2 * np.pi)
    cv.fill_source(cv.rgradient(size / 2, size / 2, 0, size / 2, [(0, rgba_core), (0.35, rgba_edge),
                                                                  (1, rgba_edge[:3] + (0,))]))
    return cv.image()


def ring(size, rgba, width):
    cv = Canvas(size, size)
    c = cv.ctx
    for w, a in ((width * 3, 0.25), (width, 1.0)):
        c.arc(size / 2, size / 2, size / 2 - width * 2, 0, 2 * np.pi)
        c.set_source_rgba(*rgba[:3], a * rgba[3])
        c.set_line_width(w)
        c.stroke()
    return cv.image()


def spark(size, rgba):
    """A four-pointed glint."""
    cv = Canvas(size, size)
    c = cv.ctx
    h = size / 2
    c.move_to(h, 0)
    c.curve_to(h + 2, h - 2, h + 2, h - 2, size, h)
    c.curve_to(h + 2, h + 2, h + 2, h + 2, h, size)
    c.curve_to(h - 2, h + 2, h - 2, h + 2, 0, h)
    c.curve_to(h - 2, h - 2, h - 2, h - 2, h, 0)
    c.close_path()
    cv.fill_rgba(rgba)
    c.arc(h, h, size * 0.16, 0, 2 * np.pi)
    cv.fill_rgba((1, 1, 1, 1))
    return cv.image()


def ember(size):
    """A white spark with a short trail, pointing right (rotated per particle)."""
    cv = Canvas(size * 2, size)
    c = cv.ctx
    cv.rounded_rect(0, size * 0.38, size * 1.7, size * 0.24, size * 0.12)
    cv.fill_source(cv.lgradient(0, 0, size * 1.7, 0, [(0, (1, 1, 1, 0)), (1, (1, 1, 1, 0.85))]))
    c.arc(size * 1.5, size / 2, size * 0.45, 0, 2 * np.pi)
    cv.fill_source(cv.rgradient(size * 1.5, size / 2, 0, size * 0.45, [(0, (1, 1, 1, 1)), (0.5, (1, 1, 1, 0.8)),
                                                                      (1, (1, 1, 1, 0))]))
    return cv.image()


def mallet():
    """A small wooden mallet lying along +x from the end of its handle (the pivot at the left)."""
    cv = Canvas(100 * MALLET_SCALE, 48 * MALLET_SCALE)
    c = cv.ctx
    c.scale(MALLET_SCALE, MALLET_SCALE)
    handle = hex_rgb("#c8955a")
    cv.rounded_rect(1, 20, 66, 9, 4)
    cv.fill_source(cv.vgradient(20, 29, [(0, shade(handle, 1.3)), (1, shade(handle, 0.7))]))
    head = hex_rgb("#7a4a26")
    cv.rounded_rect(62, 1, 34, 46, 8)
    cv.fill_source(cv.lgradient(62, 0, 96, 0, [(0, shade(head, 0.75)), (0.35, shade(head, 1.35)),
                                               (1, shade(head, 0.7))]))
    for y in (8, 38):
        cv.rounded_rect(61, y - 2.5, 36, 5, 2)
        cv.fill_source(cv.lgradient(61, 0, 97, 0, [(0, hex_rgb("#9a7a2a")), (0.4, hex_rgb("#f2d27a")),
                                                   (1, hex_rgb("#8a6a20"))]))
    cv.rounded_rect(62, 1, 34, 46, 8)
    c.set_source_rgba(0.2, 0.1, 0.03, 0.9)
    c.set_line_width(1.5)
    c.stroke()
    return cv.image()


def light_frame(i):
    """Frame i of the light sweep: a bright diagonal band clipped to the continue button's body."""
    w, h = CONTINUE_BUTTON
    cv = Canvas(w, h)
    c = cv.ctx
    if i < LIGHT_FRAMES:
        c.save()
        cv.rounded_rect(2, 1, w - 4, h - 8, (h - 8) / 2)
        c.clip()
        x = -60 + (w + 120) * i / (LIGHT_FRAMES - 1)
        c.move_to(x - 30, h)
        c.line_to(x + 10, 0)
        c.line_to(x + 60, 0)
        c.line_to(x + 20, h)
        c.close_path()
        cv.fill_source(cv.lgradient(x - 20, 0, x + 50, 0, [(0, (1, 1, 1, 0)), (0.5, (1, 1, 0.92, 0.8)),
                                                           (1, (1, 1, 1, 0))]))
        c.restore()
    return cv.image()


def build_pictures(res):
    save_png(glow(96, (1, 0.98, 0.8, 1), (1, 0.8, 0.25, 0.7)), f"{res}/{CLEAR_DIR}/glow.png")
    save_png(ring(120, (1, 0.85, 0.3, 1), 3), f"{res}/{CLEAR_DIR}/ring.png")
    save_png(spark(30, (1, 0.83, 0.3, 1)), f"{res}/{CLEAR_DIR}/spark.png")
    save_png(glow(128, (1, 1, 1, 1), (1, 1, 1, 0.55)), f"{res}/{FIRE_DIR}/flash.png")
    save_png(ember(22), f"{res}/{FIRE_DIR}/ember.png")
    save_png(spark(26, (1, 1, 1, 1)), f"{res}/{FIRE_DIR}/twinkle.png")
    save_png(mallet(), f"{res}/{HAMMER_DIR}/mallet.png")
    save_png(spark(40, (1, 0.9, 0.5, 1)), f"{res}/{HAMMER_DIR}/impact.png")
    for i in range(LIGHT_FRAMES + 1):
        save_png(light_frame(i), f"{res}/{LIGHT_DIR}/light{i:02d}.png")


def clear_layout(res):
    """Gold star-burst of sparks under a flash: 27 frames (0.45 s), played once."""
    end = 27
    kids = [L.sprite("glow", f"{CLEAR_DIR}/glow.png", (0, 0), scale=0.4),
            L.sprite("ring", f"{CLEAR_DIR}/ring.png", (0, 0), scale=0.3)]
    tracks = [
        L.track("glow", "scale", [L.key(0, [0.4, 0.4]), L.key(8, [1.25, 1.25], "quarticOut")]),
        L.track("glow", "opacity", [L.key(0, 255), L.key(6, 255), L.key(20, 0, "linear")]),
        L.track("ring", "scale", [L.key(0, [0.3, 0.3]), L.key(22, [1.2, 1.2], "quarticOut")]),
        L.track("ring", "opacity", [L.key(0, 230), L.key(22, 0)]),
    ]
    for k in range(8):
        a = np.radians(22.5 + 45 * k)
        r = 74 if k % 2 == 0 else 56
        name = f"spark{k}"
        kids.append(L.sprite(name, f"{CLEAR_DIR}/spark.png", (0, 0), scale=1.3, rotation=45 * k))
        tracks += [
            L.track(name, "position", [L.key(0, [0, 0]),
                                       L.key(end - 3, [round(r * np.cos(a), 1), round(r * np.sin(a), 1)], "quarticOut")]),
            L.track(name, "scale", [L.key(0, [1.3, 1.3]), L.key(end, [0.4, 0.4])]),
            L.track(name, "rotation", [L.key(0, 45 * k), L.key(end, 45 * k + 90)]),
            L.track(name, "opacity", [L.key(0, 255), L.key(12, 255), L.key(end, 0)]),
        ]
    root = L.node("root", (0, 0), children=kids)
    L.write(f"{res}/{CLEAR_DIR}/{CLEAR_DIR}.csb", root, L.timeline(end, tracks))


def firework_layout(res):
    """A round burst drawn white (the game tints it): flash, two rings of embers, twinkles; 1 s once."""
    end = 60
    kids = [L.sprite("flash", f"{FIRE_DIR}/flash.png", (0, 0), scale=0.2)]
    tracks = [
        L.track("flash", "scale", [L.key(0, [0.2, 0.2]), L.key(10, [1.5, 1.5], "quarticOut")]),
        L.track("flash", "opacity", [L.key(0, 255), L.key(26, 0)]),
    ]
    rng = np.random.default_rng(11)
    for ring_no, (count, radius, size) in enumerate(((16, 170, 1.0), (10, 95, 0.75))):
        for k in range(count):
            deg = 360 * k / count + ring_no * 18
            a = np.radians(deg)
            name = f"e{ring_no}_{k}"
            far = [round(radius * np.cos(a), 1), round(radius * np.sin(a), 1)]
            drop = [far[0], round(far[1] - 26 - rng.uniform(0, 10), 1)]
            kids.append(L.sprite(name, f"{FIRE_DIR}/ember.png", (0, 0), scale=size, rotation=-deg))
            tracks += [
                L.track(name, "position", [L.key(0, [0, 0]), L.key(36, far, "quarticOut"), L.key(end, drop)]),
                L.track(name, "scale", [L.key(0, [size, size]), L.key(end, [size * 0.45, size * 0.45])]),
                L.track(name, "opacity", [L.key(0, 255), L.key(30, 255), L.key(end, 0)]),
            ]
    for k in range(6):
        name = f"t{k}"
        a = rng.uniform(0, 2 * np.pi)
        r = rng.uniform(60, 150)
        at = [round(r * np.cos(a), 1), round(r * np.sin(a), 1)]
        start = int(rng.integers(22, 34))
        kids.append(L.sprite(name, f"{FIRE_DIR}/twinkle.png", at, opacity=0, scale=0.8))
        tracks += [
            L.track(name, "opacity", [L.key(0, 0), L.key(start, 0, "step"), L.key(start + 4, 255),
                                      L.key(start + 14, 0)]),
            L.track(name, "scale", [L.key(start, [0.4, 0.4]), L.key(start + 6, [1.0, 1.0]),
                                    L.key(start + 14, [0.3, 0.3])]),
        ]
    root = L.node("root", (0, 0), children=kids)
    L.write(f"{res}/{FIRE_DIR}/{FIRE_DIR}.csb", root, L.timeline(end, tracks))


def hammer_layout(res):
    """A small wooden mallet swinging down onto the tile below it, once a second, looping."""
    raised, strike = 232, 180
    kids = [
        L.node("pivot", (96, 8), rotation=raised, children=[
            L.sprite("mallet", f"{HAMMER_DIR}/mallet.png", (0, 0), anchor=(0, 0.5))]),
        L.sprite("impact", f"{HAMMER_DIR}/impact.png", (-7, -24), opacity=0),
    ]
    tracks = [
        L.track("pivot", "rotation", [L.key(0, raised), L.key(14, raised), L.key(22, strike, "quarticIn"),
                                      L.key(26, strike + 9, "quarticOut"), L.key(30, strike),
                                      L.key(60, raised, "quarticOut")]),
        L.track("impact", "opacity", [L.key(0, 0), L.key(21, 0, "step"), L.key(23, 255), L.key(34, 0)]),
        L.track("impact", "scale", [L.key(21, [0.4, 0.4]), L.key(26, [1.2, 1.2]), L.key(34, [0.6, 0.6])]),
    ]
    root = L.node("root", (0, 0), children=kids)
    L.write(f"{res}/{HAMMER_DIR}/{HAMMER_DIR}.csb", root, L.timeline(60, tracks))


def light_sprite():
    return L.sprite("light", f"{LIGHT_DIR}/light{LIGHT_FRAMES:02d}.png", (0, 0))


def light_layout(res):
    """A light band sweeping over the continue button every two seconds, looping."""
    step = 3
    keys = [L.key(i * step, picture=f"{LIGHT_DIR}/light{i:02d}.png") for i in range(LIGHT_FRAMES)]
    keys.append(L.key(LIGHT_FRAMES * step, picture=f"{LIGHT_DIR}/light{LIGHT_FRAMES:02d}.png"))
    root = L.node("root", (0, 0), children=[light_sprite()])
    L.write(f"{res}/{LIGHT_DIR}/animLight.csb", root, L.timeline(120, [L.track("light", "picture", keys)]))


def build(res):
    build_pictures(res)
    clear_layout(res)
    firework_layout(res)
    hammer_layout(res)
    light_layout(res)
