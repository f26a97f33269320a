#!/usr/bin/python3
"""Per-character configuration files across three runs on one HOME: the
first character's settings are saved and used again, a second character
inherits them under its own name, and the server elements survive."""

import os
import re
import sys
import time

import harness

REPORT = r"^tvlstatus [0-9]{20} [ 0-9]{2} [ 0-9]{2} [ 0-9]{2}$"
HP_BAR = 8  # position of the HP bar switch among the report's twenty fields


def element(text, name):
    m = re.search(r"<%s>([^<]*)</%s>" % (name, name), text)
    return m.group(1) if m else None


def read(h, name):
    path = os.path.join(h.home, harness.CONFIG_DIR, name)
    h.require(os.path.exists(path), "%s was not written" % path)
    with open(path, encoding="latin-1") as f:
        return f.read()


def play(h, name, password, toggle_hp_bar=False):
    """One client run: log in, optionally switch the HP bar (Ctrl+P), then
    //quit. Returns the first and the last settings report of the run."""
    start = len(h.record())
    h.start_client()
    h.wait_window()
    h.require(h.wait_record(harness.GREETING.pattern, 60, start) is not None, "no greeting")
    h.focus()
    time.sleep(1.5)
    index = h.log_in(name, password)
    first = h.wait_record(REPORT, 15, index + 1)
    h.require(first is not None, "no settings report after %s logged in" % name)
    report = first_report = h.record()[first]
    if toggle_hp_bar:
        h.key("ctrl+p")
        changed = h.wait_record(REPORT, 10, first + 1)
        h.require(changed is not None, "Ctrl+P sent no new settings report")
        report = h.record()[changed]
    h.send_line("//quit")
    h.check(h.wait_client_exit(10) == 0, "%s's run did not end cleanly with //quit" % name)
    h.check_no_sanitizer_report()
    return first_report, report


def check_server_elements(h, system):
    h.check(element(system, "server_host") == "127.0.0.1", "server_host was lost from morvane.cfg")
    h.check(element(system, "server_port") == str(h.port), "server_port was lost from morvane.cfg")


def without_name(text):
    return re.sub(r"<name>[^<]*</name>", "", text, count=1)


def test(h):
    h.start_server()

    before, initial = play(h, "alda", "secret1", toggle_hp_bar=True)
    changed = [i for i, (a, b) in enumerate(zip(before, initial)) if a != b]
    offset = len("tvlstatus ")
    h.check(changed == [offset + HP_BAR],
            "Ctrl+P changed the report from %r to %r, expected only the HP bar field"
            % (before, initial))
    system = read(h, harness.SYSTEM_CONFIG)
    h.check(element(system, "curr_config") == "Alda",
            "morvane.cfg names %r in curr_config, expected Alda" % element(system, "curr_config"))
    check_server_elements(h, system)
    alda = read(h, "Alda.cfg")
    h.check("<single_config>" in alda and element(alda, "name") == "Alda",
            "Alda.cfg holds no single_config named Alda")

    again, _ = play(h, "alda", "secret1")
    h.check(again == initial, "the second run reported %r, the first ended with %r" % (again, initial))

    inherited, _ = play(h, "brom", "secret2")
    h.check(inherited == initial, "Brom reported %r, expected Alda's %r" % (inherited, initial))
    brom = read(h, "Brom.cfg")
    h.check(element(brom, "name") == "Brom", "Brom.cfg does not name Brom")
    h.check(without_name(brom) == without_name(read(h, "Alda.cfg")),
            "Brom.cfg differs from Alda.cfg in more than the name")
    system = read(h, harness.SYSTEM_CONFIG)
    h.check(element(system, "curr_config") == "Brom", "curr_config does not name Brom after his run")
    check_server_elements(h, system)


if __name__ == "__main__":
    harness.main(test)
