#!/usr/bin/python3
"""Logging in by keyboard: the password is neither shown nor remembered,
the client reports its settings and pings, keypad and function keys send
their commands, and //quit ends the client."""

import time

import harness

NAME, PASSWORD, WRONG = "alda", "secret1", "wrongpw"
REPORT = r"^tvlstatus [0-9]{20} [ 0-9]{2} [ 0-9]{2} [ 0-9]{2}$"
PING_WITHIN = 20
QUIT_WITHIN = 1.0
FRAME = ("ffffff", "808080")


def bold_yellow(image, x, y):
    """A glyph pixel of ffff55 blended over black: red and green equal,
    blue about a third of them (thin strokes never reach the full colour)."""
    r, g, b = bytes.fromhex(image.pixel(x, y))
    return r > 60 and abs(r - g) <= max(12, r // 10) and r // 5 <= b <= r // 2


def grey_white(image, x, y):
    r, g, b = bytes.fromhex(image.pixel(x, y))
    return r > 60 and abs(r - g) <= 12 and abs(g - b) <= 12


def echoed_command_row(image, box):
    """Finds a text row shaped like the local echo of a command: one bold
    yellow mark at the left edge, normal white text, and a second bold
    yellow mark after it (">look<"). Returns its y or None."""
    x0, y0, w, hgt = box
    for y in range(y0 + 2, y0 + hgt - 2):
        xs = [x for x in range(x0 + 2, x0 + w - 2) if bold_yellow(image, x, y)]
        if not xs or xs[0] > x0 + 10:
            continue
        clusters = [[xs[0], xs[0]]]
        for x in xs[1:]:
            if x - clusters[-1][1] > 12:
                clusters.append([x, x])
            else:
                clusters[-1][1] = x
        if len(clusters) != 2 or clusters[1][0] - clusters[0][1] < 20:
            continue
        if any(grey_white(image, x, y) for x in range(clusters[0][1] + 1, clusters[1][0])):
            return y
    return None


def input_field(h):
    """Types the name without Return and returns the box of the pixels
    that changed (where the command line shows text), widened to the
    right so that a longer password would fall inside it too."""
    before = h.screenshot("before-name")
    h.type_text(NAME)
    time.sleep(0.5)
    after = h.screenshot("name-typed")
    box = before.diff_box(after)
    h.require(box, "typing the name changed nothing on the screen")
    x, y, w, hgt = box
    return (x - 4, y - 4, w + 200, hgt + 8)


def test(h):
    h.start_server()
    h.start_client()
    h.wait_window()
    h.wait_greeting()
    h.focus()
    time.sleep(1.5)

    field = input_field(h)
    h.key("Return")
    h.require(h.wait_record("^%s$" % NAME, 10) is not None, "the server did not receive the name")
    time.sleep(1.0)

    # A wrong password first: typed invisibly, and not offered by Up.
    empty = h.screenshot("password-prompt")
    h.type_text(WRONG)
    time.sleep(0.5)
    typed = h.screenshot("password-typed")
    h.check(empty.same_region(typed, field),
            "the password is visible in the command line (compare %s and %s)" % (empty.path, typed.path))
    h.key("Return")
    wrong = h.wait_record("^%s$" % WRONG, 10)
    h.require(wrong is not None, "the server did not receive the wrong password")
    time.sleep(1.0)
    h.key("Up", "Return")
    answer = h.wait_record("^", 10, wrong + 1)
    h.require(answer is not None, "Up and Return sent nothing")
    line = h.record()[answer]
    h.check(line != WRONG, "Up and Return sent the password again: it is in the history")
    h.check(line == NAME, "Up offered %r, expected the name %r" % (line, NAME))
    time.sleep(1.0)

    h.type_text(PASSWORD)
    h.key("Return")
    index = h.wait_record("^%s$" % PASSWORD, 10, answer + 1)
    h.require(index is not None, "the server did not receive the password")
    report = h.wait_record(REPORT, 15, index + 1)
    h.check(report is not None, "no settings report matching %s after the login" % REPORT)

    start = len(h.record())
    h.send_line("look")
    h.check(h.wait_record("^look$", 10, start) is not None, "the server did not receive look")
    time.sleep(1.0)
    shot = h.screenshot("echo")
    box = shot.find_frame(*FRAME)
    h.require(box, "cannot find the output area in %s" % shot.path)
    h.check(echoed_command_row(shot, box) is not None,
            "no echoed command between bold yellow '>' and '<' in %s" % shot.path)

    for label, action, expected in (
            ("keypad 8", lambda: h.key("KP_8"), "^north$"),
            ("shift+F5", lambda: h.key("shift+F5"), "^sf05$")):
        start = len(h.record())
        action()
        h.check(h.wait_record(expected, 10, start) is not None,
                "%s: the server did not receive a line matching %s" % (label, expected))

    h.check(h.wait_record("^tvping$", PING_WITHIN, index + 1) is not None,
            "no tvping within %d s of the login" % PING_WITHIN)

    # The window goes at once; the process may take longer to exit while
    # LeakSanitizer scans the heap.
    h.type_text("//quit")
    h.key("Return")
    took = h.wait_window_gone(QUIT_WITHIN)
    h.check(took is not None, "the window is still shown %g s after //quit" % QUIT_WITHIN)
    status = h.wait_client_exit(10)
    h.check(status == 0, "//quit: the client exit status is %s" % status)
    h.check(not any(line.startswith("//quit") for line in h.record()),
            "//quit was sent to the server")
    h.check_no_sanitizer_report()


if __name__ == "__main__":
    harness.main(test)
