"""The forty level boards, in play order. `designs` holds each board's idea; this module
fixes where every board's start pipe opens and so where the board above it drains."""
from boards import board, START_X
from . import designs

# Where each board's start pipe opens. Board n's cup drains over board n+1's start pipe, and
# the last board's over the first one's (after the last level the game builds level 1 again).
# The rope-held doors (boards 11, 19, 26, 33) hinge on the left wall: they open on the left.
SIDES = [
    "Left", "Right", "Middle", "Left", "Middle", "Right", "Left", "Right", "Middle", "Right",
    "Left", "Middle", "Left", "Right", "Middle", "Middle", "Right", "Middle", "Left", "Left",
    "Right", "Right", "Middle", "Left", "Right", "Left", "Middle", "Right", "Left", "Middle",
    "Right", "Middle", "Left", "Right", "Left", "Middle", "Left", "Right", "Middle", "Right",
]


def outlet(number):
    """x of board `number`'s cup outlet: the start of the board that follows it."""
    return START_X[SIDES[number % len(SIDES)]]


def make(number):
    side = SIDES[number - 1]
    sx, ox = START_X[side], outlet(number)
    pieces, pins = designs.DESIGNS[number - 1](sx, ox)
    return board(number, side, ox, pieces, pins)


def _maker(n):
    return lambda: make(n)


LEVELS = [_maker(n) for n in range(1, len(designs.DESIGNS) + 1)]
