"""What each board asks of the player. A board is one or two stages: the upper one under the
start pipe holds the balls, a lower one may stand between it and the funnel onto the cup.
Every design takes the board's start x and outlet x and returns (pieces, pins)."""
from common import obj
from pieces import use
from pieces import rope as make_rope  # noqa: F401  (ropes come from the template)
from .parts import TOP, EDGE, bx, frame, hpin, vpin, pit, ramp, sieve


def side_of(sx):
    """+1 when the start pipe opens left or in the middle (room to the right), else -1."""
    return -1 if sx > 0 else 1


# ---- hazards that fill a pit: the wrong way out ----

def fill(prefix, hazard, x0, x1, floor_y):
    """Puts `hazard` in the pit between x0 and x1 whose floor is at floor_y."""
    lo, hi = min(x0, x1), max(x0, x1)
    cx, w = (lo + hi) / 2, hi - lo
    if hazard is None:
        return []
    if hazard in ("poison", "lava"):
        name = "Poison" if hazard == "poison" else "Lava"
        # Shallow enough to stay below the lip of a pit that opens sideways.
        return [use(hazard, prefix + name, (cx, floor_y + 0.6),
                    set={"LiquidSpawner": {"area": [w - 0.5, 0.7], "particleCount": 12}})]
    if hazard == "spikes":
        n = max(1, int(w // 2.4))
        return [use("spikes", "%sSpikes%d" % (prefix, i), (lo + (i + 0.5) * w / n, floor_y + 0.4)) for i in range(n)]
    if hazard == "blade":
        return [use("blade", prefix + "Blade", (cx, floor_y + 1.1))]
    if hazard == "spikes+blade":
        return fill(prefix, "spikes", x0, x1, floor_y) + [use("blade", prefix + "Blade", (cx, floor_y + 2.0))]
    if hazard == "drum":
        return [use("acid_drum", prefix + "AcidDrum", (cx, floor_y + 1.6))]
    if hazard == "bomb":
        return [use("bomb", prefix + "Bomb", (cx, floor_y + 0.55))]
    raise ValueError(hazard)


# ---- upper stages: the balls' chamber under the start pipe ----

def side_spill(sx, hazard=None, floor_y=8.0):
    """A chamber on a floor pin; its inner wall's lower part is a second pin that lets the
    balls spill sideways into a pit. Balls leave through the floor (column sx +- 2.7)."""
    m = side_of(sx)
    w = 5.4
    inner = sx + m * w / 2
    pieces = [bx("ChamberOuter", sx - m * w / 2, floor_y - 0.3, sx - m * (w / 2 + 0.5), TOP),
              bx("ChamberInnerTop", inner, floor_y + 2.6, inner + m * 0.5, TOP)]
    pieces += pit("SidePit", inner, inner + m * 4.8, floor_y - 0.6, floor_y + 3.0, open_at=inner)
    pieces += fill("SidePit", hazard, inner + m * 0.6, inner + m * 4.8, floor_y - 0.6)
    pins = [hpin("Pin1", sx, floor_y, w + 0.9, -m * (w + 1.2)),
            vpin("Pin2", inner + m * 0.25, floor_y + 1.25, 2.6, 3.0)]
    return pieces, pins, (sx - w / 2, sx + w / 2)


def corner_exits(sx, hazard=None, floor_y=7.3, trap_into=None):
    """A chamber whose floor slopes to a corner with two ways out: a trapdoor in the floor
    and a gate in the side wall over a pit. Balls leave through the trapdoor (a column
    2.6 wide at the corner)."""
    m = side_of(sx)
    w = 6.0
    d = m  # the corner faces the middle of the board
    corner = sx + d * w / 2
    back = sx - d * w / 2
    pieces = [bx("ChamberBack", back, floor_y - 0.3, back - d * 0.5, TOP),
              bx("ChamberCornerTop", corner, floor_y + 2.3, corner + d * 0.5, TOP),
              ramp("ChamberFloor", (back, floor_y + 2.9), (corner - d * 2.6, floor_y + 0.35))]
    pieces += pit("GatePit", corner, corner + d * 3.4, floor_y - 0.7, floor_y + 1.7, open_at=corner)
    pieces += fill("GatePit", hazard, corner + d * 0.5, corner + d * 3.4, floor_y - 0.7)
    pins = [vpin("PinGate", corner + d * 0.25, floor_y + 1.0, 2.6, 3.2),
            hpin("PinTrapdoor", corner - d * 1.35, floor_y, 2.9, -d * 4.0)]
    return pieces, pins, (min(corner, corner - d * 2.7), max(corner, corner - d * 2.7))


def plain_chamber(sx, floor_y=8.5, w=5.4, name="Pin1"):
    """A chamber on one floor pin."""
    m = side_of(sx)
    pieces = [bx("ChamberWallL", sx - w / 2 - 0.5, floor_y - 0.3, sx - w / 2, TOP),
              bx("ChamberWallR", sx + w / 2, floor_y - 0.3, sx + w / 2 + 0.5, TOP)]
    pins = [hpin(name, sx, floor_y, w + 0.9, -m * (w + 1.2))]
    return pieces, pins, (sx - w / 2, sx + w / 2)


# ---- lower stages: what the falling balls meet next ----

def bridge(col, m, hazard=None, y=2.5, prefix="Bridge"):
    """A bridge pin across a shaft under the falling balls: they land on it and spill over
    its inner end into a pit. Pull it first and they drop through the shaft."""
    lo, hi = col
    inner = (hi + 0.4) if m > 0 else (lo - 0.4)
    outer = (lo - 0.4) if m > 0 else (hi + 0.4)
    pieces = [bx(prefix + "ShaftIn", inner, y - 2.2, inner + m * 0.5, y - 0.2),
              bx(prefix + "ShaftOut", outer, y - 2.2, outer - m * 0.5, y + 1.6)]
    pieces += pit(prefix + "Pit", inner + m * 0.5, inner + m * 4.0, y - 0.9, y + 2.0, open_at=inner + m * 0.5)
    pieces += fill(prefix + "Pit", hazard, inner + m * 1.0, inner + m * 4.0, y - 0.9)
    length = abs(inner - outer) + 0.6
    pins = [hpin("Pin" + prefix, (inner + outer) / 2, y, length, -m * (length + 1.0))]
    return pieces, pins


def ice_and_bomb(col, m, y=2.0, prefix=""):
    """An ice bar across a shaft under the falling balls, and a bomb on a pin in a nook over
    the bar's inner end: drop the bomb first and let it shatter the ice before the balls
    come down."""
    lo, hi = col
    cx = (lo + hi) / 2
    w = 5.0
    nook = cx + m * 1.95   # where the bomb falls onto the ice, beside the balls' column
    # The shaft walls stop well above the funnel, leaving no pocket where a ball could lodge.
    pieces = [bx(prefix + "IceWallL", cx - w / 2 - 0.5, y - 1.0, cx - w / 2, y + 0.6),
              bx(prefix + "IceWallR", cx + w / 2, y - 1.0, cx + w / 2 + 0.5, y + 0.6),
              use("ice_bar", prefix + "IceBar", (cx, y)),
              bx(prefix + "NookGuard", cx + m * 1.2, y + 1.6, cx + m * 1.45, y + 4.8),
              bx(prefix + "NookWall", cx + m * w / 2, y + 0.6, cx + m * (w / 2 + 0.5), y + 4.8),
              # A sloped lid over the nook: a ball that lands on it rolls off into the shaft.
              ramp(prefix + "NookLid", (cx + m * (w / 2 + 0.6), y + 5.6), (cx + m * 0.9, y + 4.7), t=0.3),
              use("bomb", prefix + "Bomb", (nook, y + 3.6))]
    pins = [hpin(prefix + "PinBomb", nook, y + 2.9, 1.4, m * 2.6)]
    return pieces, pins


def bucket_pipe(col, m, y=2.0, prefix=""):
    """A rotating pipe under a neck that the chamber drains into. It starts as a bucket that
    keeps the balls; a quarter turn makes it a chute onto the funnel."""
    lo, hi = col
    cx = (lo + hi) / 2
    px = cx - 1.7          # the pipe's pivot: its inlet then lies under the neck at cx
    top = y + 2.6
    pieces = [ramp(prefix + "NeckL", (lo - 0.3, top + 2.4), (cx - 1.45, top + 0.4)),
              ramp(prefix + "NeckR", (hi + 0.3, top + 2.4), (cx + 1.45, top + 0.4)),
              use("rotating_pipe", prefix + "RotatingPipe", (px, y), rotation=225)]
    return pieces, []


def poison_over_sieve(sx, m, floor_y=10.5, prefix=""):
    """Balls on a pin over a bin of poison whose floor is a second pin; under the bin a
    sieve of pegs over an acid drum: the poison drops through into the drum, the balls roll
    over the pegs onto the funnel. Balls released first fall into the poison."""
    w = 5.4
    bin_floor = floor_y - 3.7
    pieces = [bx(prefix + "BinWallL", sx - w / 2 - 0.5, bin_floor - 0.3, sx - w / 2, TOP),
              bx(prefix + "BinWallR", sx + w / 2, bin_floor - 0.3, sx + w / 2 + 0.5, TOP),
              use("poison", prefix + "Poison", (sx, bin_floor + 0.8),
                  set={"LiquidSpawner": {"area": [w - 0.6, 1.0], "particleCount": 14}})]
    hi_end, lo_end = (sx - m * (w / 2 + 0.3), bin_floor - 0.9), (sx + m * (w / 2 + 0.9), bin_floor - 4.4)
    pieces += sieve(prefix + "Sieve", hi_end, lo_end, pitch=0.78)
    drum_y = bin_floor - 7.4
    # Drains under the sieve lead every drop into the drum; balls leave over the sieve's low
    # end, beyond the drain.
    def under(p):
        return (p[0], p[1] - 0.5)
    hi_u, lo_u = under(hi_end), under((lo_end[0] - m * 0.35, lo_end[1] + 0.25))
    left, right = (hi_u, lo_u) if m > 0 else (lo_u, hi_u)
    pieces += [ramp(prefix + "DrainL", left, (sx - 0.95, drum_y + 1.75), t=0.3),
               ramp(prefix + "DrainR", right, (sx + 0.95, drum_y + 1.75), t=0.3),
               use("acid_drum", prefix + "AcidDrum", (sx, drum_y))]
    pins = [hpin("Pin1", sx, floor_y, w + 0.9, -m * (w + 1.2)),
            hpin("PinPoison", sx, bin_floor, w + 0.9, m * (w + 1.2))]
    return pieces, pins, (sx - w / 2, sx + w / 2)


def portal_box(col, m, exit_at, y=3.0, prefix=""):
    """A closed box under the falling balls with a portal in its floor; the exit stands
    over the funnel."""
    lo, hi = col
    cx = (lo + hi) / 2
    pieces = [ramp(prefix + "BoxFloorL", (lo - 0.6, y + 1.6), (cx - 0.75, y), t=0.4),
              ramp(prefix + "BoxFloorR", (hi + 0.6, y + 1.6), (cx + 0.75, y), t=0.4),
              bx(prefix + "BoxBottom", cx - 0.9, y - 0.9, cx + 0.9, y - 0.5),
              bx(prefix + "BoxWallL", lo - 0.9, y + 1.2, lo - 0.4, y + 5.0),
              bx(prefix + "BoxWallR", hi + 0.4, y + 1.2, hi + 0.9, y + 5.0),
              use("portal", prefix + "Portal", (cx, y - 0.1),
                  set={"PortalScript": {"targetPortal": prefix + "PortalExit"}}),
              use("portal_exit", prefix + "PortalExit", exit_at)]
    return pieces, []


def rope_door(sx, m, y=8.4, links=4, hazard="lava", prefix=""):
    """A chamber whose floor is a door hinged at the outer wall and held up at its inner end
    by a rope: cut the rope and the door swings down."""
    w = 5.4
    half = w / 2
    hinge_x = sx - m * half
    free_x = sx + m * (half - 0.3)
    link_len = 0.6
    hook_y = y + 0.6 + links * link_len
    rope_y = y + 0.6 + link_len / 2
    door = prefix + "Rope/Door"
    # The wall at the door's free end stops just above it, so that nothing holds the door
    # once the rope is cut.
    # Above that, the free end's wall has a pin in its lower part over a pit beside the
    # chamber: the wrong way out.
    wl, wr = (y - 0.4, y + 2.9) if m > 0 else (y + 2.9, y - 0.4)
    pieces = [bx(prefix + "DoorWallL", sx - half - 0.5, wl, sx - half, TOP),
              bx(prefix + "DoorWallR", sx + half, wr, sx + half + 0.5, TOP),
              obj(prefix + "DoorHinge", (hinge_x, y), [{"type": "Rigidbody2D", "bodyType": "Static"}]),
              obj(prefix + "Rope", (free_x, rope_y), [
                  {"type": "Ropes", "hook": prefix + "Rope/Hook", "linkPrefab": {"template": "templates/pieces/rope_link.json"},
                   "weigth": door, "links": links},
              ], children=[
                  obj("Hook", (0, hook_y - rope_y), [{"type": "Rigidbody2D", "bodyType": "Static"},
                                                     {"type": "SpriteRenderer", "sprite": "rope_hook", "sortingOrder": 9,
                                                      "size": [0.6, 0.7]}]),
                  obj("Door", (0, y - rope_y), [
                      {"type": "Rigidbody2D", "bodyType": "Dynamic"},
                      {"type": "BoxCollider2D", "size": [w - 0.05, 0.4], "offset": [-m * (half - 0.325), 0], "density": 4.0},
                      {"type": "HingeJoint2D", "connectedBody": prefix + "DoorHinge",
                       "anchor": [-m * (w - 0.4), 0], "autoConfigureConnectedAnchor": True},
                      {"type": "Weights", "distanceFromChainEnd": 0.6},
                      {"type": "ShapeRenderer", "kind": "polygon", "sortingOrder": 7, "color": "#8a6a45",
                       "outlineColor": "#4a3520", "outlineWidth": 0.06,
                       "points": [[round(-m * (w - 0.35), 3), -0.2], [round(0.3 * m, 3), -0.2],
                                  [round(0.3 * m, 3), 0.2], [round(-m * (w - 0.35), 3), 0.2]]},
                  ]),
              ])]
    inner = sx + m * half
    # A lip from the pin's foot slopes down into the pit, away from the door's swing.
    # (The loaded door sags half a unit at its free end: the lip starts below that.)
    pieces += [ramp(prefix + "SidePitLip", (inner + m * 0.5, y - 0.55), (inner + m * 1.6, y - 1.2), t=0.3)]
    pieces += pit(prefix + "SidePit", inner + m * 1.6, inner + m * 4.8, y - 1.3, y + 2.6, open_at=inner + m * 1.6)
    pieces += fill(prefix + "SidePit", hazard, inner + m * 1.7, inner + m * 4.8, y - 1.3)
    pins = [vpin(prefix + "PinSide", inner + m * 0.25, y + 1.575, 2.65, 3.0)]
    return pieces, pins, (sx - half, sx + half)


def board(sx, ox, upper, lower=None, extra=()):
    pieces, pins, col = upper
    # Shoulders from the start pipe to the chamber walls: balls that have fallen from the
    # board above bounce hard and must not fly out over the walls.
    pieces = pieces + [bx("ShoulderL", sx - 3.5, 12.5, sx - 1.1, 12.85), bx("ShoulderR", sx + 1.1, 12.5, sx + 3.5, 12.85)]
    if lower:
        lp, lpins = lower(col)
        pieces, pins = pieces + lp, pins + lpins
    return pieces + list(extra) + frame(ox), pins


# ---- the boards ----

def b_one_pin(sx, ox):
    return board(sx, ox, side_spill(sx))


def b_bridge_first(sx, ox):
    m = side_of(sx)
    return board(sx, ox, plain_chamber(sx, 9.0, name="PinTop"), lambda c: bridge(c, m, y=4.5))


def b_poison_below(sx, ox):
    return board(sx, ox, corner_exits(sx, "poison"))


def b_lava(sx, ox):
    m = side_of(sx)
    return board(sx, ox, plain_chamber(sx, 9.0, name="PinTop"), lambda c: bridge(c, m, "lava", y=4.5))


def b_spikes_blade(sx, ox):
    return board(sx, ox, side_spill(sx, "spikes+blade"))


def b_rotating(sx, ox):
    m = side_of(sx)
    return board(sx, ox, side_spill(sx, "lava", floor_y=9.0), lambda c: bucket_pipe(c, m, y=3.6))


def b_ice(sx, ox):
    m = side_of(sx)
    return board(sx, ox, plain_chamber(sx, 9.0), lambda c: ice_and_bomb(c, m, y=3.0))


def b_bomb(sx, ox):
    return board(sx, ox, corner_exits(sx, "bomb"))


def b_drum(sx, ox):
    # The gate drops the balls into an acid drum; poison on a shelf above it may be poured in
    # safely: the drum eats it.
    m = side_of(sx)
    pieces, pins, col = corner_exits(sx, "drum", floor_y=7.3)
    corner = sx + m * 3.0
    dx = corner + m * 1.95
    shelf = [bx("ShelfWallIn", dx - 1.4, 10.9, dx - 1.0, 13.4), bx("ShelfWallOut", dx + 1.0, 10.9, dx + 1.4, 13.4),
             use("poison", "ShelfPoison", (dx, 11.6), set={"LiquidSpawner": {"area": [1.6, 1.0], "particleCount": 12}})]
    return board(sx, ox, (pieces + shelf, pins + [hpin("PinPoison", dx, 10.75, 2.4, m * 3.2)], col))


def b_portal(sx, ox):
    m = side_of(sx)
    exit_x = -m * 6.5 if sx != 0 else -6.5
    return board(sx, ox, side_spill(sx, "spikes", floor_y=9.4),
                 lambda c: portal_box(c, m, (exit_x, 0.5), y=3.5))


def b_rope(sx, ox):
    m = side_of(sx)
    return board(sx, ox, rope_door(sx, m))


# ---- later boards: two ideas at once, with easier ones between ----

def exit_x(sx):
    return 0.0 if sx != 0 else -6.5


def combo(upper, lower=None, **lk):
    """A board from an upper stage (a function of sx) and a lower one (of col, m)."""
    def make(sx, ox):
        m = side_of(sx)
        up = upper(sx)
        low = None
        if lower is bridge:
            low = lambda c: bridge(c, m, lk.get("hazard"), y=lk.get("y", 3.5))
        elif lower is ice_and_bomb:
            low = lambda c: ice_and_bomb(c, m, y=lk.get("y", 2.0))
        elif lower is bucket_pipe:
            low = lambda c: bucket_pipe(c, m, y=lk.get("y", 3.6))
        elif lower is portal_box:
            low = lambda c: portal_box(c, m, (exit_x(sx), 0.5), y=lk.get("y", 3.5))
        return board(sx, ox, up, low)
    return make


def spill(h, y=9.6):
    return lambda sx: side_spill(sx, h, floor_y=y)


def corner(h, y=8.3):
    return lambda sx: corner_exits(sx, h, floor_y=y)


def door(h):
    return lambda sx: rope_door(sx, side_of(sx), hazard=h)


LATER = [
    combo(spill("poison", 8.0)),                                   # 12 breather
    combo(spill("lava"), bridge, hazard="spikes"),                 # 13
    combo(spill("lava"), bridge, hazard="poison"),                 # 14
    combo(spill("spikes"), bucket_pipe),                           # 15
    combo(corner("blade", 7.3)),                                   # 16 breather
    combo(spill("poison"), ice_and_bomb, y=3.0),                   # 17
    combo(corner("spikes"), portal_box, y=2.5),                    # 18
    combo(spill("spikes", 8.6)),                                   # 19 breather
    combo(spill("lava"), bridge, hazard="blade"),                  # 20
    combo(corner("poison"), ice_and_bomb, y=0.4),                  # 21
    combo(spill("bomb"), bucket_pipe),                             # 22
    combo(lambda sx: plain_chamber(sx, 9.0, name="PinTop"), bridge, hazard="spikes", y=4.5),  # 23 breather
    combo(spill("drum"), bridge, hazard="lava"),                   # 24
    combo(spill("blade"), portal_box),                             # 25
    combo(spill("poison"), bridge, hazard="spikes"),               # 26
    combo(corner("lava"), bucket_pipe, y=2.6),                     # 27
    combo(spill("spikes"), ice_and_bomb, y=3.0),                   # 28
    combo(corner("poison", 7.3)),                                  # 29 breather
    combo(spill("poison"), bridge, hazard="lava"),                 # 30
    combo(spill("bomb"), bridge, hazard="spikes"),                 # 31
    combo(spill("lava"), bucket_pipe),                             # 32
    combo(corner("spikes"), bucket_pipe, y=2.6),                   # 33
    combo(corner("spikes+blade"), ice_and_bomb, y=1.0),            # 34
    combo(spill("drum", 8.0)),                                     # 35 breather
    combo(spill("poison"), portal_box),                            # 36
    combo(corner("lava"), portal_box, y=2.5),                      # 37
    combo(spill("blade"), bridge, hazard="poison"),                # 38
    combo(corner("poison"), bucket_pipe, y=2.6),                   # 39
    combo(spill("lava"), ice_and_bomb, y=3.0),                     # 40
]


DESIGNS = [b_one_pin, b_bridge_first, b_poison_below, b_lava, b_spikes_blade, b_rotating, b_drum, b_bomb, b_ice,
           b_portal, b_rope] + LATER
