"""A small antialiasing rasteriser and compositor, Python standard library only.

Shapes are closed polygons in pixel coordinates (x right, y down; pixel (i, j)
covers [i, i+1) x [j, j+1)). Coverage is computed with 16 sub-rows per pixel
and exact horizontal span overlap, using the nonzero winding rule: every
`ink` contour counts +1 and every `hole` contour -1, so overlapping strokes
join and a counter cuts only the stroke it belongs to.
"""

import math
import struct
import zlib

SUB_ROWS = 16


def signed_area(points):
    a = 0.0
    n = len(points)
    for i in range(n):
        x0, y0 = points[i]
        x1, y1 = points[(i + 1) % n]
        a += x0 * y1 - x1 * y0
    return a / 2


def ink(points):
    """A contour that adds ink, whatever the order of its points."""
    return list(points) if signed_area(points) > 0 else list(reversed(points))


def hole(points):
    """A contour that removes the ink of the contours around it."""
    return list(points) if signed_area(points) < 0 else list(reversed(points))


class Mask:
    """Coverage 0..1 per pixel."""

    def __init__(self, w, h, data=None):
        self.w = w
        self.h = h
        self.data = data if data is not None else [0.0] * (w * h)

    def get(self, x, y):
        if 0 <= x < self.w and 0 <= y < self.h:
            return self.data[y * self.w + x]
        return 0.0

    def union(self, other):
        return Mask(self.w, self.h, [max(a, b) for a, b in zip(self.data, other.data)])

    def times(self, other):
        """Coverage of both: `other` clips this shape."""
        return Mask(self.w, self.h, [a * b for a, b in zip(self.data, other.data)])

    def shifted(self, dx, dy):
        out = Mask(self.w, self.h)
        for y in range(self.h):
            for x in range(self.w):
                out.data[y * self.w + x] = self.get(x - dx, y - dy)
        return out

    def blurred(self, sigma):
        radius = max(1, int(math.ceil(sigma * 3)))
        kernel = [math.exp(-(i * i) / (2 * sigma * sigma)) for i in range(-radius, radius + 1)]
        total = sum(kernel)
        kernel = [k / total for k in kernel]
        tmp = [0.0] * (self.w * self.h)
        for y in range(self.h):
            for x in range(self.w):
                tmp[y * self.w + x] = sum(
                    kernel[i + radius] * self.get(x + i, y) for i in range(-radius, radius + 1))
        src = Mask(self.w, self.h, tmp)
        out = Mask(self.w, self.h)
        for y in range(self.h):
            for x in range(self.w):
                out.data[y * self.w + x] = sum(
                    kernel[i + radius] * src.get(x, y + i) for i in range(-radius, radius + 1))
        return out

    def dilated(self, radius):
        """Grows the shape by `radius` pixels with a soft edge."""
        r = int(math.ceil(radius))
        offsets = []
        for dy in range(-r, r + 1):
            for dx in range(-r, r + 1):
                d = math.hypot(dx, dy)
                weight = max(0.0, min(1.0, radius + 0.5 - d))
                if weight > 0:
                    offsets.append((dx, dy, weight))
        out = Mask(self.w, self.h)
        for y in range(self.h):
            for x in range(self.w):
                best = 0.0
                for dx, dy, weight in offsets:
                    v = self.get(x + dx, y + dy) * weight
                    if v > best:
                        best = v
                out.data[y * self.w + x] = best
        return out


def fill(w, h, contours):
    """Coverage of the contours (nonzero winding) on a w x h grid."""
    edges = []
    for contour in contours:
        n = len(contour)
        for i in range(n):
            x0, y0 = contour[i]
            x1, y1 = contour[(i + 1) % n]
            if y0 == y1:
                continue
            direction = 1 if y1 > y0 else -1
            if y0 > y1:
                x0, y0, x1, y1 = x1, y1, x0, y0
            edges.append((y0, y1, x0, (x1 - x0) / (y1 - y0), direction))
    mask = Mask(w, h)
    buckets = [[] for _ in range(h)]
    for e in edges:
        first = max(0, int(math.floor(e[0])))
        last = min(h - 1, int(math.floor(e[1])))
        for row in range(first, last + 1):
            buckets[row].append(e)
    for py in range(h):
        acc = [0.0] * w
        for k in range(SUB_ROWS):
            ys = py + (k + 0.5) / SUB_ROWS
            crossings = sorted(
                (x0 + (ys - y0) * slope, d) for (y0, y1, x0, slope, d) in buckets[py] if y0 <= ys < y1)
            winding = 0
            start = 0.0
            for x, d in crossings:
                if winding == 0 and winding + d != 0:
                    start = x
                winding += d
                if winding == 0:
                    _add_span(acc, start, x)
        for i in range(w):
            mask.data[py * w + i] = min(1.0, acc[i] / SUB_ROWS)
    return mask


def _add_span(acc, a, b):
    w = len(acc)
    a = max(a, 0.0)
    b = min(b, float(w))
    if b <= a:
        return
    ia, ib = int(a), int(b)
    if ia == ib:
        acc[ia] += b - a
        return
    acc[ia] += ia + 1 - a
    for i in range(ia + 1, min(ib, w)):
        acc[i] += 1.0
    if ib < w:
        acc[ib] += b - ib


# --- path helpers ---------------------------------------------------------

def ellipse(cx, cy, rx, ry, start=0.0, end=360.0, steps=96, tilt=0.0):
    """Points along an ellipse; angles in degrees, counter-clockwise on screen
    (y down, so 90 is the top). `tilt` rotates the ellipse."""
    points = []
    ct, st = math.cos(math.radians(tilt)), math.sin(math.radians(tilt))
    n = max(2, int(steps * abs(end - start) / 360.0))
    closed = abs(end - start) >= 360.0
    count = n if closed else n + 1
    for i in range(count):
        t = math.radians(start + (end - start) * i / n)
        x, y = rx * math.cos(t), -ry * math.sin(t)
        points.append((cx + x * ct - y * st, cy + x * st + y * ct))
    return points


def quad_bezier(p0, p1, p2, steps=12):
    out = []
    for i in range(steps + 1):
        t = i / steps
        a, b, c = (1 - t) ** 2, 2 * (1 - t) * t, t * t
        out.append((a * p0[0] + b * p1[0] + c * p2[0], a * p0[1] + b * p1[1] + c * p2[1]))
    return out


def capsule(x0, y0, x1, y1, r, steps=24):
    """A stroke with round ends from (x0, y0) to (x1, y1), radius r."""
    angle = math.degrees(math.atan2(-(y1 - y0), x1 - x0))
    return ellipse(x1, y1, r, r, angle - 90, angle + 90, steps) + \
        ellipse(x0, y0, r, r, angle + 90, angle + 270, steps)


def stroke(x0, y0, x1, y1, half):
    """A straight stroke with square ends, `half` its half width."""
    dx, dy = x1 - x0, y1 - y0
    length = math.hypot(dx, dy) or 1.0
    nx, ny = -dy / length * half, dx / length * half
    return [(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)]


def rounded_rect(x0, y0, x1, y1, r, steps=8):
    return (ellipse(x1 - r, y0 + r, r, r, 0, 90, steps * 4)
            + ellipse(x0 + r, y0 + r, r, r, 90, 180, steps * 4)
            + ellipse(x0 + r, y1 - r, r, r, 180, 270, steps * 4)
            + ellipse(x1 - r, y1 - r, r, r, 270, 360, steps * 4))


# --- compositing ----------------------------------------------------------

class Picture:
    """RGBA, premultiplied floats 0..1."""

    def __init__(self, w, h):
        self.w = w
        self.h = h
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(w * h)]

    def paint(self, mask, color, alpha=1.0):
        """Paints `color` through `mask` over what is there. `color` is an
        (r, g, b) tuple 0..255 or a function (x, y) -> (r, g, b)."""
        for y in range(self.h):
            for x in range(self.w):
                cover = mask.data[y * self.w + x] * alpha
                if cover <= 0:
                    continue
                c = color(x + 0.5, y + 0.5) if callable(color) else color
                p = self.px[y * self.w + x]
                for i in range(3):
                    p[i] = c[i] / 255.0 * cover + p[i] * (1 - cover)
                p[3] = cover + p[3] * (1 - cover)

    def rgba_bytes(self):
        """Straight (not premultiplied) 8-bit RGBA; colour 0 where alpha is 0."""
        out = bytearray()
        for p in self.px:
            a = p[3]
            if a <= 0.5 / 255:
                out += b"\0\0\0\0"
                continue
            for i in range(3):
                out.append(max(0, min(255, int(round(p[i] / a * 255)))))
            out.append(max(0, min(255, int(round(a * 255)))))
        return bytes(out)


def png_bytes(w, h, rgba):
    """An 8-bit RGBA PNG, rows unfiltered, written the same way every time."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = bytearray()
    for y in range(h):
        raw.append(0)
        raw += rgba[y * w * 4:(y + 1) * w * 4]
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + chunk(b"IEND", b""))


def png_decode_rgba(data):
    """Reads back what png_bytes writes (for previews and checks)."""
    pos = 8
    w = h = 0
    idat = b""
    while pos < len(data):
        length = struct.unpack(">I", data[pos:pos + 4])[0]
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            w, h = struct.unpack(">II", body[:8])
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    rows = []
    stride = w * 4
    prev = bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if f != 0:
            for i in range(stride):
                left = line[i - 4] if i >= 4 else 0
                up = prev[i]
                ul = prev[i - 4] if i >= 4 else 0
                if f == 1:
                    line[i] = (line[i] + left) & 255
                elif f == 2:
                    line[i] = (line[i] + up) & 255
                elif f == 3:
                    line[i] = (line[i] + (left + up) // 2) & 255
                elif f == 4:
                    p = left + up - ul
                    pa, pb, pc = abs(p - left), abs(p - up), abs(p - ul)
                    pred = left if pa <= pb and pa <= pc else (up if pb <= pc else ul)
                    line[i] = (line[i] + pred) & 255
        rows.append(bytes(line))
        prev = line
    return w, h, b"".join(rows)
