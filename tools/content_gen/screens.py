"""The user interface at the 1080 x 1920 reference resolution: the main menu, the gameplay
bar, the pause, settings and quit panels, the two result panels and the cosmetics shop.

Panels show and hide through their buttons' bindings; the game manager switches the menu,
gameplay and result panels where its own operations say so. Every object path that the game
manager links is in GM_LINKS.
"""
from common import obj

WHITE = [1, 1, 1, 1]
DIM = [0.04, 0.06, 0.13, 0.66]
GOLD = [1.0, 0.84, 0.3, 1]
INK = [0.16, 0.2, 0.33, 1]      # text on the light panels
SOFT_INK = [0.34, 0.39, 0.55, 1]
RED = [0.93, 0.33, 0.3, 1]
OUTLINE = [0.12, 0.14, 0.26, 1]
TITLE_DEPTH = [0.93, 0.45, 0.08, 1]
TITLE_EDGE = [0.3, 0.1, 0.0, 1]
# The safe margin at the screen's edges, in reference units (6 % of the width, 5.7 % of the height).
MARGIN = 64
TOP_MARGIN = 110

GM = "GameManager"
CANVAS = "Canvas"
MENU = CANVAS + "/MenuPanel"
GAMEPLAY = CANVAS + "/GameplayPanel"
COMPLETE = CANVAS + "/LevelCompletedPanel"
FAILED = CANVAS + "/LevelFailedPanel"
PAUSE = CANVAS + "/PausePanel"
QUIT = CANVAS + "/QuitGamePanel"
SETTINGS = CANVAS + "/SettingsPanel"
SHOP = CANVAS + "/ShopPanel"
BAR = GAMEPLAY + "/TopBar"

PIN_PRICE = 1000
SPECIAL_PRICE = 2000
BALL_SPRITES = (["ball_plain_%d" % i for i in range(10)] +
                [["ball_candy_0", "ball_candy_1", "ball_candy_2"], ["ball_planet_0", "ball_planet_1", "ball_planet_2"],
                 ["ball_marble_0", "ball_marble_1", "ball_marble_2"], ["ball_reward10_0", "ball_reward10_1"],
                 ["ball_reward20_0", "ball_reward20_1"], ["ball_reward30_0", "ball_reward30_1"]])


# ---- building blocks ----

def rect(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), pivot=(0.5, 0.5), stretch=False):
    if stretch:
        return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
                "sizeDelta": [0, 0], "anchoredPosition": [0, 0]}
    return {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor), "pivot": list(pivot),
            "sizeDelta": list(size), "anchoredPosition": list(pos)}


def ui(name, rt, components=(), children=(), active=None, scale=None):
    extra = {} if scale is None else {"scale": scale}
    return obj(name, None, [rt] + list(components), children=list(children) or None, active=active, **extra)


def image(sprite_name=None, color=WHITE, raycast=False, **extra):
    c = {"type": "Image", "color": color, "raycastTarget": raycast}
    if sprite_name:
        c["sprite"] = sprite_name
    c.update(extra)
    return c


def text(value, size=64, color=WHITE, align="MiddleCenter", bold=True, outline=0, outline_color=None):
    c = {"type": "Text", "text": value, "fontSize": size, "color": color, "alignment": align, "bold": bold}
    if outline:
        c.update({"outlineColor": outline_color or OUTLINE, "outlineWidth": outline})
    return c


def label(name, value, rt, size=64, color=WHITE, align="MiddleCenter", bold=True, outline=0, active=None,
          outline_color=None):
    return ui(name, rt, [text(value, size, color, align, bold, outline, outline_color)], active=active)


def icon(name, sprite_name, rt, color=WHITE, active=None):
    return ui(name, rt, [image(sprite_name, color)], active=active)


def call(target, op, component=None, arg=None):
    b = {"target": target, "op": op}
    if component:
        b["component"] = component
    if arg is not None:
        b["arg"] = arg
    return b


def show(path):
    return call(path, "Show", "PanelSwitch")


def hide(path):
    return call(path, "Hide", "PanelSwitch")


def close(path):
    """Plays the panel's exit and hides it."""
    return call(path, "Close", "GUI_PanelTransition")


def button(name, rt, sprite_name, on_click, caption=None, caption_size=64, icon_sprite=None, icon_size=0.62,
           children=(), active=None, caption_rect=None, components=()):
    kids = []
    h = rt["sizeDelta"][1]
    if icon_sprite:
        kids.append(icon("Icon", icon_sprite, rect(size=(h * icon_size, h * icon_size))))
    if caption:
        kids.append(label("Caption", caption, caption_rect or rect((0.5, 0.5), (0, 4), (rt["sizeDelta"][0] - 40, h - 30)),
                          size=caption_size, outline=3))
    kids += list(children)
    return ui(name, rt, [image(sprite_name, raycast=True), {"type": "Button", "onClick": on_click}] + list(components),
              kids, active=active)


# On every button that offers a rewarded video: shown as unavailable while no video is ready.
REWARDED_OFFER = {"type": "GUI_RewardedOffer"}


def video_mark(pos=(-14, 14), size=78):
    """The badge that marks a button as a rewarded video."""
    return icon("VideoMark", "icon_video", rect((1, 1), pos, (size, size), pivot=(1, 1)))


def tween(kind, frm, to, duration, ease="OutBack", delay=0.0, id=None, autoplay=False, unscaled=False, **extra):
    t = {"type": "TweenAnimation", "animationType": kind, "duration": duration, "easeType": ease, "delay": delay,
         "autoplay": autoplay, "ignoreTimeScale": unscaled}
    if kind in ("Fade", "Rotate"):
        t.update({"fromFloat": frm, "toFloat": to})
    else:
        t.update({"fromVec": list(frm), "toVec": list(to)})
    if id is not None:
        t["id"] = id
    t.update(extra)
    return t


def pop_in(duration=0.35, delay=0.0, unscaled=False):
    return tween("Scale", (0, 0, 1), (1, 1, 1), duration, "OutBack", delay, unscaled=unscaled)


def panel(name, children, active=False, dim=True, components=()):
    comps = [{"type": "PanelSwitch"}]
    if dim:
        comps.append(image(color=DIM, raycast=True))
    return ui(name, rect(stretch=True), comps + list(components), children, active=active)


def transition(path, *tween_paths):
    return {"type": "GUI_PanelTransition", "tweens": [path + "/" + p for p in tween_paths]}


RIBBON_H = 150      # the title ribbon's height, the same on every panel
RIBBON_TOP = 26     # its gap under the card's top edge
RIBBON_PAD = (70, 24)  # the title's inset inside its ribbon (sideways, up and down)
# Where a card's own content may begin below its top edge: under the ribbon and a gap.
BELOW_RIBBON = RIBBON_TOP + RIBBON_H + 24


def card(name, rt, children, title=None, title_color=WHITE, title_size=92, components=(), scale=None,
         ribbon="ui_ribbon", ribbon_width=None, under=()):
    """A light rounded card with an optional title ribbon at its top; `under` is drawn beneath it."""
    kids = list(under)
    if title:
        w = ribbon_width or rt["sizeDelta"][0] - 120
        y = -RIBBON_TOP - RIBBON_H / 2
        kids.append(icon("Ribbon", ribbon, rect((0.5, 1), (0, y), (w, RIBBON_H))))
        # The text shrinks to fit inside the ribbon's padding.
        kids.append(label("Title", title, rect((0.5, 1), (0, y + 6), (w - 2 * RIBBON_PAD[0], RIBBON_H - 2 * RIBBON_PAD[1])),
                          size=title_size, color=title_color, outline=6))
    # A card takes the taps that land on it: none reaches what it covers (a reward card lies over
    # the complete panel's buttons, the hint's card over the board's pins).
    return ui(name, rt, [image("ui_card", raycast=True)] + list(components), kids + list(children), scale=scale)


def coin_box(name, pos, anchor=(1, 1), width=300):
    return ui(name, rect(anchor, pos, (width, 110)), [image("ui_round_button", color=[1, 1, 1, 0.95])], [
        icon("Coin", "icon_coin", rect((0, 0.5), (58, 0), (80, 80))),
        label("Coins", "0", rect((0, 0.5), (110, 0), (width - 140, 90), pivot=(0, 0.5)), size=58, color=INK,
              align="MiddleCenter"),
    ])


ROUND_BLUE = [0.42, 0.6, 1.0, 1]
ROUND_RED = [1.0, 0.45, 0.42, 1]
ROUND_ORANGE = [1.0, 0.6, 0.18, 1]


def round_button(name, rt, on_click, icon_sprite, children=()):
    b = button(name, rt, "ui_round_button", on_click, icon_sprite=icon_sprite, children=children)
    b["components"][1]["color"] = ROUND_BLUE
    return b


def close_button(path, pos=(-30, -30)):
    b = round_button("CloseButton", rect((1, 1), pos, (120, 120), pivot=(1, 1)), [close(path)], "icon_close")
    b["components"][1]["color"] = ROUND_RED
    return b


# ---- menu ----

MENU_EXIT = CANVAS + "/MenuExit"
# Stars around the title that twinkle while the menu waits: position, size, period, delay.
SPARKLES = [((-440, -30), 90, 1.3, 0.0), ((425, -10), 76, 1.1, 0.5), ((-340, -225), 56, 0.9, 0.9),
            ((455, -195), 64, 1.5, 0.3), ((100, 40), 52, 1.0, 1.2)]


def sparkles():
    kids = []
    for i, ((x, y), size, period, delay) in enumerate(SPARKLES):
        kids.append(ui("Sparkle%d" % i, rect((0.5, 1), (x, y), (size, size)), [
            image("ui_star", [1, 0.97, 0.8, 1]),
            tween("Scale", (0.3, 0.3, 1), (1, 1, 1), period, "InOutQuad", delay=delay, autoplay=True, loops=-1,
                  loopType="Yoyo"),
        ], scale=0.3))
    return ui("Sparkles", rect(stretch=True), [], kids)


def menu_widgets():
    """The menu's widgets, by name, in drawing order."""
    offer = ui("FreeCoins", rect((0, 1), (-300, -110), (250, 150), pivot=(0, 1)), [
        image("ui_button_yellow", raycast=True),
        {"type": "Button", "onClick": [call(MENU + "/FreeCoins", "GetFreeCoins", "GUI_FreeCoins")]},
        {"type": "GUI_FreeCoins"},
        REWARDED_OFFER,
        # Slides in from the left at launch; the earned reward plays it back out.
        tween("LocalMove", (-300, -110, 0), (MARGIN, -110, 0), 0.5, "OutBack", delay=0.8, autoplay=True),
    ], [
        icon("Coin", "icon_coin", rect((0, 0.5), (58, 4), (72, 72))),
        label("Amount", "+500", rect((0, 0.5), (100, 4), (130, 80), pivot=(0, 0.5)), size=52, outline=3),
        video_mark((14, 24), 70),
    ])
    play = button("PlayButton", rect((0.5, 0), (0, 570), (620, 230)), "ui_button_green",
                  [call(MENU, "TapToPlayButton", "GUI_MainMenu")], caption="PLAY", caption_size=110)
    # PLAY breathes while the menu waits.
    play["components"].append(tween("Scale", (1, 1, 1), (1.06, 1.06, 1), 0.9, "InOutQuad", autoplay=True, loops=-1,
                                    loopType="Yoyo"))
    return [
        ui("TitleBox", rect((0.5, 1), (0, -640), (900, 300)), [], [
            sparkles(),
            # A raised title: a deep orange body under the gold letters, both in a warm dark edge,
            # so that it stands out on the night sky as well as on the day's.
            label("TitleDepth", "PINFLOW", rect((0.5, 1), (0, -14), (900, 210), pivot=(0.5, 1)), size=190,
                  color=TITLE_DEPTH, outline=10, outline_color=TITLE_EDGE),
            label("Title", "PINFLOW", rect((0.5, 1), (0, 0), (900, 210), pivot=(0.5, 1)), size=190, color=GOLD,
                  outline=10, outline_color=TITLE_EDGE),
            # On a soft dark pill: the menu pipe runs down behind the words.
            ui("SubtitleBack", rect((0.5, 0), (0, 2), (700, 76), pivot=(0.5, 0)),
               [image("ui_round_button", [0.09, 0.13, 0.3, 0.4])]),
            label("Subtitle", "pull the pins, fill the cup", rect((0.5, 0), (0, 0), (800, 80), pivot=(0.5, 0)),
                  size=50, outline=4),
        ]),
        coin_box("CoinBox", (-MARGIN - 150, -165)),
        offer,
        play,
        # SHOP and SETTINGS stand as a pair under PLAY, right of the menu pipe's lower run (in a
        # corner they sat over it, the caption on the pipe).
        menu_disc(button("ShopButton", rect((0.5, 0), (-140, 380), (200, 200)), "ui_round_button",
                         [show(SHOP)], icon_sprite="icon_shop",
                         children=[label("Label", "SHOP", rect((0.5, 0), (0, -40), (220, 60)), size=44, outline=3)]),
                  ROUND_ORANGE),
        menu_disc(button("SettingsButton", rect((0.5, 0), (140, 380), (200, 200)), "ui_round_button",
                         [show(SETTINGS)], icon_sprite="icon_settings",
                         children=[label("Label", "SETTINGS", rect((0.5, 0), (0, -40), (260, 60)), size=44,
                                         outline=3)]),
                  ROUND_BLUE),
    ]


def menu_disc(b, color):
    """The menu's round buttons: a coloured disc, so their white icons stand out (a white disc
    hid them)."""
    b["components"][1]["color"] = color
    return b


def menu_panel():
    return panel("MenuPanel", menu_widgets(), active=True, dim=False,
                 components=[{"type": "GUI_MainMenu", "_ropes": None, "flap": "Menu/MenuFlap",
                              "exitPanel": MENU_EXIT}])


def look_only(o):
    """A copy of an interface object that only draws: no buttons, behaviour or tweens."""
    import copy
    o = copy.deepcopy(o)

    def strip(n):
        comps = [c for c in n.get("components", []) if c["type"] in ("RectTransform", "Image", "Text")]
        for c in comps:
            if c["type"] == "Image":
                c["raycastTarget"] = False
        n["components"] = comps
        for ch in n.get("children", []) or []:
            strip(ch)
    strip(o)
    return o


def menu_exit():
    """What the player sees of the menu as Play takes it away: a drawn copy of its widgets (the
    menu itself hides at once), the top ones sliding up and out, the bottom ones down."""
    w = {o["name"]: look_only(o) for o in menu_widgets()}
    up = ["TitleBox", "CoinBox", "FreeCoins"]
    down = ["PlayButton", "ShopButton", "SettingsButton"]
    out = 0.45
    return ui("MenuExit", rect(stretch=True), [{"type": "PanelSwitch"}], [
        ui("Up", rect(stretch=True), [tween("LocalMove", (0, 0, 0), (0, 1000, 0), out, "InBack")],
           [w[n] for n in up]),
        ui("Down", rect(stretch=True), [tween("LocalMove", (0, 0, 0), (0, -1100, 0), out, "InBack",
                                              onComplete=[hide(MENU_EXIT)])], [w[n] for n in down]),
    ], active=False)


# ---- gameplay bar ----

BAR_Y = -160   # the bar row's centre below the top edge, inside the top margin
BAR_W = {"pause": 120, "level": 250, "coins": 210}


def progress_bar():
    # A marker for every stage of five levels the count can reach (it reaches the number of
    # levels before play starts again from level 1), and one more on the right.
    from levels import SIDES
    stages = len(SIDES) // 5 + 1
    m = 72

    # The markers are the stage's first and last level (left k in stage k: 5k + 1; right k + 1 in
    # stage k: 5k + 5), so the bar reads "11 - 15" under "LEVEL 12", not a stage count of its own.
    def marker(name, number, side):
        return ui(name, rect((side, 0.5), (0, 0), (m, m)), [image("ui_marker")],
                  [label("Number", str(number), rect((0.5, 0.5), (0, 0), (m - 14, m - 20)), size=36, outline=3)],
                  active=False)
    left = [marker("Left%d" % k, 5 * k + 1, 0) for k in range(stages)]
    right = [marker("Right%d" % k, 5 * k, 1) for k in range(stages + 1)]
    return ui("TopBar", rect((0, 1), (540, BAR_Y + 22), (BAR_W["level"] - m, 40)), [
        {"type": "GUI_TopBar", "levelProgressBar": BAR + "/Fill",
         "leftImages": [BAR + "/Markers/Left%d" % k for k in range(stages)],
         "rightImages": [BAR + "/Markers/Right%d" % k for k in range(stages + 1)]},
    ], [
        ui("Back", rect(stretch=True), [image("ui_bar_bg")]),
        ui("Fill", rect(stretch=True), [image("ui_bar_fill", imageType="Filled", fillMethod="Horizontal", fillAmount=0)]),
        ui("Markers", rect(stretch=True), [], left + right),
    ])


def gameplay_panel():
    """The bar over the board. TopBarLayout moves its items sideways, clear of the start pipe."""
    layout = {"type": "TopBarLayout", "pause": GAMEPLAY + "/PauseButton", "coins": GAMEPLAY + "/CoinBox",
              "levelBlock": [BAR, GAMEPLAY + "/Level"], "widths": [BAR_W["pause"], BAR_W["level"], BAR_W["coins"]],
              "margin": MARGIN, "gap": 16, "clearance": 20}
    return panel("GameplayPanel", [
        round_button("PauseButton", rect((0, 1), (MARGIN + 60, BAR_Y), (BAR_W["pause"], BAR_W["pause"])),
                     [call(GM, "PauseGameButton"), show(PAUSE)], "icon_pause"),
        progress_bar(),
        ui("Level", rect((0, 1), (540, BAR_Y - 46), (BAR_W["level"], 50)), [text("LEVEL 1", 40, WHITE, outline=4),
                                                                         {"type": "LevelLabel"}]),
        coin_box("CoinBox", (1080 - MARGIN - 105, BAR_Y), anchor=(0, 1), width=BAR_W["coins"]),
    ], active=False, dim=False, components=[layout])


# ---- hints over the board ----

HINTS = CANVAS + "/Hints"


def hints():
    """Always active, so that its watcher runs; the hint itself shows only when the board is stuck."""
    no_moves = ui("NoMoves", rect(stretch=True), [transition(HINTS + "/NoMoves", "Card")], [
        # Over the cup, which a stuck board's balls cannot reach (the board stands centred on the
        # screen, its cup this far below the middle): the balls that stalled stay in sight.
        card("Card", rect((0.5, 0.5), (0, -520), (800, 470)), [
            label("Text", "No more moves", rect((0.5, 1), (0, -105), (680, 120)), size=84, color=INK),
            label("Why", "The balls can't reach the cup", rect((0.5, 1), (0, -200), (680, 64)), size=44,
                  color=SOFT_INK),
            # Inside the card, clear of its lower edge.
            button("RetryButton", rect((0.5, 0), (0, 40), (500, 165), pivot=(0.5, 0)), "ui_button_green",
                   [call(HINTS, "Retry", "StuckHint")], caption="RETRY", caption_size=88,
                   caption_rect=rect((0.5, 0.5), (55, 4), (300, 140)),
                   children=[icon("Icon", "icon_restart", rect((0, 0.5), (105, 4), (110, 110)))]),
        ], components=[pop_in(0.3)], scale=0),
    ], active=False)
    # A tap's coins rise from the finger: moved and faded by TapCoinPop.
    tap_coins = ui("TapCoins", rect((0, 0), (0, 0), (260, 110)), [], [
        icon("Coin", "icon_coin", rect((0, 0.5), (45, 0), (80, 80))),
        label("Amount", "+50", rect((0, 0.5), (95, 0), (165, 100), pivot=(0, 0.5)), size=72, color=GOLD, outline=6,
              align="MiddleLeft"),
    ], active=False)
    # How full the cup is, on its face: placed and counted by CupCount.
    cup_count = ui("CupCount", rect((0, 0), (0, 0), (220, 84)), [], [
        label("Count", "0/20", rect(stretch=True), size=64, color=WHITE, outline=7),
    ], active=False)
    return ui("Hints", rect(stretch=True), [{"type": "StuckHint", "hintPanel": HINTS + "/NoMoves", "sound": "AudioManager/stuckHint"},
                                            {"type": "FirstPlayHand", "hand": "FirstPlayHand", "ripple": "FirstPlayRipple"},
                                            {"type": "FailMark", "mark": "FailMark", "message": FAILED + "/Panel/Message",
                                             "cupSound": "AudioManager/cupSpoilt"},
                                            {"type": "TapCoinPop", "pop": HINTS + "/TapCoins"},
                                            {"type": "CupCount", "label": HINTS + "/CupCount"}],
              [cup_count, no_moves, tap_coins])


# ---- small panels ----

def small_panel(name, path, title, children, height=720, close=True):
    kids = list(children)
    if close:
        kids.append(close_button(path))
    # With a close button in the corner the ribbon stops short of it.
    return panel(name, [card("Panel", rect((0.5, 0.5), (0, 0), (880, height)), kids, title=title, scale=0,
                             ribbon_width=540 if close else None)],
                 components=[transition(path, "Panel")])


def panel_tween():
    return pop_in(0.3, unscaled=True)


def with_tween(p, controllers=()):
    p["children"][0]["components"].append(panel_tween())
    p["components"] += list(controllers)
    return p


def pause_panel():
    home = [call(PAUSE, "HomeButton", "GUI_Pause"), hide(PAUSE), hide(GAMEPLAY), show(MENU), call(GM, "ShowFreeCoins")]
    return with_tween(small_panel("PausePanel", PAUSE, "PAUSED", [
        button("ResumeButton", rect((0.5, 0.5), (0, 40), (520, 190)), "ui_button_green",
               [call(PAUSE, "ResumeGameButton", "GUI_Pause"), close(PAUSE)], caption="RESUME", caption_size=80),
        round_button("RestartButton", rect((0.5, 0), (-150, 120), (170, 170)),
                     [call(PAUSE, "RestartGameButton", "GUI_Pause"), hide(PAUSE), show(GAMEPLAY)], "icon_restart"),
        round_button("HomeButton", rect((0.5, 0), (150, 120), (170, 170)), home, "icon_home"),
    ], close=False), [{"type": "GUI_Pause"}])


def quit_panel():
    p = with_tween(small_panel("QuitGamePanel", QUIT, "QUIT?", [
        label("Question", "Do you really want to leave?", rect((0.5, 0.5), (0, 60), (760, 110)), size=54,
              color=SOFT_INK),
        button("YesButton", rect((0.5, 0), (-190, 150), (320, 160)), "ui_button_red",
               [call(QUIT, "Yes", "GUI_Quit")], caption="YES", caption_size=76),
        button("NoButton", rect((0.5, 0), (190, 150), (320, 160)), "ui_button_green",
               [close(QUIT)], caption="NO", caption_size=76),
    ], height=620, close=False))
    p["components"].append({"type": "GUI_Quit"})
    return p


OFF_GREY = [0.62, 0.65, 0.72, 1]
STRIKE = [0.85, 0.22, 0.24, 1]


def switch_row(name, y, caption, on_sprite, off_sprite, op):
    """A settings row: its name and a round switch whose on and off looks the controller swaps.
    Off, the switch is greyed and its icon struck through, so it cannot pass for on."""
    off = ui("Off", rect(stretch=True), [], [
        icon("Grey", "ui_round_button", rect(stretch=True), color=OFF_GREY),
        icon("Icon", off_sprite, rect(size=(110, 110)), color=[1, 1, 1, 0.85]),
        obj("Strike", None, [rect(size=(150, 16)), image(color=STRIKE)], rotation=-45),
    ], active=False)
    return ui(name, rect((0.5, 0.5), (0, y), (720, 170)), [], [
        label("Label", caption, rect((0, 0.5), (0, 0), (420, 120), pivot=(0, 0.5)), size=70, color=INK,
              align="MiddleLeft"),
        round_button("Switch", rect((1, 0.5), (0, 0), (170, 170), pivot=(1, 0.5)),
                     [call(SETTINGS, op, "GUI_Settings")], None, children=[
                         icon("On", on_sprite, rect(size=(110, 110))),
                         off,
                     ]),
    ])


def settings_panel():
    row = SETTINGS + "/Panel/"
    p = with_tween(small_panel("SettingsPanel", SETTINGS, "SETTINGS", [
        switch_row("Sound", 120, "SOUND", "icon_sound_on", "icon_sound_off", "ToggleSound"),
        switch_row("Music", -70, "MUSIC", "icon_music_on", "icon_music_off", "ToggleMusic"),
        button("PrivacyButton", rect((0.5, 0), (0, 110), (640, 150)), "ui_button_blue",
               [call(SETTINGS, "PrivacyPolicy", "GUI_Settings")], caption="PRIVACY POLICY", caption_size=54,
               caption_rect=rect((0.5, 0.5), (40, 4), (500, 110)),
               children=[icon("Icon", "icon_privacy", rect((0, 0.5), (70, 4), (90, 90)))]),
    ], height=860))
    p["components"].append({"type": "GUI_Settings",
                            "soundOn": row + "Sound/Switch/On", "soundOff": row + "Sound/Switch/Off",
                            "musicOn": row + "Music/Switch/On", "musicOff": row + "Music/Switch/Off"})
    return p


# ---- result panels ----

def knight(pos, size=(300, 400), mirror=False, sad=False):
    t = tween("Scale", (0, 0, 1), (-1 if mirror else 1, 1, 1), 0.45, "OutBack")
    return ui("Knight", rect((0.5, 1), pos, size, pivot=(0.5, 0)), [image("ui_knight_sad" if sad else "ui_knight"), t],
              scale=0)


def button_row(children, y=70, height=420, below=False):
    """The panel's buttons; `below` hangs them under the card, on the dim backdrop, so that the card
    reads as whole while they are still to come."""
    if below:
        at = rect((0.5, 0), (0, -y), (880, height), pivot=(0.5, 1))
    else:
        at = rect((0.5, 0), (0, y), (880, height), pivot=(0.5, 0))
    return ui("Buttons", at, [pop_in(0.4), {"type": "PopSound", "sound": "AudioManager/popIn"}], children, scale=0)


def reward_strip(y):
    """Under the coins: how far the player is towards the next reward ball; its bar steps up by
    the level just completed while the coins fly."""
    at = COMPLETE + "/Panel/Reward/"
    w = 740
    # The set's two balls side by side, the second in front: the gold star ball alone, next to the
    # coins line, would read as a coin.
    balls = [ui("Ball%d" % k, rect((0, 0.5), (82, 0), (150, 110)), [], [
        icon("Back", BALL_SPRITES[13 + k][0], rect((0.5, 0.5), (26, 10), (84, 84))),
        icon("Front", BALL_SPRITES[13 + k][1], rect((0.5, 0.5), (-20, -8), (92, 92))),
    ]) for k in range(3)]
    return ui("Reward", rect((0.5, 1), (0, y), (w, 140)), [
        image("ui_round_button", [1, 1, 1, 0.9]),
        {"type": "RewardProgress", "bar": at + "Bar/Fill", "count": at + "Count", "caption": at + "Caption",
         "balls": [at + "Ball%d" % k for k in range(3)], "sound": "AudioManager/rewardStep",
         # Done by 1.05 s: the card reads finished a while before the interstitial at 1.5 s.
         "delay": 0.65, "seconds": 0.4},
    ], balls + [
        label("Caption", "NEW BALL", rect((0, 1), (170, -12), (300, 50), pivot=(0, 1)), size=40, color=SOFT_INK,
              align="MiddleLeft"),
        ui("Bar", rect((0, 0), (170, 28), (390, 46), pivot=(0, 0)), [], [
            ui("Back", rect(stretch=True), [image("ui_bar_bg")]),
            ui("Fill", rect(stretch=True), [image("ui_bar_fill", imageType="Filled", fillMethod="Horizontal",
                                                   fillAmount=0)]),
        ]),
        label("Count", "0 / 10", rect((1, 0.5), (-24, 0), (150, 80), pivot=(1, 0.5)), size=52, color=INK,
              align="MiddleRight"),
    ])


def stars(y):
    """Stamped on one by one into their sockets as the panel pops in, each with its sound; rays
    turn behind them from the first one on. Large: the win's moment, it fills the card's middle.
    The sockets are there from the card's first frame, so it never reads as empty."""
    kids = []
    places = [(-235, 0, 190), (0, 40, 250), (235, 0, 190)]
    for i, (x, y_, s) in enumerate(places):
        kids.append(icon("Slot%d" % i, "ui_star_slot", rect((0.5, 0.5), (x, y_), (s, s))))
    for i, (x, y_, s) in enumerate(places):
        kids.append(icon("Star%d" % i, "ui_star", rect((0.5, 0.5), (x, y_), (s, s))))
    path = COMPLETE + "/Panel/Stars/"
    # The card grows in from 0.1 s to 0.55 s: the first star lands as it arrives.
    return ui("Stars", rect((0.5, 1), (0, y), (720, 260)), [
        {"type": "StampIn", "targets": [path + "Star%d" % i for i in range(3)], "sound": "AudioManager/starStamp",
         "firstDelay": 0.25, "interval": 0.2, "glow": COMPLETE + "/Panel/Rays"},
    ], kids)


# The complete card (centre, size) and the reward card, which covers it and the buttons under it.
COMPLETE_CARD = ((0, 150), (900, 840))
REWARD_CARD = ((0, -52), (900, 1264))


def complete_main():
    home = [call(COMPLETE, "HomeButton", "GUI_Complete"), hide(COMPLETE), hide(GAMEPLAY), show(MENU),
            call(GM, "ShowFreeCoins")]
    buttons = button_row([
        button("NextButton", rect((0.5, 1), (0, 0), (560, 190), pivot=(0.5, 1)), "ui_button_green",
               [call(COMPLETE, "NextLevelButton", "GUI_Complete")], caption="NEXT", caption_size=90),
        button("DoubleCoinsButton", rect((0.5, 0), (0, 20), (400, 160), pivot=(0.5, 0)), "ui_button_yellow",
               [call(COMPLETE, "DoubleCoins", "GUI_Complete")], caption="x4", caption_size=74,
               caption_rect=rect((0.5, 0.5), (30, 4), (200, 110)),
               children=[icon("Coin", "icon_coin", rect((0, 0.5), (70, 4), (80, 80))), video_mark()],
               components=[REWARDED_OFFER]),
        round_button("RestartButton", rect((0, 0), (70, 20), (160, 160), pivot=(0, 0)),
                     [call(COMPLETE, "Restart", "GUI_Complete"), hide(COMPLETE), show(GAMEPLAY)], "icon_restart"),
        round_button("HomeButton", rect((1, 0), (-70, 20), (160, 160), pivot=(1, 0)), home, "icon_home"),
    ], y=24, height=380, below=True)
    coins = ui("CoinsLine", rect((0.5, 1), (0, -540), (560, 120)), [image("ui_round_button", [1, 1, 1, 0.9])], [
        icon("Coin", "icon_coin", rect((0, 0.5), (70, 0), (90, 90))),
        ui("Amount", rect((0, 0.5), (130, 0), (400, 100), pivot=(0, 0.5)), [
            text("+ 0", 76, INK),
            # Counts up from 0 while the stars land, done at 0.85 s, well before the interstitial.
            {"type": "CountUp", "tick": "AudioManager/coinTick", "delay": 0.2, "seconds": 0.65},
        ]),
    ])
    # The card ends under the reward strip, whole from its first frame; the buttons come under it.
    return card("Panel", rect((0.5, 0.5), COMPLETE_CARD[0], COMPLETE_CARD[1]), [
        stars(-330), coins, reward_strip(-700), buttons, knight((-330, -40), (240, 323)),
    ], title="LEVEL COMPLETE!", title_color=GOLD, title_size=86,
        under=[icon("Rays", "ui_rays", rect((0.5, 1), (0, -305), (600, 600)))],
        components=[pop_in(0.45)], scale=0)


def reward_set(k, levels, ball_sprites):
    home = [call(COMPLETE, "ClaimBall", "GUI_Complete"), hide(COMPLETE), hide(GAMEPLAY), show(MENU),
            call(GM, "ShowFreeCoins")]
    # The won balls fill the card's middle: stamped on one by one, each with its sound, once the
    # card has popped in, over rays that turn behind them.
    at = COMPLETE + "/Reward%d/Panel/" % levels
    balls = ui("Balls", rect((0.5, 1), (0, -560), (700, 320)), [
        {"type": "StampIn", "targets": [at + "Balls/Ball%d" % i for i in range(len(ball_sprites))],
         "sound": "AudioManager/starStamp", "firstDelay": 0.35, "interval": 0.25, "glow": at + "Rays",
         "waitFor": at[:-1]},
    ], [icon("Ball%d" % i, s, rect((0.5, 0.5), (-165 + 330 * i, 0), (300, 300))) for i, s in enumerate(ball_sprites)])
    buttons = button_row([
        button("ClaimButton", rect((0.5, 1), (0, 0), (600, 190), pivot=(0.5, 1)), "ui_button_yellow", home,
               caption="CLAIM BALL", caption_size=78),
        button("NextButton", rect((0.5, 0), (0, 20), (420, 150), pivot=(0.5, 0)), "ui_button_green",
               [call(COMPLETE, "NextLevelButton", "GUI_Complete")], caption="NEXT", caption_size=70),
    ], y=40, height=380)
    return ui("Reward%d" % levels, rect(stretch=True), [], [
        # Over the complete card and its buttons, so that it covers them. Its knight stands exactly
        # over the complete card's (the two cards' tops are 10 apart), so the knight bounces as the
        # reward comes instead of a second one crowding the coin pill.
        card("Panel", rect((0.5, 0.5), REWARD_CARD[0], REWARD_CARD[1]), [
            label("Subtitle", "%d levels completed" % levels, rect((0.5, 1), (0, -250), (760, 80)), size=54,
                  color=SOFT_INK),
            balls, buttons, knight((-330, -50), (240, 323)),
        ], title="NEW BALL!", title_color=GOLD, components=[pop_in(0.45)], scale=0,
            under=[icon("Rays", "ui_rays", rect((0.5, 1), (0, -560), (760, 760)))]),
    ])


def complete_panel():
    sets = [("Panel", "Panel"), ("Reward10/Panel", "Reward10/Panel"), ("Reward20/Panel", "Reward20/Panel"),
            ("Reward30/Panel", "Reward30/Panel")]
    comp = {"type": "GUI_Complete",
            "panelAnimation": [COMPLETE + "/" + p for p, _ in sets],
            "knightAnimation": [COMPLETE + "/" + p + "/Knight" for p, _ in sets],
            "buttonAnimation": [COMPLETE + "/" + p + "/Buttons" for p, _ in sets],
            "shopScript": SHOP}
    return panel("LevelCompletedPanel", [
        complete_main(),
        reward_set(1, 10, BALL_SPRITES[13]),
        reward_set(2, 20, BALL_SPRITES[14]),
        reward_set(3, 30, BALL_SPRITES[15]),
        coin_flight(),
    ], components=[comp])


def coin_flight():
    """The reward's coins fly from the coins line to a pill where the top bar's stands."""
    at = COMPLETE + "/CoinFlight/"
    return ui("CoinFlight", rect(stretch=True), [{
        "type": "CoinFlight", "coins": [at + "Coin%d" % i for i in range(6)],
        "from": COMPLETE + "/Panel/CoinsLine/Coin", "pill": at + "CoinPill", "pillCoin": at + "CoinPill/Coin",
        "pillCount": at + "CoinPill/Coins", "topBarPill": GAMEPLAY + "/CoinBox", "tick": "AudioManager/coinTick",
        # The last coin lands about 1.2 s after the panel shows: the card and the pill stand
        # finished for a moment before the interstitial comes at 1.5 s.
        "delay": 0.55, "interval": 0.07, "flight": 0.28}], [
        coin_box("CoinPill", (-145, -110), width=230),
    ] + [icon("Coin%d" % i, "icon_coin", rect((0.5, 0.5), (0, 0), (90, 90)), active=False) for i in range(6)])


def failed_panel():
    home = [call(FAILED, "HomeButton", "GUI_Failed"), hide(FAILED), hide(GAMEPLAY), show(MENU),
            call(GM, "ShowFreeCoins")]
    buttons = button_row([
        button("RestartButton", rect((0.5, 1), (0, 0), (560, 190), pivot=(0.5, 1)), "ui_button_green",
               [call(FAILED, "Restart", "GUI_Failed"), hide(FAILED), show(GAMEPLAY)], caption="RETRY",
               caption_size=90),
        button("SkipButton", rect((0.5, 0), (-100, 20), (400, 160), pivot=(0.5, 0)), "ui_button_blue",
               [call(FAILED, "SkipLevel", "GUI_Failed")], caption="SKIP", caption_size=74, children=[video_mark()],
               components=[REWARDED_OFFER]),
        round_button("HomeButton", rect((0.5, 0), (220, 20), (160, 160), pivot=(0.5, 0)), home, "icon_home"),
    ], y=24, height=380, below=True)
    # The card ends under the cracked star, whole from its first frame; the buttons come under it.
    return panel("LevelFailedPanel", [
        card("Panel", rect((0.5, 0.5), (0, 170), (900, 680)), [
            label("Message", "A ball was lost!", rect((0.5, 1), (0, -255), (760, 90)), size=58, color=SOFT_INK),
            icon("Broken", "ui_star_cracked", rect((0.5, 1), (0, -450), (290, 290))),
            buttons, knight((-330, -40), (260, 350), sad=True),
        ], title="LEVEL FAILED", title_color=WHITE, ribbon="ui_ribbon_red", components=[pop_in(0.45)], scale=0),
    ], components=[{"type": "GUI_Failed", "panelAnimation": FAILED + "/Panel",
                    "knightAnimation": FAILED + "/Panel/Knight", "buttonAnimation": FAILED + "/Panel/Buttons"}])


# ---- shop ----

# The shop card fills the screen between the top margin and the banner at the bottom.
SHOP_W, SHOP_H = 960, 1640
SLOT = 168
COLS_X = [-360 + 180 * c for c in range(5)]
ROWS_Y = [-835, -1070]      # the item rows' centres below the card's top (room under the second for a caption)
PREVIEW_Y, TABS_Y = -372, -645
TABS_X = {"Pins": -300, "Balls": 0, "Special": 300}


def item_pictures(sprites, size):
    """One picture, or a small cluster for the mixed and reward ball sets. A pin head is shown on
    its bar, as it stands on a board: a round head alone would read as a ball."""
    if isinstance(sprites, str) and sprites.startswith("pinhead_"):
        return [icon("Bar", "pin_bar", rect((0.5, 0.5), (0.2 * size, 0), (0.8 * size, 0.17 * size))),
                icon("Picture", sprites, rect((0.5, 0.5), (-0.16 * size, 0), (0.72 * size, 0.72 * size)))]
    if isinstance(sprites, str):
        return [icon("Picture", sprites, rect(size=(size, size)))]
    s = size * 0.62
    spots = [(-0.2, -0.14), (0.2, -0.14), (0, 0.2)] if len(sprites) == 3 else [(-0.18, 0), (0.18, 0)]
    return [icon("Picture%d" % i, sp, rect((0.5, 0.5), (x * size, y * size), (s, s)))
            for i, (sp, (x, y)) in enumerate(zip(sprites, spots))]


def sweep_tweens(index, count, on_complete, last, tile):
    """The purchase sweep (id "10", a wave across every locked item, the last one ending it)
    and the reveal (id "0") of one buyable item. The sweep swells the whole tile, lock and all:
    the picture alone, under its lock, hardly showed it."""
    sweep = tween("Scale", (1, 1, 1), (1.14, 1.14, 1), 0.16, "OutQuad", delay=0.07 * index, id="10",
                  loops=4, loopType="Yoyo", target=tile)
    if last:
        sweep["onComplete"] = [on_complete]
    reveal = tween("Scale", (0.2, 0.2, 1), (1, 1, 1), 0.45, "OutBack", id="0")
    return [sweep, reveal]


def shop_item(name, col, row, sprites, on_click, lock=None, marker=True, extra=(), tweens=()):
    kids = [ui("Art", rect(stretch=True), list(tweens), item_pictures(sprites, SLOT * 0.7))]
    if marker:
        kids.append(icon("Selected", "ui_selected", rect(size=(SLOT + 16, SLOT + 16)), active=False))
    if lock is not None:
        hint = []
        if lock:
            # Under the tile, on the card: what wins the item. It goes with the lock.
            # Two short lines, the count over its word: on one line it had to be too small to
            # read to fit the tile's width.
            count, word = lock.split(" ", 1)
            # Kept clear of the buy row's caption below it.
            hint = [ui("Hint", rect((0.5, 0), (0, -56), (SLOT + 10, 104)), [], [
                label("Count", count, rect((0.5, 1), (0, 0), (SLOT, 60), pivot=(0.5, 1)), size=56, color=INK),
                label("Word", word, rect((0.5, 0), (0, 0), (SLOT + 10, 42), pivot=(0.5, 0)), size=36, color=INK),
            ])]
        kids.append(ui("Lock", rect(stretch=True), [image("ui_shop_slot", [0.12, 0.14, 0.25, 0.62])], [
            icon("Padlock", "icon_lock", rect(size=(80, 80))),
        ] + hint))
    kids += list(extra)
    return ui(name, rect((0.5, 1), (COLS_X[col], ROWS_Y[row]), (SLOT, SLOT)),
              [image("ui_shop_slot", raycast=True), {"type": "Button", "onClick": on_click}], kids)


def buy_row(op, price, video_name):
    return [
        button("BuyButton", rect((0.5, 0), (-130, 96), (480, 180), pivot=(0.5, 0)), "ui_button_green",
               [call(SHOP, op, "GUI_Shop")], caption="%d" % price, caption_size=70,
               caption_rect=rect((0.5, 0.5), (40, 4), (300, 110)),
               children=[icon("Coin", "icon_coin", rect((0, 0.5), (80, 4), (84, 84))),
                         label("What", "UNLOCK THE NEXT ONE", rect((0.5, 1), (0, 14), (520, 60), pivot=(0.5, 0)),
                               size=40, color=SOFT_INK)]),
        button(video_name, rect((0.5, 0), (240, 96), (230, 180), pivot=(0.5, 0)), "ui_button_yellow",
               [call(SHOP, "GetFreeCoins", "GUI_FreeCoins")], caption="+500", caption_size=56,
               caption_rect=rect((0.5, 0.5), (0, 4), (190, 90)), children=[video_mark((10, 20), 70)],
               components=[REWARDED_OFFER]),
    ]


def tab_selected(page, caption):
    """Drawn over the page's own tab while the page shows: a raised gold tab, its caption in ink."""
    return ui("TabSelected", rect((0.5, 1), (TABS_X[page], TABS_Y + 6), (300, 134)), [image("ui_button_yellow")], [
        label("Caption", caption, rect((0.5, 0.5), (0, 4), (250, 90)), size=50, color=INK),
    ])


def page_frame(name, page, caption, items, buy):
    return ui(name, rect(stretch=True), [], [tab_selected(page, caption)] + items + buy)


def pins_page():
    items = []
    for n in range(10):
        tw = sweep_tweens(n - 1, 9, call(SHOP, "UnlockPinsTweenFinished", "GUI_Shop"), n == 9,
                          SHOP + "/Panel/PinsFrame/Pin%d" % n) if n else ()
        items.append(shop_item("Pin%d" % n, n % 5, n // 5, "pinhead_%d" % n, [call(SHOP, "SelectPin", "GUI_Shop", n)],
                               lock="" if n else None, tweens=tw))
    return page_frame("PinsFrame", "Pins", "PINS", items, buy_row("UnlockRandomPinHead", PIN_PRICE, "VideoButton"))


def balls_page():
    items = []
    for n in range(10):
        tw = sweep_tweens(n - 1, 9, call(SHOP, "UnlockBallsTweenFinished", "GUI_Shop"), n == 9,
                          SHOP + "/Panel/BallsFrame/Ball%d" % n) if n else ()
        items.append(shop_item("Ball%d" % n, n % 5, n // 5, BALL_SPRITES[n], [call(SHOP, "SelectBall", "GUI_Shop", n)],
                               lock="" if n else None, tweens=tw))
    return page_frame("BallsFrame", "Balls", "BALLS", items, buy_row("UnlockRandomBall", PIN_PRICE, "VideoButton"))


# The special page in order: six bought items, then the three reward balls. The shop's own
# table of the same items (ui/gui_shop.cpp) says what unlocks each.
SPECIALS = [("ball", 10), ("pin", 10), ("ball", 11), ("pin", 11), ("ball", 12), ("pin", 12),
            ("ball", 13), ("ball", 14), ("ball", 15)]


def special_sprites(kind, n):
    return "pinhead_%d" % n if kind == "pin" else BALL_SPRITES[n]


def special_page():
    items = []
    for k, (kind, n) in enumerate(SPECIALS):
        choose = [call(SHOP, "SelectSpecial", "GUI_Shop", k + 1)]
        if k < 6:
            tw = sweep_tweens(k, 6, call(SHOP, "UnlockSpecialTweenFinished", "GUI_Shop"), k == 5,
                              SHOP + "/Panel/SpecialFrame/Special%d" % (k + 1))
            items.append(shop_item("Special%d" % (k + 1), k % 5, k // 5, special_sprites(kind, n), choose,
                                   lock="", tweens=tw))
        else:
            items.append(shop_item("Special%d" % (k + 1), k % 5, k // 5, special_sprites(kind, n), choose,
                                   lock="%d LEVELS" % ((k - 5) * 10)))
    return page_frame("SpecialFrame", "Special", "SPECIAL", items,
                      buy_row("UnlockRandomSpecial", SPECIAL_PRICE, "VideoButton"))


def previews():
    size = 360
    grow = tween("Scale", (0.4, 0.4, 1), (1, 1, 1), 0.4, "OutBack")
    pins = [ui("Pin%d" % n, rect(size=(280, 280)), [dict(grow)], item_pictures("pinhead_%d" % n, 280), active=(n == 0))
            for n in range(13)]
    balls = [ui("Ball%d" % n, rect(size=(280, 280)), [dict(grow)], item_pictures(BALL_SPRITES[n], 260), active=(n == 0))
             for n in range(16)]
    # The special page before anything of it is chosen: a cluster of what it holds.
    showcase = ["ball_candy_0", "pinhead_10", "ball_reward10_0"]
    specials = [ui("Showcase", rect(size=(300, 300)), [], item_pictures(showcase, 300))] + [
        ui("Item%d" % (k + 1), rect(size=(280, 280)), [], item_pictures(special_sprites(kind, n), 260), active=False)
        for k, (kind, n) in enumerate(SPECIALS)]
    return ui("Preview", rect((0.5, 1), (0, PREVIEW_Y), (size, size)), [image("ui_shop_slot")], [
        ui("ShowPins", rect(stretch=True), [], pins),
        ui("ShowBalls", rect(stretch=True), [], balls, active=False),
        ui("ShowSpecial", rect(stretch=True), [dict(grow)], specials, active=False),
    ])


def tabs():
    def tab(name, page, caption, op):
        return button(name, rect((0.5, 1), (TABS_X[page], TABS_Y), (280, 120)), "ui_button_blue",
                      [call(SHOP, op, "GUI_Shop")], caption=caption, caption_size=46)  # the size "SPECIAL" fits
    return [tab("PinsTab", "Pins", "PINS", "SelectPinsCategory"), tab("BallsTab", "Balls", "BALLS", "SelectBallsCategory"),
            tab("SpecialTab", "Special", "SPECIAL", "SelectSpecialCategory")]


def shop_links():
    p = SHOP + "/Panel/"
    pin_item = {n: p + "PinsFrame/Pin%d" % n for n in range(10)}
    ball_item = {n: p + "BallsFrame/Ball%d" % n for n in range(10)}
    for k, (kind, n) in enumerate(SPECIALS):
        (pin_item if kind == "pin" else ball_item)[n] = p + "SpecialFrame/Special%d" % (k + 1)
    ball_locks = [ball_item[i + 1] + "/Lock" for i in range(9)] + [None, None, None] + \
                 [ball_item[13] + "/Lock", ball_item[14] + "/Lock", ball_item[15] + "/Lock"]
    return {
        "type": "GUI_Shop",
        "pinsFrame": p + "PinsFrame", "ballsFrame": p + "BallsFrame", "specialFrame": p + "SpecialFrame",
        "showPins": p + "Preview/ShowPins", "showBalls": p + "Preview/ShowBalls",
        "showSpecial": p + "Preview/ShowSpecial",
        "specialsToShow": [p + "Preview/ShowSpecial/Showcase"] +
                          [p + "Preview/ShowSpecial/Item%d" % (k + 1) for k in range(len(SPECIALS))],
        "unlockPinsButton": p + "PinsFrame/BuyButton", "unlockBallsButton": p + "BallsFrame/BuyButton",
        "unlockRandomButton": p + "SpecialFrame/BuyButton",
        "videoADPins": p + "PinsFrame/VideoButton", "videoADBalls": p + "BallsFrame/VideoButton",
        "videoADRandom": p + "SpecialFrame/VideoButton",
        "pinsToShow": [p + "Preview/ShowPins/Pin%d" % n for n in range(13)],
        "ballsToShow": [p + "Preview/ShowBalls/Ball%d" % n for n in range(16)],
        "pinSelections": [pin_item[n] + "/Selected" for n in range(13)],
        "ballSelections": [ball_item[n] + "/Selected" for n in range(16)],
        "pinLocks": [pin_item[i + 1] + "/Lock" for i in range(9)],
        "ballLocks": ball_locks,
        "specialLocks": [p + "SpecialFrame/Special%d/Lock" % (k + 1) for k in range(6)],
        "pinsAnimations": [pin_item[i + 1] + "/Art" for i in range(9)],
        "ballsAnimations": [ball_item[i + 1] + "/Art" for i in range(9)],
        "specialAnimations": [p + "SpecialFrame/Special%d/Art" % (k + 1) for k in range(6)],
        "revealSound": "AudioManager/purchase",
    }


def shop_panel():
    # Its top on the top margin; its bottom clear of the banner.
    body = card("Panel", rect((0.5, 0.5), (0, 960 - (TOP_MARGIN - 14) - SHOP_H / 2), (SHOP_W, SHOP_H)), [
        ui("CoinBox", rect((0, 1), (30, -40), (260, 110), pivot=(0, 1)), [image("ui_round_button", [1, 1, 1, 0.95])], [
            icon("Coin", "icon_coin", rect((0, 0.5), (58, 0), (80, 80))),
        ]),
        # The coin label keeps its place under the panel: the game manager's link names it.
        # Clear of the coin; a longer balance shrinks to fit.
        label("Coins", "0", rect((0, 1), (130, -55), (140, 80), pivot=(0, 1)), size=56, color=INK),
        close_button(SHOP, (-30, -36)),
        previews(),
    ] + tabs() + [pins_page(), balls_page(), special_page()],
        title="SHOP", title_size=100, ribbon_width=SHOP_W - 600, components=[pop_in(0.3, unscaled=True)], scale=0)
    return panel("ShopPanel", [body], components=[shop_links(), {"type": "GUI_FreeCoins"}, transition(SHOP, "Panel")])


# ---- the whole canvas ----

def canvas(menu_rope=None):
    menu = menu_panel()
    menu["components"][-1]["_ropes"] = menu_rope
    return obj("Canvas", None, [{"type": "Canvas", "referenceResolution": [1080, 1920]}, rect(stretch=True)],
               children=[menu, menu_exit(), gameplay_panel(), hints(), complete_panel(), failed_panel(), pause_panel(),
                         quit_panel(), shop_panel(), settings_panel()])


def toast():
    return obj("ToastMessage", None, [{"type": "ToastMessage"}], survive=True)


# Game manager fields that name interface objects.
GM_LINKS = {
    "topProgressBar": BAR,
    "freeCoinsSprite": MENU + "/FreeCoins",
    "playerCoins": GAMEPLAY + "/CoinBox/Coins",
    "playerCoinsShop": SHOP + "/Panel/Coins",
    "playerCoinsMenu": MENU + "/CoinBox/Coins",
    "levelCompleteCoins": COMPLETE + "/Panel/CoinsLine/Amount",
    "DoubleCoinsButton": COMPLETE + "/Panel/Buttons/DoubleCoinsButton",
    "menuPanel": MENU, "gameplayPanel": GAMEPLAY,
    "levelFailedPanel": FAILED, "levelCompletedPanel": COMPLETE,
    "quitGamePanel": QUIT,
}
