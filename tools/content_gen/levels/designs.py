"""What each board asks of the player. Every design takes the board's start x and outlet x
and returns (pieces, pins) in board coordinates; `levels.make` wraps them in the board."""
from common import obj, wall, pin
from .parts import (TOP, EDGE, CUP_TOP, bx, frame, chamber, hpin, vpin, pit, ramp, sieve)


def side_of(sx):
    """+1 when the start pipe opens left or in the middle (room to the right), else -1."""
    return -1 if sx > 0 else 1


# ---- 1: a pin ----

def one_pin(sx, ox):
    # The balls wait on a pin; the wall beside them is a second pin that lets them spill into
    # a pit. Tapping the floor pin is the way.
    m = side_of(sx)
    w = 5.4
    inner = sx + m * w / 2  # the chamber side that faces the pit
    pieces = [bx("ChamberOuter", sx - m * w / 2, 7.7, sx - m * (w / 2 + 0.5), TOP),
              bx("ChamberInnerTop", inner, 10.6, inner + m * 0.5, TOP)]
    pieces += pit("Pit", inner, inner + m * 4.8, 7.4, 11.0, open_at=inner)
    pieces += frame(ox)
    pins = [hpin("Pin1", sx, 8.0, w + 0.9, -m * (w + 1.2)),
            vpin("Pin2", inner + m * 0.25, 9.25, 2.6, 3.0)]
    return pieces, pins


# ---- 2: two pins in the right order ----

def bridge_first(sx, ox):
    # The balls land on a bridge pin that spills over into a pit; pull the bridge first and
    # they drop straight through the shaft beneath it.
    m = side_of(sx)
    w = 5.4
    top_pieces, top_pins = chamber("Chamber", sx, w, 9.0, slide=-m, pin_name="PinTop")
    inner = sx + m * (w / 2 + 0.3)
    edge = -m * EDGE
    pieces = top_pieces + [bx("ShaftWall", inner, -0.5, inner + m * 0.5, 4.2)]
    pieces += pit("Pit", inner + m * 0.5, inner + m * 4.5, 3.6, 6.5, open_at=inner + m * 0.5)
    pieces += frame(ox)
    bridge_len = abs(edge - inner) + 0.4
    pins = top_pins + [hpin("PinBridge", (edge + inner) / 2, 4.5, bridge_len, -m * (bridge_len + 1.0))]
    return pieces, pins


# ---- 3: choose the way out ----

def gate_or_trapdoor(sx, ox):
    # The chamber's floor slopes to a corner with two ways out: a trapdoor onto the funnel,
    # and a gate in the side wall into a pit.
    m = side_of(sx)
    w = 6.0
    outer = sx - m * w / 2      # the corner the floor slopes down to
    inner = sx + m * w / 2
    pieces = [bx("ChamberWallIn", inner, 7.0, inner + m * 0.5, TOP),
              bx("ChamberWallOutTop", outer, 9.6, outer - m * 0.5, TOP),
              ramp("ChamberFloor", (inner, 10.2), (outer + m * 2.6, 7.65))]
    pieces += pit("Pit", outer, outer - m * 3.2, 6.6, 9.0, open_at=outer)
    pieces += frame(ox)
    pins = [vpin("PinGate", outer - m * 0.25, 8.3, 2.6, 3.2),
            hpin("PinTrapdoor", outer + m * 1.35, 7.3, 2.9, m * 4.0)]
    return pieces, pins


DESIGNS = [one_pin, bridge_first, gate_or_trapdoor]
