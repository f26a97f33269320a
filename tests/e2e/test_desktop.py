#!/usr/bin/python3
"""What the desktop sees of the main window: the application icon at every
size the windows carry, pixel for pixel the drawn one, and the window class
that the desktop entry names, so a task bar groups the window under it."""

import configparser
import glob
import os
import shutil
import subprocess
import sys

import harness

ICON_SIZES = [16, 22, 24, 32, 48, 64, 128]
# Straight alpha goes through the toolkit's premultiplied bitmaps: a
# half-transparent pixel's colour may move a little.
EDGE_TOLERANCE = 8


def xprop(h, *args):
    r = subprocess.run(["xprop", "-id", h.window] + list(args), env=h.env, capture_output=True,
                       text=True, timeout=30)
    h.require(r.returncode == 0, "xprop %s failed: %s" % (" ".join(args), r.stderr))
    return r.stdout.strip()


def window_icons(h):
    """{size: [ARGB values]} from the window's _NET_WM_ICON."""
    text = xprop(h, "-notype", "-f", "_NET_WM_ICON", "32c", "=$0+", "_NET_WM_ICON")
    h.require(text.startswith("_NET_WM_ICON="), "the main window has no _NET_WM_ICON: %r" % text[:200])
    values = [int(v) for v in text.split("=", 1)[1].split(",")]
    icons, order, i = {}, [], 0
    while i + 2 <= len(values):
        w, hgt = values[i], values[i + 1]
        order.append((w, hgt))
        icons[w] = values[i + 2:i + 2 + w * hgt]
        i += 2 + w * hgt
    return order, icons


def window_class(h):
    text = xprop(h, "-notype", "WM_CLASS")
    # WM_CLASS = "instance", "class"
    parts = [p.strip().strip('"') for p in text.split("=", 1)[1].split(",")]
    return tuple(parts)


def desktop_entry(h):
    """The desktop entry the build made for this client, and its ID."""
    paths = glob.glob(os.path.join(os.path.dirname(h.client_path), "packaging", "*.desktop"))
    h.require(len(paths) == 1, "no desktop entry beside the client: %s" % paths)
    entry = configparser.RawConfigParser()
    entry.optionxform = str
    entry.read(paths[0])
    return os.path.basename(paths[0])[:-len(".desktop")], entry["Desktop Entry"]


def drawn_icon(h, size):
    """The drawing's RGBA bytes (tools/images/png)."""
    tools = os.path.dirname(os.path.dirname(h.server_path))
    sys.path.insert(0, os.path.join(tools, "images"))
    from raster import png_decode_rgba
    with open(os.path.join(tools, "images", "png", "app_icon_%d.png" % size), "rb") as f:
        w, hgt, rgba = png_decode_rgba(f.read())
    h.require((w, hgt) == (size, size), "app_icon_%d.png is %dx%d" % (size, w, hgt))
    return rgba


def icon_differences(argb_values, rgba):
    """Pixels that differ: exactly for opaque ones, within the tolerance at
    the soft edges, ignoring the colour of fully transparent ones."""
    bad = 0
    for i, v in enumerate(argb_values):
        a, r, g, b = (v >> 24) & 255, (v >> 16) & 255, (v >> 8) & 255, v & 255
        want = rgba[i * 4:i * 4 + 4]
        if want[3] == 0 and a == 0:
            continue
        limit = 0 if want[3] == 255 else EDGE_TOLERANCE
        if abs(a - want[3]) > limit or any(abs(x - y) > limit for x, y in zip((r, g, b), want[:3])):
            bad += 1
    return bad


def test(h):
    if not shutil.which("xprop"):
        raise harness.TestFailure("xprop is not installed (run scripts/setup)")
    app_id, entry = desktop_entry(h)
    h.start_server()
    h.start_client()
    h.wait_window()

    instance, klass = window_class(h)
    h.check(klass == entry.get("StartupWMClass"),
            "the window's class %r is not the desktop entry's StartupWMClass %r"
            % (klass, entry.get("StartupWMClass")))
    h.check(instance == app_id, "the window's instance name %r is not the desktop entry's ID %r"
            % (instance, app_id))

    order, icons = window_icons(h)
    h.check(order == [(s, s) for s in ICON_SIZES],
            "the window's icons are %s, not %s" % (order, ICON_SIZES))
    for size in ICON_SIZES:
        if size in icons:
            bad = icon_differences(icons[size], drawn_icon(h, size))
            h.check(bad == 0, "%d pixels of the %d-pixel window icon differ from the drawing" % (bad, size))

    h.close_window()
    status = h.wait_client_exit(10)
    h.check(status in (0, None), "the client exited with status %s" % status)
    h.check_no_sanitizer_report()


if __name__ == "__main__":
    harness.main(test)
