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
        return [use(hazard, prefix + name, (cx, floor_y + 0.75),
                    set={"LiquidSpawner": {"area": [w - 0.5, 1.0], "particleCount": 18}})]
    if hazard == "spikes":
        n = max(1, int(w // 2.4))
        return [use("spikes", "%sSpikes%d" % (prefix, i), (lo + (i + 0.5) * w / n, floor_y + 0.4)) for i in range(n)]
    if hazard == "blade":
        return [use("blade", prefix + "Blade", (cx, floor_y + 1.1))]
    if hazard == "spikes+blade":
        return fill(prefix, "spikes", x0, x1, floor_y) + [use("blade", prefix + "Blade", (cx, floor_y + 2.0))]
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
    pieces = [bx(prefix + "ShaftIn", inner, y - 5.0, inner + m * 0.5, y - 0.3),
              bx(prefix + "ShaftOut", outer, y - 5.0, outer - m * 0.5, y + 1.6)]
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
    pieces = [bx(prefix + "IceWallL", cx - w / 2 - 0.5, y - 4.0, cx - w / 2, y + 0.6),
              bx(prefix + "IceWallR", cx + w / 2, y - 4.0, cx + w / 2 + 0.5, y + 0.6),
              use("ice_bar", prefix + "IceBar", (cx, y)),
              bx(prefix + "NookGuard", cx + m * 1.2, y + 1.6, cx + m * 1.45, y + 5.8),
              bx(prefix + "NookWall", cx + m * w / 2, y + 0.6, cx + m * (w / 2 + 0.5), y + 5.8),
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
    pieces = [ramp(prefix + "NeckL", (lo - 0.3, top + 2.4), (cx - 1.25, top + 0.4)),
              ramp(prefix + "NeckR", (hi + 0.3, top + 2.4), (cx + 1.25, top + 0.4)),
              use("rotating_pipe", prefix + "RotatingPipe", (px, y), rotation=225)]
    return pieces, []


def board(sx, ox, upper, lower=None, extra=()):
    pieces, pins, col = upper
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


DESIGNS = [b_one_pin, b_bridge_first, b_poison_below, b_lava, b_spikes_blade, b_rotating, b_bomb, b_ice]
