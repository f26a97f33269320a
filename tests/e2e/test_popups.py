#!/usr/bin/python3
"""Server popup windows with the real client: the practice world defines
inventory, score and who-list popups at the login; Control 1 opens the
newest (the inventory), the server receives the open line and the refresh
command and the window shows the text it sent back; a change in the world
refills the open window; closing the frame sends the close line; the
window's position survives a restart of the client. Opening a popup leaves
the keyboard on the command line."""

import os
import re
import sys
import time

import harness

NAME, PASSWORD = "alda", "secret1"
POPUP_TITLE = "^Inventory$"
MOVED_TO = (700, 20)


def set_looks(h):
    sys.path.insert(0, os.path.dirname(h.server_path))
    from practice.client_config import set_preferences
    set_preferences(h.home, "Alda", {"current_layout": 0, "popup_display": 1,
                                     "fkey_button_display": 1})


def log_in(h):
    h.start_client()
    h.wait_window()
    h.wait_greeting()
    h.focus()
    time.sleep(1.0)
    index = h.log_in(NAME, PASSWORD)
    h.require(h.wait_record("^tvlstatus ", 15, index) is not None, "no settings report after the login")
    time.sleep(2.0)  # the popup definitions and the room arrive in pieces


def shown_popups(h):
    """Ids of the shown windows titled exactly like the popup (the search
    also matches other names of a window, so each title is read back)."""
    r = h.xdotool("search", "--onlyvisible", "--pid", h.client.pid, "--name", POPUP_TITLE)
    return [w for w in r.stdout.split()
            if h.xdotool("getwindowname", w).stdout.strip() == POPUP_TITLE.strip("^$")]


def popup_window(h, timeout=10):
    """The id of the shown inventory popup, or None."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        ids = shown_popups(h)
        if ids:
            return ids[0]
        time.sleep(0.2)
    return None


def popup_hidden(h, timeout=10):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if not shown_popups(h):
            return True
        time.sleep(0.2)
    return False


def geometry(h, window):
    r = h.xdotool("getwindowgeometry", "--shell", window)
    values = dict(line.split("=", 1) for line in r.stdout.split() if "=" in line)
    return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))


def text_pixels(shot, box):
    """(yellow, light) pixel counts in the box: the bold yellow title and
    the white item lines the server sent."""
    yellow = light = 0
    for color, n in shot.colors(box).items():
        r, g, b = bytes.fromhex(color)
        if r > 140 and g > 140 and b < 90:
            yellow += n
        elif r > 120 and g > 120 and b > 120:
            light += n
    return yellow, light


def open_with_control_1(h, what):
    h.focus()
    start = len(h.record())
    h.key("ctrl+1")
    opened = h.wait_record("^tvlwindow open inv$", 10, start)
    h.require(opened is not None, "%s: Control 1 did not send the open line" % what)
    refresh = h.wait_record("^inventory$", 10, opened)
    h.check(refresh is not None, "%s: the refresh command did not follow the open line" % what)
    window = popup_window(h)
    h.require(window is not None, "%s: no inventory window was shown" % what)
    # evilwm does not keep a transient frame above its parent, which the
    # client raises with the focus back on its command line.
    h.xdotool("windowraise", window)
    time.sleep(1.0)
    return window


def close_frame(h, window):
    """The window manager's close on the popup (under the pointer)."""
    x, y, w, hgt = geometry(h, window)
    h.xdotool("mousemove", x + w // 2, y + hgt // 2)
    h.xdotool("windowfocus", "--sync", window)
    time.sleep(0.3)
    h.key("ctrl+alt+Escape")


def quit_client(h, what):
    # evilwm gives a newly shown frame the focus and closes what has it:
    # the pointer enters the main window anew first.
    h.xdotool("mousemove", 5, 1015)
    time.sleep(0.3)
    h.close_window_logged_in()
    h.check(h.wait_client_exit(15) == 0, "the client did not end cleanly (%s)" % what)
    h.check_no_sanitizer_report()


def typing_goes_on_after_control_1(h):
    """A popup opens without taking the keyboard: what the player types
    next still reaches the server from the command line."""
    h.focus()
    start = len(h.record())
    h.key("ctrl+1")
    opened = h.wait_record("^tvlwindow open inv$", 10, start)
    h.require(opened is not None, "Control 1 did not send the open line")
    h.require(popup_window(h) is not None, "no inventory window was shown")
    time.sleep(1.0)  # the window manager maps the new frame
    h.send_line("look")
    h.check(h.wait_record("^look$", 10, opened) is not None,
            "typed after Control 1, the command never reached the server: the popup took the keyboard")
    h.key("ctrl+1")
    h.check(popup_hidden(h), "Control 1 again did not close the popup")


def first_run(h):
    log_in(h)
    typing_goes_on_after_control_1(h)
    window = open_with_control_1(h, "first open")
    # Away from the command line and the pointer's usual place.
    h.xdotool("windowmove", "--sync", window, MOVED_TO[0], MOVED_TO[1])
    h.xdotool("windowraise", window)
    time.sleep(0.8)
    box = geometry(h, window)
    shot = h.screenshot("inventory-open")
    yellow, light = text_pixels(shot, box)
    h.check(yellow > 40, "the popup shows no yellow title (%d pixels, %s)" % (yellow, shot.path))
    h.check(light > 150, "the popup shows no item lines (%d pixels, %s)" % (light, shot.path))

    # A change in the world refills the open window: one line more.
    h.focus()
    h.send_line("get a coil of rope")
    h.require(h.wait_record("^get a coil of rope$", 10) is not None, "the get command was not sent")
    time.sleep(1.5)
    h.xdotool("windowraise", window)
    time.sleep(0.5)
    shot2 = h.screenshot("inventory-refilled")
    _, light2 = text_pixels(shot2, box)
    h.check(light2 > light + 40, "the popup did not grow by the new item (%d -> %d light pixels, %s)"
            % (light, light2, shot2.path))

    start = len(h.record())
    close_frame(h, window)
    h.check(h.wait_record("^tvlwindow close inv$", 10, start) is not None,
            "closing the popup frame did not send the close line")
    h.check(popup_hidden(h), "the popup is still shown after its close")
    h.require(h.client_alive(), "the client ended with its popup")

    # Opened again it stands where it was; leaving stores the position.
    window = open_with_control_1(h, "second open")
    moved = geometry(h, window)
    h.check(abs(moved[0] - box[0]) <= 12 and abs(moved[1] - box[1]) <= 40,
            "the popup reopened at %r, not at %r" % (moved[:2], box[:2]))
    quit_client(h, "first run")
    return box


def second_run(h, moved):
    log_in(h)
    window = open_with_control_1(h, "after the restart")
    x, y, _, _ = geometry(h, window)
    h.check(abs(x - moved[0]) <= 12 and abs(y - moved[1]) <= 40,
            "the popup opened at (%d, %d), not where it was left (%d, %d)" % (x, y, moved[0], moved[1]))
    h.screenshot("inventory-after-restart")
    quit_client(h, "after the restart")


def test(h):
    h.start_server()
    set_looks(h)
    moved = first_run(h)
    text = h.read(h.config_path()) + "".join(
        h.read(os.path.join(h.home, harness.CONFIG_DIR, f))
        for f in os.listdir(os.path.join(h.home, harness.CONFIG_DIR)))
    h.check(re.search(r"<name>inv</name>", text) is not None, "no popup record was saved for inv")
    second_run(h, moved)


if __name__ == "__main__":
    harness.main(test)
