#!/usr/bin/python3
"""Leaving the game: closing the window while a character is in the game
shows the "Logoff Warning" centred over the window; its Logoff button sends
the logoff lines and keeps the client running; "Exit Program" ends it with
status 0; without a character in the game a close ends it at once."""

import time

import harness

NAME, PASSWORD = "alda", "secret1"
LOGOFF_LINES = ["", "recall", "quit -f", "recall", "quit -f"]
# The window manager's frame may move either window by a few pixels.
CENTRE_SLACK = 40


def closing_asks(h, label):
    """Closes the window and returns the shown warning's id."""
    start = len(h.record())
    h.close_window()
    dialog = h.wait_dialog("Logoff Warning")
    h.require(dialog is not None, "%s: closing the window showed no Logoff Warning" % label)
    h.check(h.wait_record("^quit -check$", 10, start) is not None,
            "%s: the server was not told with 'quit -check'" % label)
    h.check(h.client_alive(), "%s: the client ended although it asked" % label)
    wx, wy, ww, wh = h.window_geometry()
    dx, dy, dw, dh = h.dialog_geometry(dialog)
    off = (abs(dx + dw // 2 - (wx + ww // 2)), abs(dy + dh // 2 - (wy + wh // 2)))
    h.check(max(off) <= CENTRE_SLACK, "%s: the warning is not centred over the window "
            "(dialog %s, window %s)" % (label, (dx, dy, dw, dh), (wx, wy, ww, wh)))
    h.screenshot(label + "-warning")
    return dialog


def logoff_then_close(h):
    h.start_client()
    h.wait_window()
    h.wait_greeting()
    h.focus()
    time.sleep(1.0)
    h.log_in(NAME, PASSWORD)
    time.sleep(1.0)

    dialog = closing_asks(h, "logoff")
    start = len(h.record())
    h.press_dialog_button(dialog, "l")
    h.require(h.wait_record("^quit -f$", 10, start) is not None, "the Logoff button sent no 'quit -f'")
    time.sleep(1.0)
    sent = h.record()[start:]
    h.check(sent[:len(LOGOFF_LINES)] == LOGOFF_LINES,
            "the Logoff button sent %r, not %r" % (sent, LOGOFF_LINES))
    h.check(h.wait_dialog("Logoff Warning", timeout=1) is None, "the warning stayed after Logoff")
    h.check(h.client_alive(), "the client ended after a logoff")

    # The server has ended the session: not logged in any more, so a close
    # ends the client without a question.
    time.sleep(1.0)
    h.focus()
    h.close_window()
    h.check(h.wait_client_exit(15) == 0, "closing while logged off did not end the client with status 0")
    h.check_no_sanitizer_report()


def cancel_then_exit_program(h):
    h.start_client()
    h.wait_window()
    h.wait_greeting()
    h.focus()
    time.sleep(1.0)
    h.log_in(NAME, PASSWORD)
    time.sleep(1.0)

    dialog = closing_asks(h, "cancel")
    h.press_dialog_button(dialog, "c")
    time.sleep(1.0)
    h.check(h.wait_dialog("Logoff Warning", timeout=1) is None, "Cancel did not hide the warning")
    h.check(h.client_alive(), "Cancel ended the client")

    h.focus()
    dialog = closing_asks(h, "exit")
    start = len(h.record())
    h.press_dialog_button(dialog, "e")
    h.check(h.wait_client_exit(15) == 0, "'Exit Program' did not end the client with status 0")
    h.check(all(line != "quit -f" for line in h.record()[start:]), "'Exit Program' logged the character off")
    h.check_no_sanitizer_report()


def close_before_login(h):
    # Connected, but no character in the game yet.
    h.start_client()
    h.wait_window()
    h.wait_greeting()
    time.sleep(1.0)
    h.close_window()
    h.check(h.wait_client_exit(15) == 0, "closing before a login did not end the client with status 0")
    h.check_no_sanitizer_report()


def test(h):
    h.start_server()
    logoff_then_close(h)
    cancel_then_exit_program(h)
    close_before_login(h)


if __name__ == "__main__":
    harness.main(test)
