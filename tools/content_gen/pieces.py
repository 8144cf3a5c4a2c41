"""Puzzle pieces: hazards, bombs and ice bars, hearts and portals, ropes and liquids.

Writes the piece templates under content/templates/pieces/ and the fixture boards the piece
tests play (tests/pieces/fixtures/). Boards place pieces with `use(...)`.
"""
import os

from common import *
import boards

T = "templates/pieces/"
FIXTURES = os.path.join(ROOT, "tests", "pieces", "fixtures")

POISON_GREEN = [0.36, 0.86, 0.22, 0.92]
LAVA_ORANGE = [1.0, 0.45, 0.08, 0.95]
BRICK = "#b5553c"
BRICK_EDGE = "#6e2a1b"


def tmpl(name):
    return {"template": T + name + ".json"}


def use(name, obj_name=None, position=None, **extra):
    o = {"use": T + name + ".json"}
    if obj_name:
        o["name"] = obj_name
    if position is not None:
        o["position"] = [r(v) for v in position]
    o.update(extra)
    return o


def sr(sprite_name, order, size=None, color=None, **extra):
    c = {"type": "SpriteRenderer", "sprite": sprite_name, "sortingOrder": order}
    if size:
        c["size"] = [r(size[0]), r(size[1])]
    if color:
        c["color"] = color
    c.update(extra)
    return c


def circle_shape(radius, color, order, outline=None, width=0):
    c = {"type": "ShapeRenderer", "kind": "circle", "radius": radius, "color": color, "sortingOrder": order}
    if outline:
        c.update({"outlineColor": outline, "outlineWidth": width})
    return c


# ---- effects ----

def effect_tween(kind, frm, to, seconds, ease):
    t = {"type": "TweenAnimation", "animationType": kind, "duration": seconds, "easeType": ease, "autoplay": True}
    if kind == "Fade":
        t.update({"fromFloat": frm, "toFloat": to})
    else:
        t.update({"fromVec": list(frm), "toVec": list(to)})
    return t


def burst_effect(name, core, bits, tint):
    """A short-lived effect (half a second): a central picture that pops up in size, and a ring
    of small pieces flung outwards, fading as they go, so a death reads at a glance."""
    pieces = []
    for i in range(6):
        a = i * math.pi / 3 + 0.3
        near = (r(0.45 * math.cos(a)), r(0.45 * math.sin(a)), 0)
        far = (r((1.5 + 0.2 * (i % 2)) * math.cos(a)), r((1.5 + 0.2 * (i % 2)) * math.sin(a)), 0)
        pieces.append(obj("Bit%d" % i, near[:2], [sr(bits, 26, (0.34, 0.34), tint),
                                                  effect_tween("LocalMove", near, far, 0.45, "OutQuad"),
                                                  effect_tween("Fade", 1, 0, 0.5, "InQuad")]))
    return obj(name, (0, 0), [sr(core, 25, (1.3, 1.3)), effect_tween("Scale", (0.6, 0.6, 1), (1.4, 1.4, 1), 0.3, "OutBack"),
                              effect_tween("Fade", 1, 0, 0.5, "InCubic")], children=pieces)


def with_sound(effect, clip, volume):
    effect["components"].append({"type": "AudioSource", "clip": clip, "volume": volume, "playOnAwake": True})
    return effect


def effects():
    return {
        # A ball into poison or an acid drum is into liquid: a splash, under the acid's own hiss.
        "death_smoke": with_sound(burst_effect("DeathSmoke", "death_poison", "death_poison", [0.7, 1, 0.6, 0.8]),
                                  "splash", 0.55),
        "death_burst": burst_effect("DeathBurst", "death_burst", "ice_shard", [1, 0.72, 0.6, 1]),
        # A ball melted by lava plays nothing of its own: the fail mark's buzz is heard for it.
        "death_lava": burst_effect("DeathLava", "death_lava", "lava_drop", None),
        "ball_blast": obj("BallBlast", (0, 0), [sr("explosion", 25, (1.6, 1.6)),
                                                {"type": "AudioSource", "clip": "bombExplosion", "volume": 0.7,
                                                 "playOnAwake": True}]),
        # A ball filling a heart is heard: a soft, round "bloop".
        "blood": with_sound(burst_effect("Blood", "death_burst", "heart_fill", [1, 0.25, 0.3, 1]), "heartFill", 0.4),
        "ice_shatter": obj("IceShatter", (0, 0), [{"type": "AudioSource", "clip": "iceBreak", "playOnAwake": True}],
                           children=[obj("Shard%d" % i, (-1.6 + i * 0.64, 0.25 * ((-1) ** i)),
                                         [sr("ice_shard", 26, (0.4, 0.6))], rotation=(i * 37) % 90 - 45)
                                     for i in range(6)]),
    }


# ---- hazards ----

def spikes():
    # A row of spikes on a base: the teeth collide, so balls meet them where they are drawn.
    teeth = []
    for i in range(4):
        x0 = -1.2 + i * 0.6
        teeth.append([pt(x0, -0.4), pt(x0 + 0.6, -0.4), pt(x0 + 0.3, 0.38)])
    return obj("Spikes", (0, 0), [sr("spikes", 8, (2.4, 0.8))], tag="BurstingSpikes",
               children=[obj("Tooth%d" % i, (0, 0), [{"type": "PolygonCollider2D", "points": p}], tag="BurstingSpikes")
                         for i, p in enumerate(teeth)])


def blade():
    return obj("Blade", (0, 0), [{"type": "CircleCollider2D", "radius": 0.75},
                                 sr("blade", 8, (1.6, 1.6)), {"type": "BladeScript"}], tag="Blade")


def acid_drum():
    # An open vat, wider than three balls and lower than the pits it stands in: whatever falls
    # or rolls over its rim meets the acid (a trigger tagged "Drum") at once.
    return obj("AcidDrum", (0, 0), [sr("acid_drum", 7, (DRUM_W, DRUM_H))], children=[
        obj("Left", (-DRUM_W / 2 + 0.08, 0), [{"type": "BoxCollider2D", "size": [0.16, DRUM_H]}]),
        obj("Right", (DRUM_W / 2 - 0.08, 0), [{"type": "BoxCollider2D", "size": [0.16, DRUM_H]}]),
        obj("Floor", (0, -DRUM_H / 2 + 0.08), [{"type": "BoxCollider2D", "size": [DRUM_W, 0.16]}]),
        obj("Acid", (0, 0.0), [{"type": "BoxCollider2D", "size": [DRUM_W - 0.34, DRUM_H - 0.3], "isTrigger": True},
                               {"type": "AcidDrumScript"}], tag="Drum"),
    ])


DRUM_W, DRUM_H = 3.2, 1.8


def liquid(name, tag, color, count=20):
    return obj(name, (0, 0), [{"type": "LiquidSpawner", "particleCount": count, "particleRadius": 0.2,
                               "area": [2.4, 1.2], "fillColor": color, "sortingOrder": 9, "friction": 0.02}],
               tag=tag)


def bricks():
    return obj("Bricks", (0, 0), tag="Bricks", shape={
        "kind": "box", "size": [4.0, 0.6], "color": BRICK, "outlineColor": BRICK_EDGE, "outlineWidth": 0.08,
        "sortingOrder": 5, "friction": 0.3},
        children=[obj("Tile%d" % i, (-1.5 + i, 0), [sr("wall_tile", 6, (0.96, 0.56), [0.95, 0.55, 0.45, 1])])
                  for i in range(4)])


# ---- bombs and ice ----

# The bomb's picture is drawn a little larger than its body (1.3 across; its ball is 0.8 of that,
# 1.04, over the body's 1.0), so that an unlit bomb reads as a bomb and not as a dark ball; it
# is shifted so that the ball sits on the body (the ball is centred at (0.44, 0.58) of the
# picture, y down).
BOMB_PIC = 1.3
BOMB_AT = (round(0.06 * BOMB_PIC, 3), round(0.08 * BOMB_PIC, 3))


def bomb():
    return obj("Bomb", (0, 0), [
        {"type": "Rigidbody2D", "bodyType": "Dynamic"},
        {"type": "CircleCollider2D", "radius": 0.5, "density": 2.0, "friction": 0.4},
        {"type": "BombScript", "bombExplosion": "Explosion", "bombSprite": "Sprite", "thisBombBalls": "BlastArea",
         "ballsExplosionPartile": tmpl("ball_blast")},
    ], tag="Bomb", children=[
        obj("Sprite", BOMB_AT, [sr("bomb", 9, (BOMB_PIC, BOMB_PIC))]),
        obj("Explosion", (0, 0), [sr("explosion", 24, (3.6, 3.6)),
                                  {"type": "AudioSource", "clip": "bombFuse", "playOnAwake": True}], active=False),
        # The blast area rides on the bomb's body and adds nothing to its mass.
        obj("BlastArea", (0, 0), [{"type": "CircleCollider2D", "radius": 3.0, "isTrigger": True, "density": 0},
                                  {"type": "BombBalls"},
                                  circle_shape(3.0, [1, 0.3, 0.2, 0.07], 1, [1, 0.3, 0.2, 0.35], 0.06)]),
        bomb_fuse(),
        # Thrown out to the blast area's edge as the bomb goes off (BombFuse), hidden till then.
        obj("Shock", (0, 0), [circle_shape(3.0, [1, 0.92, 0.7, 0.3], 23, [1, 0.62, 0.2, 0.95], 0.22)]),
    ])


def bomb_fuse():
    """What a lit bomb shows of its time: the cord burning down, a spark, a ring running down.

    Only pictures (no body): it rides the bomb. Positions match the bomb picture (BOMB_PIC
    across, at BOMB_AT); the cord runs from the cap out to the upper right, the ring round the
    body's centre."""
    def at(bx, by):  # a point of the bomb picture's box (0..1, y down) in local units
        return pt((bx - 0.5) * BOMB_PIC, (0.5 - by) * BOMB_PIC)
    centre = (-BOMB_AT[0], -BOMB_AT[1])
    start, bend, end = at(0.64, 0.3), at(0.74, 0.08), at(0.93, 0.06)
    n = 8
    curve = [pt((1 - t) ** 2 * start[0] + 2 * (1 - t) * t * bend[0] + t * t * end[0],
                (1 - t) ** 2 * start[1] + 2 * (1 - t) * t * bend[1] + t * t * end[1])
             for t in (k / (n - 1) for k in range(n))]
    ring_n = 33
    ring = [pt(0.8 * math.cos(math.pi / 2 - 2 * math.pi * k / (ring_n - 1)),
               0.8 * math.sin(math.pi / 2 - 2 * math.pi * k / (ring_n - 1))) for k in range(ring_n)]
    return obj("Fuse", BOMB_AT, [
        {"type": "ShapeRenderer", "kind": "polyline", "points": curve, "width": 0.09,
         "color": [0.86, 0.7, 0.45, 1], "outlineColor": [0.24, 0.16, 0.08, 1], "outlineWidth": 0.03,
         "sortingOrder": 8},
        {"type": "BombFuse", "explosion": "Explosion", "bombSprite": "Sprite", "cord": "Fuse",
         "spark": "Fuse/Spark", "ring": "Fuse/Ring", "ringTrack": "Fuse/Track", "cordStart": start, "cordBend": bend,
         "cordEnd": end, "ringRadius": 0.8, "shock": "Shock"},
    ], children=[
        obj("Spark", end, [sr("fuse_spark", 11, (0.85, 0.85))], active=False),
        obj("Track", centre, [circle_shape(0.8, [1, 1, 1, 0], 10, [0.1, 0.1, 0.14, 0.35], 0.14)]),
        obj("Ring", centre, [{"type": "ShapeRenderer", "kind": "polyline", "points": ring, "width": 0.1,
                              "color": [1, 0.84, 0.25, 1], "sortingOrder": 10}]),
    ])


def ice_bar(tiles=5):
    w = float(tiles)
    return obj("IceBar", (0, 0), [
        {"type": "BoxCollider2D", "size": [w, 0.7], "friction": 0.05},
        {"type": "IceBarScript", "tiles": ["Tile%d" % i for i in range(tiles)],
         "bombExplosionParticles": "Shatter", "thisCollider": ""},
    ], tag="IceBar", children=[obj("Tile%d" % i, (-w / 2 + 0.5 + i, 0), [sr("ice_tile", 6, (1.0, 0.7))])
                               for i in range(tiles)] + [
        {"use": T + "ice_shatter.json", "name": "Shatter", "active": False}])


# ---- hearts and portals ----

def heart():
    # The bar rises inside the heart (clipped to the mask) from local height -1 to 0.
    return obj("Heart", (0, 0), [{"type": "CircleCollider2D", "radius": 0.3, "isTrigger": True},
                                 {"type": "HeartScript", "fillBar": "FillBar", "bloodParticle": tmpl("blood")}],
               scale=2.6, children=[
        obj("Body", (0, 0), [sr("heart", 11, (1.0, 1.0))]),
        obj("FillBar", (0, -1), [sr("heart_fill", 10, (1.0, 1.0), [0.9, 0.1, 0.2, 1],
                                    maskInteraction="VisibleInsideMask")]),
        obj("Mask", (0, 0.02), [{"type": "SpriteMask", "sprite": "heart_mask"},
                                {"type": "BoxCollider2D", "size": [1.3, 1.3], "isTrigger": True},
                                {"type": "HeartMaskScript"}], scale=[0.66, 0.9]),
    ])


def portal():
    # The entry sits under the body that shrinks when poison collapses it.
    return obj("Portal", (0, 0), [], children=[
        obj("Entry", (0, 0), [{"type": "BoxCollider2D", "size": [1.2, 1.2], "isTrigger": True},
                              {"type": "PortalScript", "targetPortal": None, "teleportSound": "Entry"},
                              sr("portal_in", 8, (1.8, 1.8)),
                              {"type": "AudioSource", "clip": "portal", "volume": 0.45}]),
    ])


def portal_exit():
    return obj("PortalExit", (0, 0), [sr("portal_out", 8, (1.8, 1.8))], tag="End Portal")


# ---- ropes ----

LINK_LEN = 0.6


def rope_link(friction=None):
    collider = {"type": "BoxCollider2D", "size": [0.16, LINK_LEN], "density": 6.0}
    if friction is not None:
        collider["friction"] = friction
    return obj("Link", (0, -LINK_LEN / 2), [
        {"type": "Rigidbody2D", "bodyType": "Dynamic", "linearDrag": 0.3, "angularDrag": 0.5},
        collider,
        {"type": "HingeJoint2D", "anchor": [0, LINK_LEN / 2], "connectedAnchor": [0, -LINK_LEN / 2],
         "autoConfigureConnectedAnchor": False},
    ], tag="Link", children=[obj("Sprite", (0, 0), [sr("rope_link", 8, (LINK_LEN + 0.08, 0.27))], rotation=90)])


def rope(name, links=7, weight_at=None, hook_at=(0, 0)):
    """A hook, a rope of `links` links and a weight hanging below the last one."""
    wy = -(links * LINK_LEN + 0.6) if weight_at is None else weight_at
    return obj(name, hook_at, [
        {"type": "Ropes", "hook": "Hook", "linkPrefab": tmpl("rope_link"), "weigth": "Weight", "links": links},
    ], children=[
        obj("Hook", (0, 0), [{"type": "Rigidbody2D", "bodyType": "Static"}, sr("rope_hook", 9, (0.6, 0.7))]),
        obj("Weight", (0, wy), [{"type": "Rigidbody2D", "bodyType": "Dynamic"},
                                {"type": "CircleCollider2D", "radius": 0.5, "density": 3.0, "offset": [0, -0.1]},
                                {"type": "Weights", "distanceFromChainEnd": 0.6},
                                sr("weight", 9, (1.1, 1.2))]),
    ])


# A turning pipe ticks like a ratchet as the player turns it.
TURN_CLICK = {"type": "TurnClick", "source": "TurnClick"}
TURN_SOURCE = obj("TurnClick", None, [{"type": "AudioSource", "clip": "turnClick", "volume": 0.5}])


def rotating_pipe():
    # A bent pipe that turns about its centre while its handle is held.
    return obj("RotatingPipe", (0, 0), [TURN_CLICK], children=[TURN_SOURCE,
        obj("Tube", (0, 0), shape={"kind": "pipe", "points": [pt(-2.4, 0.0), pt(0, 0), pt(0, -2.4)],
                                   "width": PIPE_W, "wall": 0.2, "color": PIPE, "color2": PIPE_EDGE,
                                   "outlineColor": PIPE_WALL, "sortingOrder": 3, "friction": 0.1}),
        obj("Handle", (0, 0), [{"type": "CircleCollider2D", "radius": 0.7, "isTrigger": True},
                               circle_shape(0.55, [1, 0.8, 0.25, 1], 8, [0.55, 0.35, 0.05, 1], 0.1)],
            tag="RotationPipe"),
    ])


def rotating_chute():
    # A straight tube that turns about its middle while its handle is held: whatever falls on
    # it, inside or on top, leaves at its lower end, so a quarter turn sends the balls the
    # other way.
    return obj("RotatingChute", (0, 0), [TURN_CLICK], children=[TURN_SOURCE,
        obj("Tube", (0, 0), shape={"kind": "pipe", "points": [pt(-2.4, 0.0), pt(2.4, 0.0)],
                                   "width": PIPE_W, "wall": 0.2, "color": PIPE, "color2": PIPE_EDGE,
                                   "outlineColor": PIPE_WALL, "sortingOrder": 3, "friction": 0.05}),
        obj("Handle", (0, 0), [{"type": "CircleCollider2D", "radius": 0.7, "isTrigger": True},
                               circle_shape(0.55, [1, 0.8, 0.25, 1], 8, [0.55, 0.35, 0.05, 1], 0.1)],
            tag="RotationPipe"),
    ])


def templates():
    t = effects()
    t.update({
        "spikes": spikes(), "blade": blade(), "acid_drum": acid_drum(), "bricks": bricks(),
        "poison": liquid("Poison", "Poision", POISON_GREEN),
        "lava": liquid("Lava", "Lava", LAVA_ORANGE),
        "bomb": bomb(), "ice_bar": ice_bar(),
        "heart": heart(), "portal": portal(), "portal_exit": portal_exit(),
        "rope_link": rope_link(), "menu_rope_link": rope_link(friction=0.0), "rope": rope("Rope"), "rotating_pipe": rotating_pipe(),
        "rotating_chute": rotating_chute(),
    })
    return t


# ---- what other content uses ----

def ball_components():
    """Added to every ball template: the ball's hazard reactions and its own click."""
    return [
        {"type": "AudioSource", "clip": "ballsCollide", "volume": 0.5},
        {"type": "BallsScript", "smokeExplosion": tmpl("death_smoke"), "burstingExplosion": tmpl("death_burst"),
         "lavaExplosion": tmpl("death_lava"), "thisBallCollisionSound": ""},
    ]


def menu_rope():
    """The menu's hopper: the ball set waits on a trap door that a rope holds up until the
    play button releases the rope's top joint; the door then swings down out of the way."""
    y = 11.6
    half = 1.45
    hopper_top = 17.2
    links = 4
    door_t = 0.25  # half thickness: the balls arrive as one heap
    hook_y = y + 0.6 + links * LINK_LEN
    rope_y = y + 0.6 + LINK_LEN / 2
    return [
        # Tall walls keep the whole set in while it lands. Nothing in the hopper, the funnel below
        # or the open door and its rope (which hang into the funnel's neck) grips a ball, and
        # nothing stands in the stream: a PLAY in the middle of the pour must never leave an arch
        # of balls behind.
        wall("HopperLeft", (-4.2, hopper_top), (-half - 0.1, y + door_t + 0.15), t=0.5, friction=0.0),
        wall("HopperRight", (4.2, hopper_top), (half + 0.1, y + door_t + 0.15), t=0.5, friction=0.0),
        wall("HopperLeftTop", (-4.2, HALF_H + 3.0), (-4.2, hopper_top - 0.2), t=0.5, friction=0.0),
        wall("HopperRightTop", (4.2, HALF_H + 3.0), (4.2, hopper_top - 0.2), t=0.5, friction=0.0),
        # A peg stood here to part the heap; with a wall it held two balls up. Its body stays as a
        # sensor that touches nothing: every body of the scene shares Box2D's broad phase, so
        # taking one away re-rolls the boards' measured runs (their figures sit close to the rules).
        obj("PegPlace", (0.1, 12.95), [{"type": "CircleCollider2D", "radius": 0.1, "friction": 0, "isTrigger": True}]),
        obj("TrapHinge", (-half, y), [{"type": "Rigidbody2D", "bodyType": "Static"}]),
        # The links all start where the template puts them: at the door's end of the rope, so
        # that they climb to the hook instead of yanking the door up.
        obj("MenuRope", (half - 0.15, rope_y), [
            {"type": "Ropes", "hook": "Menu/MenuRope/Hook", "linkPrefab": tmpl("menu_rope_link"),
             "weigth": "Menu/MenuRope/TrapDoor", "links": links},
        ], children=[
            obj("Hook", (0, hook_y - rope_y), [{"type": "Rigidbody2D", "bodyType": "Static"},
                                               sr("rope_hook", 9, (0.6, 0.7))]),
            # The weight is the door: hinged to the world at its left end, held at its right.
            obj("TrapDoor", (0, y - rope_y), [
                {"type": "Rigidbody2D", "bodyType": "Dynamic"},
                {"type": "BoxCollider2D", "size": [2 * half, 2 * door_t], "offset": [-half + 0.15, 0], "density": 4.0,
                 "friction": 0.0},
                {"type": "HingeJoint2D", "connectedBody": "Menu/TrapHinge", "anchor": [-2 * half + 0.15, 0],
                 "autoConfigureConnectedAnchor": True},
                {"type": "Weights", "distanceFromChainEnd": 0.6},
                {"type": "ShapeRenderer", "kind": "polygon", "sortingOrder": 7, "color": "#8a6a45",
                 "outlineColor": "#4a3520", "outlineWidth": 0.06,
                 "points": [pt(-2 * half + 0.15, -door_t), pt(0.15, -door_t), pt(0.15, door_t), pt(-2 * half + 0.15, door_t)]},
            ]),
        ]),
        obj("RopeCutter", (0, 0), [{"type": "RopeCutters", "snapSound": "Menu/RopeCutter"},
                                   {"type": "AudioSource", "clip": "ropeSnap", "volume": 0.7}]),
        # Where the door was, once the rope has gone: closed under the ball set when the player
        # comes back to the menu, swung open by Play (MenuFlap).
        obj("MenuFlap", (-half, y), [
            {"type": "Rigidbody2D", "bodyType": "Static"},
            {"type": "BoxCollider2D", "size": [2 * half, 2 * door_t], "offset": [half, 0], "friction": 0.0},
            {"type": "ShapeRenderer", "kind": "polygon", "sortingOrder": 7, "color": "#8a6a45",
             "outlineColor": "#4a3520", "outlineWidth": 0.06,
             "points": [pt(0, -door_t), pt(2 * half, -door_t), pt(2 * half, door_t), pt(0, door_t)]},
            {"type": "MenuFlap"},
        ], active=False),
    ]


# ---- fixture boards for the piece tests ----

def fixture_board(name, start, outlet, pieces, pins=()):
    b = boards.board(1, start, outlet, pieces, list(pins))
    b["name"] = name
    return b


def fixtures():
    return {
        # Balls rolling down the ramp meet spikes, a blade, lava and a brick wall.
        "hazards": fixture_board("HazardsBoard", "Left", 6.0, [
            wall("Ramp", (-10.8, 9.0), (2.6, 4.4)),
            use("spikes", "Spikes", (-4.0, -2.0)),
            use("blade", "Blade", (3.2, -1.0)),
            use("bricks", "Bricks", (-5.0, -8.0)),
            box_wall("LavaFloor", -1.0, -12.0, 3.0, -11.6),
            use("lava", "Lava", (1.0, -10.8)),
        ]),
        # A bomb resting on an ice bar above the cup's funnel, a ball chamber above it.
        "bomb": fixture_board("BombBoard", "Middle", 0.0, [
            # The bomb rests on a plain shelf (resting on ice would set it off at once), with
            # two ice bars inside its blast area.
            box_wall("Shelf", -0.9, -1.0, 0.9, -0.6),
            use("bomb", "Bomb", (0.0, -0.1)),
            use("ice_bar", "IceBar", (0.0, -3.2)),
            use("ice_bar", "IceBar2", (4.6, 0.8)),
        ] + boards.bin_walls("Chamber", -2.4, 2.4, 9.8, 12.5),
            [pin("Pin1", 0.0, 10.0, 5.4, "horizontal", -7.0)]),
        # The start pipe pours into a portal whose exit stands over the cup.
        "portal": fixture_board("PortalBoard", "Left", 6.0, [
            use("portal", "Portal", (-6.0, 4.0)),
            use("portal_exit", "PortalExit", (6.0, -3.0)),
            box_wall("PortalFloor", -8.0, 2.6, -4.0, 3.0),
            # Balls dropping onto the heap in the cup stay in it.
            box_wall("CupGuardLeft", 1.8, -7.4, 2.4, 0.0),
            box_wall("CupGuardRight", 9.6, -7.4, 10.2, 0.0),
        ]),
        # Poison held by a pin above an acid drum; the balls' path passes beside it.
        "poison": fixture_board("PoisonBoard", "Right", 6.0, [
            # The tank is no wider than the drum, so that all of the poison lands in it.
            box_wall("TankLeft", -7.65, 2.0, -7.25, 7.0),
            box_wall("TankRight", -5.15, 2.0, -4.75, 7.0),
            use("poison", "Poison", (-6.2, 3.6), set={"LiquidSpawner": {"area": [2.0, 1.6]}}),
            use("acid_drum", "AcidDrum", (-6.2, -3.0)),
        ], [pin("TankPin", -6.2, 1.8, 3.0, "horizontal", -4.0)]),
        # A rope whose weight hangs over a bomb; cutting the rope drops it.
        "rope": fixture_board("RopeBoard", "Middle", 0.0, [
            use("rope", "Rope", (-5.0, 10.0)),
            box_wall("BombShelf", -7.0, -1.0, -3.0, -0.6),
            use("bomb", "Bomb", (-5.0, -0.1)),
        ]),
        # A heart with its mask where the balls fall, and a rotating pipe.
        "heart": fixture_board("HeartBoard", "Middle", 0.0, [
            use("heart", "Heart", (0.0, 4.0)),
            use("rotating_pipe", "RotatingPipe", (5.5, -2.0)),
        ]),
    }


def write_fixture(path, data):
    os.makedirs(FIXTURES, exist_ok=True)
    with open(os.path.join(FIXTURES, path), "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def main():
    for name, t in templates().items():
        write(T + name + ".json", t)
    for name, board in fixtures().items():
        write_fixture(name + "_board.json", board)
