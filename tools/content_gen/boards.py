"""Level boards. Each board spans x in [-10.8, 10.8] and y in [-19.2, 19.2] around its root;
its cup outlet at the bottom edge lines up with the start pipe of the board that follows."""
from common import *

START_X = {"Left": -6.0, "Right": 6.0, "Middle": 0.0}


def board(number, start, outlet_x, pieces, pins, twin=False):
    """A board whose start pipe opens at `start` and whose cup drains at `outlet_x`. A `twin`
    board also lights a second start head at the start pipe's mouth and a second end head
    where the balls drop into the cup."""
    sx = START_X[start]
    ox = outlet_x
    cup_top, cup_bottom = -7.0, -14.0
    children = [
        # The pipe reaches past the top edge into the outlet of the board above, so that the
        # seam between the two is sealed: fast balls squeezed at it leaked out sideways.
        pipe("StartPipe", [(sx, HALF_H + 0.6), (sx, 12.5)]),
        sprite("StartPipeHead", (sx, 18.6), "pipe_head", order=7, size=(2.6, 0.9), color=HEAD_DEFAULT),
        trigger("StartCounter", sx, 14.0, PIPE_W, 0.5, {"type": "LevelStartCounter", "thisLevelManager": ""}),
        obj("StartPosition", (sx, 16.5)),
        # The end cup: a funnel onto the blocker, then the outlet into the next board. Its walls
        # are smooth and steepen near the bottom: when the blocker goes, three balls across the
        # bottom used to arch between walls that slope inwards and hold the rest in the cup.
        wall("CupLeft", (ox - 3.6, cup_top), (ox - 1.5, -12.2), t=0.5, color=CUP_WALL, edge=CUP_EDGE, friction=0.0),
        wall("CupRight", (ox + 3.6, cup_top), (ox + 1.5, -12.2), t=0.5, color=CUP_WALL, edge=CUP_EDGE, friction=0.0),
        wall("CupLeftLow", (ox - 1.5, -12.0), (ox - 1.2, cup_bottom), t=0.5, color=CUP_WALL, edge=CUP_EDGE, friction=0.0),
        wall("CupRightLow", (ox + 1.5, -12.0), (ox + 1.2, cup_bottom), t=0.5, color=CUP_WALL, edge=CUP_EDGE, friction=0.0),
        # The cup's picture spans the funnel walls: its top 0.1 above them, its sides on them.
        sprite("CupBody", (ox, -10.6), "cup", order=2, size=(7.6, 7.4)),
        trigger("CupCounter", ox, -8.2, 6.0, 0.6, {"type": "LevelCounterChecker", "thisLevelManager": ""}),
        obj("Blocker", (ox, -14.35), [{"type": "BoxCollider2D", "size": [2.6, 0.5]},
                                      {"type": "SpriteRenderer", "sprite": "blocker", "size": [2.6, 0.5],
                                       "sortingOrder": 6}]),
        sprite("EndPipeHead", (ox, -14.9), "pipe_head", order=7, size=(2.6, 0.9), color=HEAD_DEFAULT),
        pipe("OutletPipe", [(ox, cup_bottom), (ox, -HALF_H)]),
        confetti("CompletionEffect", (ox, cup_top)),
    ] + pieces + pins
    if twin:
        children += [sprite("StartPipeHead2", (sx, 12.3), "pipe_head", order=7, size=(2.6, 0.9), color=HEAD_DEFAULT),
                     sprite("EndPipeHead2", (ox, -6.6), "pipe_head", order=7, size=(2.6, 0.9), color=HEAD_DEFAULT)]
    heads2 = {"startPipeHead2": "StartPipeHead2", "endPipeHead2": "EndPipeHead2"} if twin else {}
    return obj("Level%02d" % number, (0, 0), [{
        "type": "LevelManager",
        "startMultiple": twin, "endMultiple": twin, **heads2,
        "defaultColor": HEAD_DEFAULT, "blueColor": HEAD_BLUE, "redColor": HEAD_RED,
        "startPipeHead": "StartPipeHead", "endPipeHead": "EndPipeHead",
        "thisLevelPosition": start,
        "ballsBlocker": "Blocker", "startPosition": "StartPosition", "completionEffect": "CompletionEffect",
    }], children=children)


def bin_walls(prefix, x0, x1, y0, y1):
    """Two side walls of a chamber between x0 and x1 (inner faces), from y0 up to y1."""
    return [box_wall(prefix + "Left", x0 - 0.6, y0, x0, y1), box_wall(prefix + "Right", x1, y0, x1 + 0.6, y1)]


# The forty boards live in the levels package; it builds on board() above.
from levels import LEVELS  # noqa: E402
