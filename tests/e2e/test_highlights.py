#!/usr/bin/python3
"""Highlights as a player sets them up: //highlight on the player's own name
and on a word, then the practice world's "mention now" has another player
speak the name; the name is drawn in the rule's colour on the screen, and
//unhighlight stops it for the lines after. With TOVIC_DOCS_SHOT set, the
picture of the highlighted screen goes there (docs/screenshots)."""

import os
import shutil
import time

import harness

ORANGE = "ffa030"    # //highlight alda black/orange: the name on orange
BACKDROP = "000080"  # //highlight lantern white/#000080
MIN_PIXELS = 30


def test(h):
    h.start_server()
    h.start_client()
    h.wait_window()
    h.wait_greeting()
    h.focus()
    time.sleep(1.0)
    h.log_in("Alda", "secret1")
    time.sleep(2.0)
    before = h.screenshot("logged-in")
    base = (before.count_near(ORANGE), before.count_near(BACKDROP))

    h.send_line("//highlight alda black/orange")
    h.send_line("//highlight lantern white/#000080")
    time.sleep(0.5)
    start = len(h.record())
    h.send_line("mention now")
    h.check(h.wait_record("^mention now$", 15, start) is not None, "the server did not get 'mention now'")
    h.send_line("say I light the lantern.")
    h.check(h.wait_record("^say I light the lantern.$", 15, start) is not None,
            "the server did not get the say")
    time.sleep(1.5)
    shot = h.screenshot("highlighted")
    name = shot.count_near(ORANGE) - base[0]
    word = shot.count_near(BACKDROP) - base[1]
    # The mention and the server's answer to the say are coloured (the
    # echoed commands may be too).
    h.check(name >= 4 * MIN_PIXELS, "only %d pixels of the name's background (%s)" % (name, shot.path))
    h.check(word >= 4 * MIN_PIXELS, "only %d pixels of the word's background (%s)" % (word, shot.path))
    shot_path = os.environ.get("TOVIC_DOCS_SHOT")
    if shot_path:
        shutil.copyfile(shot.path, shot_path)

    # The highlight commands never go to the server.
    h.check(not any(line.startswith("//") for line in h.record()),
            "a //highlight command reached the server")

    h.send_line("//unhighlight lantern")
    h.send_line("//clear")
    time.sleep(0.5)
    start = len(h.record())
    h.send_line("say the lantern again")
    h.check(h.wait_record("^say the lantern again$", 15, start) is not None, "the say did not arrive")
    time.sleep(1.5)
    shot = h.screenshot("unhighlighted")
    h.check(shot.count_near(BACKDROP) <= base[1] + 8,
            "the word keeps its background after //unhighlight (%s)" % shot.path)

    h.close_window_logged_in()
    h.check_no_sanitizer_report()


if __name__ == "__main__":
    harness.main(test)
