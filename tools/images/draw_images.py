#!/usr/bin/env python3
"""Draws the client's seven built-in pictures and stores them in the program.

    tools/images/draw_images.py            # writes the PNGs and client/images_png.inc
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

Everything is drawn from the shapes below with the rasteriser in raster.py;
the output is the same on every run.
"""

import argparse
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from raster import (Picture, capsule, ellipse, fill, hole, ink, png_bytes,  # noqa: E402
                    png_decode_rgba, quad_bezier, rounded_rect, stroke)

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
PNG_DIR = os.path.join(HERE, "png")
INC_PATH = os.path.join(ROOT, "client", "images_png.inc")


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


def letter_m():
    c = []
    c.append(quad((9, 0), (9 + THIN, 0), (14 + THIN, 100), (14, 100)))           # left stem, splayed
    c.append(quad((14, 100), (14 + THICK + 3, 100), (64, -2), (58, -2)))          # thick diagonal
    c.append(quad((58, -2), (64, -2), (101, 100), (101 - THIN, 100)))             # thin diagonal
    c.append(quad((97, 100), (97 + THICK, 100), (101 + THICK, 0), (101, 0)))      # right stem
    c.append(serif(9, 9 + THIN, slope=0.05))
    c.append(serif(101, 101 + THICK, slope=-0.04))
    c.append(serif(14, 14 + THIN, top=True, slope=-0.05, right=False))
    c.append(serif(97, 97 + THICK, top=True, slope=0.04, left=False))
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


def render_all():
    out = []
    for array, name, draw in PICTURES:
        w, h, pic = draw()
        out.append((array, name, w, h, png_bytes(w, h, pic.rgba_bytes())))
    return out


def inc_text(pictures):
    lines = [
        "// Generated by tools/images/draw_images.py from the drawings there; do not",
        "// edit. The client's built-in pictures as PNG files (8-bit RGBA).",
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


def stored_arrays():
    """The PNG byte arrays of the generated source, by array name."""
    arrays = {}
    if not os.path.exists(INC_PATH):
        return arrays
    name, data = None, bytearray()
    for line in open(INC_PATH):
        line = line.strip()
        if line.startswith("static const unsigned char "):
            name, data = line.split()[4].rstrip("[]"), bytearray()
        elif line == "};" and name:
            arrays[name] = bytes(data)
            name = None
        elif name:
            data += bytes(int(v, 16) for v in line.rstrip(",").split(", "))
    return arrays


def check(pictures):
    """What is out of date: the stored pictures against a fresh drawing
    (pixels, allowing one step of rounding), and the PNG files against the
    stored bytes. Compressed bytes may differ between zlib versions."""
    problems = []
    arrays = stored_arrays()
    for array, name, w, h, data in pictures:
        stored = arrays.get(array)
        if stored is None:
            problems.append("%s is missing from %s" % (array, INC_PATH))
            continue
        sw, sh, pixels = png_decode_rgba(stored)
        _, _, fresh = png_decode_rgba(data)
        if (sw, sh) != (w, h) or any(abs(a - b) > 1 for a, b in zip(pixels, fresh)):
            problems.append("%s differs from its drawing" % array)
        png_path = os.path.join(PNG_DIR, name + ".png")
        if not os.path.exists(png_path) or open(png_path, "rb").read() != stored:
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
        zoom = zoom_logo if w > 40 else zoom_icon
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

    pictures = render_all()
    if args.check:
        problems = check(pictures)
        for problem in problems:
            print("draw_images: %s" % problem, file=sys.stderr)
        if problems:
            print("draw_images: run tools/images/draw_images.py to store the pictures again", file=sys.stderr)
        return 1 if problems else 0
    text = inc_text(pictures)
    os.makedirs(PNG_DIR, exist_ok=True)
    for array, name, w, h, data in pictures:
        with open(os.path.join(PNG_DIR, name + ".png"), "wb") as f:
            f.write(data)
    with open(INC_PATH, "w") as f:
        f.write(text)
    if args.preview:
        write_previews(pictures, args.preview)
    return 0


if __name__ == "__main__":
    sys.exit(main())
