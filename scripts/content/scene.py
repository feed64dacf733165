"""Build scene 0 (content/scenes/race.json): race controller, start building, runners, camera rig,
audio keeper, the race UI and its panels, the shop and the loot panel."""
from common import obj, inst, shape, box, fx, rl
from characters import CHARACTERS, BRACELET_NAMES, TRAIL_COLORS
from courses import pattern_names
from runners import runner_labels

START_Z = -8.0
ENEMY_X = [-3.6, -2.4, -1.2, 1.2, 2.4, 3.6]
N_CHASED = 3
CHASED_NAMES = ["FIONN", "ROBYN", "TADHG"]
STORE_LINK = "market://details?id=com.rooftop.race"

# UI colours
C = {
    "panel": [0.07, 0.09, 0.16, 0.82],
    "panel_light": [0.16, 0.2, 0.32, 0.92],
    "dim": [0, 0, 0, 0.55],
    "green": [0.2, 0.75, 0.35, 1],
    "blue": [0.2, 0.5, 0.95, 1],
    "orange": [0.98, 0.6, 0.15, 1],
    "red": [0.9, 0.28, 0.25, 1],
    "grey": [0.45, 0.47, 0.52, 1],
    "gold": [1, 0.82, 0.2, 1],
    "white": [1, 1, 1, 1],
    "text_dim": [0.8, 0.84, 0.92, 1],
    "bar_back": [0.1, 0.12, 0.18, 0.85],
    "bar": [0.3, 0.9, 0.45, 1],
}


PORTRAIT_REF = [720, 1280, 0]


def rect(anchor, size, pos=(0, 0), pivot=None, p=None):
    """A UI placement; `p` (a dict of anchor, size, pos, pivot) places it differently in a portrait
    window, each missing key taken from the landscape placement."""
    c = {"type": "UIRect", "anchor": [anchor[0], anchor[1], 0], "size": [size[0], size[1], 0], "pos": [pos[0], pos[1], 0]}
    if pivot is not None:
        c["pivot"] = [pivot[0], pivot[1], 0]
    if p is not None:
        pa, ps, pp = p.get("anchor", anchor), p.get("size", size), p.get("pos", pos)
        pv = p.get("pivot", pivot if pivot is not None else (0.5, 0.5))
        c.update({"portrait": True, "portraitAnchor": [pa[0], pa[1], 0], "portraitSize": [ps[0], ps[1], 0],
                  "portraitPos": [pp[0], pp[1], 0], "portraitPivot": [pv[0], pv[1], 0]})
    return c


def image(color, sprite=None, corner=0, filled=False, fill=1.0):
    c = {"type": "Image", "color": rl(color)}
    if sprite:
        c["sprite"] = sprite
    if corner:
        c["corner"] = corner
    if filled:
        c["filled"] = True
        c["fillAmount"] = fill
    return c


def text(t, size=32, color=None, align="center", touch=None):
    """A text; `touch` is what it says instead to a player who plays by touch."""
    c = {"type": "Text", "text": t, "fontSize": size}
    if touch:
        c["touchText"] = touch
    if color:
        c["color"] = rl(color)
    if align != "center":
        c["align"] = align
    return c


def call(target, component, method, *args):
    b = {"target": target, "component": component, "method": method}
    if len(args) == 1:
        b["arg"] = args[0]
    elif args:
        b["args"] = list(args)
    return b


def button(name, anchor, size, pos, caption, color, onclick, *, font=34, sprite=None, active=None, children=None,
           pivot=None, extra=None, p=None):
    kids = []
    psize = (p or {}).get("size")
    if sprite:
        icon_p = None if psize is None else {"size": (psize[1] * 0.6, psize[1] * 0.6), "pos": (psize[1] * 0.45, 0)}
        kids.append(obj("Icon", comps=[rect((0, 0.5), (size[1] * 0.6, size[1] * 0.6), (size[1] * 0.45, 0), p=icon_p),
                                       image([1, 1, 1, 1], sprite)]))
    cap_p = None if psize is None else {"size": psize, "pos": (psize[1] * 0.2 if sprite else 0, 0)}
    kids.append(obj("Caption", comps=[rect((0.5, 0.5), size, (size[1] * 0.2 if sprite else 0, 0), p=cap_p),
                                      text(caption, font, C["white"])]))
    comps = [rect(anchor, size, pos, pivot, p), image(color, corner=18), {"type": "Button", "onClick": onclick}]
    if extra:
        comps += extra
    return obj(name, active=active, comps=comps, children=kids + (children or []))


def label(name, anchor, size, pos, t, font=32, color=None, align="center", active=None, pivot=None, p=None,
          extra=None, touch=None):
    return obj(name, active=active, comps=[rect(anchor, size, pos, pivot, p), text(t, font, color or C["white"], align, touch)]
               + (extra or []))


def panel_box(name, anchor, size, pos, color, children=None, active=None, pivot=None, sprite=None, p=None):
    return obj(name, active=active, comps=[rect(anchor, size, pos, pivot, p), image(color, sprite, corner=22)],
               children=children)


def pop(delay=0.0, seconds=0.5):
    """Pops the element in when it first shows (unscaled time: the clock stands still at the end)."""
    return {"type": "PopIn", "delay": delay, "seconds": seconds}


# --- in-race UI ----------------------------------------------------------------------------------
HINT = "Canvas/GamePanel/SteerHint"


def steer_hint():
    """The first race's hint: how to steer, until the player first does."""
    box = panel_box("Box", (0.5, 1), (720, 84), (0, -180), C["panel"], p={"size": (600, 110), "pos": (0, -300)},
                    children=[
                        obj("Left", comps=[rect((0, 0.5), (54, 54), (50, 0)), image(C["gold"], "arrow_left")]),
                        obj("Right", comps=[rect((1, 0.5), (54, 54), (-50, 0)), image(C["gold"], "arrow_right")]),
                        label("HintText", (0.5, 0.5), (560, 80), (0, 0), "点击箭头或按方向键，左右移动", 30, C["white"],
                              p={"size": (440, 110)}, touch="点击箭头，左右移动"),
                    ])
    return obj("SteerHint", comps=[{"type": "FirstRaceHint", "waitFor": "Canvas/GamePanel/PlayButton",
                                    "hint": HINT + "/Box"}], children=[box])


def game_panel():
    gm = "GameManager"
    return obj("GamePanel", children=[
        panel_box("CoinsBox", (0, 1), (230, 64), (24, -20), C["panel"], pivot=(0, 1),
                  p={"size": (200, 64), "pos": (16, -20)}, children=[
            obj("CoinIcon", comps=[rect((0, 0.5), (44, 44), (36, 0)), image(C["gold"], "coin")]),
            label("Coins", (0.5, 0.5), (140, 60), (24, 0), "0", 36, C["gold"]),
        ]),
        panel_box("StageBox", (0.5, 1), (250, 60), (0, -16), C["panel"], pivot=(0.5, 1),
                  p={"size": (210, 60), "pos": (0, -20)}, children=[
            label("StageLabel", (0.5, 0.5), (110, 56), (-50, 0), "关卡", 30, C["text_dim"]),
            label("Stage", (0.5, 0.5), (110, 56), (50, 0), "01", 40, C["white"]),
        ]),
        # Upright the bar is shorter, so its flag stays clear of the place box in the corner.
        obj("ProgressBar", comps=[rect((0.5, 1), (440, 24), (0, -98), (0.5, 1), p={"size": (336, 24), "pos": (-46, -98)}),
                                  image(C["bar_back"], corner=12)],
            children=[
                obj("Progress", comps=[rect((0, 0.5), (440, 24), (0, 0), (0, 0.5), p={"size": (336, 24)}),
                                       image(C["bar"], corner=12, filled=True, fill=0)]),
                obj("StartDot", comps=[rect((0, 0.5), (30, 30), (-20, 0)), image(C["white"], "circle")]),
                obj("FinishFlag", comps=[rect((1, 0.5), (40, 40), (24, 4)), image(C["white"], "flag")]),
            ]),
        panel_box("PlaceBox", (1, 1), (190, 84), (-24, -20), C["panel"], pivot=(1, 1),
                  p={"size": (170, 76), "pos": (-16, -20)}, children=[
            label("Place", (0.5, 0.5), (190, 84), (0, 0), "1 名", 50, C["gold"]),
        ]),
        button("PlayButton", (0.5, 0), (340, 110), (0, 150), "开始比赛", C["green"],
               [call(gm, "GameManager", "OffScripts", True),
                call("Canvas/GamePanel/PlayButton", "Button", "Hide"),
                call("Canvas/GamePanel/ShopButton", "Button", "Hide")], font=44, sprite="play",
               p={"pos": (0, 340)}),
        # On a phone held upright the arrows grow and sit where the thumbs rest.
        button("LeftButton", (0, 0), (150, 150), (110, 110), "", C["panel_light"],
               [call("Player", "yidong", "leftmove"), call(HINT, "FirstRaceHint", "Steered")], sprite="arrow_left",
               p={"size": (200, 200), "pos": (130, 160)}),
        button("RightButton", (1, 0), (150, 150), (-110, 110), "", C["panel_light"],
               [call("Player", "yidong", "rightmove"), call(HINT, "FirstRaceHint", "Steered")], sprite="arrow_right",
               p={"size": (200, 200), "pos": (-130, 160)}),
        steer_hint(),
        button("ShopButton", (0, 1), (170, 70), (110, -130), "商店", C["orange"],
               [call("ShopManager", "ShopManager", "ShopPanelOn")], font=32, sprite="outfit", p={"pos": (101, -175)}),
    ])


def key_icon(name, x):
    return obj(name, comps=[rect((0.5, 0.5), (90, 90), (x, 0)), {"type": "Animator", "controller": "key",
                                                               "bools": ["unlock"]}],
               children=[
                   obj("Slot", comps=[rect((0.5, 0.5), (90, 90)), image([0.3, 0.32, 0.38, 1], "key")]),
                   obj("Key", active=False, comps=[rect((0.5, 0.5), (90, 90)), image(C["gold"], "key")]),
                   obj("Glow", active=False, comps=[rect((0.5, 0.5), (120, 120)), image([1, 0.9, 0.4, 0.35], "circle")]),
               ])


PLACE_GAP = 6
# Portrait: the end screen is one column (title, stage, place, keys, chest from the top), the
# runner in view under it, and the buttons one under the other at full width near the bottom
# edge, where the thumbs are.
PORTRAIT_BUTTON1 = {"anchor": (0.5, 0), "size": (600, 110), "pos": (0, 230)}
PORTRAIT_BUTTON2 = {"anchor": (0.5, 0), "size": (600, 110), "pos": (0, 100)}


def end_panel():
    gm = "GameManager"
    loot = "LootManager"
    win = obj("WinPanel", active=False, children=[
        label("WinTitle", (0.5, 1), (600, 84), (0, -22), "胜利！", 72, C["gold"], pivot=(0.5, 1),
              p={"anchor": (0.5, 0.5), "pos": (0, 440), "pivot": (0.5, 0.5), "size": (600, 100)}, extra=[pop()]),
        obj("KeysRow", comps=[rect((0.5, 0.5), (360, 120), (0, -24), p={"pos": (0, 40)})], children=[
            key_icon("Key0", -120), key_icon("Key1", 0), key_icon("Key2", 120)]),
        # Landscape: the chest beside the keys, so the runner stands in view under them.
        obj("Chest", comps=[rect((0.5, 0.5), (150, 130), (290, -24), p={"pos": (0, -110)}),
                            image([0.85, 0.55, 0.25, 1], "chest"),
                            {"type": "Animator", "controller": "chest", "bools": ["unlock"]}],
            children=[obj("Open", active=False, comps=[rect((0.5, 0.5), (170, 150)), image(C["gold"], "chest_open")])]),
        button("InstantLoot", (0.5, 0), (340, 90), (-185, 70), "看视频开宝箱", C["blue"],
               [call(loot, "LevelCompleteShopManager", "GetInstanLoot")], font=30, sprite="gift", p=PORTRAIT_BUTTON1),
        button("Loot", (0.5, 0), (360, 90), (0, 70), "打开宝箱", C["orange"],
               [call(loot, "LevelCompleteShopManager", "GetMyLoot")], font=34, sprite="chest", active=False,
               p=PORTRAIT_BUTTON1),
        button("Continue", (0.5, 0), (340, 90), (185, 70), "继续", C["green"],
               [call(gm, "GameManager", "Restart")], font=36, sprite="play", p=PORTRAIT_BUTTON2),
    ])
    lose = obj("LosePanel", active=False, children=[
        label("LoseTitle", (0.5, 1), (600, 84), (0, -22), "失败", 72, C["red"], pivot=(0.5, 1),
              p={"anchor": (0.5, 0.5), "pos": (0, 440), "pivot": (0.5, 0.5), "size": (600, 100)}, extra=[pop()]),
        # Landscape: right of the centre, so the runner the finish camera shows left of it stays clear.
        label("LoseHint", (0.5, 0.5), (440, 60), (300, -50), "再试一次，同一条赛道！", 34, C["text_dim"],
              p={"size": (640, 60), "pos": (0, 20)}),
        button("RestartButton", (0.5, 0), (340, 100), (0, 80), "重新开始", C["green"],
               [call(gm, "GameManager", "Restart")], font=38, sprite="play",
               p={"anchor": (0.5, 0), "size": (600, 120), "pos": (0, 160)}),
    ])
    # Top to bottom: title (panel), stage line, "your place", the place and its word, then the
    # panel's keys, chest and buttons. The place ends at PLACE_GAP left of the centre and its word
    # starts PLACE_GAP right of it, so a second digit grows leftwards; at place 10 the word and the
    # label above move 40 to the right, which the free space on that side takes.
    return obj("EndPanel", active=False, comps=[image(C["dim"])], children=[
        label("StageLine", (0.5, 1), (500, 44), (0, -124), "", 36, C["white"], pivot=(0.5, 1),
              p={"anchor": (0.5, 0.5), "pos": (0, 340), "pivot": (0.5, 0.5)}),
        # The place reveal: the number pops in after the title, its word just after it.
        label("FinalPosition", (0.5, 0.5), (200, 116), (-PLACE_GAP - 100, 96), "", 100, C["gold"], align="right",
              p={"pos": (-PLACE_GAP - 100, 170)}, extra=[pop(0.3, 0.6)]),
        label("FinalTh", (0.5, 0.5), (120, 70), (PLACE_GAP + 60, 84), "", 60, C["gold"], align="left",
              p={"pos": (PLACE_GAP + 60, 158)}, extra=[pop(0.45, 0.5)]),
        label("FinalPlace", (0.5, 0.5), (240, 36), (0, 172), "你的名次", 30, C["text_dim"], p={"pos": (0, 272)}),
        win, lose,
        # Upright, the bottom belongs to the big buttons: the small one goes to the top left corner.
        button("AdButton", (1, 0), (150, 60), (-100, 40), "广告", C["grey"],
               [call("Canvas/EndPanel/AdButton", "GG", "gg")], font=26, extra=[{"type": "GG"}],
               p={"anchor": (0, 1), "pos": (110, -160)}),
    ])


def rate_panel():
    return panel_box("RatePanel", (0.5, 0.5), (640, 360), (0, 0), C["panel_light"], active=False, children=[
        label("RateTitle", (0.5, 1), (600, 80), (0, -40), "喜欢这个游戏吗？", 40, C["white"], pivot=(0.5, 1)),
        obj("Stars", comps=[rect((0.5, 0.5), (300, 60), (0, 10)), image(C["gold"], "star")]),
        button("RateButton", (0.5, 0), (300, 90), (0, 60), "去评分", C["orange"],
               [call("ShopManager", "ShopManager", "RateUs", STORE_LINK)], font=34, sprite="rate"),
    ])


def complete_game():
    return panel_box("CompleteGame", (0.5, 0.5), (760, 200), (0, 40), C["panel_light"], active=False,
                     p={"size": (700, 220)}, children=[
        obj("Trophy", comps=[rect((0, 0.5), (140, 140), (100, 0)), image(C["gold"], "trophy")]),
        label("CompleteText", (0.5, 0.5), (560, 80), (60, 30), "恭喜通关！", 52, C["gold"]),
        label("CompleteSub", (0.5, 0.5), (560, 60), (60, -40), "全部 100 关已完成", 32, C["white"]),
    ])


def canvas():
    return obj("Canvas", comps=[{"type": "Canvas", "referenceSize": [1280, 720, 0], "portraitReferenceSize": PORTRAIT_REF,
                                 "order": 0}],
               children=[game_panel(), end_panel(), rate_panel(), complete_game()])


# --- shop ----------------------------------------------------------------------------------------
SHOP_X = 500.0
LOOT_X = 700.0
FIG_SPACING = 3.0


def figure_row(name, x0):
    figs = [inst("Figure" + str(k), pos=[x0 + FIG_SPACING * k, 0, 0]) for k in range(len(CHARACTERS))]
    floor = obj("Stage", pos=[x0 + FIG_SPACING * (len(CHARACTERS) - 1) / 2, -0.05, 0],
                comps=[shape("box", [FIG_SPACING * len(CHARACTERS) + 4, 0.1, 4], [0.3, 0.34, 0.45])])
    return obj(name, children=figs + [floor])


def fig_camera(name, x0, viewport, depth, portrait_viewport):
    """Stands in front of the figure row (figures face +Z) and looks back at it along -Z."""
    return obj(name, pos=[x0, 1.25, 3.6], rot=[8, 180, 0],
               comps=[{"type": "Camera", "fieldOfView": 40, "viewport": viewport, "portraitViewport": portrait_viewport,
                       "depth": depth, "clearColor": [0.18, 0.22, 0.34, 1]}])


FRAME_BORDER = 12


def figure_frame(name, viewport, portrait_viewport, color=(0.05, 0.06, 0.1, 1)):
    """A dark frame whose inside is exactly the camera viewport [x, y, size] (fractions of the window,
    from the bottom left): anchored at the viewport's centre, FRAME_BORDER reference pixels wider on
    every side. At the reference size (1280x720, 720x1280 upright) and any window of that shape the
    edges meet exactly."""
    x, y, size = viewport
    w, h = size * 1280 + 2 * FRAME_BORDER, size * 720 + 2 * FRAME_BORDER
    px, py, ps = portrait_viewport
    pw, ph = ps * 720 + 2 * FRAME_BORDER, ps * 1280 + 2 * FRAME_BORDER
    return obj(name, comps=[rect((x + size / 2, y + size / 2), (w, h),
                                 p={"anchor": (px + ps / 2, py + ps / 2), "size": (pw, ph)}),
                            image(list(color), corner=14)])


SHOP_VIEW = [0.03, 0.18, 0.46]
LOOT_VIEW = [0.03, 0.27, 0.42]
# Upright: the figure on top, centred (centre at 0.5 across, 0.7 and 0.69 up).
SHOP_VIEW_P = [0.32, 0.52, 0.36]
LOOT_VIEW_P = [0.375, 0.565, 0.25]
CARD = [0.13, 0.15, 0.24, 1]


def shop_item(name, k, onclick, kids):
    """A shop button: its own image is a frame (the shop tints unlocked ones green), a dark card
    inside it, the item's picture and name, a lock shown while locked and a mark on the selected one."""
    col, row = k % 3, k // 3
    return obj(name, comps=[
        rect((0, 1), (150, 150), (95 + col * 165, -95 - row * 165)), image(C["grey"], "frame"),
        {"type": "Button", "onClick": onclick}],
        children=[obj("Card", comps=[rect((0.5, 0.5), (136, 136)), image(CARD, corner=14)])] + kids + [
            obj("Lock", active=False, children=[
                obj("Veil", comps=[rect((0.5, 0.5), (136, 136)), image([0.05, 0.06, 0.1, 0.55], corner=14)]),
                obj("LockIcon", comps=[rect((0.5, 0.5), (64, 64), (0, 14)), image([0.92, 0.93, 0.97, 1], "lock")])]),
            obj("Selected", active=False, comps=[rect((1, 1), (44, 44), (-14, -14)), image(C["gold"], "badge")]),
        ])


def shop_panel():
    n = len(CHARACTERS)
    sp = "ShopPanel/ShopCanvas"
    char_buttons = [shop_item(f"CharButton{k}", k, [call("ShopManager", "ShopManager", "SelectCh", k)], [
        obj("Swatch", comps=[rect((0.5, 0.5), (90, 90), (0, 14)), image(c["top"] + [1], "outfit")]),
        label("Name", (0.5, 0), (150, 40), (0, 26), c["title"], 24, C["white"])]) for k, c in enumerate(CHARACTERS)]
    trail_buttons = [shop_item(f"TrailButton{k}", k, [call("ShopManager", "ShopManager", "SelectTrail", k)], [
        obj("Icon", comps=[rect((0.5, 0.5), (100, 100), (0, 10)), image(TRAIL_COLORS[k] + [1], f"trail_{k}")]),
        label("Name", (0.5, 0), (150, 40), (0, 22), f"手环 {k + 1}", 22, C["white"])]) for k in range(len(BRACELET_NAMES))]
    list_p = {"anchor": (0.5, 0.5), "pos": (0, -250)}
    ui = obj("ShopCanvas", comps=[
        {"type": "Canvas", "referenceSize": [1280, 720, 0], "portraitReferenceSize": PORTRAIT_REF, "order": 1},
        {"type": "ShopMarks", "shop": "ShopManager"},
        {"type": "Toast", "target": sp + "/RateThanks"}], children=[
        # Opaque: the race screen under the shop does not show through.
        obj("Background", comps=[image([0.1, 0.12, 0.2, 1])]),
        label("ShopTitle", (0.5, 1), (400, 80), (0, -20), "商店", 52, C["gold"], pivot=(0.5, 1)),
        figure_frame("FigureFrame", SHOP_VIEW, SHOP_VIEW_P),
        button("OutfitTab", (1, 1), (240, 80), (-470, -145), "角色", C["blue"],
               [call("ShopManager", "ShopManager", "SelectOutfits")], font=32, sprite="outfit",
               p={"anchor": (0.5, 0.5), "pos": (-130, -30)}),
        button("TrailTab", (1, 1), (240, 80), (-210, -145), "手环", C["grey"],
               [call("ShopManager", "ShopManager", "Selecttrails")], font=32, sprite="bracelet",
               p={"anchor": (0.5, 0.5), "pos": (130, -30)}),
        obj("OutfitsList", comps=[rect((1, 0.5), (520, 340), (-320, -80), p=list_p)], children=char_buttons),
        obj("TrailsList", active=False, comps=[rect((1, 0.5), (520, 340), (-320, -80), p=list_p)], children=trail_buttons),
        button("RateButton", (0, 0), (220, 70), (150, 50), "评分", C["orange"],
               [call("ShopManager", "ShopManager", "RateUs", STORE_LINK), call(sp, "Toast", "Show")], font=30,
               sprite="rate", p={"anchor": (0.5, 0), "pos": (0, 70)}),
        # The rate control's feedback: the store opens elsewhere, so the shop says thanks.
        panel_box("RateThanks", (0, 0), (300, 64), (440, 50), C["panel_light"], active=False,
                  p={"anchor": (0.5, 0), "pos": (0, 150)}, children=[
                      obj("Star", comps=[rect((0, 0.5), (40, 40), (36, 0)), image(C["gold"], "star")]),
                      label("ThanksText", (0.5, 0.5), (220, 60), (20, 0), "谢谢你的评分！", 28, C["white"])]),
        button("ShopCloseButton", (1, 1), (80, 80), (-60, -60), "", C["red"],
               [call("ShopManager", "ShopManager", "ShopPanelOff")], sprite="close"),
    ])
    # Tab icon images are child 0 of each tab: the button() helper puts the icon first.
    assert n == 6
    return obj("ShopPanel", active=False, children=[
        ui, fig_camera("ShopCamera", SHOP_X, SHOP_VIEW, 1, SHOP_VIEW_P), figure_row("ShopFigures", SHOP_X)])


def shop_manager():
    sp = "ShopPanel/ShopCanvas"
    return obj("ShopManager", comps=[{
        "type": "ShopManager",
        "ShopPanel": "ShopPanel",
        "ShopCurrentCamera": "ShopPanel/ShopCamera",
        "player": "Player",
        "players": [f"ShopPanel/ShopFigures/Figure{k}" for k in range(len(CHARACTERS))],
        "Buttons": [f"{sp}/OutfitsList/CharButton{k}" for k in range(len(CHARACTERS))],
        "TrailsButtons": [f"{sp}/TrailsList/TrailButton{k}" for k in range(len(BRACELET_NAMES))],
        "Breclets": BRACELET_NAMES,
        "outfitbutton": f"{sp}/OutfitTab",
        "trailbutton": f"{sp}/TrailTab",
        "selectcolor": C["blue"], "unselectcolor": C["grey"],
        "selecticoncolor": [1, 1, 1, 1], "unselecticoncolor": [0.7, 0.72, 0.78, 1],
        "OutfitsList": f"{sp}/OutfitsList",
        "TrailsList": f"{sp}/TrailsList",
    }])


# --- loot panel ------------------------------------------------------------------------------------
CHEST_CARD = [0.2, 0.24, 0.36, 1]


def chest_button(k):
    """Children by number: 0 the chest, 1 the coin prize (child 0 its amount), 2 the character prize,
    3 the trail prize. The coin and character prizes are cards that cover the chest once won; the
    opened chest draws with its lid up."""
    col, row = k % 3, k // 3
    return obj(f"Chest{k}", comps=[
        rect((1, 0.5), (150, 140), (-520 + col * 170, 130 - row * 160),
             p={"anchor": (0.5, 0.5), "pos": ((col - 1) * 170, -100 - row * 160)}), image(CHEST_CARD, corner=16),
        {"type": "Button", "onClick": [call("LootManager", "LevelCompleteShopManager", "SelectButton", k)]}],
        children=[
            obj("Box", comps=[rect((0.5, 0.5), (104, 92), (0, -12)), image([0.85, 0.55, 0.25, 1], "chest"),
                              {"type": "Animator", "controller": "chest", "bools": ["unlock"]}]),
            obj("CoinPrize", active=False, comps=[{"type": "CanvasGroup", "alpha": 1}, image(CHEST_CARD, corner=16),
                                                  {"type": "Animator", "controller": "reveal", "bools": ["show"]}],
                children=[label("Amount", (0.5, 0.5), (140, 50), (0, -34), "0", 40, C["gold"]),
                          obj("CoinIcon", comps=[rect((0.5, 0.5), (60, 60), (0, 20)), image(C["gold"], "coin")])]),
            obj("CharacterPrize", active=False, comps=[image(CHEST_CARD, corner=16)], children=[
                obj("Icon", comps=[rect((0.5, 0.5), (84, 84), (0, 16)), image([1, 1, 1, 1], "outfit")]),
                label("New", (0.5, 0), (140, 36), (0, 22), "新角色", 24, C["gold"])]),
            # The trail prize keeps its own icon image (the code sets its sprite): it rises out of
            # the opened chest rather than covering it.
            obj("TrailPrize", active=False, comps=[rect((0.5, 0.5), (76, 76), (0, 30)), image([1, 1, 1, 1], "trail_0"),
                                                  {"type": "Animator", "controller": "reveal", "bools": ["unlock"]}]),
        ])


def loot_panel():
    lp = "LootPanel/LootCanvas"
    keys = [obj(f"LootKey{k}", comps=[rect((0.5, 1), (60, 60), (-70 + 70 * k, -115), p={"pos": (-70 + 70 * k, -170)}),
                                      image(C["gold"], "key")])
            for k in range(3)]
    icons = [obj(f"TrailIcon{k}", comps=[rect((0.5, 0.5), (80, 80)), image(TRAIL_COLORS[k] + [1], f"trail_{k}")])
             for k in range(len(BRACELET_NAMES))]
    ui = obj("LootCanvas", comps=[{"type": "Canvas", "referenceSize": [1280, 720, 0], "portraitReferenceSize": PORTRAIT_REF,
                                   "order": 2}], children=[
        # Opaque, full window: the end panel stays active underneath and must not show through.
        obj("Background", comps=[image([0.09, 0.1, 0.18, 1])]),
        label("LootTitle", (0.5, 1), (500, 80), (0, -16), "开宝箱", 50, C["gold"], pivot=(0.5, 1),
              p={"size": (400, 70), "pos": (0, -96)}),
        # Lighter than the race screen's box: the loot backdrop is as dark as C["panel"].
        panel_box("CoinsBox", (0, 1), (230, 64), (24, -20), C["panel_light"], pivot=(0, 1), children=[
            obj("CoinIcon", comps=[rect((0, 0.5), (44, 44), (36, 0)), image(C["gold"], "coin")]),
            label("Coins", (0.5, 0.5), (140, 60), (24, 0), "0", 36, C["gold"])]),
        obj("Keys", children=keys),
        # Left: the framed figure and the best reward under it; right: the chests, their hint below.
        figure_frame("FigureFrame", LOOT_VIEW, LOOT_VIEW_P),
        label("ChooseText", (1, 0), (520, 50), (-350, 55), "选择一个宝箱", 32, C["white"],
              p={"anchor": (0.5, 0), "pos": (0, 70)}),
        button("Get3xButton", (1, 0), (380, 70), (-350, 55), "再得三把钥匙", C["blue"],
               [call("LootManager", "LevelCompleteShopManager", "GetThreeReward")], font=30, sprite="key", active=False,
               p={"anchor": (0.5, 0), "pos": (0, 70)}),
        obj("Chests", children=[chest_button(k) for k in range(9)]),
        panel_box("BestReward", (LOOT_VIEW[0] + LOOT_VIEW[2] / 2, 0), (300, 84), (0, 125), C["panel_light"],
                  p={"anchor": (0.5, LOOT_VIEW_P[1]), "pos": (0, -52)}, children=[
            label("BestLabel", (0, 0.5), (150, 80), (80, 0), "最佳奖励", 28, C["text_dim"]),
            obj("BestSkin", comps=[rect((1, 0.5), (70, 70), (-50, 0)), image([1, 1, 1, 1], "outfit")]),
            obj("BestTrail", active=False, comps=[rect((1, 0.5), (70, 70), (-50, 0)), image([1, 1, 1, 1], "trail_1")]),
        ]),
        obj("TrailIcons", active=False, children=icons),
        button("BackButton", (1, 1), (180, 70), (-110, -50), "返回", C["green"],
               [call("LootManager", "LevelCompleteShopManager", "Back")], font=32),
    ])
    return obj("LootPanel", active=False, children=[
        ui, fig_camera("LootCamera", LOOT_X, LOOT_VIEW, 2, LOOT_VIEW_P), figure_row("LootFigures", LOOT_X)])


def loot_manager():
    lp = "LootPanel/LootCanvas"
    return obj("LootManager", comps=[{
        "type": "LevelCompleteShopManager",
        "players": [f"LootPanel/LootFigures/Figure{k}" for k in range(len(CHARACTERS))],
        "Buttons": [f"{lp}/Chests/Chest{k}" for k in range(9)],
        "keys": [f"{lp}/Keys/LootKey{k}" for k in range(3)],
        "trais": [f"{lp}/TrailIcons/TrailIcon{k}" for k in range(len(BRACELET_NAMES))],
        "Camera": "LootPanel/LootCamera",
        "Get3xButton": f"{lp}/Get3xButton",
        "chooseText": f"{lp}/ChooseText",
        "subShopPanel": "LootPanel",
        "BestSkin": f"{lp}/BestReward/BestSkin",
        "BestTrail": f"{lp}/BestReward/BestTrail",
        "Coinstext": f"{lp}/CoinsBox/Coins",
        "RatePanel": "Canvas/RatePanel",
        "FinishLine": "FinishLine",
        "FinishLineBuildings": "FinishLineBuildings",
        "canvas": "Canvas",
        "GamePanel": "Canvas/GamePanel",
        "EndPanel": "Canvas/EndPanel",
    }])


# --- race ------------------------------------------------------------------------------------------
def game_manager():
    ep = "Canvas/EndPanel"
    wp = ep + "/WinPanel"
    return obj("GameManager", comps=[{
        "type": "GameManager",
        "FinishLine": "FinishLine",
        "FinishLineBuildings": "FinishLineBuildings",
        "canvas": "Canvas",
        "GamePanel": "Canvas/GamePanel",
        "EndPanel": ep,
        "WinPanel": wp,
        "LosePanel": ep + "/LosePanel",
        "PatternPosition": "PatternPosition",
        "Enemies": "Enemies",
        "ChasedEnemy": "ChasedEnemies",
        "WinInstantLootButton": wp + "/InstantLoot",
        "WinLootButton": wp + "/Loot",
        "WinChestBox": wp + "/Chest",
        "WinContinueButton": wp + "/Continue",
        "RatePanel": "Canvas/RatePanel",
        "playeButton": "Canvas/GamePanel/PlayButton",
        "CompleteGame": "Canvas/CompleteGame",
        "PlayerPositiontext": "Canvas/GamePanel/PlaceBox/Place",
        "FinatPositionText": ep + "/FinalPosition",
        "FinalThText": ep + "/FinalTh",
        "FinalPlaceText": ep + "/FinalPlace",
        "StageText": "Canvas/GamePanel/StageBox/Stage",
        "CompletepanelStageText": ep + "/StageLine",
        "ProgressImage": "Canvas/GamePanel/ProgressBar/Progress",
        "completeparticle": "FinishLineBuildings/Confetti",
        "Patterns": pattern_names(),
        "Keys": [wp + f"/KeysRow/Key{k}" for k in range(3)],
        "coinstext": "Canvas/GamePanel/CoinsBox/Coins",
    }])


def sign(text, height, color=(1, 1, 1, 1)):
    """Text painted flat in the world, in the object's XY plane (the renderer's Sign)."""
    return {"type": "Sign", "text": text, "height": height, "color": list(color)}


def finish_buildings():
    """Scenery of the finish, moved to the finish line: the roof runners land on after the line."""
    arch = [0.95, 0.95, 0.98]
    return obj("FinishLineBuildings", pos=[0, 0, 900], children=[
        # Wide and long: AI runners that crossed the line coast on under physics alone.
        obj("Building_Finish", pos=[0, -20, 51.5], comps=[box([40, 40, 100])]),
        # The arch stands just before the line, so the see-through finish curtain never veils it.
        obj("Arch", pos=[0, 0, -0.8], comps=[
            shape("box", [0.5, 6, 0.5], arch, center=[-5, 3, 0]),
            shape("box", [0.5, 6, 0.5], arch, center=[5, 3, 0]),
            shape("box", [10.5, 1.4, 0.5], [0.95, 0.3, 0.25], center=[0, 6.2, 0], emissive=0.3)],
            # The banner's word on both faces: runners read it coming in, the finish camera from past the line.
            children=[obj("BannerFront", pos=[0, 6.2, -0.26], comps=[sign("终点", 1.15)]),
                      obj("BannerBack", pos=[0, 6.2, 0.26], comps=[sign("终点", 1.15)])]),
        # Turned back along the course: its shower falls around the runner and the arch, which the
        # finish camera looks at from past the line, not between them and the camera.
        obj("Confetti", pos=[0, 5, 0.2], rot=[0, 180, 0], comps=[fx("confetti", [1, 0.85, 0.3, 1], 5, 120)]),
    ])


def start_building():
    return obj("StartArea", children=[
        obj("Building_Start", pos=[0, -20, -15.75], comps=[box([9, 40, 28.5])]),
        obj("StartLine", pos=[0, 0.02, START_Z + 1.2], comps=[shape("box", [9, 0.04, 0.4], [1, 1, 1], emissive=0.2)]),
        obj("StartRespawn", tag="Respawn", children=[obj("Spawn_Start", pos=[0, 1.2, START_Z])]),
        # A last net far below everything: whatever misses a piece's own fog respawns here too.
        obj("VerticalFog", pos=[0, -41, 400], comps=[box([400, 2, 1400], trigger=True)]),
    ])


def enemies():
    kids = []
    for i, x in enumerate(ENEMY_X):
        kids.append(inst("AIRunner", f"Enemy{i + 1}", pos=[x, 1, START_Z]))
    return obj("Enemies", children=kids)


def chased():
    # The race names its AI runners at setup, while the chased ones are still switched off: each
    # copy brings its name label with a name of its own from the game's name table.
    kids = [inst("ChasedRunner", f"Chased{i + 1}", pos=[0, 1, -60 - 5 * i], active=False,
                 children=[runner_labels(CHASED_NAMES[i])]) for i in range(N_CHASED)]
    return obj("ChasedEnemies", children=kids)


def camera_rig():
    return obj("CameraRig", pos=[0, 4.5, START_Z - 7.5], comps=[
        {"type": "CameraFollow", "target": "Player", "offset": [0, 3.5, -7.5], "smoothSpeed": 0.125},
        {"type": "Animator", "enabled": False, "controller": "camera_end", "defaultState": "End"},
        # The finish moment: the camera glides round to face the runner while the clock stands still.
        {"type": "FinishCamera", "camera": "CameraRig/Main Camera", "target": "Player",
         "hideAtFinish": ["FinishLineBuildings/Arch"]},
        # After a fall: a cut to the runner on its spawn point instead of a sweep up from the fog.
        {"type": "RespawnCamera"}],
        children=[obj("Main Camera", tag="MainCamera", rot=[14, 0, 0],
                      # Upright, the view tilts further down, to the course: no third of it sky.
                      comps=[{"type": "Camera", "fieldOfView": 62, "portraitFieldOfView": 84, "portraitTilt": 8,
                              "farPlane": 600}])])


def environment():
    return obj("Environment", comps=[{
        "type": "Environment", "sunDirection": [-0.45, -1, 0.35], "sunColor": [1, 0.95, 0.86, 1],
        "ambient": [0.46, 0.5, 0.6, 1], "skyTop": [0.32, 0.56, 0.92, 1], "skyHorizon": [0.86, 0.9, 0.97, 1],
        "fogColor": [0.82, 0.87, 0.95, 1], "fogStart": 70, "fogEnd": 340}])


def scene():
    return {
        "comment": "Build scene 0: the race. Generated by scripts/content/make_content.py; edit the generator.",
        "include": ["../templates/characters.json", "../templates/runners.json", "../templates/courses.json"],
        "settings": {"fixedDeltaTime": 0.02},
        "objects": [
            obj("PatternPosition", pos=[0, 0, 0]),
            obj("FinishLine", layer=14, pos=[0, 0, 900], comps=[box([16, 12, 1], trigger=True, center=[0, 4, 0])]),
            finish_buildings(),
            start_building(),
            inst("PlayerRunner", "Player", pos=[0, 1, START_Z]),
            enemies(),
            chased(),
            # After the runners: their own setups (the player's dressing) run before the race
            # controller's setup switches them off until the race starts.
            game_manager(),
            camera_rig(),
            # How the runners stand once they are done (finished, or caught by the stage end).
            obj("FinishPoses", comps=[{"type": "FinishPoses", "player": "Player", "fields": ["Enemies", "ChasedEnemies"],
                                       "endPanel": "Canvas/EndPanel", "winPanel": "Canvas/EndPanel/WinPanel"}]),
            obj("AudioKeeper", comps=[{"type": "aud"}]),
            environment(),
            shop_manager(),
            loot_manager(),
            canvas(),
            shop_panel(),
            loot_panel(),
        ],
    }
