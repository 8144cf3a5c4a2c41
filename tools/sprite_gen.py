#!/usr/bin/env python3
# Writes the sprite recipes, content/sprites/*.json, from the palette and shape rules below.
# Run from the repository root: python3 tools/sprite_gen.py
import json, math, copy, sys, os

OUT = sys.argv[1] if len(sys.argv) > 1 else "content/sprites"
INK = "#23264a"  # the shared dark outline tone


def rgb(h):
    h = h.lstrip("#")
    return [int(h[i:i + 2], 16) / 255 for i in (0, 2, 4)] + ([int(h[6:8], 16) / 255] if len(h) == 8 else [1])


def hexc(c):
    s = "#" + "".join("%02x" % round(max(0, min(1, v)) * 255) for v in c[:3])
    if len(c) > 3 and c[3] < 0.999:
        s += "%02x" % round(c[3] * 255)
    return s


def mix(a, b, t):
    a, b = rgb(a), rgb(b)
    return hexc([a[i] + (b[i] - a[i]) * t for i in range(4)])


def alpha(c, a):
    return hexc(rgb(c)[:3] + [a])


def light(c, t=0.45):
    return mix(c, "#ffffff", t)


def dark(c, t=0.35):
    # Shadows keep their hue and lean warm, so yellows darken to amber rather than olive.
    r, g_, b, a = rgb(c)
    return hexc([r * (1 - 0.75 * t), g_ * (1 - t), b * (1 - 0.85 * t), a])


def flat(c):
    return {"type": "flat", "color": c}


def lin(a, b, angle=90):
    return {"type": "linear", "from": a, "to": b, "angle": angle}


def rad(i, o, center=None):
    f = {"type": "radial", "inner": i, "outer": o}
    if center:
        f["center"] = center
    return f


def L(shape, **kw):
    d = {"shape": shape}
    d.update(kw)
    return d


def outline(c, w):
    return {"color": c, "width": w}


def pat(kind, color, **kw):
    d = {"type": kind, "color": color}
    d.update(kw)
    return d


def at(layer, cx, cy, w, h, W, H):
    """Places a layer box of w x h world units centred at (cx, cy) of a W x H sprite."""
    layer = dict(layer)
    layer["size"] = [round(w, 4), round(h, 4)]
    ox, oy = round(cx / W - 0.5, 4), round(cy / H - 0.5, 4)
    if ox or oy:
        layer["offset"] = [ox, oy]
    return layer


def sprite(w, h, layers, pivot=None):
    s = {"size": [w, h], "layers": layers}
    if pivot:
        s["pivot"] = pivot
    return s


def arc(R, r, a0, a1, n=28, cx=0.5, cy=0.5):
    """A thick arc as polygon points in 0..1 box coordinates, angles in degrees, y down."""
    outer = [(cx + R * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
              cy + R * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]
    inner = [(cx + r * math.cos(math.radians(a1 - (a1 - a0) * i / n)),
              cy + r * math.sin(math.radians(a1 - (a1 - a0) * i / n))) for i in range(n + 1)]
    return [[round(x, 4), round(y, 4)] for x, y in outer + inner]


def pts(*p):
    return [[round(x, 4), round(y, 4)] for x, y in p]


# ------------------------------------------------------------------ palette
RED, ORANGE, YELLOW, LIME, GREEN = "#ff3b4a", "#ff8c1a", "#ffd000", "#8ee000", "#1fcf5f"
TEAL, SKY, BLUE, PURPLE, PINK = "#00c2b2", "#33b8ff", "#2f6bff", "#8f4dff", "#ff4fa8"
GOLD, SILVER, STEEL = "#ffc93c", "#cfd8e3", "#9aa6b8"

# ------------------------------------------------------------------ balls
B = 0.8
OW = 0.035


def ball(base, pattern=None, extra=(), inner=None, outer=None, gloss=0.85, line=None, under=()):
    inner = inner or light(base, 0.5)
    outer = outer or dark(base, 0.25)
    body = L("circle", fill=rad(inner, outer, [0.38, 0.34]), outline=outline(line or dark(base, 0.6), OW))
    if pattern:
        body["pattern"] = pattern
    layers = list(under) + [body] + list(extra)
    layers.append(L("circle", inset=OW, gloss={"strength": gloss}))
    return sprite(B, B, layers)


def inner_layer(**kw):
    return L("circle", inset=OW, **kw)


balls = {}
plain = [RED, ORANGE, YELLOW, LIME, GREEN, TEAL, SKY, BLUE, PURPLE, PINK]
for i, c in enumerate(plain):
    balls["ball_plain_%d" % i] = ball(c, inner=light(c, 0.35), outer=dark(c, 0.12))

balls["ball_candy_0"] = ball("#fff6f6", inner="#ffffff", outer="#f1dede", line="#b8323a",
                             pattern=pat("stripes", "#ff3b47", scale=0.2, angle=45, density=0.45))
balls["ball_candy_1"] = ball("#ff8cc6", pattern=pat("swirl", "#ffffff", scale=0.5, arms=3, density=0.4))
balls["ball_candy_2"] = ball("#8ee8ff", inner="#d9f8ff", outer="#58c4e6", line="#2c6f93",
                             pattern=pat("stripes", "#ffffff", scale=0.16, angle=-30, density=0.35),
                             extra=[inner_layer(pattern=pat("stripes", "#ff7eb6", scale=0.16, angle=-30,
                                                            density=0.12))])
balls["ball_candy_3"] = ball("#ffe066", pattern=pat("dots", "#ff5aa0", scale=0.14, density=0.45),
                             extra=[inner_layer(pattern=pat("dots", "#40c4ff", scale=0.2, angle=30, density=0.3))])

# Planets: earth, a ringed gas giant, a cratered moon, a red banded world.
balls["ball_planet_0"] = ball("#3d8bff", inner="#7fc0ff", outer="#1f4fb8", line="#16306e",
                              pattern=pat("craters", "#4fd36b", scale=0.3, density=0.7, seed=3),
                              extra=[inner_layer(pattern=pat("craters", "#ffffffcc", scale=0.17, density=0.35,
                                                             seed=11))])
ringColour = "#ffe3a8"
# simpler, readable ring: back ring, planet, front arc as a thin polygon
front = []
for k in range(25):
    a = math.radians(0 + 180 * k / 24)
    front.append((0.5 + 0.5 * math.cos(a), 0.5 + 0.5 * math.sin(a)))
for k in range(25):
    a = math.radians(180 - 180 * k / 24)
    front.append((0.5 + 0.40 * math.cos(a), 0.5 + 0.22 * math.sin(a)))
balls["ball_planet_1"] = sprite(B, B, [
    L("circle", size=[0.8, 0.28], rotation=-18, outline=outline("#c98b45", 0.045)),
    L("circle", inset=0.12, fill=rad("#ffd39a", "#e0823a", [0.38, 0.34]), outline=outline("#8a4a1c", OW),
      pattern=pat("stripes", "#c0582699", scale=0.12, angle=-18, density=0.4)),
    L("circle", inset=0.12 + OW, gloss={"strength": 0.8}),
    L("polygon", size=[0.8, 0.28], rotation=-18, points=pts(*front), fill=flat(ringColour),
      outline=outline("#b07434", 0.012)),
])
balls["ball_planet_2"] = ball("#c9cdd6", inner="#f2f3f7", outer="#8e94a3", line="#4c5263",
                              pattern=pat("craters", "#9aa0ae", scale=0.22, density=0.75, seed=5),
                              extra=[inner_layer(pattern=pat("bubbles", "#7d8392", scale=0.22, density=0.75,
                                                             seed=5))])
balls["ball_planet_3"] = ball("#ff7a59", inner="#ffb199", outer="#c23b2a", line="#6e1f18",
                              pattern=pat("stripes", "#ffd0a0aa", scale=0.18, angle=8, density=0.3),
                              extra=[inner_layer(pattern=pat("craters", "#a8321f", scale=0.2, density=0.45,
                                                             seed=21))])

# Marbles: clear glass with a coloured swirl core.
def marble(glass, swirl, arms, core):
    return sprite(B, B, [
        L("circle", fill=rad(alpha(light(glass, 0.6), 0.9), alpha(glass, 0.95), [0.4, 0.36]),
          outline=outline(dark(glass, 0.55), OW)),
        L("circle", inset=0.11, fill=rad(alpha(core, 0.55), alpha(core, 0.0), [0.5, 0.5]),
          pattern=pat("swirl", swirl, scale=0.9, arms=arms, density=0.3)),
        L("circle", inset=OW, gloss={"strength": 1.0}),
    ])


balls["ball_marble_0"] = marble("#7fd8ff", "#ffffff", 2, "#2f7dff")
balls["ball_marble_1"] = marble("#8ef0a0", "#ffe14d", 3, "#1f9e50")
balls["ball_marble_2"] = marble("#ffc27a", "#e8342b", 1, "#ff7b00")
balls["ball_marble_3"] = marble("#c9a4ff", "#3ff0ff", 4, "#7a3df0")

# Rewards: gold and silver stars (10), gems (20), a galaxy and a diamond (30).
def star_ball(base, starc, line):
    return ball(base, inner=light(base, 0.55), outer=dark(base, 0.3), line=line,
                pattern=pat("rings", alpha("#ffffff", 0.18), scale=0.09, density=0.35),
                extra=[L("star", inset=0.17, arms=5, innerRadius=0.45, fill=rad("#ffffff", starc, [0.45, 0.4]),
                         outline=outline(line, 0.02), offset=[0, 0.02])], gloss=0.9)


balls["ball_reward10_0"] = star_ball(GOLD, "#ffe680", "#9a6400")
balls["ball_reward10_1"] = star_ball("#b9c6d6", "#e8f0ff", "#4a5870")


def gem_ball(base, line):
    # A faceted gem: an octagon cut into light and dark facets.
    oct_ = [(0.5 + 0.5 * math.cos(math.radians(22.5 + 45 * k)), 0.5 + 0.5 * math.sin(math.radians(22.5 + 45 * k)))
            for k in range(8)]
    layers = [L("circle", fill=rad(light(base, 0.3), dark(base, 0.45)), outline=outline(line, OW))]
    tableR = 0.26
    table = [(0.5 + tableR * math.cos(math.radians(22.5 + 45 * k)), 0.5 + tableR * math.sin(math.radians(22.5 + 45 * k)))
             for k in range(8)]
    for k in range(8):
        shade = [0.55, 0.35, 0.15, 0.0, -0.15, -0.3, -0.1, 0.3][k]
        c = light(base, shade) if shade >= 0 else dark(base, -shade)
        quad = [oct_[k], oct_[(k + 1) % 8], table[(k + 1) % 8], table[k]]
        layers.append(L("polygon", inset=0.075, points=pts(*quad), fill=flat(c)))
    layers.append(L("polygon", inset=0.075, points=pts(*table), fill=lin(light(base, 0.6), base, 60),
                    outline=outline(alpha("#ffffff", 0.6), 0.008)))
    layers.append(L("circle", inset=OW, gloss={"strength": 0.95}))
    return sprite(B, B, layers)


balls["ball_reward20_0"] = gem_ball("#ff2e63", "#7a0f2c")
balls["ball_reward20_1"] = gem_ball("#1fd67a", "#0c6b3a")
balls["ball_reward30_0"] = ball("#3a1f7a", inner="#7a4dd8", outer="#150a3a", line="#0d0628",
                                pattern=pat("dots", "#ffffffcc", scale=0.09, density=0.18),
                                extra=[inner_layer(pattern=pat("swirl", "#ff7ad966", scale=0.7, arms=2,
                                                               density=0.35)),
                                       L("star", inset=0.24, arms=4, innerRadius=0.35, fill=flat("#fff6b0"),
                                         rotation=15)], gloss=0.9)
balls["ball_reward30_1"] = ball("#9ef3ff", inner="#ffffff", outer="#3bbfe0", line="#1a6f8c",
                                pattern=pat("rings", "#ffffff88", scale=0.1, density=0.3),
                                extra=[L("star", inset=0.13, arms=8, innerRadius=0.55,
                                         fill=rad("#ffffff", "#b5f7ff"), outline=outline("#2aa6c8", 0.015),
                                         opacity=0.85)], gloss=1.0)

# ------------------------------------------------------------------ pins
P = 0.7
POW = 0.04


def hub():
    # The steel rivet where the bar meets the head: every head has one and no ball does, so a
    # head of any shape or colour reads as the end of a pin.
    return at(L("circle", fill=rad("#ffffff", "#8d97a8", [0.4, 0.35]), outline=outline("#2a2f3c", 0.025)),
              P / 2, P / 2, 0.13, 0.13, P, P)


def head(layers):
    return sprite(P, P, layers + [hub()])


def knob(c):
    # A pull ring: a thick coloured ring on a steel hub that the bar runs into. Hollow, so that
    # it never reads as one more ball; the board shows through its eye.
    return head([L("ring", inset=0.0, thickness=0.21, fill=flat(alpha(INK, 0.3))),
                 L("ring", inset=0.02, thickness=0.17, fill=lin(light(c, 0.3), dark(c, 0.3), 90),
                   outline=outline(dark(c, 0.62), 0.045)),
                 L("ring", inset=0.065, thickness=0.035, fill=flat(alpha("#ffffff", 0.4)))])


def shaped(shape, c, **kw):
    return head([L(shape, fill=rad(light(c, 0.55), dark(c, 0.15), [0.4, 0.36]), outline=outline(dark(c, 0.6), POW), **kw),
                 L(shape, inset=kw.get("inset", 0) + POW, gloss={"strength": 0.75},
                   **{k: v for k, v in kw.items() if k not in ("inset",)})])


pins = {}
pins["pinhead_0"] = knob("#ffbf1f")  # amber: no ball wears it
pins["pinhead_1"] = knob(BLUE)
pins["pinhead_2"] = knob(GREEN)
pins["pinhead_3"] = shaped("star", YELLOW, arms=5, innerRadius=0.5)
pins["pinhead_4"] = shaped("heart", PINK, inset=0.03)
gem = [(0.5, 0.02), (0.95, 0.35), (0.5, 0.98), (0.05, 0.35)]
pins["pinhead_5"] = head([L("polygon", points=pts(*gem), fill=lin(light(PURPLE, 0.5), dark(PURPLE, 0.2), 70),
                            outline=outline(dark(PURPLE, 0.6), POW)),
                          L("polygon", points=pts((0.5, 0.1), (0.82, 0.35), (0.5, 0.42), (0.18, 0.35)),
                            fill=flat(alpha("#ffffff", 0.45))),
                          L("polygon", points=pts((0.5, 0.42), (0.82, 0.37), (0.5, 0.88)), fill=flat(alpha(INK, 0.2)))])
pins["pinhead_6"] = head([L("ring", inset=0.04, thickness=0.13, fill=lin(light(ORANGE, 0.4), dark(ORANGE, 0.25), 90),
                            outline=outline(dark(ORANGE, 0.6), 0.03)),
                          L("ring", inset=0.07, thickness=0.07, gloss={"strength": 0.6})])
pins["pinhead_7"] = shaped("roundbox", TEAL, inset=0.06, radius=0.12)
pins["pinhead_8"] = shaped("star", GOLD, arms=6, innerRadius=0.62)
pins["pinhead_9"] = head([L("polygon", points=pts((0.5, 0.03), (0.97, 0.5), (0.5, 0.97), (0.03, 0.5)),
                            fill=rad("#e6fdff", "#35c9e8", [0.4, 0.35]), outline=outline("#16708a", POW)),
                          L("polygon", points=pts((0.5, 0.2), (0.8, 0.5), (0.5, 0.8), (0.2, 0.5)),
                            fill=flat(alpha("#ffffff", 0.35)), outline=outline(alpha("#ffffff", 0.7), 0.015))])
pins["pinhead_10"] = head(shaped("heart", "#e8283c", inset=0.03)["layers"][:-1] +
                          [L("heart", inset=0.03, outline=outline("#ffc93c", 0.05))])
pins["pinhead_11"] = head([L("ring", inset=0.03, thickness=0.16, fill=lin("#f4f7fb", "#8d99ab", 90),
                             outline=outline("#4a5568", 0.03), pattern=pat("dots", "#5b6b82", scale=0.1, density=0.35)),
                           L("ring", inset=0.2, thickness=0.05, fill=flat("#7fd0ff"), outline=outline("#2b6fa8", 0.015))])
pins["pinhead_12"] = head([L("star", arms=8, innerRadius=0.72, fill=rad("#ffe1f0", "#ff4fa3", [0.45, 0.4]),
                             outline=outline("#8a1f56", POW)),
                           L("circle", inset=0.22, fill=rad("#fff7b0", "#ffb300"), outline=outline("#a66a00", 0.02)),
                           L("star", arms=8, innerRadius=0.72, inset=POW, gloss={"strength": 0.6})])
# The bar is a solid steel rod: shaded across its thickness, with a dark edge so that it
# reads against both backdrops, and grip notches at each end. The vertical bar is its own
# picture, because stretching the horizontal one would run the shading along the rod.
def pin_bar(vertical):
    Lb, T = 6.0, 0.5
    W_, H_ = (T, Lb) if vertical else (Lb, T)
    across = 0 if vertical else 90
    layers = [L("roundbox", radius=0.16, fill=lin("#f4f7fb", "#5d6778", across), outline=outline("#262b38", 0.06))]

    def box(along, off, length, thick, layer):
        # along/off: the centre along the rod and across it, in world units.
        if vertical:
            return at(layer, off, along, thick, length, W_, H_)
        return at(layer, along, off, length, thick, W_, H_)

    layers.append(box(Lb / 2, 0.16, Lb - 0.5, 0.07, L("capsule", fill=flat(alpha("#ffffff", 0.7)))))
    layers.append(box(Lb / 2, 0.38, Lb - 0.4, 0.05, L("capsule", fill=flat(alpha(INK, 0.25)))))
    for end in (0.35, Lb - 0.35):
        for k in (-0.1, 0.1):
            layers.append(box(end + k, T / 2, 0.045, T - 0.14, L("rect", fill=flat(alpha("#262b38", 0.55)))))
    return sprite(W_, H_, layers)


# The flash round a pin head as it is pulled: a soft warm halo.
pins["pin_glow"] = sprite(1, 1, [L("circle", fill=rad(alpha("#fff3b0", 0.95), alpha("#ffc93c", 0.0)))])
pins["pin_bar"] = pin_bar(False)
pins["pin_bar_v"] = pin_bar(True)

# ------------------------------------------------------------------ board
board = {}
board["pipe_head"] = sprite(1.6, 0.6, [
    L("roundbox", radius=0.16, fill=lin("#ffffff", "#b9c0cc", 90), outline=outline("#6b7383", 0.05)),
    at(L("capsule", fill=flat(alpha("#ffffff", 0.8))), 0.8, 0.16, 1.3, 0.08, 1.6, 0.6),
    at(L("rect", fill=flat(alpha(INK, 0.12))), 0.8, 0.46, 1.45, 0.06, 1.6, 0.6),
])
# The cup is drawn at the size the boards place it (7.6 x 7.4, centred 3.7 below its top)
# so that its sides follow the funnel walls: from (+-3.6, 0.1) below the top down to
# (+-1.2, 7.1). The walls are drawn over its edges in the cup's rim colour.
cupW, cupH = 7.6, 7.4


def cup_pt(x, d):
    """x across from the cup's centre, d down from its top, as box fractions."""
    return (x + cupW / 2) / cupW, d / cupH


CUP_RIM = "#c2561a"
board["cup"] = sprite(cupW, cupH, [
    L("polygon", points=pts(cup_pt(-3.6, 0.1), cup_pt(3.6, 0.1), cup_pt(1.2, 7.1), cup_pt(-1.2, 7.1)),
      fill=lin("#ffe7a0", "#ff9440", 90),
      pattern=pat("stripes", alpha("#ffffff", 0.2), scale=0.9, angle=90, density=0.35)),
    # A darker inner band under the lip gives the cup depth.
    L("polygon", points=pts(cup_pt(-3.55, 0.1), cup_pt(3.55, 0.1), cup_pt(3.3, 1.0), cup_pt(-3.3, 1.0)),
      fill=lin(alpha("#a8430f", 0.55), alpha("#a8430f", 0.0), 90)),
    at(L("star", arms=5, innerRadius=0.45, fill=rad("#fffef2", "#ffe27a", [0.45, 0.4]), outline=outline(CUP_RIM, 0.08)),
       cupW / 2, 3.6, 2.5, 2.5, cupW, cupH),
    at(L("star", arms=5, innerRadius=0.45, gloss={"strength": 0.5}), cupW / 2, 3.6, 2.4, 2.4, cupW, cupH),
    # The lip: a rounded rim across the mouth, over the tops of the walls.
    at(L("roundbox", radius=0.25, fill=lin("#ffd27a", "#e8762a", 90), outline=outline("#7a2e08", 0.08)),
       cupW / 2, 0.28, cupW, 0.56, cupW, cupH),
    at(L("capsule", fill=flat(alpha("#ffffff", 0.65))), cupW / 2, 0.14, cupW - 0.6, 0.09, cupW, cupH),
])
board["wall_tile"] = sprite(1, 1, [
    L("roundbox", radius=0.12, fill=lin("#c9d1ee", "#9aa5cf", 90), outline=outline("#5e6896", 0.05),
      pattern=pat("dots", alpha("#ffffff", 0.18), scale=0.2, density=0.3)),
    at(L("capsule", fill=flat(alpha("#ffffff", 0.55))), 0.5, 0.13, 0.7, 0.06, 1, 1),
])
board["blocker"] = sprite(3, 0.4, [
    L("roundbox", radius=0.12, fill=flat("#ffd23f"), outline=outline("#5a4300", 0.04),
      pattern=pat("stripes", "#33303a", scale=0.4, angle=60, density=0.45)),
    at(L("capsule", fill=flat(alpha("#ffffff", 0.4))), 1.5, 0.1, 2.7, 0.05, 3, 0.4),
])
board["start_marker"] = sprite(1, 1, [
    L("circle", fill=rad("#b8f5c8", "#2ecc71"), outline=outline("#17733e", 0.05)),
    L("polygon", points=pts((0.35, 0.2), (0.65, 0.2), (0.65, 0.5), (0.8, 0.5), (0.5, 0.82), (0.2, 0.5), (0.35, 0.5)),
      fill=flat("#ffffff"), outline=outline("#17733e", 0.03)),
    L("circle", inset=0.05, gloss={"strength": 0.6}),
])

W, H = 21.6, 38.4


def cloud(cx, cy, s, c="#ffffff", op=0.9):
    parts = [(0, 0.15, 2.4, 0.9, "capsule"), (-0.55, -0.1, 1.1, 1.1, "circle"), (0.35, -0.25, 1.4, 1.4, "circle")]
    out = []
    for dx, dy, w, h, shape in parts:
        out.append(at(L(shape, fill=lin(c, mix(c, "#cfe6ff", 0.5), 90), opacity=op), cx + dx * s, cy + dy * s, w * s,
                      h * s, W, H))
    return out


day = [L("rect", fill=lin("#7ccfff", "#fff3dc", 90)),
       at(L("circle", fill=rad(alpha("#fff6c4", 0.9), alpha("#fff6c4", 0.0))), 17.0, 5.0, 9, 9, W, H),
       at(L("circle", fill=rad("#fff9d6", "#ffd45c"), outline=outline(alpha("#ffffff", 0.6), 0.15)), 17.0, 5.0, 3.2,
          3.2, W, H)]
for cx, cy, s in [(4.5, 4.0, 1.6), (12.0, 9.5, 1.2), (19.0, 14.0, 1.4), (3.0, 17.5, 1.1), (14.0, 22.0, 1.5),
                  (6.0, 27.5, 1.2), (18.0, 30.0, 1.0)]:
    day += cloud(cx, cy, s)
day += [at(L("circle", fill=lin("#bdf0c8", "#8fdca6", 90), opacity=0.55), 4, 41, 24, 12, W, H),
        at(L("circle", fill=lin("#c8f2d2", "#9ee3b3", 90), opacity=0.55), 19, 42, 22, 12, W, H)]
board["backdrop_day"] = sprite(W, H, day)

night = [L("rect", fill=lin("#101640", "#3f2f72", 90),
           pattern=pat("dots", alpha("#ffffff", 0.35), scale=1.9, density=0.035, angle=17)),
         L("rect", fill=flat("#00000000"), pattern=pat("dots", alpha("#ffffff", 0.2), scale=1.3, density=0.04, angle=-40)),
         at(L("circle", fill=rad(alpha("#fff4c2", 0.35), alpha("#fff4c2", 0.0))), 5.5, 6.0, 10, 10, W, H),
         at(L("circle", fill=rad("#fffbe8", "#f3dc9a", [0.4, 0.38]),
              pattern=pat("craters", alpha("#d9bf78", 0.7), scale=0.9, density=0.6, seed=2)), 5.5, 6.0, 3.6, 3.6, W, H)]
import random
rnd = random.Random(7)
for k in range(18):
    x, y = rnd.uniform(1, 20.6), rnd.uniform(1, 30)
    if math.hypot(x - 5.5, y - 6) < 4:
        continue
    s = rnd.uniform(0.5, 1.1)
    night.append(at(L("star", arms=4, innerRadius=0.3, fill=rad("#ffffff", "#ffe9a8"), rotation=rnd.uniform(0, 40)),
                    x, y, s, s, W, H))
for cx, cy, s in [(15.0, 12.0, 1.3), (4.0, 21.0, 1.1), (17.0, 26.0, 1.4)]:
    night += cloud(cx, cy, s, c="#6a5aa8", op=0.35)
night += [at(L("circle", fill=lin("#2c2460", "#241c4f", 90), opacity=0.8), 4, 41, 24, 12, W, H),
          at(L("circle", fill=lin("#352a6e", "#2a2058", 90), opacity=0.8), 19, 42, 22, 12, W, H)]
board["backdrop_night"] = sprite(W, H, night)
# A cloud of its own for the menu, where a few drift across the sky.
_puff = dict(fill=lin("#ffffff", "#dcecff", 90))
board["menu_cloud"] = sprite(3, 1.5, [
    at(L("capsule", **_puff), 1.5, 1.0, 2.9, 0.9, 3, 1.5),
    at(L("circle", **_puff), 1.05, 0.8, 1.2, 1.2, 3, 1.5),
    at(L("circle", **_puff), 1.85, 0.68, 1.4, 1.4, 3, 1.5),
])
board["menu_title_bg"] = sprite(10, 3, [
    at(L("roundbox", radius=0.9, fill=flat(alpha(INK, 0.25))), 5, 1.6, 9.6, 2.6, 10, 3),
    at(L("roundbox", radius=0.9, fill=lin("#ff8fb8", "#ff6a3d", 90), outline=outline("#8c2a3c", 0.1)), 5, 1.45, 9.6,
       2.6, 10, 3),
    at(L("roundbox", radius=0.7, fill=flat("#00000000"), outline=outline(alpha("#ffffff", 0.5), 0.06)), 5, 1.45, 9.0,
       2.0, 10, 3),
    at(L("capsule", fill=flat(alpha("#ffffff", 0.4))), 5, 0.6, 8.2, 0.35, 10, 3),
    at(L("star", arms=5, innerRadius=0.45, fill=flat("#ffe45c"), outline=outline("#9a5a00", 0.05)), 0.9, 0.6, 1.3, 1.3,
       10, 3),
    at(L("star", arms=5, innerRadius=0.45, fill=flat("#ffe45c"), outline=outline("#9a5a00", 0.05)), 9.1, 0.6, 1.3, 1.3,
       10, 3),
])

# ------------------------------------------------------------------ hazards
hz = {}
# Four steel teeth, one per collider tooth, with blood-red tips over a yellow and black
# warning base: danger told by shape and stripes as well as colour.
n = 4
spikes = []
for k in range(n):
    x0, x1 = k / n, (k + 1) / n
    xm = (x0 + x1) / 2
    spikes.append(L("polygon", size=[2.4, 0.8], points=pts((x0 + 0.005, 0.98), (xm, 0.03), (x1 - 0.005, 0.98)),
                    fill=lin("#f4f7fb", "#6d7789", 0), outline=outline("#1c2030", 0.04)))
    spikes.append(L("polygon", size=[2.4, 0.8], points=pts((xm - 0.045, 0.34), (xm, 0.03), (xm + 0.045, 0.34)),
                    fill=flat("#e0202a")))
    spikes.append(L("polygon", size=[2.4, 0.8], points=pts((xm, 0.1), (xm + 0.03, 0.85), (xm, 0.9)),
                    fill=flat(alpha("#ffffff", 0.5))))
spikes.append(L("rect", size=[2.4, 0.16], offset=[0, 0.4], fill=flat("#ffd23f"), outline=outline("#1c2030", 0.03),
                pattern=pat("stripes", "#1c2030", scale=0.22, angle=60, density=0.5)))
hz["spikes"] = sprite(2.4, 0.8, spikes)
hz["blade"] = sprite(1.6, 1.6, [
    L("star", arms=18, innerRadius=0.82, fill=rad("#f5f8fc", "#8893a6", [0.4, 0.4]), outline=outline("#3a4150", 0.04),
      rotation=5),
    L("ring", inset=0.38, thickness=0.12, fill=flat(alpha("#5d6678", 0.5))),
    L("circle", inset=0.6, fill=rad("#ff8a8a", "#c0262d"), outline=outline("#4a0d10", 0.04)),
    L("circle", inset=0.7, fill=flat("#3a4150")),
    L("circle", inset=0.06, gloss={"strength": 0.6}),
])


def teardrop(n=40):
    # A circle at the bottom joined by tangents to a tip at the top, in 0..1 box coordinates.
    cx, cy, r, tip = 0.5, 0.62, 0.37, 0.0
    d = cy - tip
    a = math.degrees(math.asin(r / d))  # tangent half-angle at the tip
    start, end = -90 + (90 - a), 270 - (90 - a)
    p = [(0.5, tip)]
    for k in range(n + 1):
        t = math.radians(start + (end - start) * k / n)
        p.append((cx + r * math.cos(t), cy + r * math.sin(t)))
    return pts(*p)


def drop(fill_, pattern, line):
    return sprite(0.5, 0.6, [
        L("polygon", points=teardrop(), fill=fill_, outline=outline(line, 0.025), pattern=pattern),
        at(L("circle", gloss={"strength": 0.8}), 0.25, 0.372, 0.36, 0.36, 0.5, 0.6),
    ])


lava_fill = rad("#fff07a", "#ff5a1f", [0.45, 0.62])
poison_fill = rad("#d6ff8a", "#35a83c", [0.45, 0.62])
hz["lava_drop"] = drop(lava_fill, pat("cracks", "#fff6b8", scale=0.14, density=0.35, seed=4), "#8a1e00")
hz["poison_drop"] = drop(poison_fill, pat("bubbles", "#f2ffe0", scale=0.13, density=0.75, seed=9), "#15551c")
hz["acid_drum"] = sprite(1.2, 1.6, [
    L("roundbox", radius=0.14, fill=lin("#5fd06a", "#2a7d36", 0), outline=outline("#123d18", 0.05)),
    at(L("rect", fill=flat("#ffd23f"), pattern=pat("stripes", "#2a2630", scale=0.24, angle=45, density=0.5),
         outline=outline("#123d18", 0.03)), 0.6, 0.8, 1.15, 0.42, 1.2, 1.6),
    at(L("capsule", fill=flat(alpha(INK, 0.35))), 0.6, 0.22, 1.1, 0.06, 1.2, 1.6),
    at(L("capsule", fill=flat(alpha(INK, 0.35))), 0.6, 1.38, 1.1, 0.06, 1.2, 1.6),
    at(L("capsule", fill=flat(alpha("#ffffff", 0.45))), 0.25, 0.8, 0.08, 1.2, 1.2, 1.6),
    at(L("ring", thickness=0.05, fill=flat("#ffffff")), 0.6, 0.8, 0.3, 0.3, 1.2, 1.6),
])
# The cord and its spark are drawn by the bomb's fuse (they burn down once it is lit).
hz["bomb"] = sprite(1, 1, [
    at(L("roundbox", radius=0.03, rotation=-45, fill=lin("#6b7280", "#2f343d", 0), outline=outline("#111111", 0.02)), 0.6,
       0.34, 0.2, 0.14, 1, 1),
    at(L("circle", fill=rad("#5a5f6e", "#141620", [0.36, 0.34]), outline=outline("#05060a", 0.035)), 0.44, 0.58, 0.8,
       0.8, 1, 1),
    # A cool rim light, so that the dark ball keeps its round edge on dark and night backdrops.
    at(L("ring", thickness=0.07, fill=flat(alpha("#a9b6d6", 0.55))), 0.44, 0.58, 0.75, 0.75, 1, 1),
    at(L("circle", gloss={"strength": 0.85}), 0.44, 0.58, 0.74, 0.74, 1, 1),
])
hz["fuse_spark"] = sprite(0.6, 0.6, [
    L("circle", fill=rad(alpha("#ffd45c", 0.75), alpha("#ff7a1f", 0.0))),
    L("star", arms=8, innerRadius=0.35, inset=0.1, fill=rad("#ffffff", "#ffb02e"), rotation=10),
    L("star", arms=4, innerRadius=0.3, inset=0.2, rotation=30, fill=flat("#fffbe8")),
])
hz["explosion"] = sprite(2, 2, [
    L("star", arms=12, innerRadius=0.62, fill=rad("#ffe066", "#ff5a1f"), outline=outline("#b8321a", 0.05)),
    L("star", arms=10, innerRadius=0.6, inset=0.3, rotation=18, fill=rad("#ffffff", "#ffc233")),
    L("circle", inset=0.68, fill=rad("#ffffff", "#fff3b0")),
])
hz["ice_tile"] = sprite(1, 1, [
    L("roundbox", radius=0.1, fill=lin("#f0fdff", "#9fe6f6", 100), outline=outline("#5bb8d4", 0.045),
      pattern=pat("cracks", alpha("#ffffff", 0.9), scale=0.42, density=0.12, seed=6)),
    at(L("polygon", points=pts((0, 0), (1, 0), (0, 1)), fill=flat(alpha("#ffffff", 0.4))), 0.3, 0.3, 0.45, 0.45, 1, 1),
    at(L("capsule", rotation=-45, fill=flat(alpha("#ffffff", 0.9))), 0.72, 0.25, 0.3, 0.05, 1, 1),
])
hz["ice_shard"] = sprite(0.4, 0.6, [
    L("polygon", points=pts((0.5, 0), (0.95, 0.35), (0.6, 1), (0.1, 0.7), (0.08, 0.3)),
      fill=lin("#ffffff", "#8fdff2", 60), outline=outline("#4aa8c8", 0.025)),
    L("polygon", points=pts((0.5, 0.05), (0.6, 0.95), (0.42, 0.4)), fill=flat(alpha("#ffffff", 0.7))),
])


def portal(c1, c2, line):
    return sprite(1.4, 1.4, [
        L("circle", fill=rad(alpha(c2, 0.25), alpha(c1, 0.0)), scale=1.0),
        L("circle", inset=0.1, fill=rad("#ffffff", c2), pattern=pat("swirl", alpha(c1, 0.85), scale=0.9, arms=3,
                                                                    density=0.45)),
        L("ring", inset=0.06, thickness=0.16, fill=lin(light(c1, 0.4), dark(c1, 0.2), 90), outline=outline(line, 0.03)),
        L("ring", inset=0.09, thickness=0.06, gloss={"strength": 0.7}),
    ])


hz["portal_in"] = portal("#3d7dff", "#9fd8ff", "#163a8a")
hz["portal_out"] = portal("#ff8a1f", "#ffd69a", "#8a3a00")
hz["heart"] = sprite(1, 1, [
    L("heart", inset=0.04, fill=flat(alpha("#ffe3ea", 0.55)), outline=outline("#c2183a", 0.06)),
    L("heart", inset=0.04, gloss={"strength": 0.5}),
])
hz["heart_fill"] = sprite(1, 1, [
    L("heart", inset=0.04, fill=rad("#ff8aa0", "#e8193c", [0.4, 0.35])),
])
hz["heart_mask"] = sprite(1, 1, [L("heart", inset=0.04, fill=flat("#ffffff"))])
# Lighter than the boards' wood and darkly edged: a rope along a post must still read as the rope.
hz["rope_link"] = sprite(0.4, 0.18, [
    L("capsule", fill=lin("#f6dfae", "#c08a4a", 90), outline=outline("#3f2a0e", 0.028),
      pattern=pat("stripes", alpha("#7a5428", 0.6), scale=0.07, angle=60, density=0.35)),
])
hz["rope_hook"] = sprite(0.5, 0.6, [
    at(L("ring", thickness=0.07, fill=lin("#eef2f7", "#7f8a9d", 90), outline=outline("#3a4150", 0.02)), 0.25, 0.2, 0.36,
       0.36, 0.5, 0.6),
    at(L("roundbox", radius=0.04, fill=lin("#eef2f7", "#7f8a9d", 0), outline=outline("#3a4150", 0.025)), 0.25, 0.48,
       0.4, 0.2, 0.5, 0.6),
])
hz["weight"] = sprite(1, 1.1, [
    at(L("ring", thickness=0.12, fill=lin("#6b7280", "#2b2f38", 90), outline=outline("#111318", 0.03)), 0.5, 0.3, 0.6,
       0.55, 1, 1.1),
    at(L("circle", fill=rad("#7b8292", "#262a33", [0.38, 0.32]), outline=outline("#111318", 0.04)), 0.5, 0.7, 0.8, 0.76,
       1, 1.1),
    at(L("roundbox", radius=0.04, fill=flat("#ffd23f"), outline=outline("#5a4300", 0.02)), 0.5, 0.74, 0.4, 0.18, 1,
       1.1),
    at(L("circle", gloss={"strength": 0.6}), 0.5, 0.7, 0.72, 0.7, 1, 1.1),
])
hz["confetti_0"] = sprite(0.2, 0.3, [L("roundbox", radius=0.02, fill=lin("#ff8fc4", "#ff3d8a", 90))])
hz["confetti_1"] = sprite(0.3, 0.3, [L("star", arms=5, innerRadius=0.45, fill=lin("#fff3a0", "#ffbf1f", 90))])
hz["confetti_2"] = sprite(0.24, 0.24, [L("circle", fill=rad("#b8e8ff", "#2f8cff"))])
hz["confetti_3"] = sprite(0.3, 0.26, [L("polygon", points=pts((0.5, 0), (1, 1), (0, 1)), fill=lin("#c6f7a0", "#2ecc71", 90))])
hz["death_poison"] = sprite(0.8, 0.8, [
    L("star", arms=9, innerRadius=0.62, rotation=8, fill=rad("#d6ff8a", "#35a83c"), outline=outline("#15551c", 0.03),
      pattern=pat("bubbles", "#f2ffe0", scale=0.14, density=0.75, seed=9)),
    at(L("circle", fill=flat("#7ed957"), outline=outline("#15551c", 0.02)), 0.68, 0.12, 0.12, 0.12, 0.8, 0.8),
    at(L("circle", fill=flat("#7ed957"), outline=outline("#15551c", 0.02)), 0.1, 0.7, 0.09, 0.09, 0.8, 0.8),
])
hz["death_lava"] = sprite(0.8, 0.8, [
    L("star", arms=9, innerRadius=0.62, rotation=-6, fill=rad("#fff07a", "#ff5a1f"), outline=outline("#8a1e00", 0.03),
      pattern=pat("cracks", "#fff6b8", scale=0.16, density=0.35, seed=4)),
    at(L("circle", fill=flat("#ffb347"), outline=outline("#8a1e00", 0.02)), 0.7, 0.14, 0.12, 0.12, 0.8, 0.8),
    at(L("circle", fill=flat("#ffb347"), outline=outline("#8a1e00", 0.02)), 0.12, 0.68, 0.09, 0.09, 0.8, 0.8),
])
# A ball burst on spikes or a blade: a bold warm pop with a dark edge, clear on any sky.
hz["death_burst"] = sprite(0.8, 0.8, [
    L("star", arms=10, innerRadius=0.5, rotation=9, fill=rad("#fff3b0", "#ff5a3c"), outline=outline("#7a1a10", 0.035)),
    L("star", arms=8, innerRadius=0.4, inset=0.2, fill=rad("#ffffff", "#ffd54a")),
    L("circle", inset=0.36, fill=flat("#ffffff")),
])

# ------------------------------------------------------------------ ui
ui = {}
ui["ui_panel"] = sprite(9, 12, [
    at(L("roundbox", radius=0.7, fill=flat(alpha(INK, 0.25))), 4.5, 6.12, 8.7, 11.7, 9, 12),
    at(L("roundbox", radius=0.7, fill=lin("#ffffff", "#e8efff", 90), outline=outline("#9fb0dc", 0.14)), 4.5, 5.95,
       8.7, 11.7, 9, 12),
    at(L("roundbox", radius=0.5, fill=lin("#7aa7ff", "#4f7df0", 90), outline=outline("#2f4fb0", 0.1)), 4.5, 1.05, 7.9,
       1.5, 9, 12),
    at(L("capsule", fill=flat(alpha("#ffffff", 0.35))), 4.5, 0.62, 7.2, 0.22, 9, 12),
])


# A card without a header, and the header ribbons that sit on it at one height on every panel.
ui["ui_card"] = sprite(9, 12, [
    at(L("roundbox", radius=0.7, fill=flat(alpha(INK, 0.25))), 4.5, 6.12, 8.7, 11.7, 9, 12),
    at(L("roundbox", radius=0.7, fill=lin("#ffffff", "#e8efff", 90), outline=outline("#9fb0dc", 0.14)), 4.5, 5.95,
       8.7, 11.7, 9, 12),
])


def ribbon(top, bottom, line):
    return sprite(6, 1.2, [
        at(L("roundbox", radius=0.45, fill=flat(dark(bottom, 0.5))), 3, 0.66, 5.9, 1.06, 6, 1.2),
        at(L("roundbox", radius=0.45, fill=lin(top, bottom, 90), outline=outline(line, 0.07)), 3, 0.57, 5.9, 1.06, 6,
           1.2),
        at(L("capsule", fill=flat(alpha("#ffffff", 0.35))), 3, 0.3, 5.2, 0.16, 6, 1.2),
    ])


ui["ui_ribbon"] = ribbon("#7aa7ff", "#4f7df0", "#2f4fb0")
ui["ui_ribbon_red"] = ribbon("#f27d72", "#c8453f", "#7d2424")


def button(c, line):
    return sprite(3, 1.1, [
        at(L("roundbox", radius=0.42, fill=flat(dark(c, 0.55))), 1.5, 0.6, 2.94, 1.0, 3, 1.1),
        at(L("roundbox", radius=0.42, fill=lin(light(c, 0.35), c, 90), outline=outline(line, 0.06)), 1.5, 0.5, 2.94,
           0.98, 3, 1.1),
        at(L("capsule", fill=flat(alpha("#ffffff", 0.45))), 1.5, 0.25, 2.3, 0.18, 3, 1.1),
    ])


ui["ui_button_green"] = button("#3fcf6b", "#16703a")
ui["ui_button_blue"] = button("#3d8bff", "#1c4aa8")
ui["ui_button_red"] = button("#ff5a5f", "#a3262b")
ui["ui_button_yellow"] = button("#ffcc33", "#a06a00")
ui["ui_round_button"] = sprite(1, 1, [
    at(L("circle", fill=flat("#c5cbe0")), 0.5, 0.53, 0.96, 0.94, 1, 1),
    at(L("circle", fill=lin("#ffffff", "#dfe5f5", 90), outline=outline("#7c88ad", 0.05)), 0.5, 0.48, 0.96, 0.94, 1, 1),
    at(L("capsule", fill=flat(alpha("#ffffff", 0.8))), 0.5, 0.2, 0.5, 0.1, 1, 1),
])

GLYPH = "#ffffff"
SHADOW = alpha("#1d2340", 0.35)


def icon(glyphs, size=1.0):
    """White glyph layers with a soft drop shadow, so they read on any button."""
    layers = []
    for g in glyphs:
        s = copy.deepcopy(g)
        if "fill" in s:
            s["fill"] = flat(SHADOW)
        s.pop("outline", None)
        s.pop("gloss", None)
        s.pop("pattern", None)
        if "fill" not in s:
            continue
        off = s.get("offset", [0, 0])
        s["offset"] = [off[0], round(off[1] + 0.04 / size, 4)]
        layers.append(s)
    return sprite(size, size, layers + glyphs)


def g(shape, color=GLYPH, **kw):
    return L(shape, fill=flat(color), **kw)


def ib(layer, cx, cy, w, h):  # icon box placement in 0..1 icon units
    return at(layer, cx, cy, w, h, 1, 1)


ui["icon_play"] = icon([g("polygon", points=pts((0.3, 0.18), (0.82, 0.5), (0.3, 0.82)))])
ui["icon_pause"] = icon([ib(g("roundbox", radius=0.05), 0.35, 0.5, 0.18, 0.62),
                         ib(g("roundbox", radius=0.05), 0.65, 0.5, 0.18, 0.62)])
ui["icon_home"] = icon([g("polygon", points=pts((0.5, 0.12), (0.9, 0.5), (0.78, 0.5), (0.78, 0.86), (0.58, 0.86),
                                              (0.58, 0.64), (0.42, 0.64), (0.42, 0.86), (0.22, 0.86), (0.22, 0.5),
                                              (0.1, 0.5)))])
# A counter-clockwise arrow: the arc leaves a gap at the top, the head sits at its right end.
_a = math.radians(-45)
_end = (0.5 + 0.275 * math.cos(_a), 0.5 + 0.275 * math.sin(_a))
_dir = (math.sin(_a), -math.cos(_a))
_nrm = (math.cos(_a), math.sin(_a))
ui["icon_restart"] = icon([g("polygon", points=arc(0.34, 0.21, -40, 235)),
                           g("polygon", points=pts((_end[0] + _dir[0] * 0.22, _end[1] + _dir[1] * 0.22),
                                                   (_end[0] + _nrm[0] * 0.15 - _dir[0] * 0.03,
                                                    _end[1] + _nrm[1] * 0.15 - _dir[1] * 0.03),
                                                   (_end[0] - _nrm[0] * 0.15 - _dir[0] * 0.03,
                                                    _end[1] - _nrm[1] * 0.15 - _dir[1] * 0.03)))])
ui["icon_next"] = icon([g("polygon", points=pts((0.14, 0.4), (0.52, 0.4), (0.52, 0.2), (0.88, 0.5), (0.52, 0.8),
                                              (0.52, 0.6), (0.14, 0.6)))])
ui["icon_shop"] = icon([g("polygon", points=arc(0.2, 0.12, 180, 360, cy=0.42)),
                        ib(g("roundbox", radius=0.08), 0.5, 0.62, 0.66, 0.46)])
gear = [L("ring", inset=0.2, thickness=0.17, fill=flat(GLYPH))]
for k in range(8):
    a = math.radians(45 * k)
    gear.append(ib(g("roundbox", radius=0.025, rotation=45 * k + 90), 0.5 + 0.31 * math.cos(a), 0.5 + 0.31 * math.sin(a),
                   0.16, 0.17))
ui["icon_settings"] = icon(gear)
speaker = [g("polygon", points=pts((0.1, 0.38), (0.26, 0.38), (0.46, 0.18), (0.46, 0.82), (0.26, 0.62), (0.1, 0.62)))]
ui["icon_sound_on"] = icon(speaker + [g("polygon", points=arc(0.16, 0.09, -45, 45, cx=0.5)),
                                      g("polygon", points=arc(0.3, 0.23, -45, 45, cx=0.5))])
cross = [ib(g("roundbox", radius=0.03, rotation=45), 0.74, 0.5, 0.38, 0.09),
         ib(g("roundbox", radius=0.03, rotation=-45), 0.74, 0.5, 0.38, 0.09)]
ui["icon_sound_off"] = icon(speaker + cross)
note = [ib(g("circle"), 0.34, 0.74, 0.26, 0.2), ib(g("rect"), 0.44, 0.44, 0.07, 0.6),
        g("polygon", points=pts((0.405, 0.14), (0.74, 0.24), (0.74, 0.38), (0.475, 0.3)))]
ui["icon_music_on"] = icon(note)
ui["icon_music_off"] = icon(note + [ib(g("roundbox", radius=0.03, rotation=45, color="#ff5a5f"), 0.5, 0.5, 0.92, 0.1)])
ui["icon_video"] = sprite(1, 1, [
    ib(L("roundbox", radius=0.1, fill=lin("#ff7a59", "#e8364a", 90), outline=outline("#7a1020", 0.04)), 0.44, 0.5, 0.7,
       0.56),
    g("polygon", points=pts((0.78, 0.5), (0.96, 0.32), (0.96, 0.68)), color="#e8364a"),
    g("polygon", points=pts((0.35, 0.36), (0.58, 0.5), (0.35, 0.64))),
    ib(L("capsule", fill=flat(alpha("#ffffff", 0.4))), 0.42, 0.3, 0.5, 0.06),
])
ui["icon_coin"] = sprite(1, 1, [
    L("circle", inset=0.04, fill=rad("#fff2a6", "#f0a800", [0.4, 0.35]), outline=outline("#8a5a00", 0.05)),
    L("ring", inset=0.16, thickness=0.05, fill=flat(alpha("#b87900", 0.6))),
    L("star", inset=0.3, arms=5, innerRadius=0.45, fill=flat("#ffe066"), outline=outline("#b87900", 0.03)),
    L("circle", inset=0.09, gloss={"strength": 0.8}),
])
ui["icon_lock"] = sprite(1, 1, [
    L("polygon", points=arc(0.24, 0.15, 180, 360, cy=0.44), fill=lin("#eef2f7", "#8d99ab", 90),
      outline=outline("#3a4150", 0.03)),
    ib(L("roundbox", radius=0.08, fill=lin("#ffe27a", "#e8a400", 90), outline=outline("#7a5000", 0.04)), 0.5, 0.66, 0.66,
       0.48),
    ib(L("capsule", fill=flat("#7a5000")), 0.5, 0.68, 0.08, 0.18),
    ib(L("capsule", fill=flat(alpha("#ffffff", 0.5))), 0.5, 0.48, 0.5, 0.05),
])
ui["icon_check"] = icon([g("polygon", points=pts((0.12, 0.52), (0.26, 0.38), (0.42, 0.54), (0.76, 0.18), (0.9, 0.32),
                                               (0.42, 0.82)))])
ui["icon_close"] = icon([ib(g("roundbox", radius=0.05, rotation=45), 0.5, 0.5, 0.84, 0.18),
                         ib(g("roundbox", radius=0.05, rotation=-45), 0.5, 0.5, 0.84, 0.18)])
ui["icon_privacy"] = icon([g("polygon", points=pts((0.5, 0.08), (0.86, 0.2), (0.82, 0.55), (0.5, 0.92), (0.18, 0.55),
                                                 (0.14, 0.2))),
                           g("polygon", color="#3d8bff",
                             points=pts((0.3, 0.5), (0.38, 0.42), (0.47, 0.52), (0.65, 0.32), (0.73, 0.4), (0.47, 0.68)))])
ui["ui_bar_bg"] = sprite(8, 0.6, [
    L("capsule", fill=lin("#2b3160", "#434a86", 90), outline=outline("#1a1d3a", 0.06)),
    at(L("capsule", fill=flat(alpha(INK, 0.35))), 4, 0.2, 7.5, 0.1, 8, 0.6),
])
ui["ui_bar_fill"] = sprite(8, 0.6, [
    L("capsule", fill=lin("#9af07a", "#2fbf4f", 90), outline=outline("#16703a", 0.06),
      pattern=pat("stripes", alpha("#ffffff", 0.18), scale=0.5, angle=60, density=0.45)),
    at(L("capsule", fill=flat(alpha("#ffffff", 0.55))), 4, 0.17, 7.3, 0.09, 8, 0.6),
])
ui["ui_marker"] = sprite(0.6, 0.6, [
    L("circle", fill=rad("#ffffff", "#e0e6f5"), outline=outline("#2fbf4f", 0.08)),
    L("circle", inset=0.19, fill=flat("#2fbf4f")),
])
KW, KH = 3, 4
steel = lin("#f2f5fa", "#9aa6b8", 0)
knight = [
    # plume, sword, body, shield, helmet, visor and a friendly face
    at(L("capsule", rotation=-20, fill=lin("#ff7a8a", "#e8364a", 0), outline=outline("#7a1020", 0.05)), 1.72, 0.58,
       0.5, 0.95, KW, KH),
    at(L("roundbox", radius=0.05, fill=steel, outline=outline("#3a4150", 0.05)), 2.55, 2.2, 0.18, 1.6, KW, KH),
    at(L("roundbox", radius=0.06, fill=flat("#ffc93c"), outline=outline("#7a5000", 0.05)), 2.55, 3.0, 0.6, 0.16, KW,
       KH),
    at(L("roundbox", radius=0.4, fill=lin("#5a9bff", "#2f5fd0", 90), outline=outline("#1a2f6e", 0.07)), 1.5, 3.05, 1.8,
       1.6, KW, KH),
    at(L("capsule", fill=flat("#5a6274"), outline=outline("#23264a", 0.05)), 1.05, 3.85, 0.55, 0.3, KW, KH),
    at(L("capsule", fill=flat("#5a6274"), outline=outline("#23264a", 0.05)), 1.95, 3.85, 0.55, 0.3, KW, KH),
    at(L("polygon", points=pts((0, 0), (1, 0), (1, 0.5), (0.5, 1), (0, 0.5)), fill=lin("#ffe27a", "#e8a400", 90),
         outline=outline("#7a5000", 0.06)), 0.72, 3.0, 0.9, 1.1, KW, KH),
    at(L("polygon", points=pts((0.42, 0.1), (0.58, 0.1), (0.58, 0.35), (0.85, 0.35), (0.85, 0.5), (0.58, 0.5),
                               (0.58, 0.85), (0.42, 0.85), (0.42, 0.5), (0.15, 0.5), (0.15, 0.35), (0.42, 0.35)),
         fill=flat("#e8364a")), 0.72, 2.95, 0.7, 0.8, KW, KH),
    at(L("roundbox", radius=0.7, fill=rad("#ffffff", "#aab4c6", [0.4, 0.35]), outline=outline("#3a4150", 0.07)), 1.5,
       1.45, 1.9, 1.7, KW, KH),
    at(L("roundbox", radius=0.32, fill=flat("#ffd9b8"), outline=outline("#3a4150", 0.05)), 1.5, 1.6, 1.3, 0.72, KW, KH),
    at(L("circle", fill=flat("#23264a")), 1.22, 1.55, 0.16, 0.2, KW, KH),
    at(L("circle", fill=flat("#23264a")), 1.78, 1.55, 0.16, 0.2, KW, KH),
    at(L("circle", fill=flat(alpha("#ff8a9a", 0.7))), 1.05, 1.78, 0.2, 0.12, KW, KH),
    at(L("circle", fill=flat(alpha("#ff8a9a", 0.7))), 1.95, 1.78, 0.2, 0.12, KW, KH),
    at(L("polygon", points=arc(0.5, 0.25, 20, 160, cy=0.0), fill=flat("#23264a")), 1.5, 1.74, 0.36, 0.2, KW, KH),
    at(L("rect", fill=lin("#dfe5ef", "#9aa6b8", 90), outline=outline("#3a4150", 0.04)), 1.5, 1.17, 1.4, 0.16, KW, KH),
    at(L("roundbox", radius=0.7, gloss={"strength": 0.5}), 1.5, 1.45, 1.8, 1.6, KW, KH),
]
ui["ui_knight"] = sprite(KW, KH, knight)
# The same knight after a loss: the smile turned down, brows raised in the middle, a tear, and
# the plume drooping.
sad = list(knight)
sad[0] = at(L("capsule", rotation=35, fill=lin("#ff7a8a", "#e8364a", 0), outline=outline("#7a1020", 0.05)), 1.95,
            0.75, 0.45, 0.9, KW, KH)
sad[-3] = at(L("polygon", points=arc(0.5, 0.25, 200, 340, cy=1.0), fill=flat("#23264a")), 1.5, 1.86, 0.36, 0.2, KW,
             KH)
sad[-4:-4] = [
    at(L("capsule", rotation=-18, fill=flat("#23264a")), 1.22, 1.36, 0.26, 0.06, KW, KH),
    at(L("capsule", rotation=18, fill=flat("#23264a")), 1.78, 1.36, 0.26, 0.06, KW, KH),
    at(L("circle", fill=rad("#ffffff", "#5ab8ff", [0.4, 0.3]), outline=outline("#2f6bb0", 0.02)), 1.14, 1.78, 0.12,
       0.17, KW, KH),
]
ui["ui_knight_sad"] = sprite(KW, KH, sad)
ui["ui_star"] = sprite(1, 1, [
    L("star", inset=0.03, arms=5, innerRadius=0.48, fill=rad("#fff6b0", "#ffb800", [0.45, 0.4]),
      outline=outline("#9a5a00", 0.05)),
    L("star", inset=0.03 + 0.05, arms=5, innerRadius=0.48, gloss={"strength": 0.7}),
])
# Where a result star lands: a soft sunken socket in the card's ink, empty until it is stamped.
ui["ui_star_slot"] = sprite(1, 1, [
    L("star", inset=0.03, arms=5, innerRadius=0.48, fill=rad("#c9d1e4", "#e4e9f3", [0.5, 0.35]),
      outline=outline("#b3bdd6", 0.05)),
])
# Behind the complete panel's stars: a warm glow and twelve rays fading out, turned slowly.
def rays(n=12, half=7.5):
    out = [L("circle", inset=0.18, fill=rad(alpha("#fff6c8", 0.9), alpha("#ffd54a", 0)))]
    for k in range(n):
        a0, a1 = math.radians(360 * k / n - half), math.radians(360 * k / n + half)
        out.append(L("polygon", points=pts((0.5, 0.5), (0.5 + 0.5 * math.cos(a0), 0.5 + 0.5 * math.sin(a0)),
                                           (0.5 + 0.5 * math.cos(a1), 0.5 + 0.5 * math.sin(a1))),
                     fill=rad(alpha("#fff2a8", 0.85), alpha("#ffc93c", 0), [0.5, 0.5])))
    return out


ui["ui_rays"] = sprite(1, 1, rays())
# The failed panel's star: dull, split by a jagged crack, its halves a little apart.
# The crack runs from the top tip down to the notch between the lower arms (0.73 down), inside
# the star; past the notch it would hang below the star as a stray line.
crack = pts((0.5, 0.06), (0.44, 0.3), (0.56, 0.42), (0.45, 0.58), (0.5, 0.725))
ui["ui_star_cracked"] = sprite(1, 1, [
    L("star", inset=0.03, arms=5, innerRadius=0.48, fill=rad("#d9dce6", "#8a90a3", [0.45, 0.4]),
      outline=outline("#4a5064", 0.05)),
    L("polygon", points=crack + pts((0.53, 0.72), (0.5, 0.58), (0.61, 0.42), (0.49, 0.3), (0.54, 0.06)),
      fill=flat("#4a5064")),
    L("star", inset=0.03 + 0.05, arms=5, innerRadius=0.48, gloss={"strength": 0.35}),
])
ui["ui_shop_slot"] = sprite(2, 2, [
    at(L("roundbox", radius=0.3, fill=flat(alpha(INK, 0.2))), 1, 1.04, 1.92, 1.92, 2, 2),
    at(L("roundbox", radius=0.3, fill=lin("#ffffff", "#e3e9f8", 90), outline=outline("#a7b3d6", 0.07)), 1, 0.98, 1.92,
       1.92, 2, 2),
])
ui["ui_selected"] = sprite(2, 2, [
    L("roundbox", radius=0.32, outline=outline("#2fbf4f", 0.12)),
    L("roundbox", inset=0.12, radius=0.22, outline=outline(alpha("#ffffff", 0.8), 0.04)),
    at(L("circle", fill=flat("#2fbf4f"), outline=outline("#ffffff", 0.05)), 1.72, 0.28, 0.46, 0.46, 2, 2),
    at(L("polygon", points=pts((0.12, 0.52), (0.26, 0.38), (0.42, 0.54), (0.76, 0.18), (0.9, 0.32), (0.42, 0.82)),
         fill=flat("#ffffff")), 1.72, 0.28, 0.3, 0.3, 2, 2),
])

# Where an attempt failed: a red ring in a white edge over a red glow, so it reads on any board.
_clear = flat(alpha("#ffffff", 0))
ui["fail_mark"] = sprite(1, 1, [
    L("circle", inset=0.0, fill=rad(alpha("#ff3b30", 0.05), alpha("#ff3b30", 0.5), [0.5, 0.5])),
    L("circle", inset=0.1, fill=_clear, outline=outline("#ffffff", 0.1)),
    L("circle", inset=0.12, fill=_clear, outline=outline("#e0221a", 0.06)),
])
# The first-play hand: a finger pointing down at a pin, skin with a dark outline so it reads on any board.
_skin = dict(fill=lin("#ffe2c4", "#f4b98c", 90), outline=outline("#5a3422", 0.035))
# A white rim round it keeps it apart from wooden posts and the balls; the curled fingers and
# knuckles make it a hand rather than a block with a stick.
_halo = dict(fill=flat("#ffffff"))
ui["hand_pointer"] = sprite(1, 1, [
    at(L("capsule", fill=flat(alpha("#1d2340", 0.3))), 0.54, 0.7, 0.2, 0.56, 1, 1),
    at(L("roundbox", radius=0.15, **_halo), 0.5, 0.3, 0.64, 0.52, 1, 1),
    at(L("capsule", **_halo), 0.5, 0.66, 0.26, 0.66, 1, 1),
    at(L("capsule", **_halo), 0.28, 0.36, 0.24, 0.42, 1, 1),
    at(L("roundbox", radius=0.12, **_skin), 0.5, 0.3, 0.56, 0.44, 1, 1),
    at(L("capsule", **_skin), 0.62, 0.5, 0.14, 0.16, 1, 1),
    at(L("capsule", **_skin), 0.72, 0.46, 0.13, 0.16, 1, 1),
    at(L("capsule", fill=flat(alpha("#b5704a", 0.55))), 0.5, 0.14, 0.36, 0.035, 1, 1),
    at(L("capsule", **_skin), 0.5, 0.66, 0.18, 0.6, 1, 1),
    at(L("capsule", **_skin), 0.29, 0.36, 0.16, 0.34, 1, 1),
    at(L("capsule", fill=flat(alpha("#ffffff", 0.6))), 0.5, 0.86, 0.1, 0.1, 1, 1),
])
# The first-play tap: a ring that grows out from the pin's head and fades.
ui["tap_ripple"] = sprite(1, 1, [
    L("circle", inset=0.06, fill=_clear, outline=outline(alpha("#ffffff", 0.95), 0.09)),
    L("circle", inset=0.13, fill=_clear, outline=outline(alpha("#ffc93c", 0.9), 0.05)),
])

# ------------------------------------------------------------------ board themes
# One opaque backdrop per theme and time of day, composed from a sky and white scenery parts
# (a far silhouette, a sun, moon or planet, scattered clouds, stars or bubbles) tinted by the
# theme. Opaque and whole, it is drawn as one scaled copy, as cheap as a plain sky.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "content_gen"))
from themes import THEMES, SCATTER  # noqa: E402
th = {}
part = {}
FW, FH = W, 7.0
SIL = lin("#ffffff", "#d4d8e4", 90)
part["far_hills"] = sprite(FW, FH, [
    at(L("circle", fill=lin("#e8ecf4", "#c8ccd8", 90)), 16, FH * 0.8, 18, FH * 1.0, FW, FH),
    at(L("circle", fill=SIL), 4, FH * 0.85, 22, FH * 1.1, FW, FH),
    at(L("circle", fill=lin("#f4f6fa", "#dde0ea", 90)), 14, FH * 1.05, 20, FH * 0.9, FW, FH)])
part["far_dunes"] = sprite(FW, FH, [
    L("polygon", points=pts(*([(0, 1), (0, 0.5)] + [(x / 20, 0.5 - 0.18 * math.sin(x / 20 * math.pi * 1.5)) for x in range(21)] + [(1, 1)])),
      fill=lin("#e8ecf4", "#c8ccd8", 90)),
    L("polygon", points=pts(*([(0, 1), (0, 0.75)] + [(x / 20, 0.72 - 0.12 * math.sin(x / 20 * math.pi * 2.2 + 1)) for x in range(21)] + [(1, 1)])),
      fill=SIL)])
part["far_peaks"] = sprite(FW, FH, [
    L("polygon", points=pts((0, 1), (0, 0.55), (0.12, 0.3), (0.28, 0.6), (0.45, 0.1), (0.62, 0.5), (0.78, 0.2),
                            (0.92, 0.45), (1, 0.35), (1, 1)), fill=lin("#dfe4ee", "#b8bfcf", 90)),
    L("polygon", points=pts((0.39, 0.22), (0.45, 0.1), (0.51, 0.24), (0.47, 0.2), (0.43, 0.25)), fill=flat("#ffffff")),
    L("polygon", points=pts((0.73, 0.3), (0.78, 0.2), (0.83, 0.31), (0.79, 0.28)), fill=flat("#ffffff")),
    L("polygon", points=pts((0, 1), (0, 0.78), (0.2, 0.55), (0.36, 0.74), (0.56, 0.5), (0.74, 0.72), (0.9, 0.6),
                            (1, 0.68), (1, 1)), fill=SIL)])
city = [L("rect", size=[FW, 1.2], offset=[0, 0.5 - 0.6 / FH], fill=SIL)]
import random as _r
_c = _r.Random(3)
x = 0.0
while x < FW:
    w = _c.uniform(1.2, 2.6)
    h = _c.uniform(2.0, 6.0)
    city.append(at(L("rect", fill=lin("#eef0f6", "#cdd2de", 90),
                     pattern=pat("dots", alpha("#8890a8", 0.5), scale=0.55, density=0.35)), x + w / 2, FH - h / 2, w, h,
                   FW, FH))
    x += w + _c.uniform(0.1, 0.5)
part["far_city"] = sprite(FW, FH, city)
part["far_pines"] = sprite(FW, FH, [L("rect", size=[FW, 1.4], offset=[0, 0.5 - 0.7 / FH], fill=SIL)] + [
    at(L("polygon", points=pts((0.5, 0), (1, 1), (0, 1)), fill=lin("#f2f4f8", "#c8ccd8", 90)), 0.6 + i * 1.05,
       FH - 1.0 - (2.2 + 0.9 * math.sin(i * 1.7)) / 2, 1.5, 2.2 + 0.9 * math.sin(i * 1.7), FW, FH)
    for i in range(21)])
part["far_waves"] = sprite(FW, FH, [
    L("polygon", points=pts(*([(0, 1)] + [(x / 40, 0.55 + 0.04 * math.sin(x / 40 * math.pi * 8)) for x in range(41)] + [(1, 1)])),
      fill=lin("#e6eaf2", "#c0c6d4", 90)),
    L("polygon", points=pts(*([(0, 1)] + [(x / 40, 0.75 + 0.035 * math.sin(x / 40 * math.pi * 10 + 2)) for x in range(41)] + [(1, 1)])),
      fill=SIL, pattern=pat("stripes", alpha("#ffffff", 0.35), scale=0.5, density=0.2))])
part["orb_sun"] = sprite(5.6, 5.6, [
    L("circle", fill=rad(alpha("#fff6c4", 0.9), alpha("#fff6c4", 0.0))),
    at(L("circle", fill=rad("#fff9d6", "#ffd45c"), outline=outline(alpha("#ffffff", 0.6), 0.15)), 2.8, 2.8, 3.2, 3.2,
       5.6, 5.6)])
part["orb_moon"] = sprite(5.6, 5.6, [
    L("circle", fill=rad(alpha("#fff4c2", 0.35), alpha("#fff4c2", 0.0))),
    at(L("circle", fill=rad("#fffbe8", "#f3dc9a", [0.4, 0.38]),
         pattern=pat("craters", alpha("#d9bf78", 0.7), scale=0.9, density=0.6, seed=2)), 2.8, 2.8, 3.4, 3.4, 5.6, 5.6)])
part["orb_planet"] = sprite(6.4, 6.4, [
    L("circle", fill=rad(alpha("#c8a8ff", 0.45), alpha("#c8a8ff", 0.0))),
    at(L("circle", fill=rad("#ffd8a8", "#c86a8a", [0.38, 0.34]),
         pattern=pat("stripes", alpha("#8a3a6a", 0.3), scale=0.5, angle=-15, density=0.4)), 3.2, 3.2, 3.6, 3.6, 6.4, 6.4),
    at(L("ring", thickness=0.12, rotation=-15, fill=flat(alpha("#fff0d8", 0.8))), 3.2, 3.2, 6.2, 6.2, 6.4, 6.4)])
part["deco_cloud"] = sprite(3.2, 1.8, [
    at(L("capsule", fill=lin("#ffffff", "#e2eefa", 90), opacity=0.92), 1.6, 1.15, 3.0, 1.1, 3.2, 1.8),
    at(L("circle", fill=lin("#ffffff", "#e2eefa", 90), opacity=0.92), 1.0, 0.85, 1.3, 1.3, 3.2, 1.8),
    at(L("circle", fill=lin("#ffffff", "#e2eefa", 90), opacity=0.92), 2.0, 0.8, 1.5, 1.5, 3.2, 1.8)])
part["deco_star"] = sprite(1, 1, [
    L("circle", fill=rad(alpha("#ffffff", 0.5), alpha("#ffffff", 0.0))),
    L("star", arms=4, innerRadius=0.3, inset=0.15, fill=rad("#ffffff", "#f4f0e0"))])
part["deco_bubble"] = sprite(1, 1, [
    L("circle", inset=0.1, fill=rad(alpha("#ffffff", 0.05), alpha("#ffffff", 0.3))),
    L("ring", inset=0.1, thickness=0.08, fill=flat(alpha("#ffffff", 0.85))),
    at(L("capsule", rotation=-40, fill=flat(alpha("#ffffff", 0.9))), 0.36, 0.32, 0.22, 0.08, 1, 1)])



COLOR_KEYS = ("color", "from", "to", "inner", "outer")


def tinted(v, tint):
    """A part's layers with every colour multiplied by `tint` (the parts are white and grey)."""
    if isinstance(v, dict):
        return {k: (hexc([a * b for a, b in zip(rgb(x)[:3], rgb(tint)[:3])] + [rgb(x)[3]])
                    if k in COLOR_KEYS and isinstance(x, str) else tinted(x, tint)) for k, x in v.items()}
    if isinstance(v, list):
        return [tinted(x, tint) for x in v]
    return v


def placed(name, cx, cy, k=1.0, tint="#ffffff"):
    """The layers of part `name`, scaled by k, centred at (cx, cy) of the W x H backdrop (y down)."""
    p = part[name]
    bw, bh = p["size"][0] * k, p["size"][1] * k
    out = []
    for layer in tinted(p["layers"], tint):
        layer = dict(layer)
        w, h = layer.get("size", p["size"])
        ox, oy = layer.get("offset", [0, 0])
        x = cx - bw / 2 + (0.5 + ox) * bw
        y = cy - bh / 2 + (0.5 + oy) * bh
        layer["size"] = [round(w * k, 4), round(h * k, 4)]
        layer["offset"] = [round(x / W - 0.5, 4), round(y / H - 0.5, 4)]
        for key in ("inset", "thickness"):
            if key in layer:
                layer[key] = round(layer[key] * k, 4)
        out.append(layer)
    return out


for t in THEMES:
    for when in ("day", "night"):
        top, bottom = t["sky_" + when]
        layers = [L("rect", fill=lin(top, mix(top, bottom, 0.6), 90)),
                  L("rect", size=[W, H / 2], offset=[0, 0.25], fill=lin(alpha(bottom, 0.0), bottom, 90))]
        orb = t["orb_" + when]
        layers += placed(orb, W / 2 + 5.5, H / 2 - 13.0)
        for x, y, k in SCATTER:
            layers += placed(t["scatter_" + when], W / 2 + x, H / 2 - y, k, t["scatter_%s_tint" % when])
        layers += placed(t["far"], W / 2, H - FH / 2, 1.0, t["far_" + when])
        th["backdrop_%s_%s" % (t["name"].lower(), when)] = sprite(W, H, layers)
os.makedirs(OUT, exist_ok=True)
for name, data in [("balls", balls), ("pins", pins), ("board", board), ("hazards", hz), ("ui", ui),
                   ("themes", th)]:
    with open(os.path.join(OUT, name + ".json"), "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")
    print(name, len(data))
