#!/usr/bin/python3
"""The practice server itself, driven by a socket stand-in for the client
(no display needed): the login's telnet bytes and tags, the world's
escaping, the record, and a scenario's verdicts and exit statuses."""

import json
import os
import re
import socket
import subprocess
import sys
import tempfile
import time

import harness

GREETING = b"_tovic DFLT0123456789abcdef0123456789ab 1.090-mac\n"


class Server:
    def __init__(self, path, work, scenario=None, time_limit=30):
        self.port_file = os.path.join(work, "port")
        self.record = os.path.join(work, "record.txt")
        for stale in (self.port_file, self.record):
            if os.path.exists(stale):
                os.remove(stale)
        argv = [harness.PYTHON, path, "--port-file", self.port_file, "--record", self.record,
                "--time-limit", str(time_limit)]
        if scenario:
            argv += ["--scenario", scenario]
        self.proc = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                     start_new_session=True)
        deadline = time.monotonic() + 10
        while not os.path.exists(self.port_file):
            if time.monotonic() > deadline or self.proc.poll() is not None:
                raise harness.TestFailure("the server did not start")
            time.sleep(0.05)
        self.port = int(open(self.port_file).read())

    def connect(self):
        s = socket.create_connection(("127.0.0.1", self.port), timeout=5)
        s.settimeout(0.3)
        return s

    def lines(self):
        with open(self.record, encoding="ascii") as f:
            return f.read().splitlines()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait(5)


def receive_until(s, marker, timeout=5):
    data = b""
    deadline = time.monotonic() + timeout
    while marker not in data and time.monotonic() < deadline:
        try:
            piece = s.recv(65536)
        except socket.timeout:
            continue
        if not piece:
            break
        data += piece
    return data


def check_world(h, path, work):
    server = Server(path, work)
    try:
        s = server.connect()
        s.sendall(GREETING)
        h.check(b"known? " in receive_until(s, b"known? "), "no name prompt")
        s.sendall(b"alda\n")
        data = receive_until(s, b"Password: ")
        h.check(data.endswith(b"\xff\xfe\x01Password: "), "the password prompt is %r" % data[-30:])
        s.sendall(b"secret1\n")
        data = receive_until(s, b"mv>\x1b[0m ")
        h.check(data.startswith(b"\xff\xfd\x01"), "echo is not switched on after the password")
        h.check(b";slogin;Alda;elogin;" in data, "no login tag")
        h.check(re.search(rb";suuid;[0-9a-f]{32};euuid;", data), "no uuid tag")
        h.check(b";sdirs;on IX;edirs;" in data, "the square's exits tag is wrong")
        h.check(b"http://127.0.0.1:%d/news.html" % server.port in data, "no URL to the server")
        s.sendall(b"e\n")
        data = receive_until(s, b"mv>\x1b[0m ")
        h.check(b"open 9;;17" in data and b"Caf\xe9" in data, "the cafe lacks ';;' or 0xE9")
        s.sendall(b"tvping\n")
        h.check(receive_until(s, b"eevent;") == b";sevent;tvpong;eevent;", "no bare ping answer")
        s.sendall(b"flood 50\n")
        data = receive_until(s, b"50 lines flooded.")
        lines = [re.sub(rb"\x1b\[[0-9]+m", b"", l) for l in data.split(b"\n") if b"flood 0" in l]
        h.check(len(lines) == 50 and all(len(l) == 80 for l in lines),
                "the flood is not 50 lines of 80 columns")
        s.sendall(b"say a\\b\r\nsf05\n")
        h.check(b"sf05" in receive_until(s, b"sf05"), "the function key is not acknowledged")
        s.sendall(b"quit\n")
        h.check(receive_until(s, b"\0").endswith(b"Come back soon!\n"), "quit does not close")
        time.sleep(0.2)
        h.check(server.lines() == [GREETING.decode().rstrip("\n"), "alda", "secret1", "e", "tvping",
                                   "flood 50", "say a\\\\b\\x0d", "sf05", "quit"],
                "the record is %r" % server.lines())
    finally:
        server.stop()


def shown(data):
    """What the client would display of an answer: without colour
    sequences, telnet commands and tags."""
    data = re.sub(rb"\x1b\[[0-9]+m", b"", data)
    data = re.sub(rb"\xff[\xfb-\xfe].|\xff.", b"", data)
    return re.sub(rb";s([^;]*);[^;]*;e\1;|;t[^;]*;", b"", data)


def check_answers_start_on_new_lines(h, path, work):
    """The client's echo of a command ends with a line of dashes and no
    newline; like a game server's, every answer starts on a line of its own
    instead of running on after the dashes."""
    server = Server(path, work)
    try:
        s = server.connect()
        s.sendall(GREETING)
        receive_until(s, b"known? ")
        s.sendall(b"alda\n")
        receive_until(s, b"Password: ")
        s.sendall(b"secret1\n")
        receive_until(s, b"mv>\x1b[0m ")
        for command in (b"scan", b"say hello there", b"say", b"help", b"xyzzy", b"sf05",
                        b"west", b"look", b"flood 3", b"colorflash", b"quit"):
            s.sendall(command + b"\n")
            marker = b"\0" if command == b"quit" else b"mv>\x1b[0m "
            answer = shown(receive_until(s, marker))
            h.check(answer.startswith(b"\n"),
                    "the answer to %r does not start on a new line: %r" % (command, answer[:40]))
    finally:
        server.stop()


def scenario_status(h, path, work, steps, client, time_limit=10):
    name = os.path.join(work, "scenario.json")
    with open(name, "w") as f:
        json.dump(steps, f)
    server = Server(path, work, scenario=name, time_limit=time_limit)
    try:
        client(server)
        return server.proc.wait(15), server
    finally:
        server.stop()


def check_scenarios(h, path, work):
    def greet_and_read(server):
        s = server.connect()
        s.sendall(GREETING)
        server.received = receive_until(s, b"END")
        s.sendall(b"yes\n")
        time.sleep(0.3)
        s.close()

    steps = [{"expect": harness.GREETING.pattern},
             {"send": "\u001b[1m;;\u00e9", "split": [1, 3]},
             {"send_hex": "ff fb 01"},
             {"send": "END"},
             {"expect": "^yes$"}]
    status, server = scenario_status(h, path, work, steps, greet_and_read)
    h.check(status == 0, "a passing scenario exited with %s" % status)
    h.check(server.received == b"\x1b[1m;;\xe9\xff\xfb\x01END", "the scenario sent %r" % server.received)

    steps[-1] = {"expect": "^no$"}
    status, _ = scenario_status(h, path, work, steps, greet_and_read)
    h.check(status == 1, "a failing expect gave exit status %s" % status)

    status, _ = scenario_status(h, path, work, [{"wait": 30}], lambda server: None, time_limit=1)
    h.check(status == 3, "the time limit gave exit status %s" % status)

    for bad in ([{"send": "x", "wait": 1}], [{"expect": "("}], [{"send": "\u0100"}]):
        name = os.path.join(work, "bad.json")
        with open(name, "w") as f:
                json.dump(bad, f)
        r = subprocess.run([harness.PYTHON, path, "--scenario", name], capture_output=True, timeout=10)
        h.check(r.returncode == 2, "the bad scenario %r gave exit status %s" % (bad, r.returncode))


def main():
    options = harness.parse_options()
    path = os.path.abspath(options.server)
    failures = []

    class Checks:
        def check(self, condition, message):
            if not condition:
                failures.append(message)
                print("FAIL: " + message, flush=True)
            return condition

    with tempfile.TemporaryDirectory(prefix="tovic-practice-") as work:
        try:
            check_world(Checks(), path, work)
            check_answers_start_on_new_lines(Checks(), path, work)
            check_scenarios(Checks(), path, work)
        except (harness.TestFailure, OSError, subprocess.SubprocessError) as e:
            failures.append(str(e))
            print("FAIL: %s" % e)
    print("test_practice_server: %s" % ("FAILED" if failures else "passed"))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
