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

    for label, action, expected in (
            ("look", lambda: h.send_line("look"), "^look$"),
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
