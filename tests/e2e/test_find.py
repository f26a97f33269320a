#!/usr/bin/python3
"""Control+F opens the find bar: typing a word and Enter highlights its
matches (the current one brighter), Escape closes the bar and the keyboard
is the command line's again."""

import time

import harness

CURRENT = "f0a028"   # the current match's background
MATCH = "5c4608"     # every other match's background
MIN_PIXELS = 40

TEXT = ("".join("filler line %d\n" % i for i in range(60))
        + "".join("a lantern flickers on hook %d\n" % i for i in range(4))
        + "".join("more filler %d\n" % i for i in range(6)))

SCENARIO = [
    {"expect": harness.GREETING.pattern, "timeout": 60},
    {"send": TEXT},
    {"wait": 150},
]


def test(h):
    h.start_server(scenario=SCENARIO)
    h.start_client()
    h.wait_window()
    h.wait_greeting()
    h.focus()
    time.sleep(2.0)
    shot = h.screenshot("before")
    base = (shot.count_near(CURRENT), shot.count_near(MATCH))

    h.key("ctrl+f")
    time.sleep(0.5)
    h.type_text("lantern")
    h.key("Return")
    time.sleep(1.0)
    shot = h.screenshot("found")
    current = shot.count_near(CURRENT) - base[0]
    others = shot.count_near(MATCH) - base[1]
    h.check(current >= MIN_PIXELS, "only %d pixels of the current match's highlight (%s)" % (current, shot.path))
    h.check(others >= 3 * MIN_PIXELS, "only %d pixels of the other matches' highlight (%s)" % (others, shot.path))

    h.key("Escape")
    time.sleep(0.5)
    shot = h.screenshot("closed")
    h.check(shot.count_near(CURRENT) <= base[0] and shot.count_near(MATCH) <= base[1],
            "highlights stay after Escape (%s)" % shot.path)

    start = len(h.record())
    h.send_line("say after the find")
    h.check(h.wait_record("^say after the find$", 15, start) is not None,
            "typing after Escape did not reach the command line")

    h.close_window()
    h.check(h.wait_client_exit(10) == 0, "the client did not end cleanly after the window was closed")
    h.check_no_sanitizer_report()


if __name__ == "__main__":
    harness.main(test)
