#!/usr/bin/env python3
"""Draws every picture of Zechbold as SVG into assets/.

The room scene is held once, as layers: the room, the pet's shared body,
one layer per pose and the smoke layers.  background.svg is the room with
the idle pose; every patch is the very same scene with another pose or with
smoke, cut to the patch's pixel box through its viewBox.  Whatever reaches
over a patch's border is drawn by shared code, so the patches continue the
background seamlessly by construction.

Where each picture lies and how large it is comes from the game itself:
the art-check tool (tools/art/check, built as zechbold-artcheck) prints
the places it takes from the main window's element table and the game's
rounding of twips to pixels, so a patch is always cut from where the game
shows it.  The script runs that tool, or reads what it printed:

  python3 tools/art/generate_art.py --artcheck build-test/tools/art/check/zechbold-artcheck
  ZECHBOLD_ARTCHECK=build-test/tools/art/check/zechbold-artcheck python3 tools/art/generate_art.py
  build-test/tools/art/check/zechbold-artcheck --places > places.json
  python3 tools/art/generate_art.py --places places.json

Only SVG 1.2 Tiny features are used (paths, basic shapes, groups with
transforms, gradients, opacity), because the game renders with QtSvg.

usage: python3 tools/art/generate_art.py [--places JSON | --artcheck TOOL] [assets-dir]
"""

import argparse
import json
import math
import os
import random
import subprocess
import sys

# ---------------------------------------------------------------- palette
FIELD = "#c0c0c0"
INK = "#2b1d14"          # outline colour
SKIN = "#f3c39b"
SKIN_SHADE = "#dc9f78"
SKIN_SICK = "#cfd59a"
SKIN_SICK_SHADE = "#a9b676"
SKIN_DEAD = "#d8d2c8"
SKIN_DEAD_SHADE = "#b3aca2"
HAIR = "#7b4a22"
HAIR_DARK = "#55301a"
SHIRT = "#f6d335"
SHIRT_SHADE = "#d6ae1c"
TROUSERS = "#3a5fb4"
TROUSERS_SHADE = "#2a4690"
GLASS = "#2e8b3c"
GLASS_DARK = "#1c5e27"
GLASS_LIGHT = "#7fd08a"
WOOD = "#c48a4e"
WOOD_LIGHT = "#d9a066"
WOOD_DARK = "#8d5a2b"
WALL = "#a7a7a3"
WALL_SIDE = "#93938f"
CEILING = "#bdbdb8"
VOMIT = "#8fbf2f"
VOMIT_DARK = "#5f8a1a"
VOMIT_LIGHT = "#c3e06a"
SMOKE = "#f4f4f1"         # fresh smoke, just blown out
SMOKE_EDGE = "#8a8d94"    # the faint shadow along a thin trail of it
# Soft smoke is laid in layers of a few kinds, each a colour and how dense
# it is in its middle. The density is part of the kind rather than an
# opacity of each layer: Qt keeps a colour table of 12 KiB for every
# gradient and opacity it has drawn, for as long as the game runs.
SMOKE_LAYERS = {
    "veil": ("#d5d9e0", 0.3),     # smoke that has hung in the room a while, thinly
    "body": ("#d5d9e0", 0.8),     # and where it is dense
    "deep": ("#a9b2c4", 0.5),     # the bluish depth of the haze
    "light": ("#eef0f3", 0.5),    # thin bright layers in it
    "lit": ("#f3ead0", 0.72),     # where the lamp shines into it
    "fresh": (SMOKE, 0.85),       # just blown out
    "puff": ("#d5d9e0", 0.7),     # blown out a moment ago
}
FRAME = "#231c18"        # his spectacles' dark horn rims
BEER = "#e3a22e"
BEER_DARK = "#94600f"
FONT = "Liberation Sans"  # the game's one font, in the pictures as in the windows

# ---------------------------------------------------------------- helpers


def n(v):
    """Number formatting without needless digits."""
    if isinstance(v, float):
        s = f"{v:.2f}".rstrip("0").rstrip(".")
        return s if s not in ("-0", "") else "0"
    return str(v)


def el(tag, body=None, **attrs):
    parts = []
    for k, v in attrs.items():
        if v is None:
            continue
        k = k.rstrip("_").replace("_", "-")
        if k == "xlink-href":
            k = "xlink:href"
        parts.append(f'{k}="{n(v) if isinstance(v, (int, float)) else v}"')
    a = (" " + " ".join(parts)) if parts else ""
    if body is None:
        return f"<{tag}{a}/>"
    return f"<{tag}{a}>{body}</{tag}>"


def g(*children, **attrs):
    return el("g", "".join(c for c in children if c), **attrs)


def pts(points):
    return " ".join(f"{n(float(x))},{n(float(y))}" for x, y in points)


def poly(points, fill, stroke=INK, sw=1.5, **kw):
    return el("polygon", points=pts(points), fill=fill, stroke=stroke if sw else None,
              stroke_width=sw if sw else None, stroke_linejoin="round", **kw)


def path(d, fill="none", stroke=INK, sw=1.5, **kw):
    return el("path", d=d, fill=fill, stroke=stroke if sw else None,
              stroke_width=sw if sw else None, stroke_linejoin="round",
              stroke_linecap="round", **kw)


def rect(x, y, w, h, fill, stroke=None, sw=None, **kw):
    return el("rect", x=x, y=y, width=w, height=h, fill=fill, stroke=stroke,
              stroke_width=sw, **kw)


def circle(cx, cy, r, fill, stroke=None, sw=None, **kw):
    return el("circle", cx=cx, cy=cy, r=r, fill=fill, stroke=stroke, stroke_width=sw, **kw)


def ellipse(cx, cy, rx, ry, fill, stroke=None, sw=None, **kw):
    return el("ellipse", cx=cx, cy=cy, rx=rx, ry=ry, fill=fill, stroke=stroke,
              stroke_width=sw, **kw)


def line(x1, y1, x2, y2, stroke=INK, sw=1.5, **kw):
    return el("line", x1=x1, y1=y1, x2=x2, y2=y2, stroke=stroke, stroke_width=sw,
              stroke_linecap="round", **kw)


def smooth_path(points, closed=False):
    """Catmull-Rom curve through the points, as SVG path data."""
    p = list(points)
    if closed:
        p = [p[-1]] + p + [p[0], p[1]]
    else:
        p = [p[0]] + p + [p[-1]]
    d = f"M{n(float(p[1][0]))},{n(float(p[1][1]))}"
    for i in range(1, len(p) - 2):
        p0, p1, p2, p3 = p[i - 1], p[i], p[i + 1], p[i + 2]
        c1 = (p1[0] + (p2[0] - p0[0]) / 6, p1[1] + (p2[1] - p0[1]) / 6)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6, p2[1] - (p3[1] - p1[1]) / 6)
        d += (f" C{n(float(c1[0]))},{n(float(c1[1]))} {n(float(c2[0]))},{n(float(c2[1]))}"
              f" {n(float(p2[0]))},{n(float(p2[1]))}")
    if closed:
        d += " Z"
    return d


def gradients():
    """Gradient definitions used across the pictures."""
    def stops(*s):
        return "".join(el("stop", offset=o, stop_color=c, stop_opacity=a) for o, c, a in s)
    return el("defs", "".join([
        el("radialGradient", stops(("0", "#ff8a7a", 1), ("0.55", "#e0302a", 1), ("1", "#a8141a", 1)),
           id="nose", cx="0.4", cy="0.35", r="0.65"),
        el("linearGradient", stops(("0", GLASS_DARK, 1), ("0.35", GLASS, 1), ("0.6", "#3fa84e", 1),
                                   ("1", GLASS_DARK, 1)),
           id="glass", x1="0", y1="0", x2="1", y2="0"),
        el("radialGradient", stops(("0", "#fff6c0", 0.75), ("0.4", "#ffe98a", 0.3), ("1", "#ffe070", 0)),
           id="glow", cx="0.5", cy="0.5", r="0.5"),
        el("radialGradient", stops(("0", "#3b3b3b", 1), ("0.7", "#1e1e1e", 1), ("1", "#0d0d0d", 1)),
           id="cone", cx="0.5", cy="0.5", r="0.5"),
        el("linearGradient", stops(("0", "#b5b5b1", 1), ("1", "#9c9c98", 1)),
           id="wall", x1="0", y1="0", x2="0", y2="1"),
        el("linearGradient", stops(("0", "#8d6e52", 1), ("1", "#6f5640", 1)),
           id="floor", x1="0", y1="0", x2="0", y2="1"),
        el("linearGradient", stops(("0", "#6b5fd0", 1), ("1", "#3b3194", 1)),
           id="violet", x1="0", y1="0", x2="0", y2="1"),
        el("linearGradient", stops(("0", "#b4b4b0", 1), ("1", "#8e8e8a", 1)),
           id="greyground", x1="0", y1="0", x2="0", y2="1"),
        el("linearGradient", stops(("0", "#f6e7b4", 1), ("0.5", "#ead38c", 1), ("1", "#d2b466", 1)),
           id="brass", x1="0", y1="0", x2="0", y2="1"),
    ] + [
        # soft smoke: dense in the middle, nothing at the rim
        el("radialGradient", stops(("0", colour, a), ("0.45", colour, n(a * 0.7)),
                                   ("0.75", colour, n(a * 0.3)), ("1", colour, 0)),
           id=f"smoke-{name}", cx="0.5", cy="0.5", r="0.5")
        for name, (colour, a) in SMOKE_LAYERS.items()
    ]))


def svg_doc(w, h, body, viewbox=None):
    vb = viewbox or (0, 0, w, h)
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            f'<svg xmlns="http://www.w3.org/2000/svg" version="1.2" baseProfile="tiny" '
            f'width="{w}" height="{h}" viewBox="{" ".join(n(v) for v in vb)}">\n'
            + gradients() + "\n" + body + "\n</svg>\n")


# ================================================================ the room

SCENE = (63, 47, 375, 329)       # framed scene: pixels x 63..437, y 47..375


def room_back():
    x0, y0, w, h = SCENE
    x1, y1 = x0 + w, y0 + h
    out = []
    # grey field with its thin black edge; it reaches a little beyond the
    # picture, so that a device pixel the picture's edge only partly covers
    # is field as well. The scene's frame is drawn over the scene at the end.
    out.append(rect(-8, -8, 523, 493, FIELD))
    out.append(rect(0.5, 0.5, 506, 476, "none", "#000000", 1))
    # back wall, ceiling, side walls, floor
    bx0, bx1, by0, by1 = 95, 406, 62, 300
    out.append(rect(x0, y0, w, h, "url(#wall)"))
    out.append(poly([(x0, y0), (x1, y0), (bx1, by0), (bx0, by0)], CEILING, sw=0))
    out.append(poly([(x0, y0), (bx0, by0), (bx0, by1), (x0, 338)], WALL_SIDE, sw=0))
    out.append(poly([(x1, y0), (bx1, by0), (bx1, by1), (x1, 338)], WALL_SIDE, sw=0))
    out.append(poly([(bx0, by1), (bx1, by1), (x1, 338), (x1, y1), (x0, y1), (x0, 338)],
                    "url(#floor)", sw=0))
    # floor boards running towards the back wall
    for i in range(0, 13):
        fx = bx0 + (bx1 - bx0) * i / 12
        bx = x0 - 60 + (w + 120) * i / 12
        ex, ey = bx, y1
        for edge in (x0, x1):     # stop where a board leaves the scene at its side
            if (bx - edge) * (fx - edge) < 0:
                t = (edge - fx) / (bx - fx)
                ex, ey = edge, by1 + (y1 - by1) * t
        out.append(line(fx, by1, ex, ey, "#5e4733", 1))
    for yy in (312, 328, 350):
        out.append(line(x0, yy, x1, yy, "#7a6049", 0.8, opacity=0.6))
    # room edges and skirting
    for a, b in [((x0, y0), (bx0, by0)), ((x1, y0), (bx1, by0)),
                 ((bx0, by0), (bx0, by1)), ((bx1, by0), (bx1, by1))]:
        out.append(line(a[0], a[1], b[0], b[1], "#6e6e6a", 1.2))
    out.append(line(bx0, by0, bx1, by0, "#6e6e6a", 1.2))
    out.append(rect(bx0, by1 - 7, bx1 - bx0, 7, "#7c7c77", "#5c5c58", 1))
    out.append(poly([(x0, 338), (bx0, by1), (bx0, by1 - 7), (x0, 330)], "#6f6f6b", sw=0))
    out.append(poly([(x1, 338), (bx1, by1), (bx1, by1 - 7), (x1, 330)], "#6f6f6b", sw=0))
    # where a picture used to hang: a clean patch under its nail
    out.append(rect(168, 101, 38, 28, "#b9b9b5", "#8f8f8a", 0.8, rx=1))
    out.append(line(187, 95, 170, 101.5, "#8f8f8a", 0.6, opacity=0.6))
    out.append(line(187, 95, 204, 101.5, "#8f8f8a", 0.6, opacity=0.6))
    out.append(circle(187, 95, 1.6, "#4a4a46"))
    out.append(circle(186.6, 94.6, 0.5, "#bdbdb8"))
    # damp rising from the skirting, with its tide marks
    out += damp_patch()
    # cracks
    out.append(path("M120,230 L126,238 L123,247 L130,258", sw=1, stroke="#6a6a66"))
    out.append(path("M398,72 L392,80 L395,88", sw=1, stroke="#6a6a66"))
    out += bricks()
    out += shelf_and_speaker()
    return g(*out, id="room")


def damp_patch():
    rim = [(360, 293), (359, 276), (363, 262), (361, 249), (368, 240), (375, 244), (380, 234),
           (388, 238), (392, 250), (398, 256), (399, 270), (402, 282), (403, 293)]
    inner = [(366, 293), (366, 279), (370, 268), (369, 258), (376, 254), (382, 248), (387, 256),
             (391, 266), (393, 279), (396, 293)]
    return [path(smooth_path(rim) + " Z", "#9b9b95", "#86867f", 1.1, opacity=0.8),
            path(smooth_path(inner), stroke="#8a8a83", sw=0.8, opacity=0.7),
            path(smooth_path(inner) + " Z", "#94948e", sw=0, opacity=0.5)]


def bricks():
    """A patch of bare brick where the plaster has fallen off."""
    rows = [  # y of the row, first x, last x (the plaster's broken edge)
        (128, 356, 380), (136, 348, 392), (144, 344, 398), (152, 340, 400),
        (160, 342, 398), (168, 346, 394), (176, 352, 390), (184, 362, 382),
    ]
    out = []
    hole = []
    for y, a, b in rows:
        hole.append((a, y))
        hole.append((a, y + 8))
    for y, a, b in reversed(rows):
        hole.append((b, y + 8))
        hole.append((b, y))
    out.append(poly(hole, "#d2d2cc", "#8a8a84", 2.5))
    out.append(poly(hole, "#c9c0b0", sw=0))
    reds = ["#b4563a", "#a84c33", "#bf6446", "#9e4530", "#b85b3c"]
    rnd = random.Random(7)
    for i, (y, a, b) in enumerate(rows):
        off = 0 if i % 2 == 0 else -8
        x = a + off
        while x < b:
            xa, xb = max(x, a) + 0.7, min(x + 16, b) - 0.7
            if xb - xa > 2:
                out.append(rect(xa, y + 0.7, xb - xa, 6.6, rnd.choice(reds)))
                out.append(line(xa + 1, y + 1.6, xb - 1, y + 1.6, "#d98466", 0.8, opacity=0.7))
            x += 16
    return out


def shelf_and_speaker():
    out = []
    # cable from the speaker down the wall
    out.append(path("M150,150 C158,180 140,210 150,240 C158,266 146,285 152,296",
                    stroke="#222", sw=1.6))
    # brackets and board
    for bx in (112, 166):
        out.append(poly([(bx, 164), (bx + 3, 164), (bx + 3, 182)], "#5a5a5a", "#333", 1))
    out.append(rect(100, 158, 80, 6, WOOD, INK, 1.2))
    out.append(line(101, 159.5, 179, 159.5, WOOD_LIGHT, 1))
    # speaker box
    out.append(rect(113, 88, 54, 70, "#3b2f2a", INK, 1.6, rx=3))
    out.append(rect(117, 92, 46, 62, "#2a2220", "#4c3e36", 1, rx=2))
    out.append(circle(140, 104, 7, "#111", "#6b6b6b", 1.4))
    out.append(circle(140, 104, 2.5, "#555"))
    out.append(circle(140, 133, 17, "url(#cone)", "#777", 2))
    out.append(circle(140, 133, 12, "none", "#333", 1))
    out.append(circle(140, 133, 5, "#3c3c3c", "#111", 1))
    out.append(circle(137, 130, 1.6, "#777", opacity=0.8))
    out.append(line(116, 90, 164, 90, "#5a4a40", 1))
    return out


def lamp_glow():
    return circle(316, 125, 60, "url(#glow)")


def lamp():
    out = [
        rect(310, 48, 12, 4, "#555", INK, 1),
        line(316, 52, 316, 98, "#222", 1.6),
        ellipse(316, 112, 7, 5, "#fff6b8", "#d8c060", 1),
        poly([(309, 97), (323, 97), (334, 110), (298, 110)], "#8e3b2a", INK, 1.5),
        path("M308,100 L302,108", stroke="#c9705a", sw=1.6),
        line(298, 110, 334, 110, "#5c2318", 2),
    ]
    return g(*out, id="lamp")


TABLE_DROP = 6                # the table top's back edge lies at y 248 + TABLE_DROP


def table():
    t = TABLE_DROP
    out = [
        # legs
        rect(146, 283 + t, 12, 78 - t, WOOD_DARK, INK, 1.5),
        rect(386, 283 + t, 12, 78 - t, WOOD_DARK, INK, 1.5),
        rect(170, 283 + t, 8, 20, WOOD_DARK, INK, 1.2),
        rect(366, 283 + t, 8, 20, WOOD_DARK, INK, 1.2),
        # top and front edge
        poly([(160, 248 + t), (384, 248 + t), (404, 272 + t), (140, 272 + t)], WOOD_LIGHT, INK, 1.6),
        rect(140, 272 + t, 264, 12, WOOD, INK, 1.6),
        line(142, 274 + t, 402, 274 + t, "#e0ae78", 1),
    ]
    for y, a, b in [(255, 172, 250), (260, 300, 372), (266, 160, 230), (267, 320, 392),
                    (263, 238, 300)]:
        out.append(path(f"M{a},{y + t} Q{(a + b) / 2},{y + t - 2} {b},{y + t}", stroke="#b17a45", sw=1))
    out.append(ellipse(352, 257 + t, 9, 2.5, "none", "#b17a45", 1))
    out.append(ellipse(190, 263 + t, 8, 2.4, "#a46a36", opacity=0.35))   # a ring from a bottle
    return g(*out, id="table")


# ================================================================ the pet

HEAD = (272, 199)            # centre of the upright head
HEAD_S = 0.9                 # its scale
S_BOTTLE = (214, 242)        # shoulder on the bottle side (his right)
E_BOTTLE = (226, 264)        # elbow resting on the table
S_CIG = (330, 242)           # shoulder on the cigarette side (his left)
E_CIG = (290, 258)
BOTTLE_IDLE = (224, 268, 0, 1.12)   # bottom centre, rotation and scale of the bottle
DRINK_MOUTH = (-13, 20)      # where the lips close round the bottle, in head coordinates
DRINK_TILT = 127             # the bottle's rotation when he drinks
DRINK_ALONG = 0.92           # its length then, turned a little towards the viewer


def body_back():
    """Legs under the table, chair, torso: the same in every pose."""
    out = [
        # chair legs
        rect(226, 284, 6, 70, WOOD_DARK, INK, 1.2),
        rect(314, 284, 6, 70, WOOD_DARK, INK, 1.2),
        rect(222, 300, 102, 5, WOOD, INK, 1.2),
        # trouser legs
        poly([(242, 283), (266, 283), (264, 349), (246, 349)], TROUSERS, INK, 1.5),
        poly([(280, 283), (304, 283), (300, 349), (282, 349)], TROUSERS, INK, 1.5),
        line(256, 288, 255, 345, TROUSERS_SHADE, 2),
        line(293, 288, 291, 345, TROUSERS_SHADE, 2),
        # shoes
        path("M242,347 L265,347 Q268,356 262,360 L236,360 Q230,360 232,354 Q235,349 242,347 Z",
             "#3a2516", INK, 1.5),
        path("M281,347 L302,347 Q310,349 313,354 Q314,360 308,360 L284,360 Q279,356 281,347 Z",
             "#3a2516", INK, 1.5),
        line(238, 352, 246, 351, "#6b4a30", 1.2),
        line(300, 351, 308, 352, "#6b4a30", 1.2),
        # torso in the yellow shirt, a round belly pressing against the table
        path("M202,268 L204,248 Q207,226 238,222 L306,222 Q338,226 341,248 L343,268 Z",
             SHIRT, INK, 1.6),
        path("M236,268 Q234,250 250,244 Q272,238 294,244 Q310,250 308,268",
             SHIRT_SHADE, sw=0, opacity=0.45),
        path("M240,256 Q256,244 272,243 Q288,244 304,256", stroke="#fbe27a", sw=2.5),
        path("M211,246 Q213,234 226,229", stroke=SHIRT_SHADE, sw=2.5),
        path("M333,246 Q331,234 318,229", stroke=SHIRT_SHADE, sw=2.5),
        # the open collar under the chin
        path("M252,224 L272,243 L292,224", "#fbe27a", INK, 1.5),
        path("M262,224 L272,234 L282,224 Z", SKIN_SHADE, sw=0),
        # buttons and a stain on the shirt
        circle(272, 250, 1.6, "#fff3b0", INK, 0.8),
        ellipse(314, 246, 4, 2.5, "#c49a1a", opacity=0.6),
        ellipse(252, 252, 3, 2, "#c49a1a", opacity=0.5),
    ]
    return g(*out, id="body")


def arm(points, sw=13):
    d = "M" + " L".join(f"{n(float(x))},{n(float(y))}" for x, y in points)
    return path(d, stroke=INK, sw=sw + 3) + path(d, stroke=SHIRT, sw=sw)


def hand(cx, cy, rot=0, s=1.0):
    """A fist seen from the side, fingers towards +x before rotation."""
    body = (path("M-6,-6 Q2,-9 7,-5 Q10,0 7,6 Q0,9 -6,6 Q-9,0 -6,-6 Z", SKIN, INK, 1.4)
            + path("M3,-5 Q6,-3 3,-1 M3,-1 Q6,1 3,3 M3,3 Q6,5 3,7", stroke=SKIN_SHADE, sw=1))
    return g(body, transform=f"translate({n(float(cx))},{n(float(cy))}) rotate({n(float(rot))}) scale({n(s)})")


def grip(cx, cy, s=1.0):
    """A fist closed round an upright bottle, seen from the front: the
    fingers wrap across the glass, the thumb lies over them."""
    body = [path("M-10,-6 Q-10,-8 -7,-8 L7,-8 Q11,-8 11,-3 L11,4 Q11,8 7,8 L-7,8 Q-10,8 -10,5 Z",
                 SKIN, INK, 1.4),
            path("M-9,-2.5 L9,-2.5 M-9,1.5 L9,1.5 M-9,5.2 L8,5.2", stroke=SKIN_SHADE, sw=1),
            path("M-10,-4 Q-4,-10 5,-6.5 Q8,-5 6,-3.5 Q0,-5 -9.5,-1.5", SKIN, INK, 1.2)]
    return g(*body, transform=f"translate({n(float(cx))},{n(float(cy))}) scale({n(s)})")


BOTTLE_GRIP = (224, 251)      # the fist round the idle bottle


def bottle(bx, by, rot, s=1.0, label=True, along=None):
    """Green beer bottle, bottom centre at (bx, by), neck pointing up before rotation.

    along, if given, scales its length apart from its width (a bottle turned
    a little towards the viewer looks shorter)."""
    out = [
        path("M-8,-1 L-8,-28 Q-8,-33 -4,-37 L-3.5,-45 L3.5,-45 L4,-37 Q8,-33 8,-28 L8,-1 "
             "Q8,0 7,0 L-7,0 Q-8,0 -8,-1 Z", "url(#glass)", INK, 1.5),
        rect(-4.5, -48, 9, 3.5, "#d9c15a", INK, 1.2, rx=1),
        path("M-4.5,-27 L-4.5,-4", stroke=GLASS_LIGHT, sw=2, opacity=0.8),
        path("M-2.2,-36 L-2,-43", stroke=GLASS_LIGHT, sw=1.2, opacity=0.8),
    ]
    if label:
        out += [rect(-8, -22, 16, 12, "#f1e6c2", INK, 1),
                ellipse(0, -16, 4.5, 3.2, "#c8302a"),
                rect(-8, -34.5, 0.1, 0.1, "none")]
    sc = n(s) if along is None else f"{n(s)},{n(along)}"
    return g(*out, transform=f"translate({n(float(bx))},{n(float(by))}) rotate({n(float(rot))}) scale({sc})")


def cigarette(x1, y1, x2, y2, glow=False, sw=3.2):
    """Cigarette from its filter (x1, y1) to its burning tip (x2, y2)."""
    dx, dy = x2 - x1, y2 - y1
    length = math.hypot(dx, dy)
    ux, uy = dx / length, dy / length
    fx, fy = x1 + ux * length * 0.3, y1 + uy * length * 0.3
    ax, ay = x2 - ux * 2.5, y2 - uy * 2.5
    out = [
        line(x1, y1, x2, y2, INK, sw + 1.6),
        line(x1, y1, fx, fy, "#e09a3c", sw),
        line(fx, fy, ax, ay, "#fbfbf5", sw),
        line(ax, ay, x2, y2, "#8a8a8a", sw),
    ]
    if glow:
        out.append(circle(x2, y2, 5, "#ffb030", opacity=0.45))
    out.append(circle(x2 + ux * 0.6, y2 + uy * 0.6, sw * 0.55, "#ff4a1a" if glow else "#e0501e"))
    return "".join(out)


# ---------------------------------------------------------------- the head

def hair_path(rx, ry):
    """Spiky crown around the top of an rx/ry head, local coordinates."""
    outer = []
    tips = 11
    for i in range(tips * 2 + 1):
        t = math.radians(195 + 150 * i / (tips * 2))
        if i % 2 == 0:
            k, l = 0.98, 0.98
        else:
            wob = [1.24, 1.3, 1.22, 1.32, 1.26, 1.3, 1.23, 1.31, 1.25, 1.29, 1.22][(i // 2) % 11]
            k, l = wob * 0.95, wob
        outer.append((rx * k * math.cos(t), ry * l * math.sin(t) * (0.86 if i % 2 else 1)))
    # fringe over the forehead, back from right to left
    fringe = [(rx * 0.98 * math.cos(math.radians(345)), ry * math.sin(math.radians(345))),
              (30, -22), (24, -26), (18, -20), (11, -28), (4, -21), (-3, -29), (-10, -22),
              (-17, -29), (-24, -22), (-31, -25), (-36, -14)]
    p = outer + fringe
    return "M" + " L".join(f"{n(float(x))},{n(float(y))}" for x, y in p) + " Z"


def eye(cx, cy, mode, sick=False):
    """One eye in local head coordinates."""
    out = []
    if mode == "shut":
        out.append(path(f"M{cx - 10},{cy} Q{cx},{cy + 6} {cx + 10},{cy}", stroke=INK, sw=2))
        for k in (-6, 0, 6):
            out.append(line(cx + k, cy + 3.5 - abs(k) * 0.25, cx + k * 1.2, cy + 6.5, INK, 1.2))
        return out
    if mode == "sleep":
        out.append(path(f"M{cx - 10},{cy + 1} Q{cx},{cy + 6} {cx + 10},{cy + 1}", stroke=INK, sw=2))
        out.append(path(f"M{cx - 9},{cy + 8} Q{cx},{cy + 12} {cx + 9},{cy + 8}", stroke=SKIN_SHADE, sw=1.2))
        return out
    white = "#fff1ea" if not sick else "#f7f0d8"
    out.append(ellipse(cx, cy, 11, 9.5, white, INK, 1.5))
    veins = [(-11, -1, -5, 0, -3, 2), (-10, 4, -6, 3, -4, 5), (11, 0, 6, -1, 4, 1),
             (10, 4, 6, 3, 5, 6), (-9, -4, -5, -2, -4, -3)]
    for a, b, c, d_, e, f in veins:
        out.append(path(f"M{cx + a},{cy + b} L{cx + c},{cy + d_} L{cx + e},{cy + f}",
                        stroke="#d62a2a", sw=0.9))
    py = cy + (3 if mode == "droopy" else 1.5)
    px = cx + (1 if cx < 0 else -1)
    out.append(circle(px, py, 3.6, "#5b3a1c"))
    out.append(circle(px, py, 1.8, "#000"))
    out.append(circle(px - (1 if cx < 0 else 1), py - 1.2, 0.9, "#fff"))
    lid = 3 if mode == "droopy" else 0
    # heavy upper lid, following the top of the eye
    skin = SKIN_SICK if sick else SKIN
    ly = cy - 3.5 + lid
    out.append(path(f"M{cx - 11},{cy} A11,9.5 0 0 1 {cx + 11},{cy} "
                    f"Q{cx},{ly - 3} {cx - 11},{cy} Z", skin, sw=0))
    out.append(path(f"M{cx - 11.5},{cy + 0.5} Q{cx},{ly - 3.5} {cx + 11.5},{cy + 0.5}", stroke=INK, sw=1.8))
    out.append(path(f"M{cx - 8},{cy - 6.5 + lid * 0.3} Q{cx},{cy - 9 + lid * 0.3} {cx + 8},{cy - 6.5 + lid * 0.3}",
                    stroke=SKIN_SHADE, sw=1))
    # bags under the eye
    out.append(path(f"M{cx - 9},{cy + 11} Q{cx},{cy + 15} {cx + 9},{cy + 11}", stroke=SKIN_SHADE, sw=1.4))
    return out


def glasses(y=-20, x=21, rx=13, ry=11, ear_y=-9):
    """His spectacles in head coordinates: two round horn rims over the
    eyes, the bridge over the top of the nose and the temples back to the
    ears. He never takes them off, not even to sleep."""
    out = []
    for sx in (-1, 1):
        cx = sx * x
        out.append(ellipse(cx, y, rx, ry, "#e6f2ff", opacity=0.2))
        out.append(path(f"M{n(cx - rx * 0.62)},{n(y - ry * 0.25)} Q{n(cx - rx * 0.45)},{n(y - ry * 0.7)} "
                        f"{n(cx - rx * 0.05)},{n(y - ry * 0.78)}", stroke="#ffffff", sw=1.5, opacity=0.75))
        out.append(ellipse(cx, y, rx, ry, "none", FRAME, 2.4))
        out.append(path(f"M{n(sx * (x + rx - 0.5))},{n(y - 2)} L{n(sx * 39.5)},{n(ear_y)}", stroke=FRAME, sw=2.2))
    out.append(path(f"M{n(-(x - rx))},{n(y - 1.5)} Q0,{n(y - 6.5)} {n(x - rx)},{n(y - 1.5)}", stroke=FRAME, sw=2.4))
    return out


def head(mode="idle", skin=SKIN, shade=SKIN_SHADE, eyes="open", sick=False, cheeks=False):
    """The pet's head in local coordinates, centre at 0,0 (face about 82 x 88).

    mode chooses the mouth: idle, blow, burp, drink, smoke, sleep, shut, queasy,
    puffed, vomit, dead."""
    rx, ry = 41, 44
    out = []
    # ears
    for sx in (-1, 1):
        out.append(ellipse(sx * 39, 3, 6, 10.5, skin, INK, 1.5))
        out.append(path(f"M{sx * 40},{-3} Q{sx * 43},{3} {sx * 39.5},{9}", stroke=shade, sw=1.5))
    # face
    if cheeks:
        out.append(path("M-41,-6 Q-44,-44 0,-44 Q44,-44 41,-6 Q56,14 40,34 Q24,48 0,46 "
                        "Q-24,48 -40,34 Q-56,14 -41,-6 Z", skin, INK, 1.6))
    else:
        out.append(ellipse(0, 0, rx, ry, skin, INK, 1.6))
    # stubble
    stubble = "#6d6a68" if skin != SKIN_DEAD else "#7d7872"
    out.append(path("M-36,18 Q-30,44 0,44 Q30,44 36,18 Q26,30 14,24 Q0,20 -14,24 Q-26,30 -36,18 Z",
                    stubble, sw=0, opacity=0.16))
    rnd = random.Random(3)
    for _ in range(34):
        a = rnd.uniform(0.15, 0.85) * math.pi
        r = rnd.uniform(0.62, 0.9)
        x, y = rx * r * math.cos(a) * (1.1 if cheeks else 1), ry * r * math.sin(a)
        if y > 22:
            out.append(circle(x, y, 0.55, stubble, opacity=0.55))
    # cheek colour
    blush = "#e88870" if skin == SKIN else ("#b4c07a" if sick else "#c8b8b0")
    out.append(ellipse(-26, 8, 8, 5, blush, opacity=0.45))
    out.append(ellipse(26, 8, 8, 5, blush, opacity=0.45))
    if cheeks:
        out.append(ellipse(-33, 16, 10, 8, "#b9c87a", opacity=0.6))
        out.append(ellipse(33, 16, 10, 8, "#b9c87a", opacity=0.6))
        out.append(path("M-44,10 Q-47,20 -40,30", stroke=INK, sw=1.2))
        out.append(path("M44,10 Q47,20 40,30", stroke=INK, sw=1.2))
    # hair
    out.append(path(hair_path(rx, ry), HAIR, INK, 1.6))
    out.append(path("M-28,-40 L-22,-33 M-8,-46 L-6,-37 M10,-46 L8,-37 M26,-41 L21,-33",
                    stroke=HAIR_DARK, sw=1.6))
    # brows
    if mode in ("burp",):
        out.append(path("M-31,-33 Q-21,-40 -10,-35", stroke=HAIR_DARK, sw=3.2))
        out.append(path("M10,-35 Q21,-40 31,-33", stroke=HAIR_DARK, sw=3.2))
    elif mode in ("dead", "sleep"):
        out.append(path("M-30,-30 Q-20,-33 -10,-31", stroke=HAIR_DARK, sw=3))
        out.append(path("M10,-31 Q20,-33 30,-30", stroke=HAIR_DARK, sw=3))
    elif sick:
        out.append(path("M-31,-27 Q-22,-33 -10,-33", stroke=HAIR_DARK, sw=3.2))
        out.append(path("M10,-33 Q22,-33 31,-27", stroke=HAIR_DARK, sw=3.2))
    else:
        out.append(path("M-31,-31 Q-20,-35 -9,-31", stroke=HAIR_DARK, sw=3.2))
        out.append(path("M9,-32 Q20,-36 31,-30", stroke=HAIR_DARK, sw=3.2))
    # the spectacles sit in front of his fringe: behind their lenses only
    # his face shows
    out += [ellipse(ex, -20, 12.5, 10.5, skin) for ex in (-21, 21)]
    # eyes
    for ex in (-20, 20):
        out += eye(ex, -20, eyes, sick)
    # mouth, drawn before the nose so the nose sits on top
    out += mouth(mode)
    # the big red nose
    out.append(circle(-1, -6, 12.5, "url(#nose)", INK, 1.5))
    out.append(ellipse(-5, -11, 3.5, 2.4, "#ffd0c8", opacity=0.85))
    out.append(ellipse(-6, 1.5, 2.2, 1.4, "#7a1010"))
    out.append(ellipse(4, 1.5, 2.2, 1.4, "#7a1010"))
    out += glasses()
    if sick:
        out.append(path("M34,-30 Q37,-24 34,-21 Q31,-24 34,-30 Z", "#bfe4ff", "#4a7a9a", 1))
    return out


def mouth(mode):
    if mode == "idle":
        return [path("M-16,9.5 Q-3,14 14,7.5", stroke=INK, sw=2),
                path("M12,6 Q15,7 15.5,9.5", stroke=INK, sw=1.4),
                path("M-8,12.5 Q-3,13.6 2,12.2", stroke="#b85a4a", sw=1.2)]
    if mode == "blow":
        return [ellipse(-6, 10, 4.8, 3.6, "#7a2a20", INK, 1.6),
                ellipse(-6, 10.4, 2, 1.4, "#3a0d08")]
    if mode == "burp":
        return [ellipse(-3, 12, 12.5, 7.3, "#5a1410", INK, 1.6),
                path("M-13,8.5 L7,8.5 Q6,11 -3,11 Q-12,11 -13,8.5 Z", "#fffaf0", sw=0),
                ellipse(-1, 16, 6.5, 3, "#e0605a")]
    if mode == "smoke":
        return [ellipse(-6, 10, 5, 3.5, "#b05a4a", INK, 1.5)]
    if mode == "drink":      # lips pursed round the bottle's neck, drawn over the bottle
        return []
    if mode == "sleep":
        return [ellipse(-2, 14, 6, 4.5, "#5a1410", INK, 1.5),
                path("M-5,18 Q-7,24 -4,27 Q-1,24 -3,18 Z", "#cfe8ff", "#7a9ab8", 0.8)]
    if mode == "shut":
        return [path("M-14,14 Q0,11 14,14", stroke=INK, sw=2)]
    if mode == "queasy":
        return [path("M-15,15 Q-10,11 -5,15 Q0,19 5,15 Q10,11 15,15", stroke=INK, sw=2)]
    if mode == "puffed":
        return [path("M-8,14 Q0,11 8,14 Q0,17 -8,14 Z", "#c06a5a", INK, 1.6)]
    if mode == "vomit":
        return [ellipse(0, 16, 11, 8, "#3a0c08", INK, 1.6)]
    if mode == "dead":
        return [path("M-13,16 Q0,13 13,16", stroke=INK, sw=2),
                path("M6,16.5 Q7,21 10,19", stroke=INK, sw=1.4)]
    return []


def bowed_head(rot, bubble=False):
    """The sleeping head, bowed forward onto the arms and rolled by rot degrees.

    Local coordinates as head(): the eyes and the nose sit lower, more of the
    crown shows, and the tufts of hair hang towards the floor."""
    rx, ry = 41, 43
    gx, gy = math.sin(math.radians(rot)), math.cos(math.radians(rot))   # "down" in the head
    out = []
    for sx in (-1, 1):
        out.append(ellipse(sx * 39, -7, 6, 10, SKIN, INK, 1.5))
        out.append(path(f"M{sx * 40},{-13} Q{sx * 43},{-7} {sx * 39.5},{-1}", stroke=SKIN_SHADE, sw=1.5))
    out.append(ellipse(0, 0, rx, ry, SKIN, INK, 1.6))
    out.append(path("M-36,16 Q-30,42 0,43 Q30,42 36,16 Q24,26 0,24 Q-24,26 -36,16 Z",
                    "#6d6a68", sw=0, opacity=0.16))
    out.append(ellipse(-25, 10, 8, 5, "#e88870", opacity=0.5))
    out.append(ellipse(25, 10, 8, 5, "#e88870", opacity=0.5))
    # hair: the crown seen from a little above, tufts hanging down
    base = []
    for i in range(13):
        a = math.radians(188 + 164 * i / 12)
        base.append((rx * 1.0 * math.cos(a), ry * 1.0 * math.sin(a)))
    d = f"M{n(float(base[0][0]))},{n(float(base[0][1]))}"
    for i in range(len(base) - 1):
        (x1, y1), (x2, y2) = base[i], base[i + 1]
        mx, my = (x1 + x2) / 2, (y1 + y2) / 2
        m = math.hypot(mx, my)
        ox, oy = mx / m, my / m
        hang = 5 + 6 * abs(ox)        # tufts at the sides hang more
        tx, ty = mx + ox * 7 + gx * hang, my + oy * 7 + gy * hang
        d += (f" Q{n(mx + ox * 9)},{n(my + oy * 9)} {n(tx)},{n(ty)}"
              f" Q{n(mx + ox * 1)},{n(my + oy * 1)} {n(float(x2))},{n(float(y2))}")
    # fringe over the forehead, from right to left, tufts pointing down
    fringe = [(39, -12), (33, -16), (26, -8), (20, -17), (12, -6), (5, -16), (-3, -5),
              (-10, -16), (-17, -7), (-24, -17), (-31, -9), (-36, -16), (-40.5, -7)]
    for x, y in fringe:
        d += f" L{n(float(x + gx * 3))},{n(float(y))}"
    d += " Z"
    out.append(path(d, HAIR, INK, 1.6))
    out.append(path("M-26,-30 Q-20,-24 -18,-17 M-6,-36 Q-4,-28 -4,-20 M12,-36 Q11,-28 9,-21 "
                    "M28,-30 Q25,-24 24,-18", stroke=HAIR_DARK, sw=1.6))
    # closed eyes under relaxed brows
    for ex in (-19, 19):
        out.append(path(f"M{ex - 10},{2} Q{ex},{9} {ex + 10},{2}", stroke=INK, sw=2.2))
        out.append(path(f"M{ex - 8},{12} Q{ex},{15} {ex + 8},{12}", stroke=SKIN_SHADE, sw=1.3))
        for k in (-5, 0, 5):
            out.append(line(ex + k, 7 - abs(k) * 0.3, ex + k * 1.15, 10.5, INK, 1.1))
    # mouth hanging open, mostly hidden behind the arms
    out.append(ellipse(-3, 32, 6, 4.5, "#5a1410", INK, 1.5))
    # the big red nose, squashed a little
    out.append(ellipse(-1, 16, 13, 11.5, "url(#nose)", INK, 1.5))
    out.append(ellipse(-5, 11, 3.5, 2.4, "#ffd0c8", opacity=0.85))
    out.append(ellipse(-6, 23, 2.2, 1.3, "#7a1010"))
    out.append(ellipse(4, 23, 2.2, 1.3, "#7a1010"))
    # the spectacles have slid down a little towards the nose
    out += glasses(y=6, x=20, rx=12.5, ry=10, ear_y=-6)
    return out


def head_point(x, y):
    """Scene point of a point given in the upright head's local coordinates."""
    return HEAD[0] + x * HEAD_S, HEAD[1] + y * HEAD_S


def upright_head(**kw):
    return head_at(HEAD[0], HEAD[1], 0, HEAD_S, **kw)


def head_at(cx, cy, rot=0, s=1.0, **kw):
    return g(*head(**kw), transform=f"translate({n(float(cx))},{n(float(cy))}) rotate({n(float(rot))}) scale({n(s)})")


# ---------------------------------------------------------------- poses
#
# Each pose gives what lies behind the table (the upright head) and what lies
# in front of it (arms, hands, bottle, cigarette), plus an overlay on top.


def puff(cx, cy, rx, ry, layer):
    """A soft patch of smoke of one of the SMOKE_LAYERS, dense in the
    middle and fading to nothing at its rim, so that puffs laid over each
    other melt into one."""
    return ellipse(cx, cy, rx, ry, f"url(#smoke-{layer})")


def curve_points(points, steps=10):
    """Points along the Catmull-Rom curve through the points."""
    p = [points[0]] + list(points) + [points[-1]]
    out = [points[0]]
    for i in range(1, len(p) - 2):
        p0, p1, p2, p3 = p[i - 1], p[i], p[i + 1], p[i + 2]
        for k in range(1, steps + 1):
            t = k / steps
            out.append(tuple(0.5 * (2 * p1[a] + (-p0[a] + p2[a]) * t
                                    + (2 * p0[a] - 5 * p1[a] + 4 * p2[a] - p3[a]) * t * t
                                    + (-p0[a] + 3 * p1[a] - 3 * p2[a] + p3[a]) * t ** 3)
                             for a in (0, 1)))
    return out


def tapered(points, w0, w1, start=0.0, end=1.0, pointed=True):
    """The outline of a band along a curve through the points, from w0 wide
    at its start to w1 at its end, drawn from the fraction start of its
    length to the fraction end; a pointed band narrows to a point at both
    ends of the part drawn."""
    c = curve_points(points)
    lengths = [0.0]
    for (xa, ya), (xb, yb) in zip(c, c[1:]):
        lengths.append(lengths[-1] + math.hypot(xb - xa, yb - ya))
    total = lengths[-1]
    left, right = [], []
    for i, (x, y) in enumerate(c):
        t = lengths[i] / total
        if t < start or t > end:
            continue
        xa, ya = c[max(i - 1, 0)]
        xb, yb = c[min(i + 1, len(c) - 1)]
        d = math.hypot(xb - xa, yb - ya) or 1
        nx, ny = -(yb - ya) / d, (xb - xa) / d
        w = (w0 + (w1 - w0) * t) / 2
        if pointed:
            u = (t - start) / (end - start)
            w *= min(1, 4 * u, 4 * (1 - u)) ** 0.5
        left.append((x + nx * w, y + ny * w))
        right.append((x - nx * w, y - ny * w))
    return left + right[::-1]


def trail(points, pieces, w0, w1, a0, a1):
    """A thin stream of smoke along a curve through the points, from its
    source outwards: it tapers from w0 to w1 wide and fades from opacity a0
    to a1, and only the pieces given as (from, to) fractions of its length
    are drawn, so that it breaks up where they leave gaps."""
    out = []
    for start, end in pieces:
        outline = tapered(points, w0, w1, start, end)
        if len(outline) < 4:
            continue
        a = a0 + (a1 - a0) * (start + end) / 2
        out.append(poly(outline, "none", SMOKE_EDGE, 0.9, opacity=0.45 * a))
        out.append(poly(outline, SMOKE, sw=0, opacity=a))
    return out


def wisp(x, y):
    return path(f"M{x},{y} C{x + 4},{y - 5} {x - 2},{y - 9} {x + 2},{y - 14} "
                f"C{x + 5},{y - 18} {x + 1},{y - 21} {x + 4},{y - 24}",
                stroke="#d8d8d8", sw=1.6, opacity=0.75)


def bottle_arm_idle():
    # the elbow on the table, the forearm towards the viewer behind the bottle
    return [arm([S_BOTTLE, E_BOTTLE, (227, 257)]), bottle(*BOTTLE_IDLE), grip(*BOTTLE_GRIP)]


def cig_arm_idle():
    return [arm([S_CIG, E_CIG, (280, 257)]), cigarette(284, 256, 294, 241),
            hand(281, 258, 160), wisp(295, 238)]


def pose_idle():
    return upright_head(mode="idle"), bottle_arm_idle() + cig_arm_idle(), []


def pose_blow(puffed):
    # From his pursed lips the smoke runs left over the cheek and out past
    # the face, then rises on the far side of it, clear of his spectacles,
    # tapers and breaks up. Blown out harder, it spreads there into a soft
    # cloud.
    path_of_smoke = [(263, 210), (254, 213), (245, 214), (237, 212), (230, 207), (225, 199),
                     (224, 190), (220, 181), (222, 172), (218, 165), (220, 159)]
    if not puffed:
        smoke = trail(path_of_smoke, [(0, 0.5), (0.55, 0.76), (0.81, 0.93)], 3.6, 0.8, 0.95, 0.5)
    else:
        smoke = [puff(223, 184, 12, 17, "puff"), puff(224, 170, 11, 11, "fresh"),
                 puff(227, 197, 9, 7, "fresh"), puff(216, 180, 6, 10, "fresh"),
                 puff(221, 162, 9, 6, "light"), puff(226, 182, 6, 6, "fresh")]
        smoke += trail(path_of_smoke[:6], [(0, 0.95)], 4.2, 3, 0.95, 0.8)
        smoke += trail([(214, 170), (211, 164), (214, 159)], [(0, 1)], 1.6, 0.6, 0.6, 0.4)
    return upright_head(mode="blow"), bottle_arm_idle() + cig_arm_idle(), smoke


def pose_burp():
    bubble = [
        path("M293,153 L320,153 Q323,153 323,156 L323,168 Q323,171 320,171 L303,171 "
             "L297,178 L298,171 L293,171 Q290,171 290,168 L290,156 Q290,153 293,153 Z",
             "#ffffff", INK, 1.4),
        el("text", "Rülps", x="306.5", y="165.5", font_family=FONT, font_size="9.5",
           font_weight="bold", text_anchor="middle", fill="#000000"),
        path("M250,206 L243,204 M249,211 L241,212 M251,216 L245,220", stroke=INK, sw=1.3),
    ]
    return upright_head(mode="burp"), bottle_arm_idle() + cig_arm_idle(), bubble


def pose_smoke():
    front = bottle_arm_idle() + [
        arm([S_CIG, E_CIG, (285, 225)]),
        cigarette(265, 211, 293, 217, glow=True),
        hand(282, 219, 250),
        path("M294,212 C298,207 294,202 298,197 C301,193 298,189 300,185",
             stroke="#d8d8d8", sw=1.6, opacity=0.8),
    ]
    return upright_head(mode="smoke"), front, []


def pose_drink():
    mx, my = head_point(*DRINK_MOUTH)
    a = math.radians(DRINK_TILT)
    ux, uy = math.sin(a), -math.cos(a)             # from the bottle's bottom to its mouth
    s, along = BOTTLE_IDLE[3], DRINK_ALONG
    bx, by = mx - ux * 47 * along, my - uy * 47 * along   # the neck reaches into the lips
    hx, hy = bx + ux * 17 * along, by + uy * 17 * along   # the fist round the belly of the bottle
    lips = f"translate({n(mx)},{n(my)}) rotate({DRINK_TILT - 90})"
    front = [
        # the open mouth behind the neck, then the bottle, then the lower lip over its end
        g(ellipse(0, 0, 5, 7, "#c0604f", INK, 1.5), ellipse(0.5, 0, 2.5, 4.5, "#4a0e0a"), transform=lips),
        arm([S_BOTTLE, E_BOTTLE, (hx - 4, hy + 9)]),
        bottle(bx, by, DRINK_TILT, s, along=along),
        hand(hx, hy, DRINK_TILT + 90 + 180, 1.05),
        g(path("M-1,-6.5 Q4.5,-5 5,0 Q4.5,5 -1,6.5 Q2,0 -1,-6.5 Z", "#c0604f", INK, 1.3), transform=lips),
        # beer running from the corner of the mouth, foam at the lips
        path(f"M{n(mx + 4.5)},{n(my + 4)} Q{n(mx + 7)},{n(my + 9)} {n(mx + 5.5)},{n(my + 12.5)}",
             stroke=BEER_DARK, sw=2.6),
        path(f"M{n(mx + 4.5)},{n(my + 4)} Q{n(mx + 7)},{n(my + 9)} {n(mx + 5.5)},{n(my + 12.5)}",
             stroke=BEER, sw=1.4),
        ellipse(mx + 5.5, my + 14.5, 2, 2.6, BEER, BEER_DARK, 0.8),
        circle(mx + 5.3, my + 4.2, 2.1, "#fffdf2", "#b9ab88", 0.6),
        circle(mx + 7.4, my + 2.6, 1.5, "#fffdf2", "#b9ab88", 0.6),
        circle(mx + 3.6, my + 6.2, 1.4, "#fffdf2", "#b9ab88", 0.6),
        circle(mx + 4.8, my + 14, 0.6, "#fff3c8"),
    ] + cig_arm_idle()
    return upright_head(mode="drink"), front, []


def letter_z(x, y, w, h, fill="#24307a"):
    p = [(0, 0), (w, 0), (w, h * 0.2), (w * 0.38, h * 0.8), (w, h * 0.8), (w, h), (0, h),
         (0, h * 0.8), (w * 0.62, h * 0.2), (0, h * 0.2)]
    return poly([(x + a, y + b) for a, b in p], fill, "#ffffff", 1.2)


SLEEP_HEAD = (279, 224, 14, 0.9)      # centre, roll and scale of the head on the arms


def pose_sleep(two):
    hx, hy, rot, sc = SLEEP_HEAD

    def at(x, y):   # scene point of a point on the sleeping head
        a = math.radians(rot)
        return (hx + sc * (x * math.cos(a) - y * math.sin(a)),
                hy + sc * (x * math.sin(a) + y * math.cos(a)))

    # the back, hunched up behind the bowed head
    behind = g(path("M229,226 Q232,206 260,202 L290,202 Q320,206 325,226 Z", SHIRT, sw=0),
               path("M229,226 Q232,206 260,202 L290,202 Q320,206 325,226", stroke=INK, sw=1.6),
               path("M262,203 Q276,212 292,203", stroke=SHIRT_SHADE, sw=2.5),
               path("M236,222 Q240,211 252,207", stroke=SHIRT_SHADE, sw=2.5))
    front = [g(*bowed_head(rot), transform=f"translate({hx},{hy}) rotate({rot}) scale({sc})"),
             # his left forearm folded under the chin; the right hand has not
             # let go of the bottle
             arm([S_CIG, E_CIG, (268, 257), (250, 255)]),
             hand(247, 254, 190)] + bottle_arm_idle() + [
             # the cigarette burns down on the table
             cigarette(306, 262, 324, 260),
             path("M325,258 C329,253 323,249 327,244 C330,240 326,236 328,232",
                  stroke="#d8d8d8", sw=1.3, opacity=0.7)]
    mx, my = at(-3, 32)
    front.append(path(f"M{n(mx - 2)},{n(my - 6)} Q{n(mx - 4)},{n(my)} {n(mx - 1)},{n(my + 2)} "
                      f"Q{n(mx + 2)},{n(my)} {n(mx)},{n(my - 6)} Z", "#cfe8ff", "#7a9ab8", 0.8))
    if not two:
        zs = [letter_z(305, 160, 16, 18)]
    else:
        nx, ny = at(-6, 24)
        zs = [letter_z(300, 176, 10, 12), letter_z(313, 152, 16, 18),
              circle(nx - 5, ny + 6, 7.5, "#e4f4ff", "#5a7a98", 1, opacity=0.75),
              ellipse(nx - 7.5, ny + 3, 2.2, 1.4, "#ffffff")]
    return behind, front, zs


# ---------------------------------------------------------------- smoke haze

def haze(frame):
    """Old smoke hanging under the lamp: soft layers laid over each other,
    a bluish bank with thin bright strata, lit where it reaches into the
    lamp's light. From one frame to the next only its crest under the lamp
    drifts on a little; the rest hangs still, so that the two frames read
    as one mass, and the screen changes only where the crest moves.

    It fades out well inside its patch (pixels 199 to 332 across, 96 to
    154 down) and ends above y 146, where the sleeping and burping
    pictures lie over it."""
    # the bank, from its bluish underside up to its bright top, rising
    # towards the lamp on the right, with billows along its crest
    body = [(221, 132, 15, 8), (237, 129, 18, 11), (254, 127, 20, 12), (271, 125, 19, 12),
            (287, 122, 17, 11)]
    billows = [(214, 129, 7, 5), (229, 122, 10, 7), (245, 118, 11, 8), (261, 117, 9, 7),
               (275, 114, 11, 8)]
    # a faint veil around it all, so that it has no edge anywhere
    layers = [puff(265, 125, 58, 19, "veil")]
    layers += [puff(262, 137, 58, 7, "deep"), puff(212, 136, 11, 5, "deep")]
    layers += [puff(x, y + 3, rx + 2, ry * 0.8, "deep") for x, y, rx, ry in body]
    layers += [puff(x, y, rx, ry, "body") for x, y, rx, ry in body + billows]
    # light from above on its crest, in a few broad patches
    layers += [puff(238, 121, 22, 5, "light"), puff(268, 116, 16, 5, "light"),
               puff(252, 125, 10, 3, "light")]
    # a few thin strata drifting through it, and a wisp trailing off to the left
    layers += [puff(252, 131, 30, 1.8, "light"), puff(278, 128, 20, 1.5, "light"),
               puff(206, 133, 7, 2.2, "veil"), puff(207, 133, 5, 1.6, "veil")]
    # where it reaches into the lamp's light
    layers.append(puff(302, 118, 17, 10, "lit"))
    dx, dy = (0, 0) if frame == 1 else (6, -2)
    crest = [
        puff(291 + dx * 0.5, 112 + dy * 0.5, 11, 8, "body"),
        puff(303 + dx, 108 + dy, 10, 6, "lit"),
        puff(314 + dx * 1.2, 111 + dy, 6, 3.5, "light"),
        puff(298 + dx * 0.7, 104 + dy, 6, 4, "light"),
    ]
    return g(*layers, *crest, id="haze")


# ---------------------------------------------------------------- scene

def scene(pose, smoke_frame=None):
    behind, front, overlay = pose
    parts = [room_back(), lamp_glow()]
    if smoke_frame is not None:
        parts.append(haze(smoke_frame))
    parts += [lamp(), body_back(), behind, table(), g(*front, id="front"), g(*overlay, id="overlay")]
    # signature in the scene's bottom-right corner
    parts.append(el("text", "Brezelwerk-Software", x="434", y="372", font_family=FONT,
                    font_size="8.5", text_anchor="end", fill="#000000"))
    parts.append(g(frame_rings(), transform=f"translate({SCENE[0]},{SCENE[1]})"))
    return "\n".join(p for p in parts if p)


PATCHES = {
    # name: (pose, frame of the haze); the box is the element's
    "imgSchlafen1": (lambda: pose_sleep(False), None),
    "imgSchlafen2": (lambda: pose_sleep(True), None),
    "imgRuelps": (pose_burp, None),
    "imgPusten1": (lambda: pose_blow(False), None),
    "imgPusten2": (lambda: pose_blow(True), None),
    "imgRauch1": (pose_idle, 1),
    "imgRauch2": (pose_idle, 2),
    "imgZiehen": (pose_smoke, None),
    "imgSaufen": (pose_drink, None),
}


# ================================================================ close-ups

def shoulders(w, h, cx, top=None):
    top = h - 70 if top is None else top
    return [path(f"M{cx - 190},{h + 5} Q{cx - 170},{top + 10} {cx - 90},{top} L{cx + 90},{top} "
                 f"Q{cx + 170},{top + 10} {cx + 190},{h + 5} Z", SHIRT, INK, 3),
            path(f"M{cx - 40},{top} L{cx},{top + 40} L{cx + 40},{top}", "#fbe27a", INK, 3)]


def ring(outer, inner, fill):
    """The area between two rectangles (x, y, w, h)."""
    def box(x, y, w, h):
        return f"M{n(float(x))},{n(float(y))} h{n(float(w))} v{n(float(h))} h{n(float(-w))} Z"
    return el("path", d=box(*outer) + " " + box(*inner), fill=fill, fill_rule="evenodd")


def scene_frame():
    """The scene's frame and the field around it, in close-up coordinates.

    A close-up lies on the framed scene and is a few pixels larger than it:
    where it reaches over the frame or the field, it shows them as the
    background does, so the frame looks the same on all four sides. Drawn
    over the close-up, it also cuts off whatever reaches beyond the scene.
    Each ring reaches under the next, so that no edge between two of them
    lets the ground through where it falls between device pixels."""
    x0, y0, w, h = SCENE
    return ring((-x0 - 8, -y0 - 8, 523, 493), (-1, -1, w + 2, h + 2), FIELD) + frame_rings()


def frame_rings():
    """The scene's dark frame, two pixels wide, in scene coordinates. It is
    drawn over the scene, so nothing in the room reaches onto it."""
    w, h = SCENE[2], SCENE[3]
    return (ring((-2, -2, w + 4, h + 4), (0, 0, w, h), "#4a4a4a")
            + ring((-1, -1, w + 2, h + 2), (0, 0, w, h), "#161616"))


def closeup(w, h, ground, head_kw, extra_before=(), extra_after=(), cx=None, cy=None, s=3.0,
            shoulders_top=None):
    cx = w / 2 if cx is None else cx
    cy = 178 if cy is None else cy
    out = [rect(-4, -4, w + 8, h + 8, ground)]
    out += list(extra_before)
    out += shoulders(w, h, cx, shoulders_top)
    out.append(head_at(cx, cy, 0, s, **head_kw))
    out += list(extra_after)
    out.append(scene_frame())
    return "\n".join(out)


def splat(cx, cy, r, spikes, seed, fill=VOMIT, stroke=VOMIT_DARK, sw=2, blobby=False):
    """A splash: a round body with lobes (or pointed spikes) around it."""
    rnd = random.Random(seed)
    p = []
    for i in range(spikes * 2):
        a = 2 * math.pi * i / (spikes * 2) + rnd.uniform(-0.08, 0.08)
        if blobby:
            rr = r * (rnd.uniform(1.05, 1.3) if i % 2 == 0 else rnd.uniform(0.86, 0.95))
        else:
            rr = r * (rnd.uniform(1.15, 1.5) if i % 2 == 0 else rnd.uniform(0.65, 0.85))
        p.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return path(smooth_path(p, closed=True), fill, stroke, sw)


def drops(seed, count, box, rmin, rmax):
    rnd = random.Random(seed)
    out = []
    x0, y0, x1, y1 = box
    for _ in range(count):
        r = rnd.uniform(rmin, rmax)
        x, y = rnd.uniform(x0 + r, x1 - r), rnd.uniform(y0 + r, y1 - r)
        out.append(ellipse(x, y, r, r * rnd.uniform(0.7, 1.0), VOMIT, VOMIT_DARK, 1.5))
        out.append(circle(x - r * 0.3, y - r * 0.3, r * 0.25, VOMIT_LIGHT))
    return out


def gush(points, w0, w1, sw, chunks, seed):
    """Vomit pouring from his mouth along a curve through the points:
    widening from w0 to w1 as it falls, its edges lumpy, a lighter streak
    down its lit side and a shadow down the other, and chunks in it at the
    given places (x, y, radius)."""
    c = curve_points(points, 5)
    rnd = random.Random(seed)
    left, right = [], []
    for i, (x, y) in enumerate(c):
        xa, ya = c[max(i - 1, 0)]
        xb, yb = c[min(i + 1, len(c) - 1)]
        d = math.hypot(xb - xa, yb - ya) or 1
        nx, ny = -(yb - ya) / d, (xb - xa) / d
        t = i / (len(c) - 1)
        half = (w0 + (w1 - w0) * t * t) / 2
        wl, wr = half * rnd.uniform(0.75, 1.25), half * rnd.uniform(0.75, 1.25)
        left.append((x + nx * wl, y + ny * wl))
        right.append((x - nx * wr, y - ny * wr))
    third = len(c) // 3
    out = [path(smooth_path(left + right[::-1], closed=True), VOMIT, VOMIT_DARK, sw),
           path(smooth_path(right[third:] + [c[-1]]), stroke=VOMIT_DARK, sw=sw * 1.4, opacity=0.55),
           path(smooth_path([((a[0] + p[0]) / 2, (a[1] + p[1]) / 2)
                             for a, p in zip(left[1:len(c) * 2 // 3], c[1:len(c) * 2 // 3])]),
                stroke=VOMIT_LIGHT, sw=sw * 1.1)]
    colours = ["#d8b24a", "#a8792c", "#e6d27a"]
    out += [circle(x, y, r, colours[k % 3]) for k, (x, y, r) in enumerate(chunks)]
    return out


# The death message stands on the death picture over pixels 41 to 330
# across and 273 to 290 down, and the restart button below it over 97 to
# 250 across and 297 to 322 down: the places of their elements.
MESSAGE_STRIP = (41, 273, 330, 290)
BUTTON_BOX = (97, 297, 250, 322)


def bevelled(outline, inset, light, dark, face):
    """A flat shape with bevelled edges, lit from the top left: the facets
    between the outline and its inset copy (the same corners moved inwards
    by the same amount) are light where they face up or left, dark where
    they face down or right."""
    out = []
    for k in range(len(outline)):
        a, b = outline[k], outline[(k + 1) % len(outline)]
        ia, ib = inset[k], inset[(k + 1) % len(inset)]
        # the outward normal of a clockwise outline (y down) is (dy, -dx)
        dx, dy = b[0] - a[0], b[1] - a[1]
        facing = dy - dx
        out.append(poly([a, b, ib, ia], light if facing < 0 else dark, sw=0))
    out.append(poly(inset, face, sw=0))
    return out


def cross():
    """The black cross beside him: a lacquered Latin cross with bevelled
    edges and a shadow on the ground, standing behind his shoulder."""
    x0, x1, top, bottom = 318, 334, 54, 262      # the upright
    a0, a1, left, right = 89, 105, 292, 360      # the beam

    def shape(d):
        return [(x0 + d, top + d), (x1 - d, top + d), (x1 - d, a0 + d), (right - d, a0 + d),
                (right - d, a1 - d), (x1 - d, a1 - d), (x1 - d, bottom - d), (x0 + d, bottom - d),
                (x0 + d, a1 - d), (left + d, a1 - d), (left + d, a0 + d), (x0 + d, a0 + d)]
    out = [poly([(x + 6, y + 7) for x, y in shape(0)], "#1d1846", sw=0, opacity=0.45)]
    out.append(poly(shape(-0.6), "#000000", sw=0))
    out += bevelled(shape(0), shape(3.2), "#5b5a6e", "#050507", "#18171e")
    # a gleam along the upright and the beam
    out.append(line(x0 + 5.5, top + 7, x0 + 5.5, a0 - 2, "#8e8da6", 1.2, opacity=0.7))
    out.append(line(x0 + 5.5, a1 + 3, x0 + 5.5, 200, "#8e8da6", 1.2, opacity=0.5))
    out.append(line(left + 6, a0 + 5.5, x0 - 2, a0 + 5.5, "#8e8da6", 1.2, opacity=0.6))
    return out


def memorial():
    """The stone ledge in front of him that carries the brass plate with
    the death message, and under it the niche the restart button is set
    in, between two grave lights."""
    x0, y0, x1, y1 = MESSAGE_STRIP
    bx0, by0, bx1, by1 = BUTTON_BOX
    # the ledge runs across the whole picture, under the scene's frame
    top = y0 - 15
    out = [rect(-4, top - 3, 384, 4, "#1d1846", opacity=0.35),
           rect(-4, top, 384, 80, "#86839a", INK, 1.6),
           rect(-4, top + 40, 384, 40, "#77748b"),
           line(-4, top + 2, 380, top + 2, "#b9b6c8", 1.4),
           line(-4, top + 5.5, 380, top + 5.5, "#55526a", 1, opacity=0.6)]
    rnd = random.Random(9)
    for _ in range(80):
        x, y = rnd.uniform(2, 372), rnd.uniform(top + 8, 330)
        out.append(circle(x, y, rnd.uniform(0.5, 1.1), rnd.choice(["#5f5c70", "#a8a5b8", "#4d4a5e"]),
                          opacity=0.6))
    # the brass plate, its middle where the message runs left plain
    left, ptop, right, bottom = x0 - 12, y0 - 8, x1 + 12, y1 + 4
    out += [rect(left + 1.5, ptop + 2.5, right - left, bottom - ptop, "#1d1846", opacity=0.45, rx=3),
            rect(left, ptop, right - left, bottom - ptop, "url(#brass)", "#5a4418", 1.4, rx=3),
            rect(left + 3, ptop + 3, right - left - 6, bottom - ptop - 6, "none", "#fff4cc", 0.8,
                 rx=2, opacity=0.7)]
    for x in (left + 6, right - 6):
        y = (ptop + bottom) / 2
        out += [circle(x, y, 2.3, "#d9bd72", "#6b5226", 0.8),
                line(x - 1.4, y + 1.4, x + 1.4, y - 1.4, "#6b5226", 0.8)]
    # the niche, a little larger than the button, cut into the stone
    nx0, ny0, nx1, ny1 = bx0 - 4, by0 - 3, bx1 + 4, by1 + 4
    out += bevelled([(nx0, ny0), (nx1, ny0), (nx1, ny1), (nx0, ny1)],
                    [(nx0 + 3, ny0 + 3), (nx1 - 3, ny0 + 3), (nx1 - 3, ny1 - 3), (nx0 + 3, ny1 - 3)],
                    "#3e3b4f", "#c2bfd0", "#2a2738")
    # a grave light on either side
    for cx in ((16 + nx0) / 2, (nx1 + 360) / 2):
        out += grave_light(cx, ny1)
    return out


def grave_light(cx, base):
    """A red glass grave light with its lid and a small flame."""
    return [ellipse(cx, base - 1, 12, 2.5, "#1d1846", opacity=0.35),
            path(f"M{n(cx - 8)},{n(base - 19)} L{n(cx + 8)},{n(base - 19)} L{n(cx + 9)},{n(base - 2)} "
                 f"Q{n(cx)},{n(base + 1)} {n(cx - 9)},{n(base - 2)} Z", "#c01e1c", INK, 1.4),
            path(f"M{n(cx + 4)},{n(base - 18)} L{n(cx + 5)},{n(base - 3)}", stroke="#7a0c10", sw=3,
                 opacity=0.6),
            ellipse(cx, base - 10, 4.5, 5.5, "#ffd86a", opacity=0.55),
            path(f"M{n(cx)},{n(base - 16.5)} Q{n(cx + 3)},{n(base - 11)} {n(cx)},{n(base - 8)} "
                 f"Q{n(cx - 3)},{n(base - 11)} {n(cx)},{n(base - 16.5)} Z", "#fff2b0", "#f0a020", 0.8),
            rect(cx - 9, base - 23, 18, 4.5, "#c9b06a", INK, 1.2, rx=1),
            rect(cx - 4, base - 26, 8, 3.5, "#b09450", INK, 1, rx=1),
            line(cx - 5.5, base - 16, cx - 6, base - 5, "#ff9a8a", 1.2, opacity=0.6)]


def img_tot():
    w, h = 376, 330
    cx = 166
    halo = [ellipse(cx, 13, 50, 8, "none", "#fff6b0", 8, opacity=0.35),
            ellipse(cx, 13, 50, 8, "none", "#f5e27a", 4.5)]
    return closeup(w, h, "url(#violet)",
                   dict(mode="dead", eyes="shut", skin=SKIN_DEAD, shade=SKIN_DEAD_SHADE),
                   extra_before=cross(), extra_after=halo + memorial(), cx=cx, cy=148, s=2.4,
                   shoulders_top=238)


def img_kotzen(step):
    sizes = {1: (377, 331), 2: (378, 332), 3: (376, 332), 4: (379, 332)}
    w, h = sizes[step]
    cx = w / 2
    kw = dict(skin=SKIN_SICK, shade=SKIN_SICK_SHADE, eyes="droopy", sick=True)
    after = []
    if step == 1:
        kw["mode"] = "queasy"
        after += [path(f"M{cx + 140},100 Q{cx + 150},112 {cx + 142},122", stroke="#6a6", sw=3),
                  path(f"M{cx - 140},110 Q{cx - 150},122 {cx - 142},132", stroke="#6a6", sw=3)]
    elif step == 2:
        kw["mode"] = "puffed"
        kw["cheeks"] = True
    elif step == 3:
        kw["mode"] = "vomit"
        mx, my = cx, 178 + 16 * 3
        # it pours from his mouth and spills forward over his shirt
        rnd = random.Random(23)
        chunks = [(mx + rnd.uniform(-16, 16) + 0.2 * (y - my), y, rnd.uniform(3, 6))
                  for y in range(int(my) + 16, h - 8, 12)]
        after += gush([(mx, my + 2), (mx + 2, my + 30), (mx + 9, my + 62), (mx + 16, h + 10)],
                      40, 110, 3, chunks, seed=7)
        after.append(splat(cx - 120, h - 40, 24, 8, 5, blobby=True))
        after.append(splat(cx + 130, h - 30, 20, 7, 9, blobby=True))
        after += drops(17, 10, (10, 40, 90, 300), 4, 9)
        after += drops(19, 10, (w - 90, 40, w - 10, 300), 4, 9)
        after += drops(21, 6, (cx - 80, h - 60, cx + 80, h - 10), 3, 7)
    elif step == 4:
        kw["mode"] = "vomit"
        after.append(splat(cx, 192, 112, 13, 31, sw=3, blobby=True))
        for k, (dx, length) in enumerate([(-70, 70), (-25, 95), (30, 80), (78, 55)]):
            x = cx + dx
            after.append(path(f"M{n(x - 9)},250 L{n(x - 7)},{n(250 + length)} Q{n(x)},{n(262 + length)} "
                              f"{n(x + 7)},{n(250 + length)} L{n(x + 9)},250 Z", VOMIT, VOMIT_DARK, 2.5))
            after.append(rect(x - 11, 238, 22, 16, VOMIT))
        after.append(splat(cx + 6, 186, 74, 11, 33, fill="#a3cc45", stroke="none", sw=0, blobby=True))
        after.append(ellipse(cx - 50, 130, 22, 10, VOMIT_LIGHT, opacity=0.7, transform=None))
        after += drops(41, 14, (8, 10, w - 8, h - 8), 5, 12)
        # lumps
        rnd = random.Random(44)
        for _ in range(14):
            x, y = rnd.uniform(cx - 80, cx + 80), rnd.uniform(120, 270)
            r = rnd.uniform(4, 9)
            after.append(ellipse(x, y, r, r * 0.75, rnd.choice(["#d8a24a", "#b77a2e", "#e6c46a", "#9c5f2c"]),
                                 "#6a4a1a", 1.2))
        # a bone
        after.append(g(path("M-34,-5 L34,-5 L34,5 L-34,5 Z", "#f6f1e2", "#7a6a4a", 2.2),
                       circle(-36, -7, 8, "#f6f1e2", "#7a6a4a", 2.2),
                       circle(-36, 7, 8, "#f6f1e2", "#7a6a4a", 2.2),
                       circle(36, -7, 8, "#f6f1e2", "#7a6a4a", 2.2),
                       circle(36, 7, 8, "#f6f1e2", "#7a6a4a", 2.2),
                       rect(-34, -4, 68, 8, "#f6f1e2"),
                       line(-28, -1, 26, -1, "#ffffff", 2),
                       transform=f"translate({n(cx - 10)},196) rotate(-24) scale(1.35)"))
        after += drops(47, 8, (cx - 90, 110, cx + 90, 280), 3, 6)
    return closeup(w, h, "url(#greyground)", kw, extra_after=after, cx=cx)


# ================================================================ icons

def button(w, h):
    """The white key of an action icon on the grey field, which reaches a
    little beyond the icon like the background's. Whatever the key shows
    keeps 5 pixels from its rim, inside x 7 to w - 8, y 7 to h - 8."""
    return [rect(-8, -8, w + 16, h + 16, FIELD),
            rect(3, 3, w - 5, h - 5, "#7a7a7a", rx=8),
            rect(2, 2, w - 5, h - 5, "#ffffff", "#555555", 1, rx=8)]


def icon_kotzen():
    """He throws up: the gush leaves his open mouth in an arc, widening as
    it falls, and lands in a splashing puddle, so that even small it cannot
    be taken for anything else; the prohibition sign stands beside him."""
    w, h = 56, 49
    out = button(w, h)
    out.append(head_at(17, 18.5, -16, 0.235, mode="vomit", skin=SKIN_SICK, shade=SKIN_SICK_SHADE,
                       eyes="droopy", sick=True))
    out += gush([(19.4, 22.6), (24, 22), (28.6, 25), (31, 30.5), (31.8, 37.8)], 2.4, 9.6, 0.8,
                [(25.8, 23.5, 0.8), (30.1, 29.2, 0.95), (32.4, 34.4, 0.85), (29.4, 32.6, 0.6),
                 (28.4, 26.6, 0.55)], seed=12)
    # the puddle with its splash, and drops flying off
    out.append(ellipse(31.8, 39.4, 10, 2.5, VOMIT, VOMIT_DARK, 0.8))
    out.append(path("M25.4,38.6 L22.6,34.4 L27.6,37.4 Z M38.2,38.4 L41.6,34 L36.4,37.2 Z "
                    "M28.4,37.6 L27.6,34.6 L30,37 Z M35.4,37.4 L36.8,34.4 L34,37 Z",
                    VOMIT, VOMIT_DARK, 0.6))
    for x, y, r in [(23, 31.2, 1.3), (37.8, 30.6, 1.1), (41.4, 35.6, 0.9), (20.6, 35.8, 0.9),
                    (35.2, 27.4, 0.7), (24.6, 27.2, 0.7)]:
        out.append(circle(x, y, r, VOMIT, VOMIT_DARK, 0.5))
    out.append(ellipse(30, 38.9, 3.5, 0.8, VOMIT_LIGHT, opacity=0.8))
    out.append(circle(41.5, 15.5, 6.6, "#ffffff", "#d01818", 2.4))
    out.append(line(36.8, 20.2, 46.2, 10.8, "#d01818", 2.4))
    return "\n".join(out)


def icon_zigarette():
    w, h = 56, 51
    out = button(w, h)
    out.append(path("M37,20 C33,16.5 39,14 36,11.5 C33,9.5 37,8.5 36,8", stroke="#8a8a8a", sw=1.6, opacity=0.9))
    out.append(path("M41,19.5 C44,16 39,13.5 43,11 C45,9.5 42,8.5 44,8", stroke="#a8a8b8", sw=1.3, opacity=0.9))
    out.append(cigarette(12, 39.5, 41, 25.5, glow=True, sw=5.5))
    out.append(path("M31,19 C28,16 33,13 31,9.5", stroke="#b0b0b0", sw=1.1, opacity=0.8))
    return "\n".join(out)


def icon_flasche():
    w, h = 56, 51
    out = button(w, h)
    out.append(ellipse(28, 42.6, 10, 1.8, "#000000", opacity=0.15))
    out.append(bottle(28, 43, 0, 0.75))
    return "\n".join(out)


def program_icon():
    z = [(5, 8.5), (16, 8.5), (16, 11), (8.6, 21), (16, 21), (16, 23.5), (5, 23.5), (5, 21),
         (12.4, 11), (5, 11)]
    b = ("M16.5,8.5 H22.5 C25.5,8.5 26.8,10 26.8,12 C26.8,13.6 25.9,14.6 24.6,15.1 "
         "C26.4,15.5 27.6,16.8 27.6,19 C27.6,21.7 25.6,23.5 22.5,23.5 H16.5 Z "
         "M19.5,11 H22.1 C23.3,11 23.9,11.6 23.9,12.6 C23.9,13.6 23.3,14.2 22.1,14.2 H19.5 Z "
         "M19.5,16.5 H22.5 C24,16.5 24.7,17.3 24.7,18.5 C24.7,19.8 24,21 22.5,21 H19.5 Z")
    return "\n".join([
        circle(16, 16, 15.2, "#ffffff", "#27408b", 1.2),
        circle(16, 16, 13.4, "none", "#c8d0e8", 0.6),
        el("path", d=b, fill="#1f4fbf", stroke="#0c2a70", stroke_width=0.5, fill_rule="evenodd"),
        poly(z, "#d8241c", "#7a0c08", 0.5),
    ])


# ================================================================ writing

def element_boxes(places_json=None, artcheck=None):
    """The main window's pictures as the game lays them out: name -> (x, y,
    w, h) in logical pixels, as `zechbold-artcheck --places` prints them,
    read from a file of its output or from the tool itself."""
    if places_json:
        try:
            with open(places_json, encoding="utf-8") as f:
                text = f.read()
        except OSError as error:
            sys.exit(f"generate_art: cannot read the places: {error}")
    elif artcheck:
        try:
            text = subprocess.run([artcheck, "--places"], check=True, capture_output=True,
                                  text=True).stdout
        except (OSError, subprocess.CalledProcessError) as error:
            sys.exit(f"generate_art: {artcheck} --places failed: {error}")
    else:
        sys.exit("generate_art: the pictures' places come from the game: pass --places FILE "
                 "(what `zechbold-artcheck --places` writes) or --artcheck TOOL, or set "
                 "ZECHBOLD_ARTCHECK to the tool (built with the game, in "
                 "build-test/tools/art/check/zechbold-artcheck)")
    try:
        return {name: tuple(box) for name, box in json.loads(text).items()}
    except (ValueError, AttributeError, TypeError) as error:
        sys.exit(f"generate_art: the places are not JSON of the form "
                 f'{{"name": [x, y, w, h]}}: {error}')


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description="Draws every picture of Zechbold as SVG.")
    parser.add_argument("assets", nargs="?", default=os.path.join(here, "..", "..", "assets"),
                        help="the folder to write to (default: assets/)")
    source = parser.add_mutually_exclusive_group()
    source.add_argument("--places", metavar="JSON",
                        help="the pictures' places, as `zechbold-artcheck --places` writes them")
    source.add_argument("--artcheck", metavar="TOOL", default=os.environ.get("ZECHBOLD_ARTCHECK"),
                        help="the zechbold-artcheck to ask for them (default: $ZECHBOLD_ARTCHECK)")
    args = parser.parse_args()
    boxes = element_boxes(args.places, args.artcheck)
    needed = [*PATCHES, "imgtot", *(f"imgKotzen{step}" for step in range(1, 5)), "imgKotzen",
              "imgZigarette", "imgFlasche"]
    missing = [name for name in needed if name not in boxes]
    if missing:
        sys.exit(f"generate_art: the places lack {', '.join(missing)}")
    assets = os.path.normpath(args.assets)
    os.makedirs(assets, exist_ok=True)

    def size(name):
        return boxes[name][2:]

    files = {}
    files["background"] = svg_doc(507, 477, scene(pose_idle()))
    for name, (pose, frame) in PATCHES.items():
        files[name] = svg_doc(*size(name), scene(pose(), frame), viewbox=boxes[name])
    files["imgtot"] = svg_doc(*size("imgtot"), img_tot())
    for step in range(1, 5):
        files[f"imgKotzen{step}"] = svg_doc(*size(f"imgKotzen{step}"), img_kotzen(step))
    files["imgKotzen"] = svg_doc(*size("imgKotzen"), icon_kotzen())
    files["imgZigarette"] = svg_doc(*size("imgZigarette"), icon_zigarette())
    files["imgFlasche"] = svg_doc(*size("imgFlasche"), icon_flasche())
    files["icon"] = svg_doc(32, 32, program_icon())
    for name, text in files.items():
        with open(os.path.join(assets, name + ".svg"), "w", encoding="utf-8") as f:
            f.write(text)
    qrc = ['<!DOCTYPE RCC>', '<RCC version="1.0">', '  <qresource prefix="/art">']
    qrc += [f"    <file>{name}.svg</file>" for name in files]
    qrc += ["  </qresource>", "</RCC>", ""]
    with open(os.path.join(assets, "art.qrc"), "w", encoding="utf-8") as f:
        f.write("\n".join(qrc))
    print(f"wrote {len(files)} pictures and art.qrc to {assets}")


if __name__ == "__main__":
    main()
