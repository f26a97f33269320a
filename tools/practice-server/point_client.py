#!/usr/bin/python3
"""Points the client configuration under a HOME at a practice server:
point_client.py HOME PORT [--web WEBPORT] [--as NAME key=value ...]
(other settings in existing files are kept). With --web, the sound pack is
fetched from the server's web site on that port. With --as, the named
character's preferences are set too and it becomes the character the client
starts with, e.g. --as Alda current_layout=0 theme_bg_setting=4."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from practice.client_config import point_home_at, set_preferences, set_web_host  # noqa: E402

USAGE = "usage: point_client.py HOME PORT [--web WEBPORT] [--as NAME key=value ...]"

if __name__ == "__main__":
    args = sys.argv[1:]
    if len(args) < 2 or not args[1].isdigit():
        sys.exit(USAGE)
    home, port = args[0], int(args[1])
    rest = args[2:]
    if rest[:1] == ["--web"]:
        if len(rest) < 2 or not rest[1].isdigit():
            sys.exit(USAGE)
        set_web_host(home, "127.0.0.1:%d" % int(rest[1]))
        rest = rest[2:]
    if rest:
        if len(rest) < 2 or rest[0] != "--as" or not all(
                "=" in a and a.split("=", 1)[1].lstrip("-").isdigit() for a in rest[2:]):
            sys.exit(USAGE)
        prefs = dict(a.split("=", 1) for a in rest[2:])
        set_preferences(home, rest[1], prefs)
    print(point_home_at(home, "127.0.0.1", port))
