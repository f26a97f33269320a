#!/usr/bin/python3
"""Server colours reach the screen in the default palette, and the output
frame turns red in scroll-back mode and back when the view follows again."""

import time

import harness

BRIGHT_RED = "ff5555"   # ESC[1m ESC[31m
WHITE = "a0a0a0"        # ESC[0m, normal white
FRAME = ("ffffff", "808080")        # outer, inner while following
SCROLLBACK = ("ff0000", "c00000")   # outer, inner in scroll-back mode
MIN_PIXELS = 40

BLOCK = "HHHH||||####" * 5
TEXT = ("".join("\x1b[1m\x1b[31m%s\x1b[0m\n" % BLOCK for _ in range(4))
        + "".join("\x1b[0m%s\n" % BLOCK for _ in range(4))
        + "".join("filler line %d\n" % i for i in range(120))
        + "\x1b[1m\x1b[31m%s\x1b[0m\n" % BLOCK
        + "\x1b[0m%s\n" % BLOCK)

SCENARIO = [
    {"expect": harness.GREETING.pattern, "timeout": 60},
    {"send": TEXT, "split": [5, 9, 700]},
    {"wait": 150},
]


def frame(h, shot, colors, what):
    box = shot.find_frame(*colors)
    h.check(box is not None, "no %s frame (%s outside, %s inside) in %s" % (what, colors[0], colors[1], shot.path))
    return box


def test(h):
    h.start_server(scenario=SCENARIO)
    h.start_client()
    h.wait_window()
    h.wait_greeting()
    h.focus()
    time.sleep(2.0)

    shot = h.screenshot("following")
    box = frame(h, shot, FRAME, "white/grey")
    h.require(box, "cannot find the output area")
    h.check(shot.find_frame(*SCROLLBACK) is None, "the frame is red before any scrolling")
    for color in (BRIGHT_RED, WHITE):
        n = shot.count_near(color, box=box)
        h.check(n >= MIN_PIXELS, "only %d pixels of %s in the output area (%s)" % (n, color, shot.path))

    x, y, w, hgt = box
    centre = (x + w // 2, y + hgt // 2)
    h.click(*centre, 4, repeat=3)
    time.sleep(0.5)
    shot = h.screenshot("scrolled-back")
    frame(h, shot, SCROLLBACK, "red scroll-back")

    h.click(*centre, 5, repeat=60)
    time.sleep(0.5)
    shot = h.screenshot("wheel-down")
    frame(h, shot, FRAME, "white/grey (after scrolling down)")
    h.check(shot.find_frame(*SCROLLBACK) is None, "the frame stays red after scrolling down")

    h.click(*centre, 4, repeat=3)
    time.sleep(0.5)
    h.check(h.screenshot("scrolled-again").find_frame(*SCROLLBACK) is not None,
            "the wheel did not enter scroll-back mode a second time")
    h.focus()
    h.type_text("x")
    time.sleep(0.5)
    shot = h.screenshot("typed")
    frame(h, shot, FRAME, "white/grey (after typing)")
    h.check(shot.find_frame(*SCROLLBACK) is None, "the frame stays red after typing a key")

    h.close_window()
    h.check(h.wait_client_exit(10) == 0, "the client did not end cleanly after the window was closed")
    h.check_no_sanitizer_report()


if __name__ == "__main__":
    harness.main(test)
