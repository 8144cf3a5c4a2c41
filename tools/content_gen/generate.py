#!/usr/bin/env python3
"""Writes the generated content: ball templates, level boards and the main scene."""
import sys

sys.path.insert(0, __import__("os").path.dirname(__file__))

from common import write, BALL_R, obj  # noqa: E402
import boards  # noqa: E402
import scene  # noqa: E402
import pieces  # noqa: E402
import stall_fixtures  # noqa: E402

BALL_SKINS = {
    "balls": ["ball_plain_%d" % i for i in range(10)],
    "candies": ["ball_candy_%d" % i for i in range(4)],
    "planets": ["ball_planet_%d" % i for i in range(4)],
    "marbles": ["ball_marble_%d" % i for i in range(4)],
    "level10Balls": ["ball_reward10_%d" % i for i in range(2)],
    "level20Balls": ["ball_reward20_%d" % i for i in range(2)],
    "level30Balls": ["ball_reward30_%d" % i for i in range(2)],
}


def ball(sprite_name):
    return obj("Ball", (0, 0), [
        {"type": "Rigidbody2D", "bodyType": "Dynamic", "gravityScale": 1.0, "linearDrag": 0.05, "angularDrag": 0.05},
        {"type": "CircleCollider2D", "radius": BALL_R, "friction": 0.15, "bounciness": 0.15, "density": 1.0},
        {"type": "SpriteRenderer", "sprite": sprite_name, "sortingOrder": 10, "size": [2 * BALL_R, 2 * BALL_R]},
        # Heard on every hard enough contact, rate-limited over all balls.
        {"type": "BallContactSound", "source": "ballContact"},
    ] + pieces.ball_components(), tag="Balls",
               children=[obj("ballContact", None, [{"type": "AudioSource", "clip": "ballContact", "volume": 0.5}])])


def main():
    pieces.main()
    stall_fixtures.main()
    ball_files = {}
    for key, sprites in BALL_SKINS.items():
        ball_files[key] = []
        for s in sprites:
            path = "templates/balls/%s.json" % s
            write(path, ball(s))
            ball_files[key].append(path)
    level_files = []
    for i, make in enumerate(boards.LEVELS, start=1):
        path = "levels/level%02d.json" % i
        write(path, make())
        level_files.append(path)
    write(scene.THEMES_TEMPLATE, scene.themes_template())
    write("scenes/main.json", scene.main_scene(level_files, ball_files))


if __name__ == "__main__":
    main()
