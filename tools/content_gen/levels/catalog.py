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


def shelves(b, n, liquids=("poison", "lava"), ys=(8.0, 2.0)):
    x = shelf_x(b)
    for i in range(n):
        shelf(b, "Shelf%d" % (i + 1), x, ys[i], liquids[i % len(liquids)])
        # A shelf pin slides away from the column.
        b.pins[-1]["components"][0]["movementDistance"] = 3.6 if x > 0 else -3.6


def exit_over_cup(b):
    return (b.ox, -3.2)


# ---- the teaching boards ----

def t_pin(b):
    spill(b, "Top", 9.4, "spikes", pin_name="Pin1")


def t_poison(b):
    spill(b, "Top", 9.6, "poison")
    bridge(b, "Bridge", 5.0, "lava")


def t_blade(b):
    spill(b, "Top", 9.6, None, decoy=False)
    bridge(b, "Bridge", 5.0, "blade")


def t_rope(b):
    door(b, "Top", 8.4, "spikes")


def t_drum(b):
    # Balls that spill beside the chamber fall into acid.
    spill(b, "Top", 9.6, "drum")
    bridge(b, "Bridge", 5.0, "poison")


def t_chute(b):
    spill(b, "Top", 9.6, None, decoy=False)
    chute(b, "Turn", 3.0, "lava")


def t_ice(b):
    spill(b, "Top", 9.6, None, decoy=False)
    ice(b, "Ice", 1.0)


def t_portal(b):
    spill(b, "Top", 9.8, None, decoy=False)
    portal(b, "Portal", 3.4, exit_over_cup(b), poison_from=True)


def t_heart(b):
    spill(b, "Top", 9.4, "heart")


def t_bricks_twin(b):
    spill(b, "Top", 9.4, "drum", bricks=True)
    bridge(b, "Bridge", 5.0, "spikes")
    b.twin = True


# ---- families: stacks of stages ----

def f_sb(h1, h2, n_shelves=0, bricks=False):
    def make(b):
        spill(b, "Top", 9.6, h1, bricks=bricks)
        bridge(b, "Bridge", 5.0, h2)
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
        ice(b, "Ice", -0.2)
        shelves(b, n_shelves, ys=(8.0, 2.5))
    return make


def f_si(h1, n_shelves=0, decoy=True):
    def make(b):
        spill(b, "Top", 9.6, h1, decoy=decoy)
        ice(b, "Ice", 0.4)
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
        door(b, "Top", 8.6, h1)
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
        spill(b, "Top", 9.8, h1)
        portal(b, "Portal", 3.4, exit_over_cup(b), poison_from=True)
        shelves(b, n_shelves, ys=(8.0, 1.5))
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


def f_ci(h1, n_shelves=0):
    def make(b):
        corner(b, "Top", 8.8, h1)
        ice(b, "Ice", 0.4)
        shelves(b, n_shelves, ys=(8.0, 2.0))
    return make


def f_ssc(h1, h2, h3, n_shelves=0):
    def make(b):
        spill(b, "Top", 10.0, h1)
        spill(b, "Mid", 5.4, h2, top=9.5)
        chute(b, "Turn", 0.2, h3)
        shelves(b, n_shelves, ys=(8.0, 3.0))
    return make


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
    # 11-20
    (L, "SB0", f_sb("spikes", "lava")),
    (R, "SC0", f_sc("poison", "spikes")),
    (M, "SI0", f_si("lava")),
    (L, "DB0", f_db("poison", "spikes")),
    (R, "SB1", f_sb("heart", "drum", 1)),                 # 15
    (M, "SP0", f_sp("spikes")),
    (L, "CB0", f_cb("lava", "blade")),
    (R, "SBB0", f_sbb("blade", "poison", "lava")),
    (L, "SI1", f_si("spikes", 1, decoy=False)),           # breather
    (M, "SC1", f_sc("drum", "lava", 1, turn_first=False)),  # 20
    # 21-30
    (L, "SB0", f_sb("lava", "drum")),
    (R, "SBI0", f_sbi("poison", "spikes")),
    (M, "SB0", f_sb("bomb", "poison", bricks=True)),
    (L, "SC0", f_sc("heart", "lava")),
    (R, "SBB1", f_sbb("lava", "heart", "spikes", 1)),     # 25
    (M, "SBC0", f_sbc("spikes", "drum", "poison")),
    (L, "CB1", f_cb("poison", "heart", 1)),
    (R, "SP1", f_sp("lava", 1)),
    (M, "SB1", f_sb("blade", "lava", 1)),                 # breather
    (L, "SSB0", f_ssb("drum", "spikes", "lava")),         # 30
    # 31-40
    (R, "SBB0", f_sbb("spikes", "bomb", "poison")),
    (M, "SC0", f_sc("lava", "blade")),
    (L, "SC1", f_sc("heart", "poison", 1, turn_first=False)),
    (R, "SBI1", f_sbi("lava", "drum", 1)),
    (L, "DBB0", f_dbb("spikes", "lava", "drum")),         # 35
    (M, "SI1", f_si("blade", 1, decoy=False)),            # breather
    (R, "CBB0", f_cbb("drum", "spikes", "lava")),
    (L, "SBP0", f_sbp("poison", "blade")),
    (M, "SSB1", f_ssb("lava", "poison", "spikes", 1)),
    (L, "SBC1", f_sbc("poison", "spikes", "lava", 1, turn_first=False)),  # 40
    # 41-50
    (R, "SBC1", f_sbc("lava", "spikes", "drum", 1)),
    (M, "CI0", f_ci("spikes")),
    (L, "SBB1", f_sbb("poison", "drum", "blade", 1)),
    (R, "SP1", f_sp("drum", 1)),
    (L, "SBB1", f_sbb("spikes", "lava", "drum", 1)),       # 45
    (M, "SB2", f_sb("lava", "spikes", 2)),                # breather
    (R, "SSC0", f_ssc("spikes", "lava", "poison")),
    (L, "SP0", f_sp("blade")),
    (M, "SBI0", f_sbi("heart", "lava")),
    (R, "CB2", f_cb("spikes", "drum", 2)),                # 50
    # 51-60
    (L, "DBB1", f_dbb("poison", "blade", "lava", 1)),
    (M, "SC2", f_sc("lava", "drum", 2)),
    (R, "SBB2", f_sbb("drum", "lava", "poison", 2)),
    (L, "SSB1", f_ssb("spikes", "drum", "heart", 1)),
    (M, "SI2", f_si("poison", 2)),                        # 55
    (R, "SBP1", f_sbp("lava", "spikes", 1)),
    (L, "CBB1", f_cbb("lava", "poison", "spikes", 1)),
    (M, "SP2", f_sp("poison", 2)),
    (R, "SB2", f_sb("poison", "blade", 2)),               # breather
    (L, "SBI1", f_sbi("spikes", "poison", 1)),              # 60
]


def _later():
    """Boards 61-100: deeper stacks, each with at least four controls, one or two shelves."""
    fams = [("SBB", f_sbb, 3), ("SSB", f_ssb, 3), ("SBI", f_sbi, 2), ("SBC", f_sbc, 3), ("DBB", f_dbb, 3),
            ("CBB", f_cbb, 3), ("SBP", f_sbp, 2), ("SSC", f_ssc, 3), ("CB", f_cb, 2),
            ("SC", f_sc, 2), ("DB", f_db, 2), ("CI", f_ci, 1), ("SP", f_sp, 1), ("SI", f_si, 1)]
    sides = [R, M, L, M, R, L, R, M]
    out, used = [], {}
    hz = ["lava", "spikes", "poison", "drum", "blade", "heart", "bomb", "lava", "poison", "spikes", "drum"]
    k = 0
    n = 0
    while len(out) < 40:
        name, f, nh = fams[n % len(fams)]
        n += 1
        side = L if name.startswith("D") else sides[k % len(sides)]
        shelves_n = 2 if (len(out) % 3 != 1) else 1
        if nh == 1 and shelves_n == 1:
            shelves_n = 2
        fam = "%s%d" % (name, shelves_n)
        used[fam] = used.get(fam, 0) + 1
        if used[fam] > 4:
            continue
        hs = [hz[(k + 3 * i) % len(hz)] for i in range(nh)]
        # The bomb hazard sits in pits only on the upper stage, where nothing falls on it later.
        hs = [h if (h != "bomb" or i == 0) else "spikes" for i, h in enumerate(hs)]
        k += 1
        out.append((side, fam, f(*hs, shelves_n)))
    return out


def f_d(h1, n_shelves):
    def make(b):
        door(b, "Top", 8.8, h1)
        shelves(b, n_shelves, ys=(7.5, 1.5))
    return make


BOARDS += _later()

# Stacks that do not hold up in play, replaced board by board (same side, so the chain stays).
_REPLACE = {
    14: ("D2", f_d("lava", 2)), 17: ("SSB0", f_ssb("poison", "lava", "spikes")),
    27: ("SBP0", f_sbp("spikes", "lava")), 34: ("SBB1", f_sbb("poison", "spikes", "lava", 1)),
    35: ("D1", f_d("poison", 1)), 
    47: ("SBP1", f_sbp("spikes", "drum", 1)), 51: ("D2", f_d("spikes", 2)),
    57: ("SSB1", f_ssb("poison", "lava", "spikes", 1)), 
    65: ("D2", f_d("drum", 2)), 66: ("SSB2", f_ssb("lava", "spikes", "drum", 2)),
    71: ("SBP2", f_sbp("drum", "spikes", 2)), 
    79: ("SSB2", f_ssb("spikes", "poison", "lava", 2)), 80: ("SBC2", f_sbc("lava", "poison", "spikes", 2)),
    82: ("SBB2", f_sbb("lava", "drum", "spikes", 2)), 83: ("SBC1", f_sbc("spikes", "lava", "drum", 1)),
    85: ("D2", f_d("heart", 2)), 93: ("SBI2", f_sbi("lava", "spikes", 2)),
    40: ("SBB0", f_sbb("spikes", "drum", "lava")), 60: ("SB1", f_sb("poison", "blade", 1)),
    74: ("SSB2", f_ssb("drum", "spikes", "poison", 2)),
    94: ("SSC2", f_ssc("drum", "spikes", "lava", 2)), 99: ("D2", f_d("blade", 2)),
}
for _n, (_fam, _make) in _REPLACE.items():
    BOARDS[_n - 1] = (BOARDS[_n - 1][0], _fam, _make)
