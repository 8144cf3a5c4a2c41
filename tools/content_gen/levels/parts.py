"""Building blocks of the level boards: chambers held by pins, pits, ramps, the frame that
funnels every ball into the cup, and the hazards placed from the piece templates.

Coordinates are board-local (x -10.8..10.8, y -19.2..19.2). `m` mirrors a design: +1 builds
it as written, -1 reflects it about x = 0, so one idea serves boards that open left or right.
"""
from common import obj, wall, box_wall, pin, pt, r, trigger, PIPE_W, HALF_W, HALF_H

EDGE = 10.5        # centre line of the frame's side walls
# Chamber walls reach past the start pipe's mouth (12.5): balls that have fallen from the
# board above arrive fast and would bounce out over lower walls.
TOP = 14.4
CUP_TOP = -7.0     # the cup funnel's rim


def bx(name, x0, y0, x1, y1, **kw):
    """A box wall given by any two corners."""
    return box_wall(name, min(x0, x1), min(y0, y1), max(x0, x1), max(y0, y1), **kw)


def frame(ox, left_y=None, right_y=None):
    """Side walls and a funnel from both sides down onto the cup rim at `ox`: whatever falls
    out of the puzzle lands in the cup unless something stops it first."""
    def rim_height(dx):
        return CUP_TOP + max(2.2, 0.5 * dx)
    ly = left_y if left_y is not None else rim_height(abs(-EDGE - (ox - 3.6)))
    ry = right_y if right_y is not None else rim_height(abs(EDGE - (ox + 3.6)))
    return [
        bx("FrameLeft", -HALF_W, ly - 0.3, -EDGE + 0.3, TOP + 1.0),
        bx("FrameRight", EDGE - 0.3, ry - 0.3, HALF_W, TOP + 1.0),
        wall("FunnelLeft", (-EDGE, ly), (ox - 3.6, CUP_TOP), t=0.5),
        wall("FunnelRight", (EDGE, ry), (ox + 3.6, CUP_TOP), t=0.5),
    ]


def chamber(name, cx, w, floor_y, top_y=TOP, slide=-1, pin_name=None, walls=True):
    """Two walls and a floor pin that slides `slide` (-1 left, +1 right) out of the way."""
    x0, x1 = cx - w / 2, cx + w / 2
    parts = []
    if walls:
        parts += [bx(name + "WallL", x0 - 0.5, floor_y - 0.3, x0, top_y),
                  bx(name + "WallR", x1, floor_y - 0.3, x1 + 0.5, top_y)]
    p = pin(pin_name or name + "Pin", cx, floor_y, w + 0.9, "horizontal", slide * (w + 1.2))
    return parts, [p]


def hpin(name, cx, y, length, slide):
    """A horizontal pin that slides `slide` units (its whole length plus a margin by default)."""
    return pin(name, cx, y, length, "horizontal", slide)


def vpin(name, x, cy, length, slide):
    return pin(name, x, cy, length, "vertical", slide)


def pit(name, x0, x1, floor_y, top_y, open_at=None):
    """A bin from x0 to x1: balls that fall in stay there. `open_at` (x0 or x1) leaves that
    side without a wall, for a pit that balls roll into sideways."""
    lo, hi = min(x0, x1), max(x0, x1)
    parts = [bx(name + "Floor", lo - (0 if open_at == lo else 0.5), floor_y - 0.5,
                hi + (0 if open_at == hi else 0.5), floor_y)]
    if open_at != lo:
        parts.append(bx(name + "WallL", lo - 0.5, floor_y, lo, top_y))
    if open_at != hi:
        parts.append(bx(name + "WallR", hi, floor_y, hi + 0.5, top_y))
    return parts


def ramp(name, a, b, t=0.5):
    return wall(name, a, b, t=t)


def sieve(name, a, b, pitch=0.8, radius=0.12):
    """A slanted row of pegs: liquid drops slip between them, balls roll over them."""
    import math
    (x0, y0), (x1, y1) = a, b
    n = max(2, int(math.hypot(x1 - x0, y1 - y0) / pitch) + 1)
    pegs = []
    for i in range(n):
        f = i / (n - 1)
        pegs.append(obj("%sPeg%d" % (name, i), (x0 + f * (x1 - x0), y0 + f * (y1 - y0)),
                        [{"type": "CircleCollider2D", "radius": radius, "friction": 0.0},
                         {"type": "ShapeRenderer", "kind": "circle", "radius": radius + 0.02, "color": "#d9dfe9",
                          "outlineColor": "#2f3a56", "outlineWidth": 0.04, "sortingOrder": 5}]))
    return pegs
