#!/usr/bin/python3
"""The client connects, sends its greeting, survives the server closing the
connection without spinning, and ends cleanly when its window is closed."""

import time

import harness

IDLE_SECONDS = 3.0
IDLE_CPU_MAX = 0.5

# Colour sequences, a doubled ';', a tag and telnet echo switches, cut
# inside the escape sequence and inside the tag's name.
TEXT = ("Welcome \x1b[1m\x1b[31mtraveller\x1b[0m;;\tcaf\xe9\n"
        ";sdirs;on CK;edirs;\xff\xfe\x01Password: \xff\xfd\x01\n"
        "\x1b[33mThe connection closes now.\x1b[0m\n")
SPLITS = [TEXT.index("\x1b[31m") + 2, TEXT.index("dirs;on") + 2, TEXT.index("\xfd")]

SCENARIO = [
    {"label": "greeting", "expect": harness.GREETING.pattern, "timeout": 60},
    {"send": TEXT, "split": SPLITS},
    {"wait": 1.0},
    {"close": True},
]


def test(h):
    h.start_server(scenario=SCENARIO)
    h.start_client()
    h.wait_window()

    status = h.wait_server_exit(90)
    record = h.record()
    h.require(record, "the server received no line from the client")
    h.check(harness.GREETING.match(record[0]),
            "the greeting line %r does not match %s" % (record[0], harness.GREETING.pattern))
    h.check(status == 0, "the scenario failed (server exit status %s)" % status)

    time.sleep(1.0)
    h.require(h.client_alive(), "the client ended when the server closed the connection")
    before = h.cpu_seconds()
    time.sleep(IDLE_SECONDS)
    h.require(h.client_alive(), "the client ended while disconnected")
    used = h.cpu_seconds() - before
    h.check(used < IDLE_CPU_MAX, "the disconnected client used %.2f s of CPU in %g s (busy loop?)"
            % (used, IDLE_SECONDS))

    h.close_window()
    status = h.wait_client_exit(10)
    h.check(status is not None, "the client still runs 10 s after its window was closed")
    h.check(status in (0, None), "the client exited with status %s" % status)
    h.check_no_sanitizer_report()


if __name__ == "__main__":
    harness.main(test)
