#!/usr/bin/python3
"""Points the client configuration under a HOME at a practice server:
point_client.py HOME PORT (other settings in an existing file are kept)."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from practice.client_config import point_home_at  # noqa: E402

if __name__ == "__main__":
    if len(sys.argv) != 3 or not sys.argv[2].isdigit():
        sys.exit("usage: point_client.py HOME PORT")
    print(point_home_at(sys.argv[1], "127.0.0.1", int(sys.argv[2])))
