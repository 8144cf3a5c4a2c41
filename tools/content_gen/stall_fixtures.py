"""Boards that stall, for the tests of the "No more moves" hint (tests/game/fixtures/)."""
import json
import os

from common import ROOT, box_wall, pin
import boards

FIXTURES = os.path.join(ROOT, "tests", "game", "fixtures")


def pit(prefix, x0, x1, floor, top):
    """A closed pit: a floor and two walls; whatever falls in stays."""
    return [box_wall(prefix + "Floor", x0 - 0.6, floor - 0.5, x1 + 0.6, floor),
            box_wall(prefix + "WallL", x0 - 0.6, floor, x0, top),
            box_wall(prefix + "WallR", x1, floor, x1 + 0.6, top)]


def thin_floored_pit(prefix, x0, x1, floor, top):
    """A pit whose floor is a thin plate, so that something under it can come close to the
    balls on it without holding them."""
    return [box_wall(prefix + "Floor", x0 - 0.6, floor - 0.1, x1 + 0.6, floor),
            box_wall(prefix + "WallL", x0 - 0.6, floor, x0, top),
            box_wall(prefix + "WallR", x1, floor, x1 + 0.6, top)]


def fixtures():
    def board(name, pieces, pins=()):
        b = boards.board(1, "Left", 6.0, pieces, list(pins))
        b["name"] = name
        return b
    return {
        # The start pipe pours straight into a pit: stuck as soon as the balls rest.
        "stall_pit": board("StallPit", pit("Pit", -9.6, -2.4, 4.0, 9.0)),
        # A pin holds the balls over the pit; pulling it drops them in. A second pin, far from
        # any ball, stays: it cannot move anything.
        "stall_pin": board("StallPin", pit("Pit", -9.6, -2.4, 0.0, 4.5) + [
            box_wall("ShelfL", -9.6, 9.5, -7.3, 10.0), box_wall("ShelfR", -4.7, 9.5, -2.4, 10.0),
        ] + boards.bin_walls("Chamber", -9.6, -2.4, 10.0, 12.4),
            [pin("Pin1", -6.0, 9.75, 3.0, "horizontal", 5.0), pin("FarPin", 6.0, 2.0, 3.0, "horizontal", 4.0)]),
        # The balls pour into a pit; a pin right under its thin floor comes within a finger of
        # them but holds nothing up: pulling it cannot move a ball.
        "stall_graze": board("StallGraze", thin_floored_pit("Pit", -9.6, -2.4, 4.0, 9.0),
                             [pin("UnderPin", -6.0, 3.4, 3.0, "horizontal", 5.0)]),
    }


def main():
    os.makedirs(FIXTURES, exist_ok=True)
    for name, b in fixtures().items():
        with open(os.path.join(FIXTURES, name + "_board.json"), "w") as f:
            json.dump(b, f, indent=1)
            f.write("\n")
