"""The main scene: camera, managers, the menu board with its pipe routes, the ball container
and the user interface."""
from common import *
from boards import START_X
import pieces

CUES = ["mainMusic", "pinMove", "levelCompletePanel", "levelFailedPanel", "ballsPop",
        "levelCompleteConfetti", "deathByAcid", "ballsCollide", "levelCompletePreSound"]

WHITE = [1, 1, 1, 1]
DIM = [0.05, 0.07, 0.14, 0.62]
GOLD = [1.0, 0.84, 0.3, 1]


# ---- user interface helpers (reference resolution 1080 x 1920) ----

def rect(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), pivot=(0.5, 0.5), stretch=False):
    if stretch:
        return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
                "sizeDelta": [0, 0], "anchoredPosition": [0, 0]}
    return {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor), "pivot": list(pivot),
            "sizeDelta": list(size), "anchoredPosition": list(pos)}


def ui(name, rt, components=(), children=(), active=None):
    return obj(name, None, [rt] + list(components), children=list(children) or None, active=active)


def image(sprite_name=None, color=WHITE, raycast=False, **extra):
    c = {"type": "Image", "color": color, "raycastTarget": raycast}
    if sprite_name:
        c["sprite"] = sprite_name
    c.update(extra)
    return c


def text(value, size=64, color=WHITE, align="MiddleCenter", bold=True):
    return {"type": "Text", "text": value, "fontSize": size, "color": color, "alignment": align, "bold": bold}


def label(name, value, rt, size=64, color=WHITE, align="MiddleCenter", bold=True):
    return ui(name, rt, [text(value, size, color, align, bold)])


def button(name, rt, sprite_name, on_click, caption=None, icon=None, caption_size=64, active=None):
    children = []
    if icon:
        children.append(ui("Icon", rect(size=(rt["sizeDelta"][1] * 0.62, rt["sizeDelta"][1] * 0.62)),
                           [image(icon)]))
    if caption:
        children.append(label("Caption", caption, rect(stretch=True), size=caption_size))
    return ui(name, rt, [image(sprite_name, raycast=True),
                         {"type": "Button", "onClick": on_click}], children, active=active)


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


def panel(name, children, active=False, dim=True):
    comps = [{"type": "PanelSwitch"}]
    if dim:
        comps.append(image(color=DIM, raycast=True))
    return ui(name, rect(stretch=True), comps, children, active=active)


GM = "GameManager"


def menu_panel():
    return panel("MenuPanel", [
        label("Title", "PINFLOW", rect((0.5, 1), (0, -250), (980, 240)), size=170, color=GOLD),
        label("Subtitle", "tap the pins, fill the cup", rect((0.5, 1), (0, -400), (900, 90)), size=52, bold=False),
        ui("CoinBox", rect((1, 1), (-190, -90), (320, 110)), [image("ui_panel", color=[1, 1, 1, 0.9])], [
            ui("Coin", rect((0, 0.5), (60, 0), (80, 80)), [image("icon_coin")]),
            label("Coins", "0", rect((0.5, 0.5), (30, 0), (200, 100)), size=60, align="MiddleRight"),
        ]),
        button("PlayButton", rect((0.5, 0), (0, 430), (600, 210)), "ui_button_green",
               [hide("Canvas/MenuPanel"), call(GM, "MoveCameraToNextLevel")], caption="PLAY", caption_size=100),
        button("ShopButton", rect((0, 0), (170, 180), (190, 190)), "ui_round_button",
               [show("Canvas/ShopPanel")], icon="icon_shop"),
        button("SettingsButton", rect((1, 0), (-170, 180), (190, 190)), "ui_round_button",
               [show("Canvas/SettingsPanel")], icon="icon_settings"),
    ], active=True, dim=False)


BAR = "Canvas/GameplayPanel/TopBar"


def progress_bar():
    left = [ui("Left%d" % k, rect((0, 0.5), (0, 0), (96, 96)), [image("ui_marker")],
               [label("Number", str(k + 1), rect(stretch=True), size=48)], active=False) for k in range(10)]
    right = [ui("Right%d" % k, rect((1, 0.5), (0, 0), (96, 96)), [image("ui_marker")],
                [label("Number", str(k + 1), rect(stretch=True), size=48)], active=False) for k in range(11)]
    return ui("TopBar", rect((0.5, 1), (0, -110), (620, 56)), [
        {"type": "GUI_TopBar", "levelProgressBar": BAR + "/Fill",
         "leftImages": [BAR + "/Markers/Left%d" % k for k in range(10)],
         "rightImages": [BAR + "/Markers/Right%d" % k for k in range(11)]},
    ], [
        ui("Back", rect(stretch=True), [image("ui_bar_bg")]),
        ui("Fill", rect(stretch=True), [image("ui_bar_fill", imageType="Filled", fillMethod="Horizontal", fillAmount=0)]),
        ui("Markers", rect(stretch=True), [], left + right),
    ])


def gameplay_panel():
    return panel("GameplayPanel", [
        button("PauseButton", rect((0, 1), (110, -110), (150, 150)), "ui_round_button",
               [call(GM, "PauseGameButton"), show("Canvas/PausePanel")], icon="icon_pause"),
        progress_bar(),
        ui("CoinBox", rect((1, 1), (-170, -110), (300, 110)), [image("ui_panel", color=[1, 1, 1, 0.9])], [
            ui("Coin", rect((0, 0.5), (55, 0), (76, 76)), [image("icon_coin")]),
            label("Coins", "0", rect((0.5, 0.5), (30, 0), (190, 100)), size=58, align="MiddleRight"),
        ]),
    ], active=False, dim=False)


def result_panel(name, title, title_color, buttons, extra=()):
    return panel(name, [
        ui("Panel", rect((0.5, 0.5), (0, 60), (920, 1180)), [image("ui_panel")], [
            label("Title", title, rect((0.5, 1), (0, -110), (860, 150)), size=96, color=title_color),
            ui("Knight", rect((0.5, 0.5), (0, 150), (420, 420)), [image("ui_knight")]),
        ] + list(extra) + buttons),
    ])


def complete_panel():
    coins = ui("CoinsLine", rect((0.5, 0.5), (0, -130), (600, 120)), [], [
        ui("Coin", rect((0, 0.5), (90, 0), (96, 96)), [image("icon_coin")]),
        label("Amount", "+ 0", rect((0.5, 0.5), (40, 0), (420, 110)), size=84, color=GOLD),
    ])
    buttons = [
        button("NextButton", rect((0.5, 0), (0, 240), (560, 180)), "ui_button_green",
               [call(GM, "NextLevelButton")], caption="NEXT", caption_size=86),
        button("RestartButton", rect((0, 0), (130, 90), (150, 150)), "ui_round_button",
               [hide("Canvas/LevelCompletedPanel"), call(GM, "RestartLevel")], icon="icon_restart"),
        button("HomeButton", rect((1, 0), (-130, 90), (150, 150)), "ui_round_button",
               [hide("Canvas/LevelCompletedPanel"), call(GM, "GoToHome"), show("Canvas/MenuPanel")], icon="icon_home"),
        button("DoubleCoinsButton", rect((0.5, 0), (0, 60), (420, 130)), "ui_button_yellow",
               [], caption="x4 COINS", caption_size=56),
    ]
    return result_panel("LevelCompletedPanel", "LEVEL COMPLETE!", GOLD, buttons, [coins])


def failed_panel():
    buttons = [
        button("RestartButton", rect((0.5, 0), (0, 240), (560, 180)), "ui_button_green",
               [hide("Canvas/LevelFailedPanel"), call(GM, "ResetFailed"), call(GM, "RestartLevel")],
               caption="RETRY", caption_size=86),
        button("HomeButton", rect((0, 0), (130, 90), (150, 150)), "ui_round_button",
               [hide("Canvas/LevelFailedPanel"), call(GM, "ResetFailed"), call(GM, "GoToHome"),
                show("Canvas/MenuPanel")], icon="icon_home"),
        button("SkipButton", rect((0.5, 0), (0, 60), (420, 130)), "ui_button_blue",
               [], caption="SKIP", caption_size=56),
    ]
    return result_panel("LevelFailedPanel", "LEVEL FAILED", [1, 0.45, 0.4, 1], buttons)


def small_panel(name, title, buttons):
    return panel(name, [
        ui("Panel", rect((0.5, 0.5), (0, 0), (860, 640)), [image("ui_panel")], [
            label("Title", title, rect((0.5, 1), (0, -130), (800, 150)), size=84),
        ] + buttons),
    ])


def pause_panel():
    return small_panel("PausePanel", "PAUSED", [
        button("ResumeButton", rect((0.5, 0), (0, 200), (480, 170)), "ui_button_green",
               [call(GM, "ResumeGameButton"), hide("Canvas/PausePanel")], caption="RESUME", caption_size=72),
    ])


def quit_panel():
    return small_panel("QuitGamePanel", "QUIT THE GAME?", [
        button("NoButton", rect((0.5, 0), (-200, 170), (320, 150)), "ui_button_blue",
               [hide("Canvas/QuitGamePanel")], caption="NO", caption_size=72),
    ])


def shop_panel():
    return small_panel("ShopPanel", "SHOP", [
        label("Coins", "0", rect((0.5, 0.5), (0, 0), (400, 100)), size=64, color=GOLD),
        button("CloseButton", rect((1, 1), (-60, -60), (110, 110)), "ui_round_button",
               [hide("Canvas/ShopPanel")], icon="icon_close"),
    ])


def settings_panel():
    return small_panel("SettingsPanel", "SETTINGS", [
        button("CloseButton", rect((1, 1), (-60, -60), (110, 110)), "ui_round_button",
               [hide("Canvas/SettingsPanel")], icon="icon_close"),
    ])


def canvas():
    return obj("Canvas", None, [{"type": "Canvas", "referenceResolution": [1080, 1920]}, rect(stretch=True)],
               children=[menu_panel(), gameplay_panel(), complete_panel(), failed_panel(), pause_panel(),
                         quit_panel(), shop_panel(), settings_panel()])


# ---- world ----

def menu():
    route_top = 7.6
    routes = {
        "Middle": [(0, route_top), (0, -HALF_H)],
        "Left": [(0, route_top), (0, 2.0), (-6.0, -6.0), (-6.0, -HALF_H)],
        "Right": [(0, route_top), (0, 2.0), (6.0, -6.0), (6.0, -HALF_H)],
    }
    return obj("Menu", (0, 0), children=[
        obj("MenuSpawn", (0, 13.5)),
        wall("FunnelLeft", (-5.5, 17.0), (-1.2, route_top), t=0.5),
        wall("FunnelRight", (5.5, 17.0), (1.2, route_top), t=0.5),
        trigger("MenuCounter", 0, 6.0, PIPE_W, 0.5, {"type": "MenuCounterChecker", "balls": 20}),
        pipe("menuPipesLeft", routes["Left"]),
        pipe("menuPipesRight", routes["Right"]),
        pipe("menuPipesMiddle", routes["Middle"]),
        # Decorative inlet pipes that pour the balls in; closed once the balls reached a board.
        obj("menuPipe01", (0, 0), [{"type": "ShapeRenderer", "kind": "tube", "points": [[0, 19.2], [0, 17.4]],
                                    "width": 3.0, "color": PIPE, "color2": PIPE_EDGE, "sortingOrder": 3}]),
        obj("menuPipe02", (0, 0), [{"type": "ShapeRenderer", "kind": "tube", "points": [[-8.5, 19.2], [-8.5, 10], [-6.5, 8]],
                                    "width": 1.2, "color": PIPE, "color2": PIPE_EDGE, "sortingOrder": 3}]),
        obj("menuPipe03", (0, 0), [{"type": "ShapeRenderer", "kind": "tube", "points": [[8.5, 19.2], [8.5, 10], [6.5, 8]],
                                    "width": 1.2, "color": PIPE, "color2": PIPE_EDGE, "sortingOrder": 3}]),
    ] + pieces.menu_rope())


def camera():
    return obj("Main Camera", (0, 0, -10), [
        {"type": "Camera", "orthographicSize": HALF_H, "backgroundColor": [0.62, 0.8, 0.95, 1]},
        {"type": "CameraScript", "moveSpeed": 32},
    ], children=[
        sprite("DayBackdrop", (0, 0, 10), "backdrop_day", order=-100, size=(2 * HALF_W, 2 * HALF_H)),
        sprite("NightBackdrop", (0, 0, 10), "backdrop_night", order=-100, size=(2 * HALF_W, 2 * HALF_H)),
    ])


def audio():
    sources = []
    for cue in CUES:
        src = {"type": "AudioSource", "clip": cue, "volume": 0.45 if cue == "mainMusic" else 0.8}
        if cue == "mainMusic":
            src.update({"loop": True, "playOnAwake": True})
        sources.append(obj(cue, None, [src]))
    comp = {"type": "AudioManager"}
    comp.update({cue: "AudioManager/" + cue for cue in CUES})
    return obj("AudioManager", None, [comp], children=sources, survive=True)


def game_manager(level_files, ball_files):
    def tmpl(path):
        return {"template": path}
    c = {
        "type": "GameManager",
        "numberOfLevels": len(level_files),
        "levels": [None] + [tmpl(p) for p in level_files],
        "gameBalls": 20,
        "camManager": "Main Camera",
        "menuPipesLeft": "Menu/menuPipesLeft", "menuPipesRight": "Menu/menuPipesRight",
        "menuPipesMiddle": "Menu/menuPipesMiddle",
        "menuPipe01": "Menu/menuPipe01", "menuPipe02": "Menu/menuPipe02", "menuPipe03": "Menu/menuPipe03",
        "ballsContainer": "Balls",
        "_menuSpawnPosition": "Menu/MenuSpawn",
        "_dayMode": "Main Camera/DayBackdrop", "_nightMode": "Main Camera/NightBackdrop",
        "topProgressBar": "Canvas/GameplayPanel/TopBar",
        "playerCoins": "Canvas/GameplayPanel/CoinBox/Coins",
        "playerCoinsShop": "Canvas/ShopPanel/Panel/Coins",
        "playerCoinsMenu": "Canvas/MenuPanel/CoinBox/Coins",
        "levelCompleteCoins": "Canvas/LevelCompletedPanel/Panel/CoinsLine/Amount",
        "DoubleCoinsButton": "Canvas/LevelCompletedPanel/Panel/DoubleCoinsButton",
        "privacyPolicyLink": "https://example.com/pinflow/privacy",
        "menuPanel": "Canvas/MenuPanel", "gameplayPanel": "Canvas/GameplayPanel",
        "levelFailedPanel": "Canvas/LevelFailedPanel", "levelCompletedPanel": "Canvas/LevelCompletedPanel",
        "quitGamePanel": "Canvas/QuitGamePanel",
    }
    for key, files in ball_files.items():
        c[key] = [tmpl(p) for p in files]
    return obj("GameManager", None, [c], survive=True)


def services():
    """The analytics bootstrap with its status label (a debug line, off unless switched on),
    and the device utilities: the frame-rate meter (its box only with --fps) and the
    screenshot key."""
    status = ui("AnalyticsStatus", rect((0, 0), (20, 20), (1040, 60), pivot=(0, 0)),
                [text("", size=28, color=[1, 1, 1, 0.7], align="LowerLeft", bold=False)], active=False)
    return [
        obj("FireBaseManager", None, [{"type": "FireBaseManager", "errorText": "DebugCanvas/AnalyticsStatus"}]),
        obj("DebugCanvas", None, [{"type": "Canvas", "referenceResolution": [1080, 1920]}, rect(stretch=True)],
            children=[status]),
        obj("Device", None, [{"type": "QualitySettingsAdjuster"}, {"type": "screenshot"}]),
    ]


def main_scene(level_files, ball_files):
    return {"objects": [
        camera(),
        game_manager(level_files, ball_files),
        audio(),
        obj("AdsManager", None, [{"type": "TovrinAdsManager"}], survive=True),
        menu(),
        obj("Balls", (0, 0)),
        canvas(),
    ] + services()}
