"""The game screen: header plaques, board frame, tool buttons, dialogs, banners and its layout file."""
import icons
import layout as L
from paint import save_png
from texts import LANGS, UI
import widgets as W
from tiles import TILE_W, TILE_H

# Where the game draws the tiles: x = 60 + col * 70, y = 166.75 + row * 88 (centres).
BOARD_LEFT, BOARD_RIGHT = 60 - TILE_W / 2, 60 + 9 * TILE_W + TILE_W / 2
BOARD_BOTTOM, BOARD_TOP = 166.75 - TILE_H / 2, 166.75 + 9 * TILE_H + TILE_H / 2
FRAME_MARGIN, FRAME_WOOD = 7, 16

RAIL_TOP, RAIL_H = 80, 94   # the table edge under the board: y 0-80 and its shadow above

HEADER_TOP_Y = 1280      # pause button, stage, stars
HEADER_MID_Y = 1162      # dice, score plaque, hammer; notices show below it, at y 1067
CAPTION_SIZE = 32
CREAM = (255, 243, 214, 255)
DARK = (40, 20, 8, 255)


def caption(name, lang, s, value_width, centre_x, y_line):
    """A caption whose value label the game places at (+65, -21), anchored at its lower-left.

    The node sits where the game reads its position; the visible word is a child anchored at its
    lower-right corner 7 units left of the value, on the same bottom line, so caption and value read
    as one centred line."""
    cw = W.measure(s, CAPTION_SIZE, W.face_for(lang))[0]
    # a full-width colon leaves blank advance after its ink: shift the word right by that blank
    blank = W.advance(s, CAPTION_SIZE, W.face_for(lang)) - W.ink_right(s, CAPTION_SIZE, W.face_for(lang))
    total = cw + 7 + value_width
    px = centre_x - total / 2 + cw - 58
    py = y_line
    word = L.text("", s, (58 + round(blank, 1), -21), lang, CAPTION_SIZE, CREAM, outline=[40, 20, 8, 255, 2],
                  anchor=(1, 0))
    return L.node(name + lang, (px, py), children=[word], visible=False)


def text_lines(name, lines, lang, pos, size, color, spacing, visible=True):
    """A node holding one text child per line, centred on pos."""
    top = (len(lines) - 1) * spacing / 2
    kids = [L.text("", s, (0, top - i * spacing), lang, size, color) for i, s in enumerate(lines)]
    return L.node(name, pos, children=kids, visible=visible)


def build_pictures(res):
    out = {}
    fw = BOARD_RIGHT - BOARD_LEFT + 2 * FRAME_MARGIN
    fh = BOARD_TOP - BOARD_BOTTOM + 2 * FRAME_MARGIN
    save_png(W.board_frame(int(fw + 2 * FRAME_WOOD), int(fh + 2 * FRAME_WOOD),
                           (FRAME_WOOD, FRAME_WOOD, fw, fh)), f"{res}/SceneGame/board_frame.png")
    save_png(W.table_rail(1000, RAIL_H, RAIL_H - RAIL_TOP), f"{res}/SceneGame/table_rail.png")
    save_png(W.walnut_plaque(340, 134, 30), f"{res}/SceneGame/score_plaque.png")
    save_png(W.walnut_plaque(156, 62, 28), f"{res}/SceneGame/star_panel.png")
    save_png(W.walnut_plaque(300, 66, 30), f"{res}/SceneGame/stage_plaque.png")
    save_png(W.star_picture(64), f"{res}/Public/star_small.png")
    save_png(W.shade_picture(), f"{res}/Public/shade.png")
    save_png(W.focus_corner(), f"{res}/Public/focus_corner.png")
    out["pause"] = W.button_set(res, "SceneGame/btnPause", 92, 96, W.RED, W.icon_content(icons.pause), "circle")
    out["dice"] = W.button_set(res, "SceneGame/btnDice", 124, 128, W.JADE_BTN,
                               tool_content(icons.dice, "3"), "circle")
    out["hammer"] = W.button_set(res, "SceneGame/btnHammer", 124, 128, W.JADE_BTN,
                                 tool_content(icons.hammer, "1"), "circle")
    out["close"] = W.button_set(res, "Public/btnClose", 80, 84, W.RED, W.icon_content(icons.close, 0.7), "circle")
    out["ok"] = W.button_set(res, "Public/btnOk", 210, 92, W.JADE_BTN, W.icon_content(icons.check, 0.95), "pill")
    save_png(W.paper_panel(620, 470), f"{res}/SceneGame/dialog_continue.png")
    save_png(W.paper_panel(640, 480), f"{res}/SceneGame/dialog_exit.png")
    save_png(W.emblem(170, 80, icons.home), f"{res}/SceneGame/emblem_home.png")
    for lang in LANGS:
        t = UI[lang]
        out["retry" + lang] = W.button_set(res, f"SceneGame/{lang}/btnRetry", 240, 92, W.JADE_BTN,
                                           W.label_content(t["retry"], lang, 36, icon=icons.star), "pill")
        out["free" + lang] = W.button_set(res, f"SceneGame/{lang}/btnFree", 240, 92, W.RED,
                                          W.label_content(t["free"], lang, 36, icon=icons.video), "pill")
        save_png(W.gold_words(t["over"], lang, 92, tilt=-4), f"{res}/SceneGame/textOver{lang}.png")
        save_png(W.gold_words(t["good"], lang, 78, tilt=-8), f"{res}/SceneGame/goodtext{lang}.png")
        save_png(W.gold_words(t["cool"], lang, 86, tilt=-8), f"{res}/SceneGame/cooltext{lang}.png")
        save_png(W.gold_words(t["great"], lang, 94, tilt=-8), f"{res}/SceneGame/greattext{lang}.png")
        save_png(W.gold_words(t["pass"], lang, 84, tilt=-5), f"{res}/SceneGame/passtext{lang}.png")
    return out


def tool_content(icon, cost):
    """A tool icon with its star cost on a small dark tag at the bottom."""
    def draw(cv, cx, cy, bw, bh, tint):
        s = min(bw, bh) * 0.58
        icon(cv, cx, cy - bh * 0.08 + 1.5, s, (0, 0, 0, 0.25))
        icon(cv, cx, cy - bh * 0.08, s, tint)
        cv.rounded_rect(cx - 26, cy + bh * 0.22, 52, 24, 12)
        cv.fill_rgba((0.05, 0.15, 0.1, 0.75))
        W.draw_star(cv, cx - 11, cy + bh * 0.22 + 12, 9)
        cv.text(cost, cx + 9, cy + bh * 0.22 + 12, 19, (1, 1, 1, 1))
    return draw


def build_layout(res, pics):
    frame_w = BOARD_RIGHT - BOARD_LEFT + 2 * (FRAME_MARGIN + FRAME_WOOD)
    frame_cy = (BOARD_BOTTOM + BOARD_TOP) / 2
    kids = [
        L.sprite("bg", "Public/bg_felt.png", (375, 667)),
        L.sprite("tableRail", "SceneGame/table_rail.png", (375, RAIL_H / 2)),
        L.sprite("boardFrame", "SceneGame/board_frame.png", (375, frame_cy)),
        L.sprite("stagePlaque", "SceneGame/stage_plaque.png", (375, HEADER_TOP_Y)),
        L.button("btnPause", pics["pause"], (58, HEADER_TOP_Y)),
        L.sprite("starPanel", "SceneGame/star_panel.png", (652, HEADER_TOP_Y),
                 children=[L.sprite("starIcon", "Public/star_small.png", (8, 33))]),
        L.sprite("bgBoard", "SceneGame/score_plaque.png", (375, HEADER_MID_Y)),
        L.button("btnDice", pics["dice"], (92, HEADER_MID_Y)),
        L.button("btnHammer", pics["hammer"], (658, HEADER_MID_Y)),
    ]
    assert frame_w <= 750
    for lang in LANGS:
        t = UI[lang]
        # value digits sit centred about half a unit above the caption node's y
        kids.append(caption("stage", lang, t["stage"], 40, 375, HEADER_TOP_Y - 0.5))
        kids.append(caption("target", lang, t["target"], 86, 375, HEADER_MID_Y - 30.5))
    for lang in LANGS:
        kids.append(L.sprite("textOver" + lang, f"SceneGame/textOver{lang}.png", (375, 800), visible=False, z=5))
    kids.append(dialog_continue(pics))
    kids.append(dialog_exit(pics))
    L.write(f"{res}/SceneGame/SceneGame.csb", L.screen_root(kids))


def dialog_continue(pics):
    pw, ph = 620, 470
    inside = [L.button("btnClose", pics["close"], (pw - 40, ph - 40))]
    for lang in LANGS:
        t = UI[lang]
        inside += [
            L.text("retryText" + lang, t["retry_title"], (pw / 2, ph - 92), lang, 46, (150, 30, 30, 255),
                   visible=False),
            text_lines("continueText" + lang, [t["continue"], t["continue2"]], lang, (pw / 2, 250), 34,
                       (97, 53, 21, 255), 48, visible=False),
            L.button("btnRetry" + lang, pics["retry" + lang], (pw / 2, 100), visible=False),
            L.button("btnFree" + lang, pics["free" + lang], (pw / 2, 100), visible=False),
        ]
    panel = L.sprite("panelContinue", "SceneGame/dialog_continue.png", (375, 700), children=inside)
    return L.node("layerContinue", (0, 0), size=(750, 1334), children=[L.shade_button(), panel],
                  visible=False, z=10)


def dialog_exit(pics):
    pw, ph = 640, 480
    inside = [L.sprite("", "SceneGame/emblem_home.png", (pw / 2, ph - 8)),
              L.button("btnClose", pics["close"], (pw - 40, ph - 40)),
              L.button("btnOk", pics["ok"], (pw / 2, 110))]
    for lang in LANGS:
        t = UI[lang]
        inside.append(text_lines("text2" + lang, [t["exit"], t["exit2"]], lang, (pw / 2, 285), 36,
                                 (97, 53, 21, 255), 52, visible=False))
    panel = L.sprite("panelExit", "SceneGame/dialog_exit.png", (375, 700), children=inside)
    return L.node("layerExit", (0, 0), size=(750, 1334), children=[L.shade_button(), panel],
                  visible=False, z=11)


def build(res):
    save_png(W.felt_image(1000, 1334), f"{res}/Public/bg_felt.png")
    pics = build_pictures(res)
    build_layout(res, pics)
