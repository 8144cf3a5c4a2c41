"""The stages boards are built from, and a small model of what each one asks of the player.

A board is a column of stages under its start pipe. Holding stages keep the balls until
they are released (a floor pin, a rope); the stages between them act on the balls as they
fall (a bridge to pull first, ice to break first, a chute to turn first, a portal that poison
must not reach first). Decoys wait beside them: a side pin over a pit, a shelf of poison over
the funnel. Each stage adds its pieces, its controls and a line of the model; `model.py`
plays every order of the controls over the model, so a design's curve is known before the
game plays it.

`m` is +1 when the board's open side (pits, shelves) lies to the right of the column, -1 when
to the left. Coordinates are board-local.
"""
from common import obj, pin
from pieces import use
from .parts import EDGE, TOP, bx, frame, pit, ramp

W = 5.4            # inner width of a chamber, the balls' column
# The top chamber's floor stands no higher: its side pin's head (3.25 over the floor) and its
# tap area then stay clear of the top bar over the board (its lowest edge at about 14.6).
TOP_FLOOR = 9.6
HALF = W / 2
DRUM_W, DRUM_H = 3.2, 1.8
BRICK = "#b5553c"   # walls tagged "Bricks": balls click on them


def side_of(sx):
    """+1 when the start pipe opens left or in the middle (room to the right), else -1."""
    return -1 if sx > 0 else 1


def hpin(name, cx, y, length, slide, head="trail"):
    return pin(name, cx, y, length, "horizontal", slide, head=head)


def vpin(name, x, cy, length, slide, head="trail"):
    return pin(name, x, cy, length, "vertical", slide, head=head)


class Board:
    """Pieces, controls and the model of one board while it is being built."""

    def __init__(self, sx, ox):
        self.sx, self.ox = sx, ox
        self.m = side_of(sx)
        self.pieces, self.pins = [], []
        self.col = (sx - HALF, sx + HALF)   # where the balls fall next
        self.chain = []                     # the model: stages from the top down
        self.never = []                     # controls that lose whenever they come before the win
        self.twin = False                   # second start and end heads
        self.bricks = False                 # the top chamber's walls are bricks
        self.early = []                     # controls meant to come before the balls
        self.floor = None                   # the floor pin of the last chamber the balls wait in
        # How this board departs from its stack's plan (catalog.TWEAKS): "jog" leads the balls
        # from the top chamber to a column that far to the outer side (negative: to the open
        # side), "flip" opens the pits below the top chamber the other way, "sink" lowers the
        # stages below it.
        self.tw = {}
        self.dy = 0.0                        # what the stages below the top are moved by
        self.lift = 0.0                      # what the whole stack was lowered by (TOP_FLOOR)
        self.foot = None                     # a jog's foot the next stage must stay under

    @property
    def cx(self):
        return (self.col[0] + self.col[1]) / 2

    def inner(self):
        """x of the column's wall on the open side."""
        return self.col[1] if self.m > 0 else self.col[0]

    def outer(self):
        return self.col[0] if self.m > 0 else self.col[1]


# ---- hazards in pits: the wrong ways out ----

def pit_floor(lip_y, hazard):
    """Floor of a pit whose balls come over a lip at lip_y: deep enough for a drum's rim to
    stand below the lip."""
    return lip_y - (DRUM_H + 0.15) if hazard == "drum" else lip_y - 0.7


def hazard_pit(prefix, x_open, m, width, lip_y, hazard, top_y, well=None):
    """A pit open towards the column at x_open, reaching `width` to the open side, with its
    hazard; with `well`, a deep one whose floor is at that height."""
    floor_y = pit_floor(lip_y, hazard) if well is None else well
    if hazard == "drum":
        width = DRUM_W + 0.1
    elif abs(x_open + m * width) > 9.9 and abs(x_open + m * 2.8) <= 9.9:
        # Against the frame: a narrower pit (still wider than three balls).
        width = 9.9 - abs(x_open)
    x_far = x_open + m * width
    parts = pit(prefix + "Pit", x_open, x_far, floor_y, top_y, open_at=x_open)
    return parts + fill(prefix + "Pit", hazard, x_open + m * 0.05, x_far, floor_y)


def fill(prefix, hazard, x0, x1, floor_y):
    """Puts `hazard` in the pit between x0 and x1 whose floor is at floor_y."""
    lo, hi = min(x0, x1), max(x0, x1)
    cx, w = (lo + hi) / 2, hi - lo
    if hazard in ("poison", "lava"):
        name = "Poison" if hazard == "poison" else "Lava"
        # Shallow enough to stay below the lip of a pit that opens sideways.
        return [use(hazard, prefix + name, (cx, floor_y + 0.6),
                    set={"LiquidSpawner": {"area": [max(1.0, w - 0.7), 0.7], "particleCount": 12}})]
    if hazard == "spikes":
        n = max(1, int((w + 0.6) // 2.4))
        return [use("spikes", "%sSpikes%d" % (prefix, i), (lo + (i + 0.5) * w / n, floor_y + 0.4))
                for i in range(n)]
    if hazard == "blade":
        return fill(prefix, "spikes", x0, x1, floor_y) + [use("blade", prefix + "Blade", (cx, floor_y + 1.9))]
    if hazard == "drum":
        return [use("acid_drum", prefix + "AcidDrum", (lo + DRUM_W / 2, floor_y + DRUM_H / 2))]
    if hazard == "bomb":
        return fill(prefix, "spikes", x0, x1, floor_y)[:0] + [use("bomb", prefix + "Bomb", (cx, floor_y + 0.55))]
    if hazard == "heart":
        # A heart over spikes: a ball it misses bursts below it.
        return fill(prefix, "spikes", x0, x1, floor_y) + [use("heart", prefix + "Heart", (cx, floor_y + 1.9))]
    raise ValueError(hazard)


# ---- holding stages ----

def spill(b, p, floor, hazard, top=TOP, decoy=True, bricks=False, pin_name=None, side_name=None, well=None):
    """A chamber on a floor pin. With `decoy`, the lower part of its wall on the open side is
    a second pin, over a pit: pulled while the balls wait here, it spills them into it. With
    `well` (a height), the pit is a deep well whose hazard lies at that height."""
    if p == "Top" and b.tw.get("shift"):
        # The whole stack stands off the pipe's line, the pipe's mouth near one wall of the top
        # chamber (positive: towards the open side).
        d = b.m * b.tw["shift"]
        b.col = (b.col[0] + d, b.col[1] + d)
    if p == "Top" and floor > TOP_FLOOR:
        b.lift = TOP_FLOOR - floor
        floor = TOP_FLOOR
    if p != "Top":
        _enter(b, p)
        y0 = floor
        floor = _placed(b, floor, (top - floor) if top != TOP else 4.0)
        if top != TOP:
            top += floor - y0
    m, cx = b.m, b.cx
    inner, outer = cx + m * HALF, cx - m * HALF
    # A tweak widens a lower chamber ("wide": stage -> units): towards the open side (positive;
    # its pit then stands clear of the pits above, its wall there stays under them), or away.
    wide = b.tw.get("wide", {}).get(p, 0.0) if p != "Top" else 0.0
    top_in = top
    if wide > 0:
        inner += m * wide
        top_in = min(top, b.top_low - 0.3)
        if top_in < floor + 3.4:
            raise ValueError("%s: no room for a wide chamber under the pits above" % p)
    elif wide < 0:
        outer += m * wide
    width = W
    if wide:
        cx, width = (inner + outer) / 2, abs(inner - outer)
    bricks = bricks or (b.bricks and p == "Top")
    kw = {"tag": "Bricks", "color": BRICK} if bricks else {}
    b.pieces.append(bx(p + "WallOut", outer, floor - 0.3, outer - m * 0.5, top, **kw))
    if decoy:
        b.pieces.append(bx(p + "WallInTop", inner, floor + 2.9, inner + m * 0.5, top_in, **kw))
        # Under the side pin a sill closes the wall down to the pit's floor, so that nothing in
        # the pit leaks back into the column once the floor pin is out.
        if well is None:
            b.pieces.append(bx(p + "Sill", inner, pit_floor(floor + 0.5, hazard) - 0.5, inner + m * 0.5, floor + 0.45))
            b.pieces += hazard_pit(p + "Side", inner + m * 0.5, m, 4.3, floor + 0.5, hazard, floor + 3.0)
        else:
            # The wall under the side pin goes on down to the well's floor.
            b.pieces.append(bx(p + "Sill", inner, well - 0.5, inner + m * 0.5, floor + 0.45))
            x_far = inner + m * 4.8
            b.pieces += pit(p + "SidePit", inner + m * 0.5, x_far, well, floor + 3.0, open_at=inner + m * 0.5)
            b.pieces += fill(p + "SidePit", hazard, inner + m * 0.55, x_far, well)
        side_name = side_name or p + "PinSide"
        b.pins.append(vpin(side_name, inner + m * 0.25, floor + 1.7, 2.4, 3.0, head="lead"))
    else:
        b.pieces.append(bx(p + "WallIn", inner, floor - 0.3, inner + m * 0.5, top_in, **kw))
    name = pin_name or p + "Pin"
    b.pins.append(hpin(name, cx, floor, width + 0.9, -m * (width + 1.2), head="lead"))
    if wide:
        b.col = (min(inner, outer), max(inner, outer))
    b.chain.append(("hold", [name], [side_name] if decoy else []))
    b.floor = floor
    if p == "Top":
        _after_top(b, floor - 1.4 - (1.5 if decoy and hazard == "drum" and well is None else 0.0))


def _after_top(b, below):
    """The board's tweaks, once its top chamber stands (its lowest wall at `below`)."""
    b.top_low = below
    if b.tw.get("jog"):
        was = b.cx
        to = was - b.m * b.tw["jog"]
        b.foot = jog(b, "Run", below, to)
        b.floor = None      # the stage below is not right under the chamber
        # The balls leave the jog moving its way: the pits below open the other way.
        b.m = -1 if to > was else 1
    elif b.tw.get("flip"):
        b.m = -b.m
    b.dy = b.lift + b.tw.get("sink", 0.0)


def _enter(b, p):
    """Before stage `p`: where the board's tweaks lead the balls to another column first
    ("jog2" at the stage named "at"), a run from under everything built so far."""
    if p in b.tw.get("down", {}):
        # This stage and those after it stand lower, over the funnel's lower part.
        b.dy -= b.tw["down"][p]
    if p in b.tw.get("turn", ()):
        # The pits of this stage and those after it open the other way.
        b.m = -b.m
    if b.tw.get("jog2") and b.tw.get("at") == p:
        low = min(extent(q)[1] for q in b.pieces)
        was = b.cx
        to = was - b.m * b.tw["jog2"]
        b.foot = jog(b, "Run" + p, low - 0.3, to)
        b.floor = None
        b.m = -1 if to > was else 1
        if b.tw.get("flip2"):
            b.m = -b.m


def _placed(b, y, above):
    """Where a stage planned at `y`, reaching `above` over it, goes on this board."""
    if b.foot is not None:
        b.dy = min(b.dy, b.foot - 0.3 - (y + above))
        b.foot = None
    return y + b.dy


def door(b, p, y, hazard, links=4, decoy=True):
    """A chamber whose floor is a door hinged at the outer wall and held at its inner end by a
    rope: cut the rope and the door swings down. A pin low in the inner wall spills the balls
    into a pit."""
    m, sx = b.m, b.cx
    half = HALF
    hinge_x = sx - m * half
    free_x = sx + m * (half - 0.3)
    link_len = 0.6
    hook_y = y + 0.6 + links * link_len
    rope_y = y + 0.6 + link_len / 2
    rope = p + "Rope"
    dr = rope + "/Door"
    wl, wr = (y - 0.4, y + 2.9) if m > 0 else (y + 2.9, y - 0.4)
    b.pieces += [bx(p + "DoorWallL", sx - half - 0.5, wl, sx - half, TOP),
                 bx(p + "DoorWallR", sx + half, wr, sx + half + 0.5, TOP),
                 obj(p + "DoorHinge", (hinge_x, y), [{"type": "Rigidbody2D", "bodyType": "Static"}]),
                 obj(rope, (free_x, rope_y), [
                     {"type": "Ropes", "hook": rope + "/Hook",
                      "linkPrefab": {"template": "templates/pieces/rope_link.json"}, "weigth": dr, "links": links},
                 ], children=[
                     obj("Hook", (0, hook_y - rope_y), [{"type": "Rigidbody2D", "bodyType": "Static"},
                                                        {"type": "SpriteRenderer", "sprite": "rope_hook",
                                                         "sortingOrder": 9, "size": [0.6, 0.7]}]),
                     obj("Door", (0, y - rope_y), [
                         {"type": "Rigidbody2D", "bodyType": "Dynamic"},
                         {"type": "BoxCollider2D", "size": [W - 0.05, 0.4], "offset": [-m * (half - 0.325), 0],
                          "density": 4.0},
                         {"type": "HingeJoint2D", "connectedBody": p + "DoorHinge",
                          "anchor": [-m * (W - 0.4), 0], "autoConfigureConnectedAnchor": True},
                         {"type": "Weights", "distanceFromChainEnd": 0.6},
                         {"type": "ShapeRenderer", "kind": "polygon", "sortingOrder": 7, "color": "#8a6a45",
                          "outlineColor": "#4a3520", "outlineWidth": 0.06,
                          "points": [[round(-m * (W - 0.35), 3), -0.2], [round(0.3 * m, 3), -0.2],
                                     [round(0.3 * m, 3), 0.2], [round(-m * (W - 0.35), 3), 0.2]]},
                     ]),
                 ])]
    inner = sx + m * half
    if decoy:
        # The loaded door sags half a unit at its free end: the lip into the pit starts below that.
        b.pieces += [ramp(p + "SidePitLip", (inner + m * 0.5, y - 0.55), (inner + m * 1.6, y - 1.2), t=0.3)]
        b.pieces += pit(p + "SidePit", inner + m * 1.6, inner + m * 4.8, y - 1.3, y + 2.6, open_at=inner + m * 1.6)
        b.pieces += fill(p + "SidePit", hazard, inner + m * 1.7, inner + m * 4.8, y - 1.3)
    if decoy:
        b.pins.append(vpin(p + "PinSide", inner + m * 0.25, y + 1.575, 2.65, 3.0))
    else:
        # Closed down to just above the door's free end, which must swing free once cut.
        b.pieces.append(bx(p + "DoorWallLow", inner, y + 0.35, inner + m * 0.5, y + 2.9))
    b.chain.append(("hold", [rope], [p + "PinSide"] if decoy else []))


def corner(b, p, floor, hazard, trap=None, gate=None):
    """A chamber whose floor slopes to a corner on the open side with two ways out: a trapdoor
    in the floor and a gate in the wall over a pit. Balls leave through the trapdoor."""
    m, sx = b.m, b.cx
    trap, gate = trap or p + "PinTrap", gate or p + "PinGate"
    w = 6.0
    c = sx + m * w / 2
    back = sx - m * w / 2
    b.pieces += [bx(p + "Back", back, floor - 0.3, back - m * 0.5, TOP),
                 bx(p + "CornerTop", c, floor + 3.0, c + m * 0.5, TOP),
                 ramp(p + "Floor", (back, floor + 2.9), (c - m * 2.6, floor + 0.35))]
    b.pieces.append(bx(p + "Sill", c, pit_floor(floor + 0.5, hazard) - 0.5, c + m * 0.5, floor + 0.45))
    b.pieces += hazard_pit(p + "Gate", c + m * 0.5, m, 2.9, floor + 0.5, hazard, floor + 3.1)
    b.pins += [vpin(gate, c + m * 0.25, floor + 1.75, 2.5, 3.2, head="lead"),
               hpin(trap, c - m * 1.35, floor, 2.9, -m * 4.4, head="lead")]
    b.col = (min(c, c - m * 2.7), max(c, c - m * 2.7))
    b.chain.append(("hold", [trap], [gate]))


# ---- stages the falling balls pass ----

def bridge(b, p, y, hazard, well=None):
    """A bridge pin across the shaft: falling balls land on it and spill over its inner end
    into a pit (with `well`, a deep one whose floor is at that height). Pull it before they
    come."""
    _enter(b, p)
    y = _placed(b, y, 2.0)
    m = b.m
    lo, hi = b.col
    inner = (hi + 0.4) if m > 0 else (lo - 0.4)
    outer = (lo - 0.4) if m > 0 else (hi + 0.4)
    b.pieces += [bx(p + "ShaftIn", inner, (y - 2.2) if well is None else (well - 0.5), inner + m * 0.5, y - 0.2),
                 bx(p + "ShaftOut", outer, y - 2.2, outer - m * 0.5, y + 1.6)]
    b.pieces += hazard_pit(p, inner + m * 0.5, m, 3.5, y - 0.2, hazard, y + 2.0, well=well)
    length = abs(inner - outer) + 0.6
    b.pins.append(hpin(p + "Pin", (inner + outer) / 2, y, length, -m * (length + 1.0)))
    b.chain.append(("before", p + "Pin"))
    b.early.append(p + "Pin")


def ice(b, p, y):
    """An ice bar across the shaft and a bomb on a pin in a nook over its inner end: drop the
    bomb first and let it shatter the ice before the balls come down."""
    _enter(b, p)
    y = _placed(b, y, 5.7)
    m = b.m
    cx = b.cx
    w = 5.0
    # Clear of the funnel below.
    y = max(y, funnel_y(b, cx - w / 2 - 0.5) + 2.0, funnel_y(b, cx + w / 2 + 0.5) + 2.0)
    nook = cx + m * 1.95
    # The outer wall stands outside the column and rises high, so that no ball gets past it
    # into the corner beyond; a lip covers the gap to the ice.
    out_x = cx - m * (w / 2 + 0.9)
    if abs(out_x) > 9.0:
        out_x = -m * 10.2   # up to the frame: no slot beside it for a ball
    b.pieces += [bx(p + "IceWallOut", cx - m * (w / 2 + 0.4), y - 1.0, out_x, y + 4.8),
                 bx(p + "IceWallIn", cx + m * w / 2, y - 1.0, cx + m * (w / 2 + 0.5), y + 0.6),
                 use("ice_bar", p + "IceBar", (cx, y)),
                 # Balls that come down along the column's outer wall are turned onto the ice
                 # rather than onto the top of its wall.
                 ramp(p + "IceWallRoof", (out_x, y + 5.7), (cx - m * 2.8, y + 4.7), t=0.3),
                 ramp(p + "IceLip", (cx - m * 2.95, y + 1.3), (cx - m * 2.3, y + 0.75), t=0.3),
                 bx(p + "NookGuard", cx + m * 1.2, y + 1.6, cx + m * 1.45, y + 4.8),
                 bx(p + "NookWall", cx + m * w / 2, y + 0.6, cx + m * (w / 2 + 0.5), y + 4.8),
                 ramp(p + "NookLid", (cx + m * (w / 2 + 0.6), y + 5.6), (cx + m * 0.9, y + 4.7), t=0.3),
                 use("bomb", p + "Bomb", (nook, y + 2.2))]
    # Low in the nook: the bomb lights on the ice soon after its pin goes, so that the balls
    # released a second or two later come down after the blast.
    b.pins.append(hpin(p + "PinBomb", nook, y + 1.5, 1.4, m * 2.6))
    b.chain.append(("before", p + "PinBomb"))


def chute(b, p, y, hazard, turn_first=True, well=None):
    """A straight chute under a neck that turns a quarter at a time. Set to the open side it
    pours the balls into a pit; turned, it pours them onto the funnel. `turn_first`: it
    starts aimed at the pit (turn it before the balls come); otherwise it starts aimed at the
    funnel and a turn spoils it."""
    _enter(b, p)
    y = _placed(b, y, 4.6)
    m, cx = b.m, b.cx
    lo, hi = b.col
    # The neck's top stands a fall below a chamber floor over it: balls dropped straight onto it
    # from a pin just above lay still and arched over its mouth.
    under = b.floor is not None and b.chain and b.chain[-1][0] == "hold"
    top = min(y + 4.6, b.floor - 0.8) if under else y + 4.6
    if hazard == "drum" and well is None:
        # The balls turned away from the pit roll down the funnel under it: a drum's deep pit
        # hung two balls over the funnel, and the heap jammed there. The stage rises for it where
        # the neck has room to get shallower (its top stays).
        x_open = cx + m * 1.3
        bottom = pit_floor(y - 2.7, hazard) - 0.5
        need = max(funnel_y(b, x) + 2.6 - bottom for x in (x_open, x_open + m * (DRUM_W + 0.1)))
        if 0 < need <= top - (y + 2.8) - 0.8:
            y += need
    b.pieces += [ramp(p + "NeckL", (lo - 0.3, top), (cx - 1.3, y + 2.8)),
                 ramp(p + "NeckR", (hi + 0.3, top), (cx + 1.3, y + 2.8))]
    if under and b.floor - 0.3 - top > 0.6:
        # Right under a chamber the column's walls go on down to the neck: through the gap
        # between them, balls of a heap that poured at once squeezed out into the pit.
        b.pieces += [bx(p + "NeckWallL", lo - 0.5, top, lo, b.floor - 0.3),
                     bx(p + "NeckWallR", hi, top, hi + 0.5, b.floor - 0.3)]
    # Aimed at the pit, the chute's low end is on the open side.
    rot = -45 * m if turn_first else 45 * m
    b.pieces.append(use("rotating_chute", p + "Chute", (cx, y), rotation=rot))
    x_open = cx + m * 1.3
    b.pieces.append(bx(p + "PitNear", cx + m * 0.9, (y - 3.4) if well is None else (well - 0.5), x_open, y - 2.6))
    b.pieces += hazard_pit(p, x_open, m, 3.7, y - 2.7, hazard, y + 0.5, well=well)
    if turn_first:
        b.chain.append(("before", p + "Chute"))
    else:
        b.never.append(p + "Chute")
    b.col = (cx - m * 3.2 - 1.0, cx - m * 3.2 + 1.0) if m > 0 else (cx - m * 3.2 - 1.0, cx - m * 3.2 + 1.0)


def box_side(name, x_in, d, y0, y1):
    """A box's side wall, its inner face at x_in, reaching out towards d (-1 left, +1 right).
    Near the frame it reaches the frame under a roof that slopes into the box: a wall top in a
    slot narrower than a ball held the balls that fell down beside the chamber above."""
    x_out = x_in + d * 0.5
    frame_in = d * (EDGE - 0.3)
    if abs(frame_in - x_out) >= 1.0:
        return [bx(name, x_in, y0, x_out, y1)]
    return [bx(name, x_in, y0, frame_in, y1),
            ramp(name + "Roof", (frame_in, y1 + 1.0), (x_in + d * 0.1, y1 - 0.05), t=0.3)]


def portal(b, p, y, exit_at, poison_from=None):
    """A box under the falling balls with a portal in its floor, over an acid drum; the exit
    stands over the cup. With `poison_from`, a bin of poison on a pin beside the column pours
    into the box: poison collapses the portal, and balls that come after it fall into the
    acid."""
    _enter(b, p)
    y = _placed(b, y, 5.0)
    m = b.m
    lo, hi = b.col
    cx = b.cx
    b.pieces += [ramp(p + "BoxFloorL", (lo - 0.6, y + 1.6), (cx - 1.25, y), t=0.4),
                 ramp(p + "BoxFloorR", (hi + 0.6, y + 1.6), (cx + 1.25, y), t=0.4),
                 *box_side(p + "BoxWallL", lo - 0.4, -1, y + 1.2, y + 5.0),
                 *box_side(p + "BoxWallR", hi + 0.4, 1, y + 1.2, y + 5.0),
                 use("portal", p + "Portal", (cx, y + 0.1),
                     set={"PortalScript": {"targetPortal": p + "PortalExit"},
                          "BoxCollider2D": {"size": [2.8, 1.0]}}),
                 use("acid_drum", p + "AcidDrum", (cx, y - 0.4 - DRUM_H / 2)),
                 use("portal_exit", p + "PortalExit", exit_at)]
    if poison_from is not None:
        # The bin stands over the box's wall on the open side and pours down a ramp into it.
        bx0 = hi + 0.4 if m > 0 else lo - 0.4
        wall_x = bx0 + m * 0.5
        binc = wall_x + m * 1.6
        by = y + 7.0
        # The chute runs over the box's wall (its top at y + 5) into the box.
        b.pieces += [bx(p + "BinOut", binc + m * 1.3, by - 0.3, binc + m * 1.7, by + 2.6),
                     bx(p + "BinIn", binc - m * 1.3, by + 0.6, binc - m * 1.7, by + 2.6),
                     # Close under the bin's pin, so that no ball wedges between the two.
                     ramp(p + "BinSpout", (binc + m * 1.5, by - 0.5), (binc - m * 1.5, by - 0.8), t=0.3),
                     ramp(p + "BinChute", (binc - m * 1.5, by - 0.8), (cx + m * 1.0, y + 4.8), t=0.3),
                     use("poison", p + "Poison", (binc, by + 0.8),
                         set={"LiquidSpawner": {"area": [2.0, 0.8], "particleCount": 14}})]
        b.pins.append(hpin(p + "PinPoison", binc, by, 2.8, m * 3.4, head="lead"))
        b.chain.append(("after", p + "PinPoison"))
    b.col = (exit_at[0] - 1.0, exit_at[0] + 1.0)


def shelf(b, p, x, y, liquid="poison"):
    """A shelf of poison (or lava) on a pin over the funnel, away from the column: whenever it
    is pulled before the balls are home, the liquid runs into the cup."""
    m = b.m
    # A peaked roof: no stray ball drops into the liquid or comes to rest on top.
    b.pieces += [bx(p + "ShelfL", x - 1.7, y - 0.3, x - 1.3, y + 2.4),
                 bx(p + "ShelfR", x + 1.3, y - 0.3, x + 1.7, y + 2.4),
                 ramp(p + "RoofL", (x - 2.0, y + 2.3), (x + 0.05, y + 3.4), t=0.3),
                 ramp(p + "RoofR", (x + 2.0, y + 2.3), (x - 0.05, y + 3.4), t=0.3),
                 use(liquid, p + ("Poison" if liquid == "poison" else "Lava"), (x, y + 0.8),
                     set={"LiquidSpawner": {"area": [2.0, 0.8], "particleCount": 12}})]
    # The pin slides away from the column, its head on the far end: a finger apart from the
    # column's pins.
    b.pins.append(hpin(p + "Pin", x, y, 2.8, 3.6 if x > b.cx else -3.6, head="lead"))
    b.never.append(p + "Pin")


def funnel_y(b, x):
    """Height of the frame's funnel at x (its walls run from the side walls onto the cup)."""
    from .parts import EDGE, CUP_TOP
    ox = b.ox
    def rim(dx):
        return CUP_TOP + max(2.2, 0.5 * dx)
    if x < ox:
        x0, y0, x1 = -EDGE, rim(abs(-EDGE - (ox - 3.6))), ox - 3.6
    else:
        x0, y0, x1 = EDGE, rim(abs(EDGE - (ox + 3.6))), ox + 3.6
    if (x - x1) * (x0 - x1) <= 0:
        return CUP_TOP
    return CUP_TOP + (y0 - CUP_TOP) * (x - x1) / (x0 - x1)


def finish(b):
    shoulders = [bx("ShoulderL", b.sx - 3.5, 12.5, b.sx - 1.1, 12.85),
                 bx("ShoulderR", b.sx + 1.1, 12.5, b.sx + 3.5, 12.85)]
    if b.tw.get("shift"):
        # The shoulders reach from the pipe to the walls of a chamber that stands off its line.
        d = b.m * b.tw["shift"]
        lo, hi = b.sx + d - HALF - 0.5, b.sx + d + HALF + 0.5
        shoulders = [bx("ShoulderL", lo, 12.5, b.sx - 1.1, 12.85), bx("ShoulderR", b.sx + 1.1, 12.5, hi, 12.85)]
    # Bomb pins first, then bridges: the solver tries controls in board order, so a stored
    # solution drops the bomb before anything else (its fuse has burnt out by the time the
    # balls come) and clears a bridge before the balls are let go, rather than counting on
    # them staying on it (balls that come in fast from the board above spill over).
    pins = sorted(b.pins, key=lambda p: 0 if p["name"].endswith("PinBomb") else 1 if p["name"] in b.early else 2)
    return b.pieces + shoulders + frame(b.ox), pins


def poison_over_sieve(b, p, floor_y):
    """Balls on a pin over a bin of poison whose floor is a second pin; under the bin a sieve
    of pegs over an acid drum: the poison drops through into the drum, the balls roll over
    the pegs onto the funnel. Balls released first fall into the poison."""
    from .parts import sieve
    m, sx = b.m, b.cx
    bin_floor = floor_y - 3.7
    b.pieces += [bx(p + "BinWallL", sx - W / 2 - 0.5, bin_floor - 0.3, sx - W / 2, TOP),
                 bx(p + "BinWallR", sx + W / 2, bin_floor - 0.3, sx + W / 2 + 0.5, TOP),
                 use("poison", p + "Poison", (sx, bin_floor + 0.8),
                     set={"LiquidSpawner": {"area": [W - 0.6, 1.0], "particleCount": 14}})]
    hi_end, lo_end = (sx - m * (W / 2 + 0.3), bin_floor - 0.9), (sx + m * (W / 2 + 0.9), bin_floor - 4.4)
    b.pieces += sieve(p + "Sieve", hi_end, lo_end, pitch=0.78)
    drum_y = bin_floor - 7.4
    hi_u, lo_u = (hi_end[0], hi_end[1] - 0.5), (lo_end[0] - m * 0.35, lo_end[1] - 0.25)
    left, right = (hi_u, lo_u) if m > 0 else (lo_u, hi_u)
    b.pieces += [ramp(p + "DrainL", left, (sx - 1.2, drum_y + 1.3), t=0.3),
                 ramp(p + "DrainR", right, (sx + 1.2, drum_y + 1.3), t=0.3),
                 use("acid_drum", p + "AcidDrum", (sx, drum_y))]
    b.pins += [hpin("Pin1", sx, floor_y, W + 0.9, -m * (W + 1.2)),
               hpin(p + "PinPoison", sx, bin_floor, W + 0.9, m * (W + 1.2))]
    b.chain.append(("hold", ["Pin1"], []))
    b.chain.append(("after", p + "PinPoison"))


# ---- runs: static stages that carry the falling balls to another place ----

SLOPE = 0.62        # the least rise over run of a ramp the balls roll down (the funnel's is 0.5)


def jog(b, p, top, to_x, gap=3.0, spout=1.6):
    """Two walls under the column that lead the falling balls to a gap at `to_x`, their top
    at `top`: the stages below stand off the pipe's line. The wall on the far side of the gap
    is a ramp steep enough that nothing rests on it; a spout under the gap keeps the balls in
    line. Returns the height of the spout's foot."""
    lo, hi = b.col
    g0, g1 = to_x - gap / 2, to_x + gap / 2
    sides = ((p + "JogL", lo - 0.25, g0, -1), (p + "JogR", hi + 0.25, g1, 1))
    runs = [(edge - g) * s for _, edge, g, s in sides]
    drop = max([1.2] + [SLOPE * r for r in runs if r > 0])
    y = top - drop
    for (name, edge, g, s), run in zip(sides, runs):
        if run > 0:
            # The wall leans in over the gap: a ramp down onto its edge.
            b.pieces.append(ramp(name, (edge, y + max(1.0, SLOPE * run)), (g, y), t=0.4))
        else:
            # The gap lies beyond the column on this side: a wall straight up from its edge.
            b.pieces.append(bx(name, g, y - 0.1, g + s * 0.4, top + 0.3))
        b.pieces.append(bx(name + "Spout", g, y - spout, g + s * 0.4, y + 0.1))
    b.col = (g0, g1)
    return y - spout


def extent(piece):
    """(x0, y0, x1, y1) a piece covers, roughly: a wall's points, or a box round a placed
    piece (a drum, a chute, a liquid)."""
    pts = piece.get("shape", {}).get("points")
    if pts:
        xs, ys = [q[0] for q in pts], [q[1] for q in pts]
        return min(xs), min(ys), max(xs), max(ys)
    x, y = piece.get("position", (0.0, 0.0))
    return x - 1.6, y - 1.0, x + 1.6, y + 1.0
