#!/usr/bin/python3
"""The three window layouts and the five background styles on screen: the
output sits where the layout puts it, the background pattern shows around
the panels in the colours of the theme, the logo stands where the layout
says, and a window dragged to 1 x 1 and back is laid out sanely again."""

import os
import sys
import time

import harness

FRAME = ("ffffff", "808080")  # the output's frame while it follows the text
RIGHT_COLUMN = 101            # keypad and hint buttons: 97 + 2 + 2
LEFT_COLUMN = 164             # the group display's column: 160 + 4
LOGO_WIDTH = 192

# The cyan background theme (code 70, the default): bright, medium, dark.
BRIGHT, MEDIUM, DARK = "003850", "002840", "001830"

# (layout, background style, colours that must show in the left column or
# around the panels, colours that must not)
RUNS = [
    (0, 0, [], [BRIGHT, MEDIUM, DARK]),
    (1, 1, [DARK], [BRIGHT, MEDIUM]),
    (2, 2, [MEDIUM], [BRIGHT, DARK]),
    (2, 3, [MEDIUM, BRIGHT], [DARK]),
    (1, 4, [DARK, MEDIUM, BRIGHT], []),
]


def set_looks(h, layout, style):
    sys.path.insert(0, os.path.dirname(h.server_path))
    from practice.client_config import set_preferences
    # Without the automap the left column is the group display's, 160 wide;
    # test_automap.py places the map.
    set_preferences(h.home, "Alda", {"current_layout": layout, "theme_bg_setting": style,
                                     "current_background_theme": 70, "automap_display": 0})


def output_frame(h, shot, what):
    box = shot.find_frame(*FRAME)
    h.require(box is not None, "no output frame in %s (%s)" % (shot.path, what))
    return box


def background_box(h, layout):
    """A strip of window background that no panel covers in this layout."""
    x, y, w, hgt = h.client_geometry()
    if layout == 0:
        # Below the keypad's place in the right column, above the logo.
        return (x + w - RIGHT_COLUMN + 4, y + 200, RIGHT_COLUMN - 8, 200)
    return (x + 4, y + 120, LEFT_COLUMN - 12, hgt - 300)


def logo_box(h, layout):
    x, y, w, hgt = h.client_geometry()
    if layout == 0:
        return (x + w - LOGO_WIDTH, y + hgt - 60, LOGO_WIDTH, 60)
    if layout == 1:
        return (x, y + hgt - 60, LEFT_COLUMN, 60)
    return (x, y, LEFT_COLUMN, 50)


def check_placement(h, shot, layout, what):
    x, y, w, hgt = h.client_geometry()
    fx, fy, fw, fh = output_frame(h, shot, what)
    left = 0 if layout == 0 else LEFT_COLUMN
    h.check(abs((fx - x) - left) <= 2,
            "%s: the output starts at x %d, expected %d (%s)" % (what, fx - x, left, shot.path))
    # The scroll bar stands between the text's frame and the column.
    right = x + w - RIGHT_COLUMN
    h.check(right - 24 <= fx + fw <= right,
            "%s: the output ends at x %d, expected up to %d (%s)" % (what, fx + fw - x, w - RIGHT_COLUMN, shot.path))
    h.check(abs(fy - y) <= 2, "%s: the output starts at y %d (%s)" % (what, fy - y, shot.path))


def one_run(h, layout, style, present, absent):
    what = "layout %d, background %d" % (layout, style)
    set_looks(h, layout, style)
    h.start_client()
    h.wait_window()
    h.wait_greeting()
    time.sleep(2.0)
    shot = h.screenshot("layout%d-background%d" % (layout, style))
    check_placement(h, shot, layout, what)

    box = background_box(h, layout)
    for color in present:
        n = shot.count(color, box)
        h.check(n > 20, "%s: only %d pixels of %s in the background (%s)" % (what, n, color, shot.path))
    for color in absent:
        n = shot.count(color, box)
        h.check(n == 0, "%s: %d pixels of %s in the background (%s)" % (what, n, color, shot.path))
    n = sum(count for rgb, count in shot.colors(logo_box(h, layout)).items()
            if all(c >= 0xc8 for c in bytes.fromhex(rgb)))
    h.check(n > 100, "%s: the logo's lettering is missing (%d white pixels, %s)" % (what, n, shot.path))
    return shot


def test(h):
    h.start_server()
    for index, (layout, style, present, absent) in enumerate(RUNS):
        one_run(h, layout, style, present, absent)
        if index == len(RUNS) - 1:
            # Dragged down to nothing and back: a sane layout again.
            x, y, w, hgt = h.window_geometry()
            h.xdotool("windowsize", h.window, 1, 1)
            time.sleep(1.0)
            h.require(h.client_alive(), "the client ended when its window was 1 x 1")
            h.xdotool("windowsize", h.window, w, hgt)
            time.sleep(1.5)
            check_placement(h, h.screenshot("after-1x1"), layout, "after a resize to 1 x 1 and back")
        h.close_window()
        h.check(h.wait_client_exit(10) == 0, "the client did not end cleanly (layout %d)" % layout)
        h.check_no_sanitizer_report()


if __name__ == "__main__":
    harness.main(test)
