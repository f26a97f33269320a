#!/usr/bin/python3
"""Figures of the real client, measured from outside: the resident memory
right after it connected, its CPU time while a loopback server floods it
with coloured prose (also with the session log on), and its CPU while
connected and idle, before and after a login.

    client_figures.py --client build-bench/tovic [--mib 20] [--idle-seconds 20]
                      [--only flood_cpu_s_per_MiB_logging,...]

Starts a private Xvfb and a throw-away HOME whose system file points the
client at a listener on 127.0.0.1, waits for the greeting line, reads the
client's resident memory, then sends the flood as fast as the client takes
it and reads the client's own CPU time (user + system, from /proc) once its
socket has nothing left unread. The idle figures come from fresh clients:
one that is only connected, one that the server logged in with the login
tag and then sent nothing; each settles first, then its CPU is read over
the idle seconds. The logging flood logs in first, as a character whose
file has the session log switched on, and waits for the log to stop
growing. Prints one "name: value" line per figure.
"""

import argparse
import os
import select
import shutil
import socket
import subprocess
import sys
import tempfile
import time

SCREEN = "1280x1024x24"
SETTLE_SECONDS = 2.0
CONFIG = ('<?xml version="1.0" encoding="ISO-8859-1"?>\n\n<system_config_list>\n'
          "    <server_host>127.0.0.1</server_host>\n"
          "    <server_port>%d</server_port>\n</system_config_list>\n")
# The character of the logging flood, with the switch on.
LOGGING_CHARACTER = "Alda"
LOGGING_CONFIG = ("<single_config>\n    <name>%s</name>\n    <log_sessions>1</log_sessions>\n"
                  "</single_config>\n" % LOGGING_CHARACTER)

WORDS = ["the", "guard", "looks", "at", "you", "and", "nods", "a", "cold", "wind",
         "blows", "from", "north", "gate", "market", "square"]
COLOURS = ["\x1b[0m", "\x1b[1m\x1b[31m", "\x1b[32m", "\x1b[1m\x1b[33m", "\x1b[36m",
           "\x1b[2m\x1b[37m"]


def prose(size):
    """About `size` bytes of 80-column lines with a colour change every 20
    columns, as the text benchmarks use."""
    seed = 7
    lines = []
    total = 0
    while total < size:
        column, change_at, parts = 0, 20, []
        while column < 80:
            if column >= change_at:
                seed = (seed * 1103515245 + 12345) & 0xFFFFFFFF
                parts.append(COLOURS[(seed >> 16) % 6])
                change_at += 20
            seed = (seed * 1103515245 + 12345) & 0xFFFFFFFF
            word = WORDS[(seed >> 16) % 16]
            parts.append(word + " ")
            column += len(word) + 1
        line = "".join(parts) + "\x1b[0m\n"
        lines.append(line)
        total += len(line)
    return "".join(lines).encode("ascii")


def start_xvfb(work):
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", SCREEN,
                             "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,),
                            stdout=subprocess.DEVNULL,
                            stderr=open(os.path.join(work, "xvfb.log"), "w"),
                            start_new_session=True)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + 30
    while not number.endswith(b"\n") and time.monotonic() < deadline:
        if not select.select([read_end], [], [], 1)[0]:
            continue
        piece = os.read(read_end, 32)
        if not piece:
            break
        number += piece
    os.close(read_end)
    if not number.strip().isdigit():
        xvfb.kill()
        sys.exit("client_figures: Xvfb did not start")
    return xvfb, ":" + number.decode().strip()


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def resident_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return 0.0


def unread_bytes(client_port):
    """Bytes waiting in the client's receive queue (its end of the loopback
    connection, found by its local port)."""
    with open("/proc/net/tcp") as f:
        next(f)
        for line in f:
            fields = line.split()
            local = fields[1]
            if int(local.split(":")[1], 16) == client_port:
                return int(fields[4].split(":")[1], 16)
    return 0


def read_greeting(conn, timeout):
    conn.settimeout(timeout)
    data = b""
    while b"\n" not in data:
        piece = conn.recv(4096)
        if not piece:
            sys.exit("client_figures: the client closed before greeting")
        data += piece
    conn.settimeout(None)


class session:
    """A private Xvfb, a throw-away HOME and the client connected to a
    listener on 127.0.0.1, greeted; everything ends with the block."""

    def __init__(self, client, logging=False):
        self.client = client
        self.logging = logging
        self.work = tempfile.mkdtemp(prefix="tovic-figures-")
        self.xvfb = self.proc = self.conn = None
        self.home = os.path.join(self.work, "home")

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def _start(self):
        self.xvfb, display = start_xvfb(self.work)
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        listener.bind(("127.0.0.1", 0))
        listener.listen(1)
        port = listener.getsockname()[1]
        home = self.home
        os.makedirs(os.path.join(home, ".config", "morvane"))
        with open(os.path.join(home, ".config", "morvane", "morvane.cfg"), "w") as f:
            f.write(CONFIG % port)
        if self.logging:
            with open(os.path.join(home, ".config", "morvane", LOGGING_CHARACTER + ".cfg"), "w") as f:
                f.write(LOGGING_CONFIG)
        env = dict(os.environ, DISPLAY=display, HOME=home)
        env.pop("XAUTHORITY", None)
        self.proc = subprocess.Popen([self.client], env=env, cwd=self.work, stdout=subprocess.DEVNULL,
                                     stderr=open(os.path.join(self.work, "client.err"), "w"),
                                     start_new_session=True)
        listener.settimeout(60)
        self.conn, self.peer = listener.accept()
        listener.close()
        read_greeting(self.conn, 60)
        time.sleep(SETTLE_SECONDS)
        if self.logging:
            self.conn.sendall((";slogin;%s;elogin;" % LOGGING_CHARACTER).encode("ascii"))
            time.sleep(SETTLE_SECONDS)
            if self.log_size() is None:
                sys.exit("client_figures: the session log did not start")

    def log_size(self):
        """Bytes in the logging character's log files; None without one."""
        folder = os.path.join(self.home, ".config", "morvane", "logs", LOGGING_CHARACTER)
        if not os.path.isdir(folder) or not os.listdir(folder):
            return None
        return sum(os.path.getsize(os.path.join(folder, name)) for name in os.listdir(folder))

    def __exit__(self, *exc):
        if self.conn is not None:
            self.conn.close()
        for p in (self.proc, self.xvfb):
            if p is not None and p.poll() is None:
                p.kill()
                p.wait()
        shutil.rmtree(self.work, ignore_errors=True)

    def cpu_percent(self, seconds):
        """The client's CPU over the next `seconds`, in percent of a core."""
        before, start = cpu_seconds(self.proc.pid), time.monotonic()
        time.sleep(seconds)
        return 100.0 * (cpu_seconds(self.proc.pid) - before) / (time.monotonic() - start)


def flood_cpu(s, mib):
    """CPU seconds per MiB of the flood, until the socket is drained. With
    the session log on, the log must then hold the flood's text; the ticks
    that write its last part after the drain are not counted, as the last
    ticks of drawing are not counted without it."""
    flood = prose(mib * 1024 * 1024)
    before = cpu_seconds(s.proc.pid)
    s.conn.sendall(flood)
    deadline = time.monotonic() + 600
    while unread_bytes(s.peer[1]) > 0 and time.monotonic() < deadline:
        time.sleep(0.01)
    used = cpu_seconds(s.proc.pid) - before
    if s.logging:
        last = None
        while time.monotonic() < deadline:
            size = s.log_size()
            if size == last:
                break
            last = size
            time.sleep(0.1)
        # Colour codes are not logged: the text is most of the flood.
        if not last or last < len(flood) // 2:
            sys.exit("client_figures: the session log holds %s bytes of a %d-byte flood" % (last, len(flood)))
    return used / (len(flood) / (1024.0 * 1024.0))


def flood_figures(client, mib):
    with session(client) as s:
        figures = {"rss_after_connect_MB": resident_mb(s.proc.pid)}
        figures["flood_cpu_s_per_MiB"] = flood_cpu(s, mib)
        return figures


def logging_flood_figure(client, mib):
    with session(client, logging=True) as s:
        return flood_cpu(s, mib)


def idle_figure(client, seconds, logged_in):
    with session(client) as s:
        if logged_in:
            # The login shows the panels; then the server says nothing more.
            s.conn.sendall(b";slogin;Alda;elogin;")
            time.sleep(SETTLE_SECONDS)
        return s.cpu_percent(seconds)


# Each figure and how it is measured; flood_figures gives two.
FIGURES = [
    (("rss_after_connect_MB", "flood_cpu_s_per_MiB"), lambda o: flood_figures(o.client, o.mib)),
    (("flood_cpu_s_per_MiB_logging",),
     lambda o: {"flood_cpu_s_per_MiB_logging": logging_flood_figure(o.client, o.mib)}),
    (("idle_cpu_percent",), lambda o: {"idle_cpu_percent": idle_figure(o.client, o.idle_seconds, False)}),
    (("idle_cpu_percent_logged_in",),
     lambda o: {"idle_cpu_percent_logged_in": idle_figure(o.client, o.idle_seconds, True)}),
]


def run(options):
    wanted = set(options.only.split(",")) if options.only else None
    known = {name for names, _ in FIGURES for name in names}
    if wanted and not wanted <= known:
        sys.exit("client_figures: no figure named %s" % ", ".join(sorted(wanted - known)))
    figures = {}
    for names, measure in FIGURES:
        if wanted is None or wanted & set(names):
            figures.update(measure(options))
    return figures


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--client", required=True)
    p.add_argument("--mib", type=int, default=20)
    p.add_argument("--idle-seconds", type=float, default=20.0)
    p.add_argument("--only", help="comma-separated names of the figures to measure (default: all)")
    options = p.parse_args()
    options.client = os.path.abspath(options.client)
    figures = run(options)
    for name, value in sorted(figures.items()):
        print("%s: %.3f" % (name, value))


if __name__ == "__main__":
    main()
