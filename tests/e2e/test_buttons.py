#!/usr/bin/python3
"""The three button bars with the real client: the practice world defines
function keys and hint buttons at the login and sends each room's exits;
mouse clicks on a hint button, a keypad button and a function key send
their commands; the buttons show their lit, plain, hovered and disabled
looks in the colours of two button themes."""

import os
import sys
import time

import harness

NAME, PASSWORD = "alda", "secret1"
COLUMN = 97          # keypad and hint buttons
RIGHT = COLUMN + 2   # their distance from the window's right edge
BAR = 46             # function key bar

# Button theme code -> the colours the looks are drawn with (lit face, plain
# face, lit hover face, lit hover frame, disabled face).
THEMES = {
    2: {"name": "red", "lit": "500000", "plain": "300000", "hover": "400000",
        "hover_frame": "606060", "disabled": "200000"},
    1: {"name": "blue", "lit": "000050", "plain": "000030", "hover": "000040",
        "hover_frame": "3030c0", "disabled": "000020"},
}

# The practice square's exits light these keypad buttons.
SQUARE_LIT = ("N", "NE", "E", "S", "Up", "Out")
SQUARE_PLAIN = ("NW", "W", "SW", "SE", "Down")


def keypad(caption):
    """(x, y, w, h) of a keypad button relative to the keypad's corner."""
    if caption == "Up":
        return (0, 0, 48, 31)
    if caption == "Down":
        return (49, 0, 48, 31)
    rows = [["NW", "N", "NE"], ["W", "Out", "E"], ["SW", "S", "SE"]]
    for r, row in enumerate(rows):
        if caption in row:
            return (33 * row.index(caption), 33 + 33 * r, 31, 31)
    raise KeyError(caption)


class Screen:
    """Where the panels are on the screen for one window."""

    def __init__(self, h):
        self.x, self.y, self.w, self.h = h.client_geometry()

    def keypad(self, caption):
        bx, by, bw, bh = keypad(caption)
        return (self.x + self.w - RIGHT + bx, self.y + 2 + by, bw, bh)

    def hint(self, top):
        """A hint button by its top relative to the column's start."""
        return (self.x + self.w - RIGHT, self.y + 130 + 4 + top, COLUMN, 26)

    def fkey(self, number):
        return (self.x + 3 + (number - 1) * 44, self.y + self.h - BAR + 3, 41, 41)


# Hint buttons 1-3 and 5-6 of the practice world: two blocks.
HINT_TOPS = {1: 16, 2: 49, 3: 82, 5: 131, 6: 164}


def inner(box, inset=5):
    x, y, w, h = box
    return (x + inset, y + inset, w - 2 * inset, h - 2 * inset)


def centre(box):
    x, y, w, h = box
    return x + w // 2, y + h // 2


def share(shot, color, box):
    """Fraction of the box's pixels in exactly this colour."""
    x, y, w, h = shot.region(box)
    return shot.count(color, box) / float(max(1, w * h))


def check_face(h, shot, box, color, what):
    # The face fills most of a button; caption and bevel take the rest.
    got = share(shot, color, inner(box))
    h.check(got > 0.45, "%s: only %.0f%% of the face is %s (%s)" % (what, got * 100, color, shot.path))


def set_looks(h, theme):
    sys.path.insert(0, os.path.dirname(h.server_path))
    from practice.client_config import set_preferences
    set_preferences(h.home, "Alda", {"current_layout": 0, "current_theme": theme,
                                     "direction_button_enable": 1, "hint_button_enable": 1,
                                     "fkey_button_display": 1, "popup_display": 0})


def log_in(h):
    h.start_client()
    h.wait_window()
    h.wait_greeting()
    h.focus()
    time.sleep(1.0)
    index = h.log_in(NAME, PASSWORD)
    h.require(h.wait_record("^tvlstatus ", 15, index) is not None, "no settings report after the login")
    time.sleep(2.0)  # the button definitions and the room arrive in pieces


def check_logged_in_looks(h, s, shot, colors, what, hovered=None):
    for caption in SQUARE_LIT:
        if caption == hovered:
            continue
        check_face(h, shot, s.keypad(caption), colors["lit"], "%s: keypad %s lit" % (what, caption))
    for caption in SQUARE_PLAIN:
        check_face(h, shot, s.keypad(caption), colors["plain"], "%s: keypad %s plain" % (what, caption))
    for number in (1, 3, 5, 6):
        check_face(h, shot, s.hint(HINT_TOPS[number]), colors["lit"], "%s: hint %d" % (what, number))
    # Between button 3 (ends at 108) and button 5 (starts at 131).
    gx, gy, gw, _ = s.hint(109)
    h.check(share(shot, colors["lit"], (gx, gy, gw, 21)) == 0,
            "%s: the gap between the hint blocks is not empty (%s)" % (what, shot.path))
    for number in (1, 5, 8):
        check_face(h, shot, s.fkey(number), colors["lit"], "%s: function key %d" % (what, number))


def check_hovered(h, shot, box, colors, what):
    check_face(h, shot, box, colors["hover"], what + " hovered")
    x, y, w, hgt = box
    edge = shot.count(colors["hover_frame"], (x + 2, y, w - 4, 1))
    h.check(edge >= w - 6, "%s: the hovered button has no frame of %s (%s)" % (what, colors["hover_frame"], shot.path))


def click_and_expect(h, box, expected, what):
    start = len(h.record())
    x, y = centre(box)
    h.click(x, y, 1)
    h.check(h.wait_record(expected, 10, start) is not None,
            "%s: the server did not receive a line matching %s" % (what, expected))


def red_run(h):
    colors = THEMES[2]
    set_looks(h, 2)
    log_in(h)
    s = Screen(h)

    # Hovering the Scan hint button.
    h.xdotool("mousemove", *centre(s.hint(HINT_TOPS[2])))
    time.sleep(0.8)
    shot = h.screenshot("red-logged-in-hover")
    check_logged_in_looks(h, s, shot, colors, "red")
    check_hovered(h, shot, s.hint(HINT_TOPS[2]), colors, "red: hint 2")

    click_and_expect(h, s.hint(HINT_TOPS[1]), "^look$", "hint button Look")
    click_and_expect(h, s.fkey(2), "^f02$", "function key F2")
    # The click handed the keyboard back to the command line.
    start = len(h.record())
    h.send_line("say typed after a click")
    h.check(h.wait_record("^say typed after a click$", 10, start) is not None,
            "typing after a button click did not reach the command line")
    click_and_expect(h, s.keypad("N"), "^north$", "keypad N")
    time.sleep(1.5)
    # At the gate only south and north-west lead on.
    shot = h.screenshot("red-at-the-gate")
    check_face(h, shot, s.keypad("NW"), colors["lit"], "red at the gate: keypad NW")
    check_face(h, shot, s.keypad("E"), colors["plain"], "red at the gate: keypad E")
    click_and_expect(h, s.keypad("S"), "^south$", "keypad S")

    # Quit by its hint button: the server says goodbye, the client shows
    # Connect and Quit and greys out the keypad and the keys.
    click_and_expect(h, s.hint(HINT_TOPS[6]), "^quit$", "hint button Quit")
    time.sleep(2.0)
    h.xdotool("mousemove", s.x + 300, s.y + 200)
    time.sleep(0.5)
    shot = h.screenshot("red-disconnected")
    for caption in ("N", "S", "Out", "Down"):
        check_face(h, shot, s.keypad(caption), colors["disabled"], "disconnected: keypad %s" % caption)
    check_face(h, shot, s.hint(16), colors["lit"], "disconnected: Connect")
    check_face(h, shot, s.hint(16 + 33 + 16), colors["lit"], "disconnected: Quit")
    for number in (1, 4):
        check_face(h, shot, s.fkey(number), colors["disabled"], "disconnected: function key %d" % number)
    # The connection's Connect button opens a new session.
    start = len(h.record())
    h.click(*centre(s.hint(16)), 1)
    h.check(h.wait_record(harness.GREETING.pattern, 15, start) is not None,
            "the Connect button did not open a new session")
    h.close_window()
    h.check(h.wait_client_exit(15) == 0, "the client did not end cleanly (red)")
    h.check_no_sanitizer_report()


def blue_run(h):
    colors = THEMES[1]
    set_looks(h, 1)
    log_in(h)
    s = Screen(h)
    h.xdotool("mousemove", *centre(s.keypad("E")))
    time.sleep(0.8)
    shot = h.screenshot("blue-logged-in-hover")
    # "E" is under the pointer: hovered, not resting.
    check_logged_in_looks(h, s, shot, colors, "blue", hovered="E")
    check_hovered(h, shot, s.keypad("E"), colors, "blue: keypad E")
    click_and_expect(h, s.keypad("E"), "^east$", "blue: keypad E")
    h.close_window_logged_in()
    h.check(h.wait_client_exit(15) == 0, "the client did not end cleanly (blue)")
    h.check_no_sanitizer_report()


def test(h):
    h.start_server()
    red_run(h)
    blue_run(h)


if __name__ == "__main__":
    harness.main(test)
