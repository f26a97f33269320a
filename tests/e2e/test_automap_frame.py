#!/usr/bin/python3
"""The floating automap: Control M opens its frame, titled "Morvane Map",
with the map of the wilds in it, leaves the keyboard on the command line,
and closes it again."""

import subprocess
import time

import harness
from test_automap import UNIT, focus_command_line, start_logged_in


def map_frames(h):
    r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Morvane Map$"],
                       env=h.env, capture_output=True, text=True, timeout=15)
    return r.stdout.split()


def map_frame_visible(h):
    return bool(map_frames(h))


def floating_frame(h):
    # Off at the start, so that the login is typed into the main window.
    start_logged_in(h, {"current_layout": 1, "automap_docked": 0, "automap_display": 0,
                        "automap_size": UNIT})
    h.check(not map_frame_visible(h), "the map frame is shown while the automap is off")
    h.key("ctrl+m")
    time.sleep(1.0)
    h.check(map_frame_visible(h), "Control M did not open the map frame")
    # The frame opens without taking the keyboard from the command line.
    start = len(h.record())
    h.send_line("look")
    h.check(h.wait_record("^look$", 10, start) is not None,
            "typed after Control M, the command never reached the server: the map frame took the keyboard")
    for frame in map_frames(h):
        h.xdotool("windowmove", frame, 1040, 40)
    time.sleep(0.5)
    shot = h.screenshot("floating")
    # The frame's map: the terrain of the wilds' start around its middle.
    grass = shot.count("00c000", (1040, 40, 240, 260))
    h.check(grass > 200, "the floating map shows only %d grass pixels (%s)" % (grass, shot.path))
    focus_command_line(h)
    h.key("ctrl+m")
    time.sleep(1.0)
    h.check(not map_frame_visible(h), "Control M left the map frame shown")
    h.screenshot("floating-off")
    h.require(h.client_alive(), "the client ended")


def test(h):
    h.start_server()
    floating_frame(h)
    focus_command_line(h)
    h.send_line("//quit")
    h.check(h.wait_client_exit(15) == 0, "the client did not end cleanly")
    h.check_no_sanitizer_report()


if __name__ == "__main__":
    harness.main(test)
