"""Checks a board's geometry before the game plays it: every piece inside the frame and above
the funnel, stages that do not run into one another, and pin heads a finger apart. Used to
pick, from the stacks a catalog entry could take, the ones that fit on its board."""
import math

from .parts import EDGE
from . import kit

CELL = 0.2
FINGER = 1.2          # the tap radius round a pin's head
JOINT = 30            # cells two walls of different stages may share where they meet
CENTRES = 2.6         # tap centres of different controls, a little over 120 reference px


def _cells(points):
    xs, ys = [q[0] for q in points], [q[1] for q in points]
    out = set()
    for i in range(int(math.floor(min(xs) / CELL)), int(math.ceil(max(xs) / CELL)) + 1):
        for j in range(int(math.floor(min(ys) / CELL)), int(math.ceil(max(ys) / CELL)) + 1):
            if _inside(points, (i + 0.5) * CELL, (j + 0.5) * CELL):
                out.add((i, j))
    return out


def _stage(name):
    for p in ("Shelf1", "Shelf2", "Shelf3", "Top", "Mid", "Run", "Bridge2", "Bridge", "Low", "Turn", "Ice",
              "Upper", "Lower", "Portal"):
        if name.startswith(p):
            return p
    return name


def _head(pin):
    x, y = pin["position"]
    hx, hy = pin["children"][2]["position"]
    return x + hx, y + hy


def _bar(pin):
    x, y = pin["position"]
    w, h = pin["children"][0]["components"][0]["size"]
    return x - w / 2, y - h / 2, x + w / 2, y + h / 2


def _rect_dist(px, py, r):
    dx = max(r[0] - px, 0, px - r[2])
    dy = max(r[1] - py, 0, py - r[3])
    return math.hypot(dx, dy)


def problems(b):
    """What keeps board `b` (built, before `kit.finish`) from fitting: a list of strings."""
    out = []
    taken = {}
    for q in b.pieces:
        pts = q.get("shape", {}).get("points")
        x0, y0, x1, y1 = kit.extent(q)
        if x0 < -EDGE - 0.01 or x1 > EDGE + 0.01:
            out.append("%s outside the frame" % q["name"])
        for x in (x0, x1):
            if y0 < kit.funnel_y(b, x) - 0.6:
                out.append("%s on the funnel" % q["name"])
                break
        if not pts:
            continue
        st = _stage(q["name"])
        shared = {}
        for c in _cells(pts):
            other = taken.get(c)
            if other is not None and other[0] != st:
                shared[other[1]] = shared.get(other[1], 0) + 1
            taken[c] = (st, q["name"])
        # Walls of two stages may meet end to end; more than a joint is one running into the other.
        for name, k in shared.items():
            if k > JOINT:
                out.append("%s runs into %s (%d)" % (q["name"], name, k))
    out += _liquid_in_the_way(b)
    heads = [(p["name"], _head(p), _bar(p)) for p in b.pins]
    for i in range(len(heads)):
        for j in range(i + 1, len(heads)):
            (na, ha, ra), (nb, hb, rb) = heads[i], heads[j]
            if math.dist(ha, hb) < CENTRES:
                out.append("heads of %s and %s %.2f apart" % (na, nb, math.dist(ha, hb)))
            elif _rect_dist(*ha, rb) < FINGER + 0.05 or _rect_dist(*hb, ra) < FINGER + 0.05:
                out.append("tap areas of %s and %s meet" % (na, nb))
    return out


def _liquid_in_the_way(b):
    """A shelf's liquid drops onto the funnel under it and runs down the funnel into the cup: a
    stage in its way catches it, and the shelf pulled early no longer loses."""
    out = []
    walls = [(q["name"], q["shape"]["points"]) for q in b.pieces
             if q.get("shape", {}).get("points") and not q["name"].startswith("Shelf")]
    for p in b.pins:
        if not (p["name"].startswith("Shelf") and p["name"].endswith("Pin")):
            continue
        x, y = p["position"]
        path = []
        for i in range(15):
            px = x - 1.4 + 0.2 * i
            fy = kit.funnel_y(b, px)
            path += [(px, fy + 0.3 + 0.3 * k) for k in range(int((y - 0.4 - fy - 0.3) / 0.3) + 1)]
        step = 0.3 if b.ox > x else -0.3
        px = x
        while (b.ox - px) * step > 0:
            fy = kit.funnel_y(b, px)
            path += [(px, fy + 0.3 + 0.3 * k) for k in range(5)]
            px += step
        hit = {name for name, pts in walls for q in path if _inside(pts, *q)}
        out += ["%s in the way of %s's liquid" % (name, p["name"]) for name in sorted(hit)]
    return out


def heads_apart(b):
    """True when every two pin heads of the board stand a finger apart."""
    heads = [(_head(p), _bar(p)) for p in b.pins]
    for i in range(len(heads)):
        for j in range(i + 1, len(heads)):
            (ha, ra), (hb, rb) = heads[i], heads[j]
            if math.dist(ha, hb) < CENTRES or _rect_dist(*ha, rb) < FINGER + 0.05 or _rect_dist(*hb, ra) < FINGER + 0.05:
                return False
    return True


# ---- layout families, as the solver's report measures them (cells of the static walls and
# pins between the cup's rim and the pipe's mouth, 1.2 units square, taken as they are or
# mirrored) ----

LAYOUT_CELL = 1.2
_LEFT, _BOTTOM, _TOP = -10.8, -8.2, 12.5
_COLUMNS = int(math.ceil(2 * 10.8 / LAYOUT_CELL))


def _inside(points, x, y):
    sign = 0
    n = len(points)
    for k in range(n):
        (ax, ay), (bx, by) = points[k], points[(k + 1) % n]
        c = (bx - ax) * (y - ay) - (by - ay) * (x - ax)
        if c != 0:
            if sign == 0:
                sign = 1 if c > 0 else -1
            elif (c > 0) != (sign > 0):
                return False
    return True


def _sample(points, cells, step=0.2):
    xs, ys = [q[0] for q in points], [q[1] for q in points]
    x = min(xs)
    while x <= max(xs) + 1e-9:
        y = min(ys)
        while y <= max(ys) + 1e-9:
            if _BOTTOM <= y <= _TOP and _inside(points, x, y):
                cells.add((int(math.floor((x - _LEFT) / LAYOUT_CELL)), int(math.floor((y - _BOTTOM) / LAYOUT_CELL))))
            y += step
        x += step


def layout(b):
    """The board's layout cells (a set of (column, row))."""
    cells = set()
    for q in b.pieces:
        pts = q.get("shape", {}).get("points")
        if pts:
            _sample(pts, cells)
    for p in b.pins:
        x0, y0, x1, y1 = _bar(p)
        _sample([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], cells)
        hx, hy = _head(p)
        _sample([(hx - 0.4, hy - 0.4), (hx + 0.4, hy - 0.4), (hx + 0.4, hy + 0.4), (hx - 0.4, hy + 0.4)], cells)
    return cells


def likeness(a, b):
    if not a and not b:
        return 1.0
    if not a or not b:
        return 0.0

    def near(cells, c):
        return any((c[0] + dx, c[1] + dy) in cells for dx in (-1, 0, 1) for dy in (-1, 0, 1))

    def score(other):
        matched = sum(near(other, c) for c in a) + sum(near(a, c) for c in other)
        return matched / (len(a) + len(other))
    mirrored = {(_COLUMNS - 1 - x, y) for x, y in b}
    return max(score(b), score(mirrored))
