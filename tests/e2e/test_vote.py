#!/usr/bin/python3
"""The Vote menu, driven through the real menu bar by keyboard: the server's
vote links replace the stored ones, an entry opens its page through the
URL opener, "Vote For All" opens every web link from the last entry to the
first and never hands another scheme to the opener, the reminder toggle and
the entries are kept in the system file."""

import os
import re
import sys
import time

import harness

NAME, PASSWORD = "alda", "secret1"
OPENER = r"""#!/usr/bin/python3
import sys, urllib.request
url = sys.argv[1] if len(sys.argv) > 1 else ""
try:
    status = urllib.request.urlopen(url, timeout=5).status
except Exception as e:
    status = "failed"
with open(%r, "a") as f:
    f.write("%%s %%s\n" %% (url, status))
"""


def start_web_site(h):
    port_file = os.path.join(h.work, "web-port")
    h.start_server(extra=["--web-port", "0", "--web-port-file", port_file])
    deadline = time.monotonic() + 30
    while not os.path.exists(port_file):
        h.require(time.monotonic() < deadline, "the practice web site did not start")
        time.sleep(0.1)
    return int(open(port_file).read())


def install_opener(h):
    """A stand-in for the player's browser on PATH: it fetches the page and
    notes the link and the answer."""
    folder = os.path.join(h.work, "bin")
    os.makedirs(folder, exist_ok=True)
    log = os.path.join(h.work, "opened.log")
    path = os.path.join(folder, "xdg-open")
    with open(path, "w") as f:
        f.write(OPENER % log)
    os.chmod(path, 0o755)
    h.env["PATH"] = folder + os.pathsep + h.env.get("PATH", "")
    return log


def opened(log, count, timeout=15):
    deadline = time.monotonic() + timeout
    while True:
        lines = open(log).read().splitlines() if os.path.exists(log) else []
        if len(lines) >= count or time.monotonic() >= deadline:
            return lines
        time.sleep(0.1)


def seed_vote_menu(h, web_port):
    """An entry from an earlier run, so that the window has its Vote menu."""
    sys.path.insert(0, os.path.dirname(h.server_path))
    from practice.client_config import point_home_at, set_element
    path = point_home_at(h.home, "127.0.0.1", h.port)
    text = open(path, encoding="latin-1").read()
    text = set_element(text, "system_config_list", "vote_menu0_url", "http://127.0.0.1:%d/vote/9" % web_port)
    text = set_element(text, "system_config_list", "vote_menu0_name", "Earlier site")
    open(path, "w", encoding="latin-1").write(text)


def vote_menu(h, *keys):
    """Opens "&Vote" with its mnemonic, then presses the keys."""
    h.focus()
    h.key("alt+v")
    time.sleep(0.8)
    for k in keys:
        h.key(k)
        time.sleep(0.2)
    time.sleep(0.5)


def test(h):
    h.start_display()
    web_port = start_web_site(h)
    log = install_opener(h)
    seed_vote_menu(h, web_port)
    site = "http://127.0.0.1:%d/vote/" % web_port

    h.start_client()
    h.wait_window()
    h.wait_greeting()
    h.focus()
    time.sleep(1.0)
    h.log_in(NAME, PASSWORD)
    time.sleep(1.5)

    # The login's list (three entries) replaced the stored one: the first
    # link after "Vote For All" is the server's entry 1.
    vote_menu(h, "Down", "Return")
    lines = opened(log, 1)
    h.require(lines, "nothing reached the URL opener: is there a menu bar with a Vote menu?")
    h.check(lines == [site + "1 200"], "the first vote entry opened %r, not its page" % lines)

    # Entries 4 and 5 point at a local file and a desktop handler.
    h.send_line("votes bad")
    time.sleep(1.5)
    vote_menu(h, "Return")
    opened(log, 4)
    time.sleep(1.0)  # a refused link would arrive after the others
    lines = opened(log, 4, timeout=0)
    # The openers run side by side: their order here is not the order they
    # were started in (the unit tests check that).
    h.check(sorted(lines[1:]) == [site + "1 200", site + "2 200", site + "3 200"],
            "Vote For All opened %r, not the three web pages" % lines[1:])
    h.check(not any(re.match(r"(file:|x-practice)", line) for line in lines),
            "a link that is no web page reached the opener: %r" % lines)

    # The reminder toggle is the last item: All, then five entries.
    vote_menu(h, *(["Down"] * 6 + ["Return"]))

    h.close_window_logged_in()
    h.check(h.wait_client_exit(15) == 0, "the client did not end cleanly")
    saved = open(h.config_path(), encoding="latin-1").read()
    for element, value in (("vote_menu0_name", "Practice Top 100"), ("vote_menu2_url", site + "3"),
                           ("vote_menu3_url", "file:///etc/hostname"), ("voting_reminders", "0")):
        h.check("<%s>%s</%s>" % (element, value, element) in saved,
                "the system file does not keep %s = %s" % (element, value))
    last = re.search(r"<last_voting_time>(\d+)</last_voting_time>", saved)
    h.check(last and int(last.group(1)) > time.time() - 600, "the last voting time was not kept")
    h.check_no_sanitizer_report()


if __name__ == "__main__":
    harness.main(test)
