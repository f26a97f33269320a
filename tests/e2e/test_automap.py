#!/usr/bin/python3
"""The automap on screen: docked in the left column, it shows the wilds of
the practice world around the player; a walk of five rooms keeps the
player's marker in the middle with the terrain of each room around it; a
click on the north arrow walks north; floating in its own frame, Control M
shows and hides it (test_automap_frame.py)."""

import os
import sys
import time

import harness

UNIT = 11
VIEW = 18 * UNIT + 3          # 201
MAP_X, MAP_Y = 2 + 1, 2 + 22  # the view inside the window, layout 1 (left top)
HALF = UNIT // 2

# Terrain base colours and their dark and light speckles.
TERRAIN = {
    "grass": ("00c000", "00ac00", "00e600"),
    "road": ("805a22", "73511e", "996c28"),
    "meadow": ("00ff00", "00e500", "00ff00"),
    "forest": ("008000", "007300", "009900"),
}

# The walk from the wilds' start: (command, terrain of the room reached,
# exits the server then reports as a "dirs" tag).
WALK = [
    ("west", "grass"),
    ("west", "road"),
    ("north", "meadow"),
    ("north", "meadow"),
    ("north", "forest"),
]


def centre(h):
    x, y, _, _ = h.client_geometry()
    return x + MAP_X + VIEW // 2, y + MAP_Y + VIEW // 2


def terrain_share(shot, cx, cy, terrain):
    """Share of the pixels around the centre (inside the room, outside the
    marker) that show the terrain."""
    colours = TERRAIN[terrain]
    box = (cx - UNIT + 2, cy - UNIT + 2, 2 * UNIT - 3, 2 * UNIT - 3)
    seen = shot.colors(box)
    total = sum(seen.values())
    return sum(n for c, n in seen.items() if c in colours) / float(total or 1)


def marker_colour(terrain):
    """White, or the contrast of the room's base colour per component."""
    base = bytes.fromhex(TERRAIN[terrain][0])
    return "".join("ff" if c < 176 else "00" for c in base)


def find_marker(shot, cx, cy, colour):
    """The centre of the two diamonds near (cx, cy), or None."""
    for dy in range(-3, 4):
        for dx in range(-3, 4):
            x, y = cx + dx, cy + dy
            points = [(x, y - HALF), (x + HALF, y), (x, y + HALF), (x - HALF, y),
                      (x, y - HALF + 1), (x, y + HALF - 1)]
            if all(shot.pixel(px, py) == colour for px, py in points):
                return x, y
    return None


def check_view(h, shot, what, terrain):
    cx, cy = centre(h)
    found = find_marker(shot, cx, cy, marker_colour(terrain))
    h.check(found is not None, "%s: no %s marker in the middle of the view (%s)"
            % (what, marker_colour(terrain), shot.path))
    if found is None:
        return
    first = h.marker_at = getattr(h, "marker_at", None) or found
    h.check(found == first, "%s: the marker moved from %s to %s (%s)" % (what, first, found, shot.path))
    share = terrain_share(shot, found[0], found[1], terrain)
    h.check(share > 0.5, "%s: only %.0f%% of the centre room shows %s (%s)"
            % (what, 100 * share, terrain, shot.path))
    # The view around it is a map, not a blank: several colours, some walls.
    view = (found[0] - VIEW // 2, found[1] - VIEW // 2, VIEW, VIEW)
    colours = shot.colors(view)
    h.check(len(colours) > 12, "%s: the view shows only %d colours (%s)" % (what, len(colours), shot.path))
    h.check(colours.get("ffffff", 0) > 50, "%s: no walls drawn (%s)" % (what, shot.path))


def wait_settled(seconds=1.2):
    # A slide takes about 10 ticks of 20 ms; give it room under sanitizers.
    time.sleep(seconds)


def focus_command_line(h):
    h.focus()
    # A click into the command line makes its keyboard focus certain.
    x, y, w, hgt = h.client_geometry()
    h.click(x + w // 2, y + hgt - 90, 1)
    time.sleep(0.3)


def start_logged_in(h, preferences):
    sys.path.insert(0, os.path.dirname(h.server_path))
    from practice.client_config import set_preferences
    set_preferences(h.home, "Alda", preferences)
    h.start_client()
    h.wait_window()
    h.wait_greeting()
    focus_command_line(h)
    h.log_in("Alda", "secret1")
    time.sleep(1.0)
    start = len(h.record())
    h.send_line("wilds")
    h.require(h.wait_record("^wilds$", 15, start) is not None, "the server did not receive 'wilds'")
    wait_settled()


def docked_walk(h):
    start_logged_in(h, {"current_layout": 1, "automap_docked": 1, "automap_display": 1,
                        "automap_size": UNIT})
    shot = h.screenshot("wilds")
    check_view(h, shot, "entering the wilds", "grass")
    for index, (command, terrain) in enumerate(WALK):
        start = len(h.record())
        h.send_line(command)
        h.require(h.wait_record("^%s$" % command, 15, start) is not None,
                  "the server did not receive %r" % command)
        wait_settled()
        shot = h.screenshot("walk%d-%s" % (index + 1, command))
        check_view(h, shot, "step %d (%s)" % (index + 1, command), terrain)

    # Back south into the meadow, then the arrow: north again.
    h.send_line("south")
    wait_settled()
    cx, cy = centre(h)
    h.xdotool("mousemove", cx + 30, cy + 30)
    time.sleep(0.3)
    # A hand moves in small steps; each one is a motion event.
    for y in range(cy + 30, cy - VIEW * 41 // 100 - 1, -8):
        h.xdotool("mousemove", cx + (y - cy) * 30 // 112 if y > cy else cx, y)
    h.xdotool("mousemove", cx, cy - VIEW * 41 // 100)
    time.sleep(0.5)
    arrows = h.screenshot("arrows")
    h.check(arrows.count("00ff00", (cx - 12, cy - 100, 24, 30)) > 5,
            "the north arrow is not drawn green under the mouse (%s)" % arrows.path)
    start = len(h.record())
    h.xdotool("click", 1)
    h.check(h.wait_record("^north$", 10, start) is not None, "a click on the north arrow sent no 'north'")
    wait_settled()
    h.xdotool("mousemove", cx + 400, cy + 300)
    shot = h.screenshot("after-click")
    check_view(h, shot, "after the click", "forest")

    # Into a wall: the map jerks and comes back; the client stays whole.
    start = len(h.record())
    h.focus()
    h.send_line("run n5e3")
    h.require(h.wait_record("^run n5e3$", 10, start) is not None, "the server did not receive the run")
    time.sleep(3.0)
    h.screenshot("after-run")
    h.require(h.client_alive(), "the client ended during the run")


def test(h):
    h.start_server()
    docked_walk(h)
    h.close_window_logged_in()
    h.check(h.wait_client_exit(15) == 0, "the client did not end cleanly")
    h.check_no_sanitizer_report()


if __name__ == "__main__":
    harness.main(test)
