"""The main scene: camera, managers, the menu board with its pipe routes, the ball container
and the user interface."""
from common import *
from boards import START_X
import pieces
import screens
from themes import THEMES
# The interface helpers live with the screens; other parts of the scene use them too.
from screens import rect, ui, image, text, label, button, call, show, hide, panel  # noqa: F401

MUSIC = ["music_meadow", "music_workshop", "music_starlight"]
CUES = ["mainMusic", "pinMove", "levelCompletePanel", "levelFailedPanel", "ballsPop",
        "levelCompleteConfetti", "deathByAcid", "ballsCollide", "levelCompletePreSound"]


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
        # Smooth: with grip on these walls balls could wedge abreast in the neck, against the
        # door and its rope that hang there once the rope has let go, and hold the set up.
        wall("FunnelLeft", (-5.5, 17.0), (-1.2, route_top), t=0.5, friction=0.0),
        wall("FunnelRight", (5.5, 17.0), (1.2, route_top), t=0.5, friction=0.0),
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
    ] + menu_clouds() + pieces.menu_rope())


# Clouds that drift slowly to and fro behind the menu's pipes: position, drift, seconds.
# (The third stood just under PLAY, where its edge peeked out like a stray grey bar.)
CLOUDS = [((-7.5, 3.5), 3.0, 11.0), ((6.5, -3.0), -2.5, 13.0), ((7.0, 9.5), -2.5, 12.0)]


CLOUD_DAY = [1, 1, 1, 0.75]  # by night BoardThemes dims them to the theme's night shade


def menu_clouds():
    out = []
    for i, ((x, y), dx, secs) in enumerate(CLOUDS):
        out.append(sprite("Cloud%d" % i, (x, y, 0), "menu_cloud", order=-95, size=(5.0, 2.5), color=CLOUD_DAY))
        out[-1]["components"].append({
            "type": "TweenAnimation", "animationType": "LocalMove", "fromVec": [x, y, 0], "toVec": [x + dx, y, 0],
            "duration": secs, "easeType": "InOutQuad", "loops": -1, "loopType": "Yoyo", "autoplay": True})
    return out


def camera():
    return obj("Main Camera", (0, 0, -10), [
        {"type": "Camera", "orthographicSize": HALF_H, "backgroundColor": [0.62, 0.8, 0.95, 1]},
        {"type": "CameraScript", "moveSpeed": 32},
    ], children=[
        sprite("DayBackdrop", (0, 0, 10), "backdrop_day", order=-100, size=(2 * HALF_W, 2 * HALF_H)),
        sprite("NightBackdrop", (0, 0, 10), "backdrop_night", order=-100, size=(2 * HALF_W, 2 * HALF_H)),
    ])


THEMES_TEMPLATE = "templates/themes.json"


def themes_template():
    """A theme per ten boards (tools/content_gen/themes.py) and the unit that re-skins the boards,
    as a template: the game's scene uses it, and `pinflow render` themes a board with it."""
    def theme(t):
        return obj(t["name"], None, [{
            "type": "BoardTheme", "material": t["material"],
            "wallColor": t["wall"][0], "wallColor2": t["wall"][1], "wallEdge": t["edge"],
            "pipeColor": t["pipe"][0], "pipeColor2": t["pipe"][1], "pipeEdge": t["pipe"][2],
            "nightShade": t["night"],
            "backdropDay": "backdrop_%s_day" % t["name"].lower(),
            "backdropNight": "backdrop_%s_night" % t["name"].lower(),
            "skyDay": t["sky_day"][0], "skyNight": t["sky_night"][0],
            "groundDay": t["far_day"], "groundNight": t["far_night"]}])
    return obj("Themes", None, [{
        "type": "BoardThemes", "themes": [t["name"] for t in THEMES], "boardsPerTheme": 10,
        "plainWall": WALL, "plainPipe": PIPE, "cupWall": CUP_WALL, "cloudDay": CLOUD_DAY}],
        children=[theme(t) for t in THEMES])


def themes():
    """The scene's copy of the themes, linked to what it re-skins besides the boards."""
    return {"use": THEMES_TEMPLATE, "set": {"BoardThemes": {
        "dayBackdrop": "Main Camera/DayBackdrop", "nightBackdrop": "Main Camera/NightBackdrop",
        "menu": "Menu", "clouds": ["Menu/Cloud%d" % i for i in range(len(CLOUDS))]}}}


def audio():
    sources = []
    for cue in CUES:
        src = {"type": "AudioSource", "clip": cue, "volume": 0.45 if cue == "mainMusic" else 0.8}
        comps = [src]
        if cue == "mainMusic":
            # Three pieces of a minute each, one after the other.
            src.update({"clip": MUSIC[0], "loop": False, "playOnAwake": True})
            comps.append({"type": "MusicPlaylist", "source": "AudioManager/mainMusic", "pieces": MUSIC})
        sources.append(obj(cue, None, comps))
    # The result panel's stars and coins.
    sources.append(obj("starStamp", None, [{"type": "AudioSource", "clip": "starStamp", "volume": 0.7}]))
    sources.append(obj("coinTick", None, [{"type": "AudioSource", "clip": "coin", "volume": 0.35}]))
    # Each ball into the cup chimes, higher as the cup fills; a bought item is revealed with a flourish.
    sources.append(obj("cupBall", None, [{"type": "AudioSource", "clip": "cupBall", "volume": 0.45},
                                         {"type": "CupChime", "source": "AudioManager/cupBall"}]))
    # The complete panel's bar towards the next reward ball chimes as it steps up.
    sources.append(obj("rewardStep", None, [{"type": "AudioSource", "clip": "cupBall", "volume": 0.5}]))
    sources.append(obj("purchase", None, [{"type": "AudioSource", "clip": "purchase", "volume": 0.7}]))
    # "No more moves" is heard as it pops in: a soft falling "uh-oh".
    sources.append(obj("stuckHint", None, [{"type": "AudioSource", "clip": "stuckHint", "volume": 0.6}]))
    # Poison or lava reaching the cup is heard at once: a low "wrong" buzz.
    sources.append(obj("cupSpoilt", None, [{"type": "AudioSource", "clip": "cupSpoilt", "volume": 0.6}]))
    # A result panel's buttons pop in with a sound; the camera's slide to a board whooshes.
    sources.append(obj("popIn", None, [{"type": "AudioSource", "clip": "popIn", "volume": 0.5}]))
    sources.append(obj("whoosh", None, [{"type": "AudioSource", "clip": "whoosh", "volume": 0.5},
                                        {"type": "CameraWhoosh", "sound": "AudioManager/whoosh",
                                         "camera": "Main Camera"}]))
    # Every button of the interface clicks.
    sources.append(obj("buttonClick", None, [{"type": "AudioSource", "clip": "buttonClick", "volume": 0.6},
                                             {"type": "UiClickSound", "source": "AudioManager/buttonClick"}]))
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
        "privacyPolicyLink": "https://example.com/pinflow/privacy",
    }
    c.update(screens.GM_LINKS)
    for key, files in ball_files.items():
        c[key] = [tmpl(p) for p in files]
    return obj("GameManager", None, [c], survive=True)


def menu_rope(menu_obj):
    """The path of the rope that holds the menu balls, when the menu has one."""
    for child in menu_obj.get("children", []):
        if child["name"] == "MenuRope":
            return "Menu/MenuRope"
    return None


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
    m = menu()
    return {"objects": [
        camera(),
        game_manager(level_files, ball_files),
        themes(),
        audio(),
        obj("AdsManager", None, [{"type": "TovrinAdsManager"}], survive=True),
        m,
        obj("Balls", (0, 0)),
        # Drawn over the board; FirstPlayHand on the canvas's hints moves it onto level 1's first pin.
        obj("FirstPlayHand", (0, 0), [{"type": "SpriteRenderer", "sprite": "hand_pointer", "sortingOrder": 60,
                                       "size": [2.7, 2.7]}], active=False),
        # The tap it shows, ringing out from the pin's head (FirstPlayHand places and fades it).
        obj("FirstPlayRipple", (0, 0), [{"type": "SpriteRenderer", "sprite": "tap_ripple", "sortingOrder": 59,
                                         "size": [2.2, 2.2]}], active=False),
        # Drawn over the board where a ball died or the cup was spoilt; FailMark on the hints puts it there.
        obj("FailMark", (0, 0), [{"type": "SpriteRenderer", "sprite": "fail_mark", "sortingOrder": 59,
                                  "size": [3.2, 3.2]}], active=False),
        screens.toast(),
        screens.canvas(menu_rope(m)),
    ] + services()}
