#!/usr/bin/python3
"""The tabbed channel window with the real client: the practice world's
channel lines land in their tab and in "(all)", and in the main output
while duplicates are on (not when they are off); a tab that got text while
hidden shows its red caption; clicking a tab shows its channel. Everything
is measured in the screenshots' pixels: each channel has its own colour."""

import os
import re
import sys
import time

import harness

NAME, PASSWORD = "Alda", "secret1"
INPUT = 48
# Bold and normal colours of the two channels' lines (default palette).
GOSSIP = ("ff40ff", "aa00cc")
OOC = ("40ffff", "0080aa")
TAB_MARKED = "ff0000"   # caption of a tab with unseen text
TAB_BORDER = "ffffff"   # border of the current tab


def set_looks(h, dupe):
    sys.path.insert(0, os.path.dirname(h.server_path))
    from practice.client_config import set_preferences
    # The centre column alone: channel window, main output, input line.
    set_preferences(h.home, NAME, {"automap_display": 0, "current_layout": 0,
        "group_status_display": 0, "hint_button_enable": 0, "direction_button_enable": 0,
        "fkey_button_display": 0, "popup_display": 0, "status_bar": 0, "hpbar_enable": 0,
        "exp_display": 0, "enemy_hpbar_enable": 0, "input_height": INPUT,
        "channel_window_enable": 1, "channel_window_height": 25, "channel_window_dupe": dupe})


def command(h, line, settle=1.0):
    start = len(h.record())
    h.send_line(line)
    h.require(h.wait_record("^%s$" % re.escape(line), 10, start) is not None,
              "the server did not receive %r" % line)
    time.sleep(settle)


def regions(h):
    """(tab row, channel text, main output) boxes on the screen."""
    x, y, w, hgt = h.client_geometry()
    channel_height = (hgt - INPUT) * 25 // 100
    tabs = (x, y, w, 16)
    channel = (x, y + 30, w, channel_height - 34)
    # The newest rows of the main output only: the room above them has
    # purple and cyan words of its own.
    main = (x, y + hgt - INPUT - 110, w, 100)
    return tabs, channel, main


def shows(shot, colours, box):
    return sum(shot.count_near(c, 12, box) for c in colours)


def tab_width(h, shot, tabs):
    """The current tab's width from its white top edge (its corners are black)."""
    x, y, w, _ = tabs
    best, run = 0, 0
    for px in range(x, x + w):
        if shot.pixel(px, y + 1) == TAB_BORDER:
            run += 1
            best = max(best, run)
        else:
            run = 0
    h.require(best > 20, "no current tab on the screen (%s)" % shot.path)
    return best + 2


def click_tab(h, tabs, width, index):
    x, y, _, _ = tabs
    left = x + 1 + index * (width + 2)
    # Left of the mover, which sits at the tab's right end.
    h.click(left + width // 3, y + 8, 1)
    time.sleep(1.0)


def start(h, dupe):
    set_looks(h, dupe)
    h.start_client()
    h.wait_window()
    h.wait_greeting()
    h.focus()
    time.sleep(1.0)
    h.log_in(NAME, PASSWORD)
    time.sleep(1.5)
    command(h, "chatter off")
    command(h, "freeze")


def stop(h, what):
    h.close_window_logged_in()
    h.check(h.wait_client_exit(15) == 0, "the client did not end cleanly (%s)" % what)
    h.check_no_sanitizer_report()


def run_with_duplicates(h):
    start(h, 1)
    tabs, channel, main = regions(h)
    command(h, "gossip Hello from the square")
    shot = h.screenshot("gossip-in-all")
    h.check(shows(shot, GOSSIP, channel) > 30, "the gossip line is not in the (all) tab (%s)" % shot.path)
    h.check(shows(shot, GOSSIP, main) > 30, "the gossip line is not duplicated in the main output (%s)"
            % shot.path)
    width = tab_width(h, shot, tabs)
    h.check(shot.count_near(TAB_MARKED, 40, tabs) > 10,
            "the gossip tab does not show its unseen text in red (%s)" % shot.path)

    command(h, "ooc Anyone around?")
    both = h.screenshot("ooc-in-all")
    h.check(shows(both, OOC, channel) > 30 and shows(both, GOSSIP, channel) > 30,
            "(all) does not show both channels (%s)" % both.path)

    # Tabs in name order: (all), gossip, ooc.
    click_tab(h, tabs, width, 2)
    ooc = h.screenshot("ooc-tab")
    h.check(shows(ooc, OOC, channel) > 30, "the ooc tab does not show its line (%s)" % ooc.path)
    h.check(shows(ooc, GOSSIP, channel) == 0, "the ooc tab shows the gossip line (%s)" % ooc.path)
    h.check(ooc.count(TAB_BORDER, (tabs[0] + 1 + 2 * (width + 2), tabs[1] + 1, width, 1)) > width // 2,
            "the ooc tab is not drawn as the current tab (%s)" % ooc.path)

    click_tab(h, tabs, width, 1)
    gossip = h.screenshot("gossip-tab")
    h.check(shows(gossip, GOSSIP, channel) > 30, "the gossip tab does not show its line (%s)" % gossip.path)
    h.check(shows(gossip, OOC, channel) == 0, "the gossip tab shows the ooc line (%s)" % gossip.path)
    h.check(gossip.count_near(TAB_MARKED, 40, tabs) == 0,
            "a red caption stays after every tab was seen (%s)" % gossip.path)

    # A line for a hidden tab marks it again; the shown tab takes its text.
    command(h, "chatter now", settle=1.5)
    marked = h.screenshot("chatter")
    h.check(marked.count_near(TAB_MARKED, 40, tabs) > 10,
            "new text for hidden tabs does not mark them (%s)" % marked.path)
    stop(h, "duplicates on")


def run_without_duplicates(h):
    start(h, 0)
    tabs, channel, main = regions(h)
    command(h, "gossip Quiet please")
    shot = h.screenshot("no-duplicates")
    h.check(shows(shot, GOSSIP, channel) > 30, "the gossip line is not in the (all) tab (%s)" % shot.path)
    h.check(shows(shot, GOSSIP, main) == 0, "the gossip line reached the main output with duplicates off (%s)"
            % shot.path)
    stop(h, "duplicates off")


def test(h):
    h.start_server()
    run_with_duplicates(h)
    run_without_duplicates(h)


if __name__ == "__main__":
    harness.main(test)
