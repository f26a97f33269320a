#!/usr/bin/python3
"""The menu bar driven from the keyboard: About and the log saved through
the file dialog, the help, version and update requests, a web page through
the player's browser, a preference switch, the server's "config" tour, and
Exit."""

import html
import os
import re
import stat
import sys
import time

import harness

NAME, PASSWORD = "alda", "secret1"
HTML_HEAD = ('<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01 Transitional//EN">\n'
             "<html>\n<head>\n<title>Morvane Logfile - ")
HTML_TAIL = "\n</tt></pre></body>\n</html>\n"
SPAN = re.compile(r'<span class="([a-z]+)">(.*?)</span>', re.S)


def menu(h, *keys):
    """Opens a menu with its Alt mnemonic and picks the item by its own."""
    h.focus()
    h.key(keys[0])
    time.sleep(0.6)
    for k in keys[1:]:
        h.key(k)
        time.sleep(0.4)
    time.sleep(0.6)


def save_log(h, path):
    """File > Save Logfile, the file name typed into the dialog."""
    menu(h, "alt+f", "s")
    time.sleep(1.5)  # the dialog takes the focus
    h.xdotool("key", "ctrl+a")
    h.type_text(path)
    time.sleep(0.3)
    h.key("Return")
    deadline = time.monotonic() + 15
    while not os.path.exists(path) and time.monotonic() < deadline:
        time.sleep(0.2)
    time.sleep(0.5)
    h.require(os.path.exists(path), "no log file was written to %s" % path)
    with open(path, "rb") as f:
        return f.read().decode("latin-1")


def spans_text(page):
    return "".join(html.unescape(text) for _, text in SPAN.findall(page))


def fake_browser(h):
    """A URL opener on PATH that only notes the URL it was given."""
    bin_dir = os.path.join(h.work, "bin")
    os.makedirs(bin_dir, exist_ok=True)
    log = os.path.join(h.work, "opened.txt")
    script = os.path.join(bin_dir, "xdg-open")
    with open(script, "w") as f:
        f.write("#!/bin/sh\nprintf '%%s\\n' \"$1\" >> '%s'\n" % log)
    os.chmod(script, stat.S_IRWXU)
    h.env["PATH"] = bin_dir + os.pathsep + h.env.get("PATH", "")
    return log


def wait_file_text(path, wanted, timeout=10):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if os.path.exists(path) and wanted in open(path).read():
            return True
        time.sleep(0.2)
    return False


def test(h):
    port = h.start_server()
    h.start_display()
    opened = fake_browser(h)
    sys.path.insert(0, os.path.dirname(h.server_path))
    from practice.client_config import set_system_element
    directory = os.path.join(h.home, harness.CONFIG_DIR)
    os.makedirs(directory, exist_ok=True)
    set_system_element(directory, "web_host", "127.0.0.1:%d" % port)
    set_system_element(directory, "info_host", "127.0.0.1")

    h.start_client()
    h.wait_window()
    h.wait_greeting()
    time.sleep(1.5)

    # Help > About before logging in, then the log through the dialog.
    menu(h, "alt+h", "a")
    first = os.path.join(h.work, "first.html")
    page = save_log(h, first)
    h.check(page.startswith(HTML_HEAD), "the saved log does not start with the HTML header")
    h.check(page.endswith(HTML_TAIL), "the saved log does not end with the HTML footer")
    shown = spans_text(page)
    version = h.client_version()
    h.check("\nMorvane MUD Client Version %s\n" % version in shown,
            "About did not show the version %s that --version shows" % version)
    config_dir = os.path.join(h.home, harness.CONFIG_DIR)
    h.check("Config directory: %s\n" % config_dir in shown,
            "About did not show the configuration folder: %r" % shown[-400:])
    h.check(shown.endswith("\nUnable to retrieve server version."),
            "About did not say the server version is out of reach: %r" % shown[-200:])

    # The second log holds the first and the message of its save, and
    # nothing else: what the dialog saved is the writer's whole output.
    second = spans_text(save_log(h, os.path.join(h.work, "second.html")))
    h.check(second == shown + "\n\nHTML log saved to file '%s'.\n\n" % first,
            "the second log is not the first plus the save message: %r" % second[len(shown) - 40:])

    h.focus()
    h.log_in(NAME, PASSWORD)
    time.sleep(1.0)

    # The help, version and update items ask the server once logged in.
    start = len(h.record())
    for keys, line in ((("alt+h", "b"), "help"), (("alt+h", "m"), "help me"),
                       (("alt+h", "a"), "version"), (("alt+h", "c"), "update")):
        menu(h, *keys)
        h.check(h.wait_record("^%s$" % line, 10, start) is not None,
                "the menu did not send %r to the server" % line)

    # A web page opens in the player's browser.
    menu(h, "alt+i", "o")
    h.check(wait_file_text(opened, "http://127.0.0.1:8080/socials\n"),
            "Socials did not open the information server's page")
    menu(h, "alt+i", "w")
    h.check(wait_file_text(opened, "http://127.0.0.1:%d/?tv\n" % port),
            "the web site item did not open the main page")

    # A preference switched from the menu changes the screen and is
    # reported to the server.
    before = h.screenshot("before-status-bar")
    start = len(h.record())
    menu(h, "alt+p", "s")
    after = h.screenshot("status-bar-off")
    h.check(before.diff_box(after) is not None, "switching the status bar off changed nothing")
    h.check(h.wait_record("^tvlstatus ", 10, start) is not None,
            "the switched preference was not reported to the server")

    # The server hides the hint buttons, then its tour shows them again.
    h.send_line("configtag hint_buttons disable")
    time.sleep(1.5)
    hidden = h.screenshot("hints-hidden")
    h.send_line("tour")
    time.sleep(1.5)
    toured = h.screenshot("toured")
    x, y, w, hgt = h.client_geometry()
    column = (x + w - 110, y + 150, 110, hgt - 300)
    h.check(not hidden.same_region(toured, column), "the tour did not bring the hint buttons back")

    # Once the server has let the player go, File > Exit ends the client.
    h.send_line("quit")
    time.sleep(1.5)
    menu(h, "alt+f", "x")
    status = h.wait_client_exit(15)
    h.check(status == 0, "File > Exit did not end the client with status 0 (%r)" % status)
    h.check_no_sanitizer_report()


if __name__ == "__main__":
    harness.main(test)
