#!/usr/bin/python3
"""Practice server for the Tovic client: a small game world, or a scripted
scenario, on 127.0.0.1. Python standard library only.

    server.py [--port N] [--port-file PATH] [--record PATH]
              [--scenario FILE] [--time-limit SECONDS] [--seed N]
              [--web-port N] [--web-port-file PATH]

Exit status: 0 fine; 1 a scenario step failed; 2 bad options or scenario;
3 the time limit ended an unfinished scenario.
"""

import argparse
import os
import random
import signal
import socket
import subprocess
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from practice import features  # noqa: E402,F401  (fills the command table)
from practice import scenario, sound_site  # noqa: E402
from practice.features import channels  # noqa: E402
from practice.connection import Connection, Recorder, log  # noqa: E402
from practice.session import Session  # noqa: E402

HOST = "127.0.0.1"  # never any other interface
DEFAULT_TIME_LIMIT = 60.0
EXIT_FAILED, EXIT_USAGE, EXIT_TIMEOUT = 1, 2, 3


def parse_options(argv):
    p = argparse.ArgumentParser(description="Tovic practice server (127.0.0.1 only)")
    p.add_argument("--port", type=int, default=0, help="TCP port; 0 picks a free one")
    p.add_argument("--port-file", help="write the chosen port to this file")
    p.add_argument("--record", help="append every client line to this file, escaped")
    p.add_argument("--scenario", help="run this JSON scenario instead of the world")
    p.add_argument("--time-limit", type=float, default=DEFAULT_TIME_LIMIT,
                   help="exit after this many seconds (default 60; 0 = never)")
    p.add_argument("--seed", type=int, default=1, help="seed of the fragment splitter")
    p.add_argument("--web-port", type=int, default=-1,
                   help="serve the sound pack over HTTP on this port (0 picks a free one)")
    p.add_argument("--web-port-file", help="write the web site's port to this file")
    p.add_argument("--chatter", action="store_true",
                   help="other players talk on the chat channels from the login on")
    options = p.parse_args(argv)
    if not 0 <= options.port <= 65535:
        p.error("--port must be 0..65535")
    if not -1 <= options.web_port <= 65535:
        p.error("--web-port must be 0..65535")
    if options.web_port_file and options.web_port < 0:
        p.error("--web-port-file needs --web-port")
    if options.time_limit < 0:
        p.error("--time-limit must not be negative")
    return options


def listen(port):
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    sock.bind((HOST, port))
    sock.listen(8)
    return sock


def write_port_file(path, port):
    # Written aside and renamed, so a reader never sees half a number.
    temporary = path + ".tmp"
    with open(temporary, "w", encoding="ascii") as f:
        f.write("%d\n" % port)
    os.replace(temporary, path)


def start_time_limit(seconds, status):
    """Ends the process after the limit whatever the threads are doing."""
    if not seconds:
        return

    def expire():
        log("time limit of %g s reached" % seconds)
        sound_site.stop()
        sys.stderr.flush()
        os._exit(status)

    timer = threading.Timer(seconds, expire)
    timer.daemon = True
    timer.start()


def serve_world(listener, recorder, rng, port):
    count = 0
    while True:
        sock, _ = listener.accept()
        count += 1
        log("connection %d: accepted" % count)
        conn = Connection(sock, count, recorder, random.Random(rng.random()))
        threading.Thread(target=Session(conn, port).run, daemon=True).start()


def main(argv):
    options = parse_options(argv)
    channels.chatter_from_login = options.chatter
    steps = None
    if options.scenario:
        steps, error = scenario.load(options.scenario)
        if error:
            log(error)
            return EXIT_USAGE
    try:
        listener = listen(options.port)
    except OSError as e:
        log("cannot listen on %s:%d: %s" % (HOST, options.port, e))
        return EXIT_USAGE
    port = listener.getsockname()[1]
    if options.web_port >= 0:
        # The generated sounds are removed however the server is stopped.
        signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
        try:
            web_port = sound_site.start(options.web_port)
        except (OSError, subprocess.CalledProcessError) as e:
            log("cannot serve the sound pack: %s" % e)
            return EXIT_USAGE
        if options.web_port_file:
            write_port_file(options.web_port_file, web_port)
        log("sound pack on http://%s:%d/soundpack/" % (HOST, web_port))
    if options.port_file:
        write_port_file(options.port_file, port)
    log("listening on %s:%d" % (HOST, port))

    start_time_limit(options.time_limit, EXIT_TIMEOUT if steps is not None else 0)
    recorder = Recorder(options.record)
    rng = random.Random(options.seed)
    if steps is None:
        serve_world(listener, recorder, rng, port)
        return 0
    runner = scenario.Runner(listener, recorder, rng)
    return EXIT_FAILED if runner.run(steps) else 0


def run(argv):
    try:
        return main(argv)
    finally:
        sound_site.stop()


if __name__ == "__main__":
    try:
        sys.exit(run(sys.argv[1:]))
    except KeyboardInterrupt:
        sys.exit(130)
