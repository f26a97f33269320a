#!/usr/bin/python3
"""The status panels on screen: the vital statistics strip fills its bars to
the values the server sent (measured in the pixels), the experience and
enemy bars likewise, the sky shows noon and night, the group stands in the
left column with its bars stacked and inside the output with its bars side
by side, the status icons follow commands, and the padlock shows while the
output is scrolled back and goes with a click on it."""

import os
import sys
import time

import harness

STATUS_BAR = 21
INPUT = 48
STRIP = 42
LEFT_COLUMN = 164

# Body colours of the strip's bars, the sky's noon blue, the group's bars.
HEALTH, MANA, MOVEMENT, ENEMY = "800000", "0040a0", "a0a000", "804020"
EXPERIENCE = "300030"
NOON_SKY = "55aaff"
# Their edge colours: the bodies may match the theme's panel frame.
GROUP_HEALTH, GROUP_MOVEMENT = "ff4080", "ffff80"

NAME, PASSWORD = "Alda", "secret1"


def set_looks(h, layout, group):
    sys.path.insert(0, os.path.dirname(h.server_path))
    from practice.client_config import set_preferences
    # No button bars: the centre column spans the window to its right edge;
    # no automap: the left column holds the group display alone.
    set_preferences(h.home, NAME, {"automap_display": 0,
        "current_layout": layout, "group_status_display": group, "hint_button_enable": 0,
        "direction_button_enable": 0, "fkey_button_display": 0, "popup_display": 0,
        "status_bar": 1, "sky_bar": 1, "hpbar_enable": 1, "exp_display": 1,
        "enemy_hpbar_enable": 1, "input_height": INPUT, "channel_window_enable": 0})


def longest_run(shot, color, box):
    """The longest horizontal run of one colour inside box."""
    x0, y0, w, hgt = shot.region(box)
    target = bytes.fromhex(color)
    best = 0
    for row in range(y0, y0 + hgt):
        run = 0
        for x in range(x0, x0 + w):
            i = (row * shot.width + x) * 3
            run = run + 1 if shot.data[i:i + 3] == target else 0
            best = max(best, run)
    return best


def extent(shot, color, box):
    """(left, top, right, bottom) of the pixels of one colour, or None."""
    x0, y0, w, hgt = shot.region(box)
    target = bytes.fromhex(color)
    found = None
    for row in range(y0, y0 + hgt):
        for x in range(x0, x0 + w):
            i = (row * shot.width + x) * 3
            if shot.data[i:i + 3] == target:
                if found is None:
                    found = [x, row, x, row]
                found = [min(found[0], x), min(found[1], row), max(found[2], x), max(found[3], row)]
    return found


def command(h, line, settle=1.0):
    start = len(h.record())
    h.send_line(line)
    h.require(h.wait_record("^%s$" % line, 10, start) is not None, "the server did not receive %r" % line)
    time.sleep(settle)


def boxes(h, left):
    x, y, w, hgt = h.client_geometry()
    bar = (x + left, y + hgt - STATUS_BAR, w - left, STATUS_BAR)
    strip = (x + left, y + hgt - STATUS_BAR - INPUT - STRIP, w - left, STRIP)
    return bar, strip


def near(a, b, tolerance):
    return abs(a - b) <= tolerance


def check_strip(h, strip):
    command(h, "setvitals 50 100 20 40 80 90")
    command(h, "kill")
    shot = h.screenshot("strip-half-health")
    runs = {c: longest_run(shot, c, strip) for c in (HEALTH, MANA, MOVEMENT, ENEMY, EXPERIENCE)}
    h.require(runs[ENEMY] > 40, "no full enemy bar in the strip (%s, runs %s)" % (shot.path, runs))
    # The enemy's bar is full (100 %): the others measure against it. Each
    # filled run ends one pixel short in its rounded end.
    full = runs[ENEMY]
    for color, share, what in ((HEALTH, 0.5, "health 50 of 100"), (MANA, 0.5, "mana 20 of 40"),
                               (MOVEMENT, 80 / 90, "movement 80 of 90"),
                               (EXPERIENCE, 0.42, "experience 42 %")):
        h.check(near(runs[color], full * share, 3),
                "%s fills %d of %d pixels (%s)" % (what, runs[color], full, shot.path))
    command(h, "setvitals 250 350 200 200 10 100")
    shot = h.screenshot("strip-hundred-marks")
    h.check(near(longest_run(shot, MANA, strip), full, 2), "mana 200 of 200 is not full (%s)" % shot.path)
    h.check(near(longest_run(shot, MOVEMENT, strip), full * 0.1, 2),
            "movement 10 of 100 is not a tenth (%s)" % shot.path)
    command(h, "flee")
    shot = h.screenshot("strip-no-enemy")
    h.check(shot.count(ENEMY, strip) == 0, "the enemy bar still shows after the fight (%s)" % shot.path)


def sky_box(bar):
    x, y, w, hgt = bar
    # From the sky's left edge to where the time of day begins.
    return (x + 101, y + 3, w - 101 - 190, hgt - 6)


def check_sky(h, bar):
    command(h, "timewarp noon")
    noon = h.screenshot("sky-noon")
    box = sky_box(bar)
    h.check(noon.count(NOON_SKY, box) > 500, "no blue sky at noon (%s)" % noon.path)
    h.check(noon.count("ffffff", box) > 10, "no sun at noon (%s)" % noon.path)
    command(h, "timewarp midnight")
    night = h.screenshot("sky-night")
    h.check(night.count(NOON_SKY, box) == 0, "blue sky at midnight (%s)" % night.path)
    colours = night.colors(box)
    dark = colours.get("000000", 0)
    h.check(dark > 0.8 * sum(colours.values()), "the night sky is not dark (%s)" % night.path)
    h.check(colours.get("ffffff", 0) > 10, "no moon at midnight (%s)" % night.path)
    h.check(len(colours) > 6, "no stars at midnight (%s)" % night.path)


def check_icons(h, bar):
    x, y = bar[0], bar[1]
    icons = [(x + 2 + 18 * i, y + 2, 17, 17) for i in range(5)]
    command(h, "sleep")
    command(h, "cast sickening")
    shot = h.screenshot("icons")
    lit = [sum(n for c, n in shot.colors(box).items() if c != "000000") for box in icons]
    h.check(lit[0] > 20 and lit[1] > 20 and lit[4] > 20 and lit[2] == 0 and lit[3] == 0,
            "icons shown %s, expected the sword, the sleep letters and the green hand (%s)" % (lit, shot.path))
    command(h, "wake")
    command(h, "wield")
    command(h, "cast none")
    shot = h.screenshot("icons-gone")
    lit = [sum(n for c, n in shot.colors(box).items() if c != "000000") for box in icons]
    h.check(sum(lit) == 0, "icons still shown %s (%s)" % (lit, shot.path))


def check_padlock(h, bar):
    x, y, w, hgt = bar
    lock = (x + w - 21 + 2, y + 2, 17, 17)
    before = h.screenshot("unlocked")
    lit_before = sum(n for c, n in before.colors(lock).items() if c != "000000")
    h.key("Prior")
    time.sleep(1.0)
    locked = h.screenshot("padlock")
    lit = sum(n for c, n in locked.colors(lock).items() if c != "000000")
    h.check(lit > lit_before + 20, "no padlock after scrolling back (%d pixels, %s)" % (lit, locked.path))
    h.click(x + w - 10, y + 10, 1)
    time.sleep(1.0)
    after = h.screenshot("padlock-clicked")
    lit_after = sum(n for c, n in after.colors(lock).items() if c != "000000")
    h.check(lit_after <= lit_before + 2, "the padlock stays after a click on it (%s)" % after.path)


def rows_with(shot, color, box):
    """{row: (leftmost x, rightmost x)} of one colour inside box."""
    x0, y0, w, hgt = shot.region(box)
    target = bytes.fromhex(color)
    rows = {}
    for row in range(y0, y0 + hgt):
        for x in range(x0, x0 + w):
            i = (row * shot.width + x) * 3
            if shot.data[i:i + 3] == target:
                left, right = rows.get(row, (x, x))
                rows[row] = (min(left, x), max(right, x))
    return rows


def edges(h, shot, box):
    """The rows of the group's health and movement bar edges, top first."""
    health = rows_with(shot, GROUP_HEALTH, box)
    movement = rows_with(shot, GROUP_MOVEMENT, box)
    h.require(len(health) >= 3 and movement, "no group bars on the screen (%s)" % shot.path)
    return health, movement


def check_vertical_group(h):
    x, y, w, hgt = h.client_geometry()
    shot = h.screenshot("group-vertical")
    health, movement = edges(h, shot, (x, y, LEFT_COLUMN, 200))
    first, second = sorted(health)[:2]
    stacked = [row for row in movement if first + 4 < row < second]
    h.check(len(stacked) == 1, "vertical: no movement bar between the first two health bars (%s)" % shot.path)
    h.check(stacked and movement[stacked[0]][0] == health[first][0],
            "vertical: the bars do not line up (%s)" % shot.path)
    h.check(health[first][0] < x + 12, "left column: the bars do not start at the left (%s)" % shot.path)


def check_horizontal_group(h):
    x, y, w, hgt = h.client_geometry()
    shot = h.screenshot("group-horizontal")
    # Inside the output, at its right edge.
    health, movement = edges(h, shot, (x + w // 2, y, w // 2, 250))
    first = min(health)
    h.check(first in movement and movement[first][0] > health[first][1] + 4,
            "horizontal: the movement bar is not on the health bar's row, right of it (%s)" % shot.path)
    h.check(first in movement and movement[first][1] > x + w - 60,
            "inside the output the group does not stand at the right (%s)" % shot.path)


def run(h, layout, group, checks):
    set_looks(h, layout, group)
    h.start_client()
    h.wait_window()
    h.wait_greeting()
    h.focus()
    time.sleep(1.0)
    h.log_in(NAME, PASSWORD)
    time.sleep(1.5)
    command(h, "freeze")
    left = LEFT_COLUMN if layout in (1, 2) else 0
    bar, strip = boxes(h, left)
    for check in checks:
        check(h, bar, strip)
    h.close_window_logged_in()
    h.check(h.wait_client_exit(15) == 0, "the client did not end cleanly (layout %d)" % layout)
    h.check_no_sanitizer_report()


def test(h):
    h.start_server()
    run(h, 1, 1, [lambda h, bar, strip: check_strip(h, strip),
                  lambda h, bar, strip: check_sky(h, bar),
                  lambda h, bar, strip: check_icons(h, bar),
                  lambda h, bar, strip: check_vertical_group(h),
                  lambda h, bar, strip: check_padlock(h, bar)])
    run(h, 0, 2, [lambda h, bar, strip: check_horizontal_group(h)])


if __name__ == "__main__":
    harness.main(test)
