#!/usr/bin/python3
"""Plays one practice session against a running practice server and saves
every byte the server sent, for tests and fuzz seeds that replay it.

    record_session.py PORT OUTPUT [--commands "look;n;s;..."]

The client side is scripted: the greeting, a login as Alda, then each
command with a pause long enough for the world to answer. 127.0.0.1 only.
"""

import argparse
import socket
import sys
import time

DEFAULT_COMMANDS = ("look;n;nw;se;s;e;sw;d;u;ne;ne;sw;scan;say hello there;help;"
                    "colorflash;tvping;f01;sf05;xyzzy;;flood 180;look;soak 2;quit")
PAUSE = 0.6


def drain(sock, into, seconds):
    deadline = time.monotonic() + seconds
    while True:
        left = deadline - time.monotonic()
        if left <= 0:
            return True
        sock.settimeout(left)
        try:
            chunk = sock.recv(65536)
        except socket.timeout:
            return True
        if not chunk:
            return False
        into += chunk


def main(argv):
    p = argparse.ArgumentParser()
    p.add_argument("port", type=int)
    p.add_argument("output")
    p.add_argument("--commands", default=DEFAULT_COMMANDS)
    options = p.parse_args(argv)
    received = bytearray()
    sock = socket.create_connection(("127.0.0.1", options.port))
    lines = ["_tovic DFLT0123456789abcdef0123456789ab 1.090-mac", "alda", "secret1"]
    lines += options.commands.split(";")
    for line in lines:
        sock.sendall(line.encode("latin-1") + b"\n")
        wait = 3.0 if line.startswith(("flood", "soak")) else PAUSE
        if not drain(sock, received, wait):
            break
    drain(sock, received, 1.0)
    sock.close()
    with open(options.output, "wb") as f:
        f.write(received)
    print("%d bytes" % len(received))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
