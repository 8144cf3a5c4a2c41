"""The level boards, in play order (levels/catalog.py). This module fixes where every
board's start pipe opens and so where the board above it drains."""
from boards import board, START_X
from . import catalog, kit

# Where each board's start pipe opens. Board n's cup drains over board n+1's start pipe, and
# the last board's over the first one's (after the last level the game builds level 1 again).
SIDES = [side for side, _, _ in catalog.BOARDS]


def outlet(number):
    """x of board `number`'s cup outlet: the start of the board that follows it."""
    return START_X[SIDES[number % len(SIDES)]]


def design(number):
    side, family, make = catalog.BOARDS[number - 1]
    sx, ox = START_X[side], outlet(number)
    b = kit.Board(sx, ox)
    b.bricks = number in catalog.BRICKS
    b.tw = dict(catalog.TWEAKS.get(number, {}))
    make(b)
    b.twin = b.twin or number in catalog.TWIN
    return b


def make(number):
    b = design(number)
    pieces, pins = kit.finish(b)
    return board(number, SIDES[number - 1], b.ox, pieces, pins, twin=b.twin)


def _maker(n):
    return lambda: make(n)


LEVELS = [_maker(n) for n in range(1, len(catalog.BOARDS) + 1)]
