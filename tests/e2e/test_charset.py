#!/usr/bin/python3
"""One 8-bit character set (ISO-8859-1) from the keyboard to the files: a
name typed with an accented letter reaches the server as one byte per
letter, comes back in the server's login tag as the window title, names the
character file and is found there again by the next run; a typed character
outside the set goes to the server as '?', and so does its copy from the
history."""

import os
import re
import time

import harness

TYPED_NAME = "caf\u00e9"  # the server capitalises it
TITLE = "Morvane - Player Caf\u00e9"
FILE_NAME = b"Caf\xe9.cfg"
PASSWORD = "practice"
SAID = "say Caf\u00e9 \u20ac5"  # the euro sign is not in ISO-8859-1
SAID_RECORD = r"^say Caf\\xe9 \?5$"
REPORT = r"^tvlstatus [0-9]{20} [ 0-9]{2} [ 0-9]{2} [ 0-9]{2}$"


def window_title(h):
    r = h.xdotool("getwindowname", h.window)
    return r.stdout.rstrip("\n")


def wait_title(h, title, timeout=10):
    deadline = time.monotonic() + timeout
    seen = window_title(h)
    while seen != title and time.monotonic() < deadline:
        time.sleep(0.2)
        seen = window_title(h)
    return seen


def log_in(h):
    """Types the accented name and the password; returns the record index
    of the first settings report after the login."""
    start = len(h.record())
    h.send_line(TYPED_NAME)
    index = h.wait_record(r"^caf", 10, start)
    h.require(index is not None, "the server received no name")
    received = h.record()[index]
    h.require(received == "caf\\xe9",
              "the name went to the server as %r, expected caf\\xe9 (one byte per letter)"
              % received)
    time.sleep(0.5)  # the password prompt switches the client's echo off
    h.send_line(PASSWORD)
    h.require(h.wait_record("^%s$" % PASSWORD, 10, index + 1) is not None,
              "the server did not receive the password")
    report = h.wait_record(REPORT, 15, index + 1)
    h.require(report is not None, "no settings report after the login")
    return report


def start_run(h):
    start = len(h.record())
    h.start_client()
    h.wait_window()
    h.require(h.wait_record(harness.GREETING.pattern, 60, start) is not None, "no greeting")
    h.focus()
    time.sleep(1.5)


def quit_run(h, label):
    h.send_line("//quit")
    h.check(h.wait_client_exit(15) == 0, "%s: the client did not end cleanly with //quit" % label)
    h.check_no_sanitizer_report()


def test(h):
    h.start_server()
    config_dir = os.path.join(h.home, harness.CONFIG_DIR)

    # First run: type, let the server answer, save.
    start_run(h)
    first = log_in(h)
    seen = wait_title(h, TITLE)
    h.check(seen == TITLE, "the window title is %r, expected %r" % (seen, TITLE))

    start = len(h.record())
    h.send_line(SAID)
    said = h.wait_record(SAID_RECORD, 10, start)
    h.check(said is not None, "%r did not reach the server as 'say Caf\\xe9 ?5': %r"
            % (SAID, h.record()[start:]))
    time.sleep(0.5)
    h.key("Up", "Return")
    again = h.wait_record(SAID_RECORD, 10, (said if said is not None else start) + 1)
    h.check(again is not None, "the line sent again from the history differs: %r"
            % h.record()[start:])

    # A setting of this character, for the next run to find in its file.
    h.key("ctrl+p")
    changed = h.wait_record(REPORT, 10, first + 1)
    h.require(changed is not None, "Ctrl+P sent no new settings report")
    report = h.record()[changed]
    quit_run(h, "first run")

    names = os.listdir(os.fsencode(config_dir))
    h.check(FILE_NAME in names, "no character file %r among %r" % (FILE_NAME, names))
    if FILE_NAME in names:
        with open(os.path.join(os.fsencode(config_dir), FILE_NAME), "rb") as f:
            character = f.read()
        h.check(b"<name>Caf\xe9</name>" in character,
                "the character file does not name Caf\\xe9: %r" % character[:120])
    with open(h.config_path(), "rb") as f:
        system = f.read()
    h.check(b"<curr_config>Caf\xe9</curr_config>" in system,
            "morvane.cfg does not name Caf\\xe9 as the current character: %r"
            % re.findall(rb"<curr_config>[^<]*</curr_config>", system))

    # Second run: the name from the system file finds the character file.
    start_run(h)
    index = log_in(h)
    h.check(h.record()[index] == report,
            "the second run reported %r, the first ended with %r"
            % (h.record()[index], report))
    seen = wait_title(h, TITLE)
    h.check(seen == TITLE, "second run: the window title is %r" % seen)
    quit_run(h, "second run")


if __name__ == "__main__":
    harness.main(test)
