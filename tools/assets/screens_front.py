"""Front screens: splash, main menu, pause and settings, instructions, daily bonus and video reward."""
import numpy as np

import effects
import icons
import layout as L
from paint import Canvas, save_png
from texts import LANGS, SHARED, UI
import tiles
import widgets as W
from scene_game import text_lines

BROWN = (97, 53, 21, 255)
REWARDS = [2, 3, 5, 6, 8, 9, 12]
DAY_W, DAY_H = 240, 260
DAY_SCALE = 0.62


def tile_at(cv, kind, cx, cy, scale, angle):
    """Draws one tile of the given kind onto a bigger picture (splash, logo, instructions)."""
    c = cv.ctx
    c.save()
    c.translate(cx, cy)
    c.rotate(np.radians(angle))
    c.scale(scale, scale)
    c.translate(-tiles.TILE_W / 2, -tiles.TILE_H / 2)
    tiles.draw_kind(cv, kind)
    c.restore()


def tile_shadow(cv, cx, cy, scale, angle):
    c = cv.ctx
    c.save()
    c.translate(cx + 4, cy + 8)
    c.rotate(np.radians(angle))
    c.scale(scale, scale)
    cv.rounded_rect(-tiles.TILE_W / 2, -tiles.TILE_H / 2, tiles.TILE_W, tiles.TILE_H, 10)
    cv.fill_rgba((0, 0, 0, 0.3))
    c.restore()


def fan_of_tiles(cv, cx, cy, scale):
    """Five tiles, one of each kind, fanned out like a hand."""
    for i, kind in enumerate([3, 1, 0, 2, 4]):
        angle = (i - 2) * 11
        x = cx + (i - 2) * 62 * scale
        y = cy + abs(i - 2) * 10 * scale
        tile_shadow(cv, x, y, scale, angle)
        tile_at(cv, kind, x, y, scale, angle)


def logo_picture(lang):
    """The game's name in gold over a fan of tiles; Chinese logos carry the Latin name beneath."""
    t = UI[lang]
    w, h = 640, 330
    cv = Canvas(w, h)
    fan_of_tiles(cv, w / 2, 92, 1.0)
    face = W.face_for(lang)
    size = 104 if lang == "EN" else 96
    cy = 215
    cv.text(t["logo"], w / 2, cy, size, W.gold_fill(cv, cy, size), face=face, outline=W.OUTLINE,
            outline_width=7, shadow=(0, 7, (0, 0, 0, 0.45)), max_width=w - 20)
    cv.rounded_rect(w / 2 - 150, 276, 300, 44, 22)
    cv.fill_rgba((0.42, 0.26, 0.15, 0.92))
    cv.text(t["logo_sub"], w / 2, 298, 28, (1, 0.95, 0.82, 1), face=face)
    return cv.image()


def splash_picture():
    """loading.png: the name over the felt with a fan of tiles, wide enough for any screen shape."""
    w, h = 1000, 1334
    img = W.felt_image(w, h)
    cv = Canvas(w, h)
    fan_of_tiles(cv, w / 2, 560, 1.9)
    cy = 800
    cv.text(SHARED["title"], w / 2, cy, 150, W.gold_fill(cv, cy, 150), outline=W.OUTLINE, outline_width=9,
            shadow=(0, 9, (0, 0, 0, 0.45)))
    cv.text(SHARED["subtitle"], w / 2, 905, 40, (1, 0.95, 0.82, 1))
    for i in range(3):
        cv.ctx.arc(w / 2 + (i - 1) * 34, 1120, 7, 0, 2 * np.pi)
        cv.fill_rgba((1, 0.83, 0.3, 0.9 - 0.25 * i))
    img.alpha_composite(cv.image())
    return img


SEAL_SPOT = (120, 70)   # the game stamps a claimed day at (120, 190) from the card's lower-left corner
SEAL_RADIUS = 50        # the seal picture (daydice.png) is SEAL_SIZE across and covers the plate
SEAL_SIZE = 112


def day_card(k, selected):
    """A day of the bonus week: the reward's stars on a round plate where the claimed seal lands,
    the reward in large figures below it and the day's number on a corner tab.

    Selected (today, or claimed and then stamped by the game): gold and glowing."""
    cv = Canvas(DAY_W, DAY_H)
    c = cv.ctx
    if selected:
        cv.rounded_rect(2, 2, DAY_W - 4, DAY_H - 4, 28)
        cv.fill_source(cv.rgradient(DAY_W / 2, DAY_H / 2, 20, DAY_W * 0.75,
                                    [(0, (1, 0.9, 0.4, 0.9)), (1, (1, 0.75, 0.2, 0.0))]))
    cv.rounded_rect(10, 12, DAY_W - 20, DAY_H - 22, 22)
    c.set_source_rgba(0, 0, 0, 0.25)
    c.fill()
    cv.rounded_rect(10, 8, DAY_W - 20, DAY_H - 22, 22)
    if selected:
        cv.fill_source(cv.vgradient(8, DAY_H - 14, [(0, (1.0, 0.97, 0.85, 1)), (1, (0.98, 0.85, 0.55, 1))]))
    else:
        cv.fill_source(cv.vgradient(8, DAY_H - 14, [(0, W.shade(W.PAPER, 1.2)), (1, W.shade(W.PAPER, 0.9))]))
    cv.rounded_rect(10, 8, DAY_W - 20, DAY_H - 22, 22)
    c.set_source_rgba(*(W.GOLD_MID if selected else W.WALNUT))
    c.set_line_width(6 if selected else 4)
    c.stroke()
    # the plate: a sunken round field, exactly the size of the seal that covers it once claimed
    sx, sy = SEAL_SPOT
    plate = SEAL_RADIUS - 3
    c.arc(sx, sy + 1.5, plate, 0, 2 * np.pi)
    cv.fill_rgba((1, 1, 1, 0.6))
    c.arc(sx, sy, plate, 0, 2 * np.pi)
    # dark lacquer, so the gold stars stand out at the card's small size
    lacquer = W.shade(W.RED, 0.85) if selected else W.WALNUT
    cv.fill_source(cv.rgradient(sx, sy - 12, 4, plate,
                                [(0, W.shade(lacquer, 1.25)), (0.7, lacquer), (1, W.shade(lacquer, 0.6))]))
    c.arc(sx, sy, plate - 1.5, 0, 2 * np.pi)
    c.set_source_rgba(*W.GOLD_LINE)
    c.set_line_width(3)
    c.stroke()
    # stars: one, two or three by the size of the reward
    count = 1 if REWARDS[k] < 5 else 2 if REWARDS[k] < 9 else 3
    spots = {1: [(0, 2, 36)], 2: [(-20, 2, 22), (20, 2, 22)], 3: [(-23, 8, 19), (23, 8, 19), (0, -6, 24)]}
    for dx, dy, r in spots[count]:
        W.draw_star(cv, sx + dx, sy + dy, r)
    # a thin gold rule between the plate and the reward
    c.move_to(46, 136)
    c.line_to(DAY_W - 46, 136)
    c.set_source_rgba(*W.GOLD_LINE[:3], 0.9)
    c.set_line_width(2)
    c.stroke()
    cv.text(f"×{REWARDS[k]}", DAY_W / 2, 186, 60, (0.62, 0.1, 0.1, 1) if selected else W.INK_BROWN)
    # the day's number on a tab in the upper-left corner, clear of the seal
    c.arc(40, 40, 21, 0, 2 * np.pi)
    cv.fill_rgba(W.RED if selected else W.shade(W.WALNUT, 1.1))
    c.arc(40, 40, 21, 0, 2 * np.pi)
    c.set_source_rgba(1, 1, 1, 0.6)
    c.set_line_width(1.5)
    c.stroke()
    cv.text(str(k + 1), 40, 40, 26, (1, 1, 1, 1))
    return cv.image()


def tip_demo():
    """How a clear looks: three equal tiles framed in gold, a finger tapping, the points they score."""
    w, h = 560, 150
    cv = Canvas(w, h)
    c = cv.ctx
    x0 = 40
    for i, kind in enumerate([1, 1, 1, 0, 2]):
        x = x0 + i * 74 + 35
        tile_at(cv, kind, x, 75, 0.95, 0)
        if i < 3:
            tiles.frame_outline(cv, x - 35, 75 - 43, 67, 84, 9)
    # a white finger outlined in ink, so it reads over the ivory tiles
    fx, fy = x0 + 74 + 50, 100
    for a in np.linspace(0, 2 * np.pi, 12, endpoint=False):
        icons.finger(cv, fx + 2.2 * np.cos(a), fy + 2.2 * np.sin(a), 70, (0.24, 0.13, 0.05, 1), taps=2)
    icons.finger(cv, fx, fy, 70, (1, 1, 1, 1), taps=2)
    cy = 75
    cv.text("+45", 480, cy, 48, W.gold_fill(cv, cy, 48), outline=W.OUTLINE, outline_width=4)
    return cv.image()


def build_pictures(res):
    save_png(splash_picture(), f"{res}/loading.png")
    save_png(W.star_picture(72), f"{res}/ScenePause/LayerStore/Public/star0.png")
    save_png(W.check_stamp(SEAL_SIZE), f"{res}/LayerDailyBonus/Public/daydice.png")
    for k in range(7):
        save_png(day_card(k, False), f"{res}/LayerDailyBonus/Public/day{k}.png")
        save_png(day_card(k, True), f"{res}/LayerDailyBonus/Public/day{k}_select.png")
    save_png(W.paper_panel(700, 780), f"{res}/LayerDailyBonus/Public/panel.png")
    save_png(W.paper_panel(680, 1120), f"{res}/ScenePause/LayerTip/Public/bg_instruction.png")
    save_png(tip_demo(), f"{res}/ScenePause/LayerTip/Public/demo.png")
    save_png(W.paper_panel(*VIDEO_BAR), f"{res}/SceneMain/bgBar.png")
    save_png(W.paper_panel(*NEW_SURE_PANEL), f"{res}/SceneMain/panel_newsure.png")
    save_png(W.paper_panel(640, 900), f"{res}/ScenePause/panel.png")
    save_png(W.walnut_plaque(300, 120, 40), f"{res}/ScenePause/emblem.png")
    save_png(W.inset_well(184, 184, 92), f"{res}/ScenePause/well_round.png")
    save_png(W.inset_well(560, 172, 86), f"{res}/ScenePause/well_tray.png")
    save_png(W.divider(440), f"{res}/ScenePause/divider.png")
    p = {
        "start": W.button_set(res, "SceneMain/btnStart", 212, 216, W.JADE_BTN, W.icon_content(icons.play, 0.62), "circle"),
        "video": W.button_set(res, "SceneMain/btnVideo", 120, 124, W.JADE_BTN, video_content(), "circle"),
        "set": W.button_set(res, "SceneMain/btnSet", 120, 124, W.RED, W.icon_content(icons.gear), "circle"),
        "rank": W.button_set(res, "SceneMain/btnRank", 120, 124, W.RED, W.icon_content(icons.trophy), "circle"),
        "share": W.button_set(res, "SceneMain/btnShare", 120, 124, W.RED, W.icon_content(icons.share), "circle"),
        "okBar": W.button_set(res, "SceneMain/btnOkBar", 210, 92, W.JADE_BTN, W.icon_content(icons.check, 0.95),
                              "pill", pad_left=2 * OK_SHIFT),
        "close": {"normal": "Public/btnClose.png", "pressed": "Public/btnClose_pressed.png",
                  "disabled": "Public/btnClose_disabled.png"},
        "ok": {"normal": "Public/btnOk.png", "pressed": "Public/btnOk_pressed.png",
               "disabled": "Public/btnOk_disabled.png"},
        "home": W.button_set(res, "ScenePause/btnHome", 260, 108, W.RED, W.icon_content(icons.home, 0.8), "pill"),
        "tip": W.button_set(res, "ScenePause/btnTip", 132, 136, W.JADE_BTN, W.icon_content(icons.book), "circle"),
        "rate": W.button_set(res, "ScenePause/btnRate", 132, 136, W.JADE_BTN, W.icon_content(icons.thumb), "circle"),
        "musicOn": W.button_set(res, "ScenePause/btnMusicOn", 132, 136, W.JADE_BTN,
                                W.icon_content(icons.speaker, on=True), "circle"),
        "musicOff": W.button_set(res, "ScenePause/btnMusicOff", 132, 136, W.RED,
                                 W.icon_content(icons.speaker, on=False), "circle"),
        "double1": W.button_set(res, "ScenePause/btnDouble1", 150, 154, W.RED,
                                W.icon_content(icons.finger, 0.72, taps=1), "circle"),
        "double2": W.button_set(res, "ScenePause/btnDouble2", 150, 154, W.JADE_BTN,
                                W.icon_content(icons.finger, 0.72, taps=2), "circle"),
    }
    for lang in LANGS:
        t = UI[lang]
        save_png(logo_picture(lang), f"{res}/SceneMain/logo{lang}.png")
        p["continue" + lang] = W.button_set(res, f"SceneMain/{lang}/btnContinue", *effects.CONTINUE_BUTTON,
                                            W.RED, W.label_content(t["continue_btn"], lang, 48), "pill",
                                            light_disabled=True)
        p["get" + lang] = W.button_set(res, f"LayerDailyBonus/{lang}/btnGet", 280, 100, W.RED,
                                       W.label_content(t["get"], lang, 44, icon=icons.star), "pill")
        save_png(W.ribbon_title(t["daily"], lang), f"{res}/LayerDailyBonus/{lang}/title.png")
    return p


def video_content():
    def draw(cv, cx, cy, bw, bh, tint):
        s = min(bw, bh) * 0.58
        icons.video(cv, cx, cy - 8 + 1.5, s, (0, 0, 0, 0.25))
        icons.video(cv, cx, cy - 8, s, tint)
        cv.rounded_rect(cx - 27, cy + bh * 0.2, 54, 24, 12)
        cv.fill_rgba((0.05, 0.15, 0.1, 0.75))
        W.draw_star(cv, cx - 12, cy + bh * 0.2 + 12, 9)
        cv.text("+6", cx + 9, cy + bh * 0.2 + 12, 19, (1, 1, 1, 1))
    return draw


# --- layouts --------------------------------------------------------------------------------

def scene_main(res, p):
    cont_y = 470
    kids = [L.sprite("bg", "Public/bg_felt.png", (375, 667))]
    for lang in LANGS:
        kids.append(L.sprite("logo" + lang, f"SceneMain/logo{lang}.png", (375, 1050), visible=False))
    kids += [
        L.button("btnStart", p["start"], (375, 720)),
    ]
    for lang in LANGS:
        kids.append(L.button("btnContinue" + lang, p["continue" + lang], (375, cont_y), visible=False))
    kids += [
        L.node("animLight", (375, cont_y), children=[effects.light_sprite()], z=1),
        L.button("btnVideo", p["video"], (135, 220)),
        L.button("btnSet", p["set"], (295, 220)),
        L.button("btnRank", p["rank"], (455, 220)),
        L.button("btnShare", p["share"], (615, 220)),
        # the player's stars, the game screen's plate, under the high-score line at the top
        L.sprite("starPanel", "SceneGame/star_panel.png", (652, 1226),
                 children=[L.sprite("starIcon", "Public/star_small.png", (8, 33))]),
    ]
    # above the continue button, which would otherwise show under the panel's lower edge
    kids.append(question("layerNewSure", "panelNewSure", "new_sure", p))
    # asked when the player goes back from the menu (Escape, or a phone's back key)
    kids.append(question("layerQuitSure", "panelQuitSure", "quit_sure", p))
    L.write(f"{res}/SceneMain/SceneMain.csb", L.screen_root(kids))


def question(layer_name, panel_name, text, p):
    """A hidden question over the menu: two lines of text (UI[text] and UI[text + "2"]) in each
    language on a paper panel, OK and close, over a dimming shade."""
    pw, ph = NEW_SURE_PANEL
    inside = [L.button("btnClose", p["close"], (pw - 40, ph - 40)), L.button("btnOk", p["ok"], (pw / 2, 92))]
    for lang in LANGS:
        t = UI[lang]
        inside.append(text_lines("text" + lang, [t[text], t[text + "2"]], lang, (pw / 2, 238), 38,
                                 BROWN, 58, visible=False))
    panel = L.sprite(panel_name, "SceneMain/panel_newsure.png", (375, 712), children=inside)
    return L.node(layer_name, (0, 0), size=(750, 1334), children=[L.shade_button(), panel],
                  visible=False, z=10)


VIDEO_BAR = (640, 360)
NEW_SURE_PANEL = (620, 360)
OK_SHIFT = 40   # the game centres its message (and the star after it) on the OK button's x


def video_finish(res, p):
    pw, ph = VIDEO_BAR
    deco = [L.sprite("", "ScenePause/LayerStore/Public/star0.png", (pw / 2 + dx, ph - 26 + dy), scale=s)
            for dx, dy, s in ((-60, -6, 0.6), (0, 8, 0.9), (60, -6, 0.6))]
    # the OK node stands left of centre so message and star are centred; its picture carries the
    # button body OK_SHIFT units to the right, back in the middle of the panel
    bar = L.sprite("bgBar", "SceneMain/bgBar.png", (375, 712),
                   children=deco + [L.button("btnOk", p["okBar"], (pw / 2 - OK_SHIFT, 95))])
    L.write(f"{res}/SceneMain/LayerVideoFinish.csb", L.screen_root([L.shade_button(), bar]))


def scene_pause(res, p):
    pw, ph = 640, 900
    cx = pw / 2
    inside = [
        L.sprite("", "ScenePause/well_round.png", (cx, 640)),
        L.sprite("", "ScenePause/well_tray.png", (cx, 390)),
        L.sprite("", "ScenePause/divider.png", (cx, 262)),
        L.sprite("emblem", "ScenePause/emblem.png", (cx, ph - 20),
                 children=[L.sprite("pauseGlyph", "ScenePause/pause_glyph.png", (150, 62))]),
        L.button("btnClose", p["close"], (pw - 44, ph - 44)),
        L.button("btnDouble1", p["double1"], (cx, 640), visible=False),
        L.button("btnDouble2", p["double2"], (cx, 640), visible=False),
        L.button("btnMusicOn", p["musicOn"], (cx - 190, 390), visible=False),
        L.button("btnMusicOff", p["musicOff"], (cx - 190, 390), visible=False),
        L.button("btnTip", p["tip"], (cx, 390)),
        L.button("btnRate", p["rate"], (cx + 190, 390)),
        L.button("btnHome", p["home"], (cx, 150)),
    ]
    panel = L.sprite("panel", "ScenePause/panel.png", (375, 640), children=inside)
    L.write(f"{res}/ScenePause/ScenePause.csb",
            L.screen_root([L.sprite("bg", "Public/bg_felt.png", (375, 667)), panel]))


def layer_tip(res, p, lang):
    t = UI[lang]
    pw, ph = 680, 1120
    lines = t["tip"]
    inside = [L.text("title", t["tip_title"], (pw / 2, ph - 82), lang, 50, (150, 30, 30, 255)),
              L.sprite("demo", "ScenePause/LayerTip/Public/demo.png", (pw / 2, ph - 190))]
    y = ph - 290
    # one size for every line: the largest at which the longest line fits the paper
    size = 27 if lang == "EN" else 30
    widest = max(W.measure(s, size, W.face_for(lang))[0] for s in lines)
    fs = size if widest <= pw - 90 else int(size * (pw - 90) / widest)
    for i, s in enumerate(lines):
        inside.append(L.text(f"line{i}", s, (pw / 2, y), lang, fs, BROWN))
        # two lines of one sentence stand closer: the first three pairs and the keys
        y -= 46 if i % 2 == 0 and (i < 6 or i >= 12) else 54
    inside.append(L.button("btnOk", p["ok"], (pw / 2, 90)))
    panel = L.sprite("bg_instruction", "ScenePause/LayerTip/Public/bg_instruction.png", (375, 667),
                     children=inside)
    L.write(f"{res}/ScenePause/LayerTip/{lang}/LayerTip.csb", L.screen_root([L.shade_button(), panel]))


def daily_bonus(res, p, lang):
    t = UI[lang]
    kids = [L.shade_button(),
            L.sprite("panel", "LayerDailyBonus/Public/panel.png", (375, 700)),
            L.sprite("title", f"LayerDailyBonus/{lang}/title.png", (375, 1104))]
    spots = [(135 + 160 * i, 872) for i in range(4)] + [(215 + 160 * i, 650) for i in range(3)]
    for k, (x, y) in enumerate(spots):
        kids.append(L.sprite(f"day{k}", f"LayerDailyBonus/Public/day{k}.png", (x, y), scale=DAY_SCALE))
        kids.append(L.sprite(f"day{k}_select", f"LayerDailyBonus/Public/day{k}_select.png", (x, y),
                             scale=DAY_SCALE, visible=False))
        kids.append(L.text(f"dayName{k}", t["day"].format(n=k + 1), (x, y - DAY_H * DAY_SCALE / 2 - 18), lang, 26,
                           BROWN))
    kids.append(L.button("btnGet", p["get" + lang], (375, 446)))
    L.write(f"{res}/LayerDailyBonus/{lang}/LayerDailyBonus.csb", L.screen_root(kids))


def pause_glyph():
    cv = Canvas(120, 90)
    icons.pause(cv, 40, 45, 90, (1, 0.83, 0.3, 1))
    icons.play(cv, 88, 45, 70, (1, 0.83, 0.3, 1))
    return cv.image()


def build(res):
    p = build_pictures(res)
    save_png(pause_glyph(), f"{res}/ScenePause/pause_glyph.png")
    scene_main(res, p)
    video_finish(res, p)
    scene_pause(res, p)
    for lang in LANGS:
        layer_tip(res, p, lang)
        daily_bonus(res, p, lang)
