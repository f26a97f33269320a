#!/usr/bin/env python3
"""Draws the client's seven built-in pictures and its application icon, and
stores them in the program.

    tools/images/draw_images.py            # writes the PNGs, client/images_png.inc
                                           # and client/app_icon_png.inc
    tools/images/draw_images.py --check    # fails when the stored pictures are out of date
    tools/images/draw_images.py --preview DIR   # enlarged views for looking at them

The pictures:
    morvane_logo        192 x 43  the game's name, white carved capitals on a
                                  transparent ground, with a dark rim and a soft
                                  shadow so it reads over every background
    lock                 21 x 21  grey padlock (scroll lock)
    icon_no_weapon       17 x 17  sword crossed out by a red circle
    icon_asleep          17 x 17  three cyan letters Z
    icon_burning_hands   17 x 17  red hand
    icon_shocking_grasp  17 x 17  pale blue hand
    icon_sickening_touch 17 x 17  green hand
    app_icon_N           N x N    the application icon (N = 16, 22, 24, 32,
                                  48, 64, 128, 256): the logo's white M on the
                                  navy maze ground in a dark-rimmed tile

Everything is drawn from the shapes below with the rasteriser in raster.py;
the output is the same on every run.
"""

import argparse
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from raster import (Mask, Picture, capsule, ellipse, fill, hole, ink, png_bytes,  # noqa: E402
                    png_decode_rgba, quad_bezier, rounded_rect, stroke)

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
PNG_DIR = os.path.join(HERE, "png")
INC_PATH = os.path.join(ROOT, "client", "images_png.inc")
ICON_INC_PATH = os.path.join(ROOT, "client", "app_icon_png.inc")


# --- the lettering --------------------------------------------------------
#
# Letters are drawn in units of the cap height (100), y upwards from the
# baseline, in the manner of inscriptional Roman capitals: thick and thin
# strokes, bracketed serifs, a pointed vertex on M and V.

THICK = 17.0
THIN = 7.0
SERIF_REACH = 8.0    # how far a serif reaches past its stroke
SERIF_HEIGHT = 5.0
BRACKET = 8.0


def serif(xl, xr, top=False, slope=0.0, left=True, right=True):
    """A bracketed serif under (or over) a stroke whose foot spans xl..xr.
    `slope` is the stroke's x change per unit of height, so the bracket
    climbs along a slanted stroke."""
    h, b = SERIF_HEIGHT, BRACKET
    lr = SERIF_REACH if left else 0.5
    rr = SERIF_REACH if right else 0.5
    rise = h + b + 3

    def at(x, y):
        return (x + slope * y, 100 - y if top else y)

    pts = [at(xl - lr, 0), at(xr + rr, 0), at(xr + rr, h * 0.75)]
    pts += [at(x, y) for x, y in quad_bezier((xr + rr * 0.8, h), (xr, h), (xr, h + b), 8)]
    pts += [at(xr, rise), at(xl, rise)]
    pts += [at(x, y) for x, y in quad_bezier((xl, h + b), (xl, h), (xl - lr * 0.8, h), 8)]
    pts.append(at(xl - lr, h * 0.75))
    return ink(pts)


def quad(*points):
    return ink(list(points))


def letter_m(thick=THICK, thin=THIN):
    """The icon draws it heavier at the sizes where a thin stroke would fade."""
    c = []
    c.append(quad((9, 0), (9 + thin, 0), (14 + thin, 100), (14, 100)))           # left stem, splayed
    c.append(quad((14, 100), (14 + thick + 3, 100), (64, -2), (58, -2)))          # thick diagonal
    c.append(quad((58, -2), (64, -2), (101, 100), (101 - thin, 100)))             # thin diagonal
    c.append(quad((97, 100), (97 + thick, 100), (101 + thick, 0), (101, 0)))      # right stem
    c.append(serif(9, 9 + thin, slope=0.05))
    c.append(serif(101, 101 + thick, slope=-0.04))
    c.append(serif(14, 14 + thin, top=True, slope=-0.05, right=False))
    c.append(serif(97, 97 + thick, top=True, slope=0.04, left=False))
    return c, 126


def letter_o():
    outer = ink(ellipse(53, 50, 51, 51.5, steps=160))
    inner = hole(ellipse(53, 50, 34, 44, steps=160, tilt=-14))
    return [outer, inner], 106


def letter_r():
    c = []
    c.append(quad((7, 0), (7 + THICK, 0), (7 + THICK, 100), (7, 100)))            # stem
    bowl = [(20, 100), (46, 100)] + ellipse(46, 74, 31, 26, 90, -90, 60) + [(46, 48), (20, 48)]
    c.append(ink(bowl))
    counter = [(20, 93), (44, 93)] + ellipse(44, 73.5, 16, 19.5, 90, -90, 60) + [(44, 54), (20, 54)]
    c.append(hole(counter))
    c.append(quad((38, 52), (56, 52), (92, 0), (73, 0)))                           # leg
    c.append(serif(7, 7 + THICK))
    c.append(serif(7, 7 + THICK, top=True, right=False))
    c.append(ink([(73, 0), (98, 0), (98, 3), (91, 5), (86, 9)]))                  # foot of the leg
    return c, 100


def letter_v():
    c = []
    c.append(quad((5, 100), (5 + THICK + 4, 100), (52, 0), (46, 0)))
    c.append(quad((46, 0), (52, 0), (88, 100), (88 - THIN, 100)))
    c.append(serif(5, 5 + THICK + 4, top=True, slope=-0.42))
    c.append(serif(88 - THIN, 88, top=True, slope=0.34))
    return c, 94


def letter_a():
    c = []
    c.append(quad((6, 0), (6 + THIN, 0), (49, 102), (43, 102)))                  # thin leg
    c.append(quad((43, 102), (50, 102), (89, 0), (89 - THICK - 4, 0)))           # thick leg
    c.append(quad((22, 28), (72, 28), (70, 35), (24, 35)))                       # crossbar
    c.append(serif(6, 6 + THIN, slope=0.36))
    c.append(serif(89 - THICK - 4, 89, slope=-0.4))
    return c, 96


def letter_n():
    c = []
    c.append(quad((8, 0), (8 + THIN, 0), (8 + THIN, 100), (8, 100)))             # thin left stem
    c.append(quad((8, 100), (8 + THICK + 5, 100), (86, -2), (86 - THICK - 5, -2)))  # diagonal
    c.append(quad((80, -2), (80 + THIN, -2), (80 + THIN, 100), (80, 100)))       # thin right stem
    c.append(serif(8, 8 + THIN))
    c.append(serif(8, 8 + THIN, top=True, right=False))
    c.append(serif(80, 80 + THIN, top=True))
    return c, 98


def letter_e():
    c = []
    c.append(quad((7, 0), (7 + THICK, 0), (7 + THICK, 100), (7, 100)))            # stem
    c.append(quad((7, 100), (64, 100), (64, 93), (7, 93)))                         # top arm
    c.append(ink([(64, 100), (66, 100), (66, 78), (62, 84), (58, 93), (64, 93)]))  # its beak
    c.append(quad((7, 53), (52, 53), (52, 47), (7, 47)))                           # middle arm
    c.append(quad((51, 60), (54, 60), (54, 40), (51, 40)))                         # its serif
    c.append(quad((7, 0), (70, 0), (70, 7), (7, 7)))                               # bottom arm
    c.append(ink([(70, 0), (73, 0), (71, 24), (66, 14), (60, 7), (70, 7)]))        # its beak
    c.append(serif(7, 7 + THICK, right=False))
    c.append(serif(7, 7 + THICK, top=True, right=False))
    return c, 80


WORD = [letter_m, letter_o, letter_r, letter_v, letter_a, letter_n, letter_e]
TRACKING = 10.0   # extra space between letters, in units
CONDENSE = 0.92   # letters a little narrower than they are tall


def lettering_contours(scale, left, baseline):
    contours = []
    x = 0.0
    for make in WORD:
        shapes, advance = make()
        for shape in shapes:
            contours.append([(left + (x + px * CONDENSE) * scale, baseline - py * scale) for px, py in shape])
        x += advance * CONDENSE + TRACKING
    return contours, (x - TRACKING) * scale


def diamond(cx, cy, rx, ry):
    return ink([(cx, cy - ry), (cx + rx, cy), (cx, cy + ry), (cx - rx, cy)])


def logo():
    """The lettering is centred but ends before x = 164: in the left-column
    layouts the logo sits at the window's left edge and the output text
    starts 164 pixels in when the column holds only the group display."""
    w, h = 192, 43
    cap = 19.0
    scale = cap / 100.0
    _, width = lettering_contours(scale, 0, 0)
    left = (w - width) / 2
    baseline = 25.5
    contours, _ = lettering_contours(scale, left, baseline)
    letters = fill(w, h, contours)

    # A rule under the name: a fine line that fades out towards its ends,
    # broken in the middle by a small lozenge.
    rule_y = 30.0
    rule = []
    for sign in (-1, 1):
        inner, outer = 96 + sign * 6, 96 + sign * 62
        rule.append(ink([(inner, rule_y - 0.5), (outer, rule_y), (inner, rule_y + 0.5)]))
    rule_mask = fill(w, h, rule)
    gem_mask = fill(w, h, [diamond(96, rule_y, 3.0, 1.9)])

    ornament = rule_mask.union(gem_mask)
    ink_mask = letters.union(ornament)

    # Soft shadow below right, then a dark rim, then the white face.
    shadow = ink_mask.dilated(1.0).shifted(1, 2).blurred(1.1)
    rim = ink_mask.dilated(1.15)
    pic = Picture(w, h)
    pic.paint(shadow, (0, 0, 0), 0.75)
    pic.paint(rim, (10, 8, 6), 0.85)

    top, bottom = baseline - cap, baseline

    def face(x, y):
        # White at the top, a touch of warm grey at the foot: light falling
        # from above onto carved letters.
        t = max(0.0, min(1.0, (y - top) / (bottom - top)))
        v = 255 - 34 * t * t
        return (v, v, v - 6 * t)

    pic.paint(letters, face)
    pic.paint(ornament, (232, 230, 222))
    return w, h, pic


# --- the padlock ------------------------------------------------------------

def lock():
    w, h = 21, 21
    pic = Picture(w, h)
    shackle_outer = ink([(4.9, 11.5)] + ellipse(10.5, 8.2, 5.6, 6.2, 180, 0, 64) + [(16.1, 11.5)])
    shackle_inner = hole([(7.3, 11.5)] + ellipse(10.5, 8.2, 3.2, 3.9, 180, 0, 64) + [(13.7, 11.5)])
    shackle = fill(w, h, [shackle_outer, shackle_inner])
    body_shape = rounded_rect(3.0, 9.5, 18.0, 19.5, 2.0)
    body = fill(w, h, [ink(body_shape)])
    body_inner = fill(w, h, [ink(rounded_rect(4.0, 10.5, 17.0, 18.5, 1.2))])
    keyhole = fill(w, h, [ink(ellipse(10.5, 13.4, 1.55, 1.55, steps=32)),
                          ink([(9.7, 13.6), (11.3, 13.6), (11.8, 17.0), (9.2, 17.0)])])

    rim = shackle.union(body).dilated(0.8)
    pic.paint(rim, (24, 24, 26), 0.9)

    def steel(x, y):
        # Bright on the left, where the light comes from.
        t = max(0.0, min(1.0, (x - 5) / 11))
        v = 215 - 80 * t
        return (v, v, v + 6)

    pic.paint(shackle, steel)
    pic.paint(body, (70, 70, 74))

    def plate(x, y):
        t = max(0.0, min(1.0, (y - 10.5) / 8))
        v = 200 - 70 * t
        return (v, v, v + 4)

    pic.paint(body_inner, plate)
    pic.paint(keyhole, (28, 28, 30))
    return w, h, pic


# --- the status icons -------------------------------------------------------

def icon_no_weapon():
    w = h = 17
    pic = Picture(w, h)
    # An upright sword inside the ring, on whole pixel columns so it stays
    # crisp: a bright ridge between darker edges, a gold guard and pommel.
    blade = fill(w, h, [ink([(7, 10), (7, 4.4), (8.5, 2.0), (10, 4.4), (10, 10)])])
    ridge = fill(w, h, [ink([(8, 10), (8, 4.4), (8.5, 3.2), (9, 4.4), (9, 10)])])
    guard = fill(w, h, [ink(rounded_rect(5.0, 10.0, 12.0, 11.6, 0.7))])
    grip = fill(w, h, [ink([(7.7, 11.6), (9.3, 11.6), (9.3, 13.2), (7.7, 13.2)])])
    pommel = fill(w, h, [ink(ellipse(8.5, 13.7, 1.1, 0.9, steps=24))])
    pic.paint(blade, (160, 168, 182))
    pic.paint(ridge, (246, 248, 255))
    pic.paint(grip, (128, 78, 42))
    pic.paint(guard, (226, 178, 64))
    pic.paint(pommel, (226, 178, 64))
    # The prohibition sign over it.
    ring = fill(w, h, [ink(ellipse(8.5, 8.5, 8.3, 8.3, steps=96)), hole(ellipse(8.5, 8.5, 6.3, 6.3, steps=96))])
    bar = fill(w, h, [ink(stroke(4.0, 4.0, 13.0, 13.0, 0.95))])
    sign = ring.union(bar)
    pic.paint(sign.dilated(0.6), (40, 0, 0), 0.8)
    pic.paint(sign, (232, 28, 24))
    return w, h, pic


def letter_z(x, y, size, weight):
    """A Z with its top-left corner at (x, y), `size` pixels square."""
    top = [(x, y), (x + size, y), (x + size, y + weight), (x, y + weight)]
    bottom = [(x, y + size - weight), (x + size, y + size - weight), (x + size, y + size), (x, y + size)]
    diagonal = [(x + size - weight * 1.35, y + weight), (x + size, y + weight),
                (x + weight * 1.35, y + size - weight), (x, y + size - weight)]
    return [ink(top), ink(bottom), ink(diagonal)]


def icon_asleep():
    w = h = 17
    pic = Picture(w, h)
    # Bars on whole pixel rows so they stay sharp; each Z smaller and paler
    # as it drifts up and away.
    big = fill(w, h, letter_z(1, 9, 7, 2))
    middle = fill(w, h, letter_z(8, 4, 5, 1))
    small = fill(w, h, letter_z(13, 0, 4, 1))
    pic.paint(big, (0, 232, 255))
    pic.paint(middle, (60, 214, 245))
    pic.paint(small, (120, 200, 230))
    return w, h, pic


def hand_masks(w, h):
    """An open right hand, palm towards the viewer: fingers up, thumb left."""
    fingers = [
        capsule(6.0, 10.0, 5.6, 3.2, 1.05),     # index
        capsule(8.4, 10.0, 8.4, 1.6, 1.05),     # middle
        capsule(10.8, 10.0, 11.0, 2.6, 1.05),   # ring
        capsule(12.9, 10.6, 13.5, 5.0, 0.95),   # little
    ]
    thumb = capsule(5.4, 12.6, 2.2, 8.0, 1.1)
    palm = rounded_rect(4.6, 8.2, 14.2, 15.2, 2.6)
    wrist = [(6.0, 14.0), (12.6, 14.0), (12.2, 17.5), (6.4, 17.5)]
    shapes = [ink(f) for f in fingers] + [ink(thumb), ink(palm), ink(wrist)]
    whole = fill(w, h, shapes)
    finger_masks = [fill(w, h, [ink(f)]) for f in fingers]
    thumb_mask = fill(w, h, [ink(thumb)])
    palm_mask = fill(w, h, [ink(palm), ink(wrist)])
    return whole, finger_masks, thumb_mask, palm_mask


def icon_hand(light, shade, edge):
    w = h = 17
    pic = Picture(w, h)
    whole, fingers, thumb, palm = hand_masks(w, h)

    def skin(x, y):
        # Lit from the upper left.
        t = max(0.0, min(1.0, ((x - 3) + (y - 2)) / 22))
        return tuple(light[i] + (shade[i] - light[i]) * t for i in range(3))

    pic.paint(whole.dilated(0.7), edge, 0.95)
    # Each finger gets its own thin edge so they stay apart at this size.
    for f in fingers:
        pic.paint(f.dilated(0.45), edge)
        pic.paint(f, skin)
    pic.paint(palm.dilated(0.45), edge)
    pic.paint(palm, skin)
    pic.paint(thumb.dilated(0.45), edge)
    pic.paint(thumb, skin)
    return w, h, pic


# --- the application icon ---------------------------------------------------
#
# The icon of the windows and of the desktop's menu: the logo's carved M in
# white over the navy ground of the window's maze background, in a dark-rimmed
# tile; from 48 pixels on, the maze shows faintly behind it and the logo's rule
# and lozenge sit under the letter. Below 48 pixels the M is drawn on whole
# pixels, with a vertex above the baseline, so it stays an M at 16.

ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)

# The small sizes' M: stems from L to R (left stem `thin`, right stem `thick`
# wide), cap from T down to B, the diagonals meeting at (vx, vy), serifs
# `serif_h` high reaching `reach` past the stems; in pixels.
HINTED_M = {
    16: dict(L=3, R=14, T=3, B=13, thin=1, thick=2, vx=8, vy=12, serif_h=1, reach=1),
    22: dict(L=4, R=19, T=5, B=17, thin=1, thick=3, vx=11, vy=16, serif_h=1, reach=1),
    24: dict(L=4, R=21, T=5, B=19, thin=1, thick=3, vx=12, vy=18, serif_h=1, reach=1),
    32: dict(L=5, R=27, T=6, B=25, thin=2, thick=4, vx=16, vy=24, serif_h=1.5, reach=1.5),
}
# The larger sizes draw the logo's own M, heavier where a pixel is larger.
M_WEIGHTS = {48: (26, 14), 64: (23, 11.5), 128: (19, 8.5), 256: (19, 8.5)}


def box(x0, y0, x1, y1):
    return ink([(x0, y0), (x1, y0), (x1, y1), (x0, y1)])


def slant(x_top, x_bottom, y_top, y_bottom, width):
    """A diagonal stroke `width` pixels wide along each row."""
    return ink([(x_top, y_top), (x_top + width, y_top), (x_bottom + width, y_bottom), (x_bottom, y_bottom)])


def hinted_m(L, R, T, B, thin, thick, vx, vy, serif_h, reach):
    return [
        box(L, T, L + thin, B),                              # left stem
        box(R - thick, T, R, B),                             # right stem
        slant(L, vx - thick / 2, T, vy, thick),              # thick diagonal
        slant(R - thick, vx - thin / 2, T, vy, thin),        # thin diagonal
        box(L - reach, B - serif_h, L + thin + reach, B),
        box(R - thick - reach, B - serif_h, R + reach, B),
        box(L - reach, T, L + thick, T + serif_h),
        box(R - thick, T, R + reach, T + serif_h),
    ]


def drawn_m(size, cap, baseline):
    """The logo's M, `cap` pixels high, centred on the tile."""
    shapes, _ = letter_m(*M_WEIGHTS[size])
    xs = [x for shape in shapes for x, _ in shape]
    middle = (min(xs) + max(xs)) / 2
    scale = cap / 100.0
    return [[(size / 2 + (x - middle) * CONDENSE * scale, baseline - y * scale) for x, y in shape]
            for shape in shapes]


def maze_strokes(size, step, width):
    """The window's maze pattern: from each grid point one stroke right,
    down, left or up; one in eight of them brighter."""
    import random
    rng = random.Random(7)
    dim, bright = [], []
    count = int(size / step) + 2
    for j in range(count):
        for i in range(count):
            r = rng.randrange(32)
            dx, dy = [(1, 0), (0, 1), (-1, 0), (0, -1)][r & 3]
            x0, y0 = i * step, j * step
            x1, y1 = x0 + dx * step, y0 + dy * step
            half = width / 2
            stroke_box = box(min(x0, x1) - half, min(y0, y1) - half, max(x0, x1) + half, max(y0, y1) + half)
            (bright if (r & 0x1C) == 0 else dim).append(stroke_box)
    return dim, bright


def soft_ellipse(w, h, cx, cy, rx, ry, feather):
    """Full inside the ellipse, fading out over `feather` of its radius."""
    data = []
    for y in range(h):
        for x in range(w):
            d = math.hypot((x + 0.5 - cx) / rx, (y + 0.5 - cy) / ry)
            t = max(0.0, min(1.0, (1 + feather - d) / (2 * feather)))
            data.append(t * t * (3 - 2 * t))
    return Mask(w, h, data)


def app_icon(size):
    s = size
    pic = Picture(s, s)
    large = s >= 48
    margin = 0.0 if s < 32 else s / 32.0
    span = s - 2 * margin
    radius = span * 0.16
    tile = fill(s, s, [ink(rounded_rect(margin, margin, s - margin, s - margin, radius))])

    def ground(x, y):
        # The solid background's navy, lighter at the top.
        t = max(0.0, min(1.0, (y - margin) / span))
        return (4 - 4 * t, 46 - 30 * t, 84 - 50 * t)

    pic.paint(tile, ground)

    if large:
        width = max(1.0, s / 128.0)
        dim, bright = maze_strokes(s, span / 11.0, width)
        pic.paint(fill(s, s, dim).times(tile), (0, 60, 92), 0.55)
        pic.paint(fill(s, s, bright).times(tile), (0, 84, 116), 0.6)
        # A darker pool behind the letter keeps the maze out of its way.
        pool = soft_ellipse(s, s, s / 2, s * 0.47, span * 0.40, span * 0.37, 0.35)
        pic.paint(pool.times(tile), (2, 14, 28), 0.75)

    rim_width = max(0.8, s / 64.0)
    inner_radius = max(0.5, radius - rim_width)
    rim = fill(s, s, [ink(rounded_rect(margin, margin, s - margin, s - margin, radius)),
                      hole(rounded_rect(margin + rim_width, margin + rim_width, s - margin - rim_width,
                                        s - margin - rim_width, inner_radius))])
    pic.paint(rim, (6, 10, 16), 0.9)

    if large:
        # A fine pale frame inside the rim, like the logo's rule.
        line = max(1.0, s / 160.0)
        inset = margin + span * 0.06
        frame = fill(s, s, [ink(rounded_rect(inset, inset, s - inset, s - inset, radius * 0.6)),
                            hole(rounded_rect(inset + line, inset + line, s - inset - line, s - inset - line,
                                              radius * 0.6 - line))])
        pic.paint(frame, (200, 196, 180), 0.45)
        cap = span * 0.48
        baseline = s * 0.5 + cap * 0.42
        letter = fill(s, s, drawn_m(s, cap, baseline))
        rule_y = baseline + cap * 0.2
        rule = []
        for sign in (-1, 1):
            inner, outer = s / 2 + sign * cap * 0.09, s / 2 + sign * span * 0.30
            half = max(0.5, s / 200.0)
            rule.append(ink([(inner, rule_y - half), (outer, rule_y), (inner, rule_y + half)]))
        ornament = fill(s, s, rule + [diamond(s / 2, rule_y, max(1.8, cap * 0.055), max(1.3, cap * 0.04))])
        ink_mask = letter.union(ornament)
    else:
        m = HINTED_M[s]
        cap, baseline = m["B"] - m["T"], m["B"]
        letter = fill(s, s, hinted_m(**m))
        ornament = None
        ink_mask = letter

    # As in the logo: a soft shadow below right, a dark rim, a white face.
    grow = max(0.7, s / 80.0)
    shadow = ink_mask.dilated(grow).shifted(max(1, round(s / 96)), max(1, round(s / 64)))
    pic.paint(shadow.blurred(max(0.6, s / 70.0)).times(tile), (0, 0, 0), 0.8)
    pic.paint(ink_mask.dilated(grow), (10, 8, 6), 0.85)
    top = baseline - cap

    def face(x, y):
        t = max(0.0, min(1.0, (y - top) / cap))
        v = 255 - 34 * t * t
        return (v, v, v - 6 * t)

    pic.paint(letter, face)
    if ornament is not None:
        pic.paint(ornament, (232, 230, 222))
    return s, s, pic


# The hands share one drawing; only their colours differ.
HAND_COLOURS = {
    "icon_burning_hands": ((255, 150, 80), (214, 30, 16), (92, 8, 0)),
    "icon_shocking_grasp": ((226, 240, 255), (120, 172, 240), (24, 58, 128)),
    "icon_sickening_touch": ((176, 255, 120), (46, 170, 40), (8, 70, 8)),
}


# The order of construct_all_images: C++ array name, drawing.
PICTURES = [
    ("morvane_text_transparent_white_png", "morvane_logo", logo),
    ("lock_png", "lock", lock),
    ("icon_no_weapon_png", "icon_no_weapon", icon_no_weapon),
    ("icon_asleep_png", "icon_asleep", icon_asleep),
    ("icon_burning_hands_png", "icon_burning_hands", lambda: icon_hand(*HAND_COLOURS["icon_burning_hands"])),
    ("icon_shocking_grasp_png", "icon_shocking_grasp", lambda: icon_hand(*HAND_COLOURS["icon_shocking_grasp"])),
    ("icon_sickening_touch_png", "icon_sickening_touch", lambda: icon_hand(*HAND_COLOURS["icon_sickening_touch"])),
]


# The windows carry the icon up to 128 pixels; the largest size is only a
# file for the desktop's icon theme (it would add a quarter megabyte to
# every window's properties).
WINDOW_ICON_SIZES = [size for size in ICON_SIZES if size <= 128]


def icons(sizes):
    return [("app_icon_%d_png" % size, "app_icon_%d" % size, lambda size=size: app_icon(size)) for size in sizes]


# Each generated source: its path, the first lines of its comment, its
# pictures; None for pictures that are only files in png/.
SOURCES = [
    (INC_PATH, "The client's built-in pictures", PICTURES),
    (ICON_INC_PATH, "The application's icon at each size the windows carry", icons(WINDOW_ICON_SIZES)),
    (None, None, icons([size for size in ICON_SIZES if size not in WINDOW_ICON_SIZES])),
]


def render(pictures):
    out = []
    for array, name, draw in pictures:
        w, h, pic = draw()
        out.append((array, name, w, h, png_bytes(w, h, pic.rgba_bytes())))
    return out


def inc_text(what, pictures):
    lines = [
        "// Generated by tools/images/draw_images.py from the drawings there; do not",
        "// edit. %s as PNG files (8-bit RGBA)." % what,
        "",
    ]
    for array, name, w, h, data in pictures:
        lines.append("// %s, %d x %d" % (name, w, h))
        lines.append("static const unsigned char %s[] = {" % array)
        for i in range(0, len(data), 16):
            lines.append("    " + ", ".join("0x%02x" % b for b in data[i:i + 16]) + ",")
        lines.append("};")
        lines.append("")
    return "\n".join(lines)


def stored_arrays(path):
    """The PNG byte arrays of a generated source, by array name."""
    arrays = {}
    if not os.path.exists(path):
        return arrays
    name, data = None, bytearray()
    for line in open(path):
        line = line.strip()
        if line.startswith("static const unsigned char "):
            name, data = line.split()[4].rstrip("[]"), bytearray()
        elif line == "};" and name:
            arrays[name] = bytes(data)
            name = None
        elif name:
            data += bytes(int(v, 16) for v in line.rstrip(",").split(", "))
    return arrays


def check(path, pictures):
    """What is out of date: the stored pictures against a fresh drawing
    (pixels, allowing one step of rounding), and the PNG files against the
    stored bytes. Compressed bytes may differ between zlib versions."""
    problems = []
    arrays = stored_arrays(path) if path else {}
    for array, name, w, h, data in pictures:
        png_path = os.path.join(PNG_DIR, name + ".png")
        if path:
            stored = arrays.get(array)
            if stored is None:
                problems.append("%s is missing from %s" % (array, path))
                continue
        elif os.path.exists(png_path):
            array, stored = png_path, open(png_path, "rb").read()
        else:
            problems.append("%s is missing" % png_path)
            continue
        sw, sh, pixels = png_decode_rgba(stored)
        _, _, fresh = png_decode_rgba(data)
        if (sw, sh) != (w, h) or any(abs(a - b) > 1 for a, b in zip(pixels, fresh)):
            problems.append("%s differs from its drawing" % array)
        if path and (not os.path.exists(png_path) or open(png_path, "rb").read() != stored):
            problems.append("%s differs from %s" % (png_path, array))
    return problems


# --- previews -----------------------------------------------------------------

def preview_backgrounds(w, h):
    """Stand-ins for the window backgrounds: black, a solid hue and a maze."""
    import random
    rng = random.Random(7)
    out = []
    out.append(("black", [(0, 0, 0)] * (w * h)))
    out.append(("solid", [(0, 24, 48)] * (w * h)))
    maze = [(0, 0, 0)] * (w * h)
    for y in range(0, h, 5):
        for x in range(0, w, 5):
            r = rng.randrange(32)
            colour = (0, 56, 80) if (r & 0x1C) == 0 else (0, 40, 64)
            dx, dy = [(1, 0), (0, 1), (-1, 0), (0, -1)][r & 3]
            for k in range(6):
                px, py = x + dx * k, y + dy * k
                if 0 <= px < w and 0 <= py < h:
                    maze[py * w + px] = colour
    out.append(("maze", maze))
    grey = [(64, 64, 64) if ((x // 5 + y // 5) & 1) else (32, 32, 32) for y in range(h) for x in range(w)]
    out.append(("grey", grey))
    return out


def write_previews(pictures, folder, zoom_logo=4, zoom_icon=12):
    os.makedirs(folder, exist_ok=True)
    for array, name, w, h, data in pictures:
        _, _, rgba = png_decode_rgba(data)
        # Square pictures over 40 pixels are the application icon's large sizes.
        zoom = zoom_icon if w <= 40 else zoom_logo if w != h else max(1, 256 // w)
        tiles = preview_backgrounds(w, h)
        pw, ph = w * zoom, (h * zoom + 4) * len(tiles)
        canvas = bytearray(pw * ph * 4)
        for t, (_, bg) in enumerate(tiles):
            for y in range(h):
                for x in range(w):
                    i = (y * w + x) * 4
                    a = rgba[i + 3] / 255.0
                    c = [int(rgba[i + k] * a + bg[y * w + x][k] * (1 - a)) for k in range(3)]
                    for yy in range(zoom):
                        row = (t * (h * zoom + 4) + y * zoom + yy) * pw
                        for xx in range(zoom):
                            j = (row + x * zoom + xx) * 4
                            canvas[j:j + 4] = bytes(c + [255])
        with open(os.path.join(folder, name + "_preview.png"), "wb") as f:
            f.write(png_bytes(pw, ph, bytes(canvas)))
        # Actual size on the same backgrounds, side by side.
        sw, sh = w * len(tiles) + 2 * (len(tiles) - 1), h
        small = bytearray(sw * sh * 4)
        for t, (_, bg) in enumerate(tiles):
            for y in range(h):
                for x in range(w):
                    i = (y * w + x) * 4
                    a = rgba[i + 3] / 255.0
                    c = [int(rgba[i + k] * a + bg[y * w + x][k] * (1 - a)) for k in range(3)]
                    j = (y * sw + t * (w + 2) + x) * 4
                    small[j:j + 4] = bytes(c + [255])
        with open(os.path.join(folder, name + "_actual.png"), "wb") as f:
            f.write(png_bytes(sw, sh, bytes(small)))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--check", action="store_true", help="compare with the stored pictures, write nothing")
    parser.add_argument("--preview", metavar="DIR", help="also write enlarged previews into DIR")
    args = parser.parse_args()

    sources = [(path, what, render(pictures)) for path, what, pictures in SOURCES]
    if args.check:
        problems = [problem for path, _, pictures in sources for problem in check(path, pictures)]
        for problem in problems:
            print("draw_images: %s" % problem, file=sys.stderr)
        if problems:
            print("draw_images: run tools/images/draw_images.py to store the pictures again", file=sys.stderr)
        return 1 if problems else 0
    os.makedirs(PNG_DIR, exist_ok=True)
    for path, what, pictures in sources:
        for array, name, w, h, data in pictures:
            with open(os.path.join(PNG_DIR, name + ".png"), "wb") as f:
                f.write(data)
        if path:
            with open(path, "w") as f:
                f.write(inc_text(what, pictures))
    if args.preview:
        write_previews([picture for _, _, pictures in sources for picture in pictures], args.preview)
    return 0

if __name__ == "__main__":
    sys.exit(main())
