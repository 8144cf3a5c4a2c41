"""The hundred boards, in play order: where each opens, its layout family and its stages.

Boards 1-10 teach one piece each. From 11 on, layouts stack a holding stage over one or two
stages the falling balls pass, with shelves of poison or lava as decoys that lose whenever
they are pulled early; the hazards, sides, heights and decoys change from board to board so
that no rule of thumb carries a fifth of them. A family (a stack of stage kinds with its
number of shelves) serves at most five boards.
"""
from . import kit
from .kit import Board, spill, door, corner, bridge, ice, chute, portal, shelf

HAZ = ["spikes", "lava", "poison", "drum", "blade", "bomb", "heart"]


def shelf_x(b):
    """x of the free side for shelves: away from the column and its pits."""
    if b.sx < 0:
        return 6.5
    if b.sx > 0:
        return -6.5
    return -6.8


def shelves(b, n, liquids=("poison", "lava"), ys=None, high=8.0):
    """`n` shelves on the free side: the first low over the funnel, where "lowest first"
    reaches it early, the second high beside the top chamber."""
    x = shelf_x(b) * (-1 if b.tw.get("shelves") == "across" else 1)
    for i in range(n):
        if i == 0:
            y = max(kit.funnel_y(b, x - 1.7), kit.funnel_y(b, x + 1.7)) + 1.3
            y = max(y, -2.2)
            if abs(x - b.ox) < 3.2:
                y = max(y, -0.8)
            if b.tw.get("shelves") == "up":
                y += 2.6
        else:
            y = high if i == 1 else 3.6
        # A tweak moves the shelves together: sideways ("sx") or up ("sy").
        shelf(b, "Shelf%d" % (i + 1), x + b.tw.get("sx", 0.0), y + b.tw.get("sy", 0.0), liquids[i % len(liquids)])


def exit_over_cup(b):
    return (b.ox, -3.2)


# ---- the teaching boards ----

def t_pin(b):
    spill(b, "Top", 9.4, "spikes", pin_name="Pin1", side_name="Pin2", well=-0.6)


def t_poison(b):
    spill(b, "Top", 9.6, "poison")
    bridge(b, "Bridge", 5.0, "lava", well=-0.6)


def t_blade(b):
    spill(b, "Top", 9.6, "blade")
    bridge(b, "Bridge", 5.0, "spikes", well=-0.6)


def t_rope(b):
    # The swinging door flings the balls wide: nothing below it but a shelf to leave alone.
    door(b, "Top", 8.8, "spikes", decoy=False)
    shelves(b, 1)


def t_drum(b):
    # Balls that spill beside the chamber fall into acid.
    spill(b, "Top", 9.6, "drum")
    bridge(b, "Bridge", 5.0, "poison", well=-0.6)


def t_chute(b):
    spill(b, "Top", 9.6, "spikes")
    chute(b, "Turn", 3.0, "lava", well=-0.6)


def t_ice(b):
    spill(b, "Top", 9.6, "spikes")
    ice(b, "Ice", -2.4)


def t_portal(b):
    spill(b, "Top", 9.8, None, decoy=False)
    portal(b, "Portal", -0.5, exit_over_cup(b), poison_from=True)


def t_heart(b):
    spill(b, "Top", 9.4, "heart", well=-0.6)


def t_bricks_twin(b):
    spill(b, "Top", 9.4, "drum", bricks=True)
    bridge(b, "Bridge", 5.0, "spikes", well=-0.6)
    b.twin = True


# ---- families: stacks of stages ----

def f_sb(h1, h2, n_shelves=0, bricks=False):
    def make(b):
        spill(b, "Top", 9.6, h1, bricks=bricks)
        bridge(b, "Bridge", 5.0, h2, well=-0.6)
        shelves(b, n_shelves)
    return make


def f_sbb(h1, h2, h3, n_shelves=0, bricks=False):
    def make(b):
        spill(b, "Top", 9.6, h1, bricks=bricks)
        bridge(b, "Upper", 5.4, h2)
        bridge(b, "Lower", 1.2, h3)
        shelves(b, n_shelves, ys=(8.0, 3.0))
    return make


def f_ssb(h1, h2, h3, n_shelves=0):
    def make(b):
        spill(b, "Top", 9.8, h1)
        spill(b, "Mid", 4.6, h2, top=9.3)
        bridge(b, "Bridge", 0.6, h3)
        shelves(b, n_shelves, ys=(8.0, 3.0))
    return make


def f_sbi(h1, h2, n_shelves=0):
    def make(b):
        spill(b, "Top", 9.8, h1)
        bridge(b, "Bridge", 6.2, h2)
        ice(b, "Ice", -2.0)
        shelves(b, n_shelves, ys=(8.0, 2.5))
    return make


def f_si(h1, n_shelves=0, decoy=True):
    def make(b):
        spill(b, "Top", 9.6, h1, decoy=decoy)
        ice(b, "Ice", -2.0)
        shelves(b, n_shelves, ys=(7.5, 2.0))
    return make


def f_sc(h1, h2, n_shelves=0, turn_first=True):
    def make(b):
        spill(b, "Top", 9.6, h1)
        chute(b, "Turn", 3.2, h2, turn_first=turn_first)
        shelves(b, n_shelves, ys=(8.0, 2.0))
    return make


def f_sbc(h1, h2, h3, n_shelves=0, turn_first=True):
    def make(b):
        spill(b, "Top", 9.8, h1)
        bridge(b, "Bridge", 6.4, h2)
        chute(b, "Turn", 0.6, h3, turn_first=turn_first)
        shelves(b, n_shelves, ys=(8.0, 2.5))
    return make


def f_db(h1, h2, n_shelves=0):
    def make(b):
        door(b, "Top", 8.6, h1, decoy=False)
        # Below the door's swing.
        bridge(b, "Bridge", 2.8, h2)
        shelves(b, n_shelves, ys=(7.5, 2.0))
    return make


def f_dbb(h1, h2, h3, n_shelves=0):
    def make(b):
        door(b, "Top", 8.8, h1)
        bridge(b, "Upper", 3.0, h2)
        bridge(b, "Lower", -1.0, h3)
        shelves(b, n_shelves, ys=(7.5, 2.5))
    return make


def f_dc(h1, h2, n_shelves=0, turn_first=True):
    def make(b):
        door(b, "Top", 8.8, h1)
        chute(b, "Turn", 2.4, h2, turn_first=turn_first)
        shelves(b, n_shelves, ys=(7.5, 2.0))
    return make


def f_di(h1, n_shelves=0):
    def make(b):
        door(b, "Top", 8.8, h1)
        ice(b, "Ice", 0.4)
        shelves(b, n_shelves, ys=(7.5, 2.0))
    return make


def f_cb(h1, h2, n_shelves=0):
    def make(b):
        corner(b, "Top", 8.6, h1)
        bridge(b, "Bridge", 3.8, h2)
        shelves(b, n_shelves, ys=(8.0, 2.0))
    return make


def f_cbb(h1, h2, h3, n_shelves=0):
    def make(b):
        corner(b, "Top", 8.8, h1)
        bridge(b, "Upper", 4.6, h2)
        bridge(b, "Lower", 0.6, h3)
        shelves(b, n_shelves, ys=(8.0, 2.5))
    return make


def f_sp(h1, n_shelves=0):
    def make(b):
        # The poison bin stands where a side pit would be: the chamber is closed.
        spill(b, "Top", 9.8, h1, decoy=False)
        portal(b, "Portal", 1.0, exit_over_cup(b), poison_from=True)
        # The second shelf high beside the chamber: the machinery reaches the top.
        shelves(b, n_shelves, ys=(8.0, 1.5), high=10.5)
    return make


def f_sbp(h1, h2, n_shelves=0):
    def make(b):
        spill(b, "Top", 10.0, h1)
        bridge(b, "Bridge", 6.8, h2)
        portal(b, "Portal", 0.6, exit_over_cup(b), poison_from=True)
        shelves(b, n_shelves, ys=(8.0, 1.5))
    return make


def f_dp(h1, n_shelves=0):
    def make(b):
        door(b, "Top", 9.0, h1)
        portal(b, "Portal", 3.0, exit_over_cup(b), poison_from=True)
        shelves(b, n_shelves, ys=(8.0, 1.5))
    return make


def f_sbs(h1, h2, h3, n_shelves=0):
    def make(b):
        spill(b, "Top", 10.0, h1)
        bridge(b, "Bridge", 6.4, h2)
        # Low enough that its side pin's head stays a finger below the bridge's.
        spill(b, "Low", 0.4, h3, top=4.4)
        shelves(b, n_shelves)
    return make


def f_ci(h1, n_shelves=0):
    def make(b):
        corner(b, "Top", 8.8, h1)
        ice(b, "Ice", 0.4)
        shelves(b, n_shelves, ys=(8.0, 2.0))
    return make


def f_ssc(h1, h2, h3, n_shelves=0):
    def make(b):
        spill(b, "Top", 10.0, h1)
        # Low enough that its side pin's head stays a finger below the top pin.
        spill(b, "Mid", 5.0, h2, top=9.5)
        chute(b, "Turn", 0.2, h3)
        shelves(b, n_shelves, ys=(8.0, 3.0))
    return make


# Stacks the model cannot tell apart (the same chain of chambers and passes, the same number of
# controls): a tweak builds a board with another of its class ("kind"), its hazards and shelves
# kept, where the board's side allows it (turning chutes open right or in the middle, the ice
# stack left or in the middle).
_KINDS = {"SBB": f_sbb, "SBC": f_sbc, "SBI": f_sbi, "SSB": f_ssb, "SSC": f_ssc}
KIN = {"SBB": ("SBC", "SBI"), "SBC": ("SBB", "SBI"), "SBI": ("SBB", "SBC"), "SSB": ("SSC",), "SSC": ("SSB",)}
KIND_SIDES = {"SBC": ("Right", "Middle"), "SSC": ("Right", "Middle"), "SBI": ("Left", "Middle")}


def _kinded(name):
    raw = _KINDS[name]

    def stack(*args):
        # (h1, h2, h3, shelves) for three hazards, (h1, h2, shelves) for the ice stack.
        hs, n_sh = (list(args[:2]) + ["spikes"], args[2]) if name == "SBI" else (list(args[:3]), args[3])
        plain = raw(*args)

        def make(b):
            kind = b.tw.get("kind", name)
            if kind == name:
                return plain(b)
            return (_KINDS[kind](hs[0], hs[1], n_sh) if kind == "SBI" else _KINDS[kind](*hs, n_sh))(b)
        return make
    return stack


f_sbb, f_sbc, f_sbi, f_ssb, f_ssc = (_kinded(k) for k in ("SBB", "SBC", "SBI", "SSB", "SSC"))

L, R, M = "Left", "Right", "Middle"

# (side, family, design). Rope doors hinge on the left wall: they open on the left.
BOARDS = [
    (L, "pin", t_pin),                                    # 1 a pin, and one that spills
    (R, "poison", t_poison),                              # 2 poison, lava, a bridge
    (M, "blade", t_blade),                                # 3 spikes and a blade
    (L, "rope", t_rope),                                  # 4 a rope to cut
    (M, "drum", t_drum),                                  # 5 an acid drum
    (R, "chute", t_chute),                                # 6 a turning chute
    (L, "ice", t_ice),                                    # 7 a bomb and ice
    (M, "portal", t_portal),                              # 8 a portal that poison collapses
    (R, "heart", t_heart),                                # 9 a heart
    (M, "bricks", t_bricks_twin),                         # 10 bricks; two start and end heads
]


def _later():
    """Boards 11-100: a holding stage over one or two stages the balls pass, and shelves.
    Three-step stacks carry the curve; a two-step one comes every sixth board as a breather."""
    deep = [("SBB", f_sbb, 3), ("SSB", f_ssb, 3), ("SBC", f_sbc, 3), ("SBI", f_sbi, 2), ("SSC", f_ssc, 3),
            ("SBS", f_sbs, 3)]
    easy = [("SB", f_sb, 2), ("SC", f_sc, 2), ("SI", f_si, 1), ("SP", f_sp, 1)]
    # Turning chutes and the ice stack sit on boards that open right or in the middle.
    right_only = ("SBC", "SSC", "SBI", "SC", "SI")
    middle_only = ("SBI", "SI", "SSC")
    sides = [R, M, L, M, R, L, R, M, L]
    hz = ["lava", "spikes", "poison", "drum", "blade", "heart", "bomb", "spikes", "poison", "lava", "drum"]
    out, used = [], {}
    di = ei = k = 0
    while len(out) < 90:
        n = len(out) + 11
        breather = n % 6 == 0 or n < 21 and n % 2 == 1
        side = sides[k % len(sides)]
        want = 0 if n < 21 and breather else (1 if n < 41 else 2)
        if n >= 61 and breather:
            want = 2
        # The first family in turn that still has room, with the wanted number of shelves
        # or the nearest one that keeps the board's figures.
        # From board 31 a breather keeps three steps and drops decoys: the shortest win stays 3.
        if breather and n >= 31:
            want = 0 if n < 61 else 1
        pool, start = (easy, ei) if breather and n < 31 else (deep, di)
        pick = None
        for side in (side, M, R, L):
            for j in range(len(pool)):
                name, f, nh = pool[(start + j) % len(pool)]
                if side == L and name in right_only or side == R and name in middle_only:
                    continue
                # A portal board's chamber has no side pin: a shelf is its third control.
                w = max(want, 2) if name == "SP" else want
                for n_sh in [w] + [v for v in (2, 1, 3, 0) if v != w and (v >= 1 or n < 41) and (v == 2 or name != "SP")]:
                    if used.get("%s%d" % (name, n_sh), 0) < 5:
                        pick = (j, name, f, nh, n_sh)
                        break
                if pick:
                    break
            if pick:
                break
        j, name, f, nh, n_sh = pick
        if breather and n < 31:
            ei += j + 1
        else:
            di += j + 1
        if name.startswith("D"):
            side = L
        fam = "%s%d" % (name, n_sh)
        used[fam] = used.get(fam, 0) + 1
        hs = [hz[(k + 3 * i) % len(hz)] for i in range(nh)]
        # A bomb in a pit below the top would be set off by balls passing it on a good run.
        hs = [h if (h != "bomb" or i == 0) else "spikes" for i, h in enumerate(hs)]
        k += 1
        out.append([side, name, f, hs, n_sh])
    for e in out:
        # Six controls at most: the solver plays every order of six (720), but only a sample of
        # seven's 5040, and a sample's share is too rough to rank boards by.
        while e[4] > 0 and _share(e)[1] > MAX_CONTROLS:
            e[4] -= 1
    _rising(out)
    return [(side, "%s%d" % (name, n_sh), f(*hs, n_sh)) for side, name, f, hs, n_sh in out]


MAX_CONTROLS = 6
# Among stacks the model rates alike, the order in which they come (higher: later).
LATE = {"SBC": 0, "SBI": 1, "SBB": 2}


def _share(entry):
    from .model import measure
    side, name, f, hs, n_sh = entry
    b = Board({"Left": -6.0, "Middle": 0.0, "Right": 6.0}[side], 0.0)
    f(*hs, n_sh)(b)
    r = measure(b.chain, b.never)
    return r["share"], r["controls"]


def _rising(out):
    """Ten by ten from board 31 the average share of winning orders must not rise: where the
    model says it would, the boards of that ten with the most winning orders get a shelf more.
    A ten stops short of the least that the tens after it can reach, so they can stay under it."""
    def fits(e):
        e = e[:4] + [e[4] + 1]
        return e[4] <= 3 and _share(e)[1] <= MAX_CONTROLS

    def lower(chunk, stop):
        while True:
            shares = [_share(e)[0] for e in chunk]
            avg = sum(shares) / len(shares)
            if stop(avg):
                return avg
            room = [i for i, e in enumerate(chunk) if fits(e)]
            if not room:
                return avg
            i = max(room, key=lambda i: shares[i])
            chunk[i][4] += 1

    tens = [out[t:t + 10] for t in range(20, len(out), 10)]
    least = [lower([e[:4] + [e[4]] for e in ten], lambda a: False) for ten in tens]
    prev = None
    for k, ten in enumerate(tens):
        floor = 1.15 * max(least[k + 1:], default=0)
        avg = lower(ten, lambda a: prev is None or a <= prev * 0.85 or a <= floor)
        prev = avg
    # Near the floor the tens came out alike, and the solver's small differences decided: from
    # board 31 the boards go in order of the model's share of winning orders, the most forgiving
    # first. Where the model rates stacks alike, those with more stages the balls must pass come
    # later (the solver measures fewer wins on them: a bridge left in place loses every ball).
    # The sort is stable: alike boards keep their turn.
    out[20:] = sorted(out[20:], key=lambda e: (-round(_share(e)[0], 4), LATE.get(e[1], 0)))


def f_d(h1, n_shelves):
    def make(b):
        # The swinging door flings the balls wide: nothing below it but shelves to leave alone.
        door(b, "Top", 8.8, h1, decoy=False)
        shelves(b, n_shelves)
    return make


BOARDS += _later()

# Rope doors and portals serve the easier boards of 11-30 (their wins are short); bricks and the
# second pipe heads go on boards spread over the rest.
for _n, _h in ((11, "spikes"), (15, "lava"), (17, "poison"), (23, "blade"), (28, "drum")):
    BOARDS[_n - 1] = (L, "D2", f_d(_h, 2))
for _n, _h in ((21, "lava"), (24, "spikes"), (30, "blade")):
    BOARDS[_n - 1] = (BOARDS[_n - 1][0], "SP2", f_sp(_h, 2))
BRICKS = {34, 56, 67, 76, 83}
TWIN = {46, 60, 70, 90, 100}
# Where the share order brought many boards of one stack together, some open in the middle
# instead: a layout of their own (a board opening right is the mirror of one opening left).
MOVED = {55: M, 57: M, 60: M, 63: M, 64: M, 66: M, 73: M}
for _n, _side in MOVED.items():
    BOARDS[_n - 1] = (_side,) + BOARDS[_n - 1][1:]




# ---- tweaks: where boards of one stack would look alike, later ones place their stages
# elsewhere: a jog under the top chamber to another column ("jog"; negative: towards the open
# side), a jog before a later stage ("jog2" before the stage named "at", "flip2" opening the pits
# after it the other way), the passing stages in the other order ("swap"), pits opened the other
# way ("flip"), the stages under the top chamber sunk low over the funnel ("sink"), shelves on
# the other side or higher. None changes a board's model: the curve holds ----

# The stages of each stack a second jog may come before.
_JOG_AT = {"SBB": ("Upper", "Lower"), "SSB": ("Mid", "Bridge"), "SBC": ("Bridge", "Turn"), "SBI": ("Bridge", "Ice"),
           "SSC": ("Mid", "Turn"), "SBS": ("Bridge", "Low"), "SB": ("Bridge",), "SC": ("Turn",), "SI": ("Ice",),
           "SP": ("Portal",)}


def _variants(stack, side=None):
    """The tweaks a board of `stack` may take, the plainest first."""
    base = _variants1(stack)
    for kind in KIN.get(stack, ()):
        if side in KIND_SIDES.get(kind, (side,)):
            base += [dict(v, kind=kind) for v in _variants1(kind)]
    return base


def _variants1(stack):
    jogs = (3.0, -3.0, 4.5, -4.5, 6.0, -6.0)
    # Raised: the top chamber stands lower than its stack's plan (kit.TOP_FLOOR), the stages
    # under it as planned where they have the room.
    out = [{}, {"sink": 0.2}, {"sink": 0.4}, {"flip": 1, "sink": 0.4}]
    for j in jogs:
        out.append({"jog": j})
        out += [{"jog": j, "sink": s} for s in (-1.0, -2.0)]
    for s in (-1.6, -3.0):
        out += [{"sink": s}, {"flip": 1, "sink": s}]
    out.append({"flip": 1})
    for s in (-4.0, -4.5):
        out += [{"sink": s}, {"flip": 1, "sink": s}]
    # A jog before a later stage (ice stands too tall for one before it).
    out += [{"jog2": j, "at": at} for j in (3.0, -3.0) for at in _JOG_AT.get(stack, ()) if at != "Ice"]
    # Not up: a raised first shelf no longer stops "lowest first".
    moved = [{"sx": x, "sy": y} for x in (0.0, 2.5, -2.5) for y in (0.0, -1.5) if x or y]
    # Shelves across the column stood in the balls' way on half the boards tried, and a raised
    # first shelf no longer stopped "lowest first": neither is offered.
    out += [dict(v, **m) for v in out[:24] for m in moved]
    # Pits that take turns: from a later stage on they open the other way ("turn": the stages
    # where they turn).
    stages = _JOG_AT.get(stack, ())
    turns = [(st,) for st in stages[1:]] + ([tuple(stages)] if len(stages) > 1 else [])
    for t in turns:
        out += [dict(v, turn=t) for v in out[:12] if "jog" not in v]
    # The last stage (or the last two) low over the funnel, beside the cup.
    for st in stages[-1:]:
        for d in (2.0, 3.0, 4.0, 5.0):
            out += [dict(v, down={st: d}) for v in out[:12] if "jog" not in v]
    # A lower chamber wider, towards the open side or away from it; alone or low.
    for st in stages:
        if st in ("Mid", "Low"):
            for w in (2.0, 3.0, 4.0, -2.0):
                out += [dict(v, wide={st: w}) for v in out[:12] if "jog" not in v]
                out += [dict(v, wide={st: w}, down={stages[-1]: d}) for v in out[:4] for d in (2.0, 3.0)]
    base = list(out)
    # The whole stack off the pipe's line, towards the open side or away from it.
    for sh in (1.5, -1.5, -1.0):
        out += [dict(v, shift=sh) for v in base[:40]]
    return out


_HAZARD_PIECES = ("spikes", "lava", "poison", "acid_drum", "blade", "bomb", "heart")


def _thumbs(b):
    """The rules of thumb (by where the controls' tap centres stand) whose order wins on the
    board's model: a tweak must not hand the player one that did not win before."""
    import math
    from .model import controls, play
    names = controls(b.chain, b.never)
    at = {}
    for p in b.pins:
        x, y = p["position"]
        hx, hy = p["children"][2]["position"]
        at[p["name"]] = (x + hx, y + hy)
    for q in b.pieces:
        if q.get("name") in names and "position" in q:
            at[q["name"]] = tuple(q["position"])
    cs = [at.get(n, (0.0, 0.0)) for n in names]
    idx = list(range(len(names)))
    orders = {"lowest first": sorted(idx, key=lambda i: cs[i][1]),
              "highest first": sorted(idx, key=lambda i: -cs[i][1]),
              "left first": sorted(idx, key=lambda i: cs[i][0]),
              "right first": sorted(idx, key=lambda i: -cs[i][0])}
    hz = [tuple(q["position"]) for q in b.pieces
          if "use" in q and "position" in q and any(q["use"].endswith("/" + h + ".json") for h in _HAZARD_PIECES)]
    if hz and len(idx) > 1:
        near = min(idx, key=lambda i: min(math.dist(h, cs[i]) for h in hz))
        orders["hazard's neighbour last"] = [i for i in orders["lowest first"] if i != near] + [near]
    return {k for k, o in orders.items() if play(b.chain, b.never, [names[i] for i in o])[0] == "won"}
# The solver's report puts a board in the family of the first board it is 90% alike to
# (fit.layout is the report's own measure, cell for cell); a family serves five boards at most.
_ALIKE, _FAMILY = 0.9, 5


def _board(n, tw):
    from boards import START_X
    side, _, make = BOARDS[n - 1]
    b = Board(START_X[side], START_X[BOARDS[n % len(BOARDS)][0]])
    b.bricks = n in BRICKS
    b.tw = dict(tw)
    make(b)
    return b


def _tweaks(skip=None, keep=None):
    """Proposes the table board by board, in board order as the report makes its families: a
    board keeps its tweak (`keep`, by default TWEAKS) while the family it lands in has room;
    else it takes the first of `_variants` that fits (`fit.problems`: the frame, the funnel,
    stages clear of one another, heads a finger apart, nothing in the way of a shelf's liquid),
    hands no rule of thumb a win the plain board lacks, and lands in a family with room.
    `skip`: board -> tweaks (dicts) that did not play there (a stuck run, a new rule of thumb, a
    higher share, a piece without its role, a solution under 29 of 30). Returns the table and
    the boards for which nothing had room (they keep theirs)."""
    from . import fit
    keep = TWEAKS if keep is None else keep
    skip = skip or {}
    heads, count, out, stuck = [], [], {}, []
    for n in range(1, len(BOARDS) + 1):
        stack = BOARDS[n - 1][1].rstrip("0123456789")
        plain = n <= 10 or stack == "D"
        cur = keep.get(n, {})
        base = _thumbs(_board(n, {}))
        tries = [cur] + ([] if plain else [v for v in _variants(stack, BOARDS[n - 1][0]) if v != cur])
        chosen = None
        for k, tw in enumerate(tries):
            if tw in skip.get(n, ()):
                continue
            try:
                b = _board(n, tw)
            except (IndexError, KeyError, ValueError):
                continue
            if k > 0 and (fit.problems(b) or _thumbs(b) - base):
                continue
            cells = fit.layout(b)
            j = next((j for j, h in enumerate(heads) if fit.likeness(h, cells) >= _ALIKE), None)
            if j is None or count[j] < _FAMILY:
                chosen = (tw, cells, j)
                break
        if chosen is None:
            stuck.append(n)
            cells = fit.layout(_board(n, cur))
            chosen = (cur, cells, next((j for j, h in enumerate(heads) if fit.likeness(h, cells) >= _ALIKE), None))
        tw, cells, j = chosen
        if j is None:
            heads.append(cells)
            count.append(1)
        else:
            count[j] += 1
        if tw:
            out[n] = tw
    return out, stuck


# What _tweaks() proposed, less the tweaks that did not play (kept as measured, so that a
# change to one board's tweak does not move the others'): board -> tweak.
TWEAKS = {
    29: {'jog': -3.0, 'shift': -1.0},
    25: {'sink': 0.2},
    26: {'sink': -3.0, 'kind': 'SBB'},
    33: {'sink': 0.2},
    34: {'sink': -1.6, 'sx': 2.5, 'sy': -1.5},
    36: {'sink': -1.6, 'sx': 0.0, 'sy': -1.5},
    38: {'sink': -1.0, 'sx': 0.0, 'sy': -1.5, 'wide': {'Mid': 3.0}},
    39: {'jog2': -3.0, 'at': 'Bridge'},
    41: {'jog2': -3.0, 'at': 'Bridge'},
    42: {'flip': 1, 'sink': -1.6},
    43: {'shift': 0.8, 'turn': ('Mid', 'Bridge'), 'sx': 2.5, 'sy': -1.5, 'wide': {'Mid': 3.5}},
    44: {'sink': 0.2, 'sx': 2.5, 'sy': 0.0},
    45: {'sink': 0.4, 'sx': 2.5, 'sy': -1.5},
    47: {'sx': -2.5, 'sy': -1.5, 'shift': 1.5},
    48: {'sx': 0.0, 'sy': -1.5},
    49: {'flip': 1, 'sink': -1.6, 'shelves': 'across'},
    50: {'wide': {'Mid': -2.0}},
    51: {'sink': 0.2, 'sx': 0.0, 'sy': -1.5},
    52: {'flip': 1, 'sink': -1.6, 'shelves': 'across'},
    53: {'sink': -1.6, 'sx': 2.5, 'sy': -1.5, 'kind': 'SSB'},
    54: {'sink': -1.0},
    55: {'flip': 1},
    56: {'down': {'Low': 3.5}, 'wide': {'Low': 2.5}},
    57: {'flip': 1, 'sink': 0.4},
    58: {'sink': -3.0, 'shelves': 'up'},
    59: {'sink': -4.0, 'shelves': 'up'},
    60: {'flip': 1, 'sink': 0.4},
    61: {'sx': -2.5, 'sy': 0.0, 'shift': 1.5},
    62: {'sink': -4.0, 'shelves': 'up'},
    63: {'flip': 1, 'sink': 0.4},
    64: {'flip': 1, 'shift': 1.5},
    65: {'sink': 0.4, 'down': {'Low': 4.0}, 'wide': {'Low': 3.0}},
    66: {'flip': 1},
    67: {'down': {'Low': 3.5}, 'wide': {'Low': 2.5}},
    68: {'sink': 0.2, 'sx': 2.5, 'sy': -1.5, 'kind': 'SBI'},
    69: {'sink': -3.0},
    71: {'jog': -3.0, 'sx': 2.5, 'sy': 0.0},
    72: {'sink': -2.2, 'flip': 1, 'shift': 1.5},
    73: {'shift': -1.0, 'turn': ('Upper', 'Lower')},
    74: {'jog2': -3.0, 'at': 'Upper'},
    75: {'shelves': 'up'},
    76: {'sink': 0.4},
    77: {'sink': 0.2},
    78: {'sink': -3.0, 'kind': 'SBB'},
    79: {'jog2': -3.0, 'at': 'Upper', 'kind': 'SBB'},
    82: {'sx': 0.0, 'sy': -1.5, 'kind': 'SBB'},
    84: {'shelves': 'up'},
    85: {'jog': -4.5, 'sx': 0.0, 'sy': -1.5},
    86: {'jog': -4.5, 'sx': 0.0, 'sy': -1.5},
    89: {'jog': -4.5, 'sx': 0.0, 'sy': -1.5},
    91: {'shift': -1.5},
    92: {'jog2': -3.0, 'at': 'Upper', 'shelves': 'up'},
    93: {'sx': 2.5, 'sy': -1.5},
    94: {'sink': 0.2, 'kind': 'SBC'},
    95: {'jog2': -3.0, 'at': 'Upper', 'shelves': 'up'},
    96: {'jog': -3.0},
    97: {'shift': -1.5},
    98: {'jog2': -3.0, 'at': 'Upper'},
    99: {'sink': 0.2, 'sx': 2.5, 'sy': -1.5, 'kind': 'SBC'},
    100: {'sink': 0.2, 'sx': 0.0, 'sy': -1.5, 'kind': 'SBI'},
}
