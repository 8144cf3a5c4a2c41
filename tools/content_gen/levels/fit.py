"""Checks a board's geometry before the game plays it: every piece inside the frame and above
the funnel, stages that do not run into one another, and pin heads a finger apart. Used to
pick, from the stacks a catalog entry could take, the ones that fit on its board."""
import json
import math
import os
import struct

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


# ---- layout families, as the solver's report measures them: cells of the static colliders
# (walls, pins, the pieces' solid parts) between the cup's rim and the pipe's mouth, 1.2 units
# square, taken as they are or mirrored. The solver samples Box2D's shapes of a board built at
# its first slot (y -38.4) in single precision; walls on a cell's edge fall on one side or the
# other by a float's last bit, so the copy here does the same sums in floats, and gives the
# solver's cells exactly ----

LAYOUT_CELL = 1.2
_LEFT, _BOTTOM, _TOP = -10.8, -8.2, 12.5
_COLUMNS = int(math.ceil(2 * 10.8 / LAYOUT_CELL))
_SLOT = None          # the board's origin (y), set below


def _f(x):
    return struct.unpack("f", struct.pack("f", x))[0]


_SKIN = _f(0.01)      # Box2D's polygon radius, taken off again by the game's bounds
_SLOT = _f(-38.4)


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


class _Poly:
    """A convex polygon as Box2D holds it: vertices counter-clockwise, unit normals, in floats."""

    def __init__(self, pos, verts):
        f = _f
        self.p = (f(pos[0]), f(f(pos[1]) + _SLOT))
        vs = []
        for x, y in verts:
            if (f(x), f(y)) not in vs:
                vs.append((f(x), f(y)))
        cx, cy = sum(v[0] for v in vs) / len(vs), sum(v[1] for v in vs) / len(vs)
        vs.sort(key=lambda v: math.atan2(v[1] - cy, v[0] - cx))
        self.v, self.n = vs, []
        for i in range(len(vs)):
            (ax, ay), (bx_, by) = vs[i], vs[(i + 1) % len(vs)]
            nx, ny = f(by - ay), -f(bx_ - ax)
            inv = f(1.0 / f(math.sqrt(f(f(nx * nx) + f(ny * ny)))))
            self.n.append((f(nx * inv), f(ny * inv)))
        wx = [f(self.p[0] + x) for x, _ in vs]
        wy = [f(self.p[1] + y) for _, y in vs]
        self.lo = (f(f(min(wx) - _SKIN) + _SKIN), f(f(min(wy) - _SKIN) + _SKIN))
        self.hi = (f(f(max(wx) + _SKIN) - _SKIN), f(f(max(wy) + _SKIN) - _SKIN))

    def test(self, x, y):
        f = _f
        lx, ly = f(x - self.p[0]), f(y - self.p[1])
        return all(f(f(nx * f(lx - vx)) + f(ny * f(ly - vy))) <= 0 for (nx, ny), (vx, vy) in zip(self.n, self.v))


class _Circle:
    def __init__(self, pos, off, radius):
        f = _f
        self.c = (f(f(pos[0]) + f(off[0])), f(f(f(pos[1]) + _SLOT) + f(off[1])))
        self.r = f(radius)
        self.lo = (f(self.c[0] - self.r), f(self.c[1] - self.r))
        self.hi = (f(self.c[0] + self.r), f(self.c[1] + self.r))

    def test(self, x, y):
        f = _f
        dx, dy = f(x - self.c[0]), f(y - self.c[1])
        return f(f(dx * dx) + f(dy * dy)) <= f(self.r * self.r)


def _sample(shape, cells, step=0.2):
    x = shape.lo[0]
    while x <= shape.hi[0] + 1e-9:
        y = shape.lo[1]
        while y <= shape.hi[1] + 1e-9:
            ly = y - _SLOT
            if _BOTTOM <= ly <= _TOP and _LEFT <= x <= -_LEFT and shape.test(_f(x), _f(y)):
                cells.add((int(math.floor((x - _LEFT) / LAYOUT_CELL)), int(math.floor((ly - _BOTTOM) / LAYOUT_CELL))))
            y += step
        x += step


_TEMPLATES = {}


def _template(path):
    if path not in _TEMPLATES:
        root = os.path.join(os.path.dirname(__file__), "..", "..", "..", "content")
        with open(os.path.join(root, path)) as fh:
            _TEMPLATES[path] = json.load(fh)
    return _TEMPLATES[path]


def _solid(o, pos, out):
    """The static, solid colliders of a placed piece (bombs and other dynamic bodies move)."""
    comps = o.get("components", [])
    if any(c.get("type") == "Rigidbody2D" and c.get("bodyType", "Dynamic") == "Dynamic" for c in comps):
        return
    p = o.get("position") or [0, 0]
    here = (pos[0] + p[0], pos[1] + p[1])
    for c in comps:
        if c.get("isTrigger"):
            continue
        ox, oy = c.get("offset", [0, 0])
        if c["type"] == "BoxCollider2D":
            hx, hy = _f(c["size"][0] * 0.5), _f(c["size"][1] * 0.5)
            out.append(_Poly(here, [(ox - hx, oy - hy), (ox + hx, oy - hy), (ox + hx, oy + hy), (ox - hx, oy + hy)]))
        elif c["type"] == "CircleCollider2D":
            out.append(_Circle(here, (ox, oy), c["radius"]))
        elif c["type"] == "PolygonCollider2D":
            out.append(_Poly(here, [(x + ox, y + oy) for x, y in c["points"]]))
    for ch in o.get("children", []):
        _solid(ch, here, out)


def _shapes(b):
    out = []
    for q in b.pieces:
        shape = q.get("shape", {})
        if shape.get("kind") == "wall":
            out.append(_Poly(q.get("position") or (0, 0), shape["points"]))
        elif "use" in q and not q.get("rotation"):
            # (A turning chute's tube is two edges: nothing a point lies in.)
            _solid(dict(_template(q["use"]), position=q.get("position", [0, 0])), (0.0, 0.0), out)
    for p in b.pins:
        x, y = p["position"]
        w, h = p["children"][0]["components"][0]["size"]
        hx, hy = _f(w * 0.5), _f(h * 0.5)
        out.append(_Poly((x, y), [(-hx, -hy), (hx, -hy), (hx, hy), (-hx, hy)]))
        out.append(_Circle((x, y), p["children"][2]["position"], 0.45))
    return out


def layout(b):
    """The board's layout cells (a set of (column, row)), as the solver's report finds them."""
    cells = set()
    for s in _shapes(b):
        _sample(s, cells)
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
