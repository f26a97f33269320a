"""Long session: the real client (built with AddressSanitizer, so
LeakSanitizer checks it at exit) logs in to the practice world and takes its
`soak` traffic (rooms, exits, login and identifier tags, echo switches,
colour flashes, ping answers, bells and floods) for the given minutes.

Each minute the player types //clear, which empties the scrollback, and the
client's resident memory is sampled a moment later: with the scrollback's
own growth taken away like that, memory must stay flat. At the end the
client is closed with //quit and must exit cleanly without a sanitizer
report.

    soak.py --minutes N --client build-test/tovic
            --server tools/practice-server/server.py [--keep]

Prints one "soak_minute: M rss_mb: R" line per sample and the figures
soak_minutes, soak_rss_first_mb, soak_rss_last_mb, soak_rss_growth_mb,
soak_leak_reports, soak_client_cpu_s and soak_server_bytes as "name: value"
lines.
"""

import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

# Memory may grow this much between the first sample and any later one
# (allocator and toolkit caches settle over the first minutes).
GROWTH_ALLOWED_MB = 24.0
GROWTH_ALLOWED_FRACTION = 0.10
SETTLE_SECONDS = 3.0


def rss_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return 0.0


def figure(name, value):
    print("%s: %s" % (name, value), flush=True)


def run(h, minutes):
    h.start_server(time_limit=minutes * 60 + 300)
    h.start_display()
    # A small quarantine, so freed memory shows as freed in the samples.
    h.env["ASAN_OPTIONS"] = (os.environ.get("ASAN_OPTIONS", "detect_leaks=1")
                             + ":quarantine_size_mb=16:detect_leaks=1")
    h.start_client()
    h.wait_window()
    h.wait_greeting()
    h.focus()
    h.log_in("alda", "secret1")
    time.sleep(1.0)
    start = len(h.record())
    h.send_line("soak %d" % (minutes * 60 + 30))
    h.require(h.wait_record(r"^soak \d+$", 15, start) is not None,
              "the server did not receive the soak command")
    began = time.monotonic()
    samples = []
    for minute in range(1, minutes + 1):
        pause = began + minute * 60 - SETTLE_SECONDS - time.monotonic()
        if pause > 0:
            time.sleep(pause)
        h.require(h.client_alive(), "the client ended during minute %d" % minute)
        h.send_line("//clear")
        time.sleep(SETTLE_SECONDS)
        value = rss_mb(h.client.pid)
        samples.append(value)
        print("soak_minute: %d rss_mb: %.1f" % (minute, value), flush=True)
    cpu = h.cpu_seconds()
    h.send_line("//quit")
    status = h.wait_client_exit(60)
    h.check(status == 0, "the client did not exit cleanly after //quit (status %r)" % status)
    report = h.sanitizer_report()
    first, last = samples[0], samples[-1]
    growth = max(samples) - first
    figure("soak_minutes", minutes)
    figure("soak_rss_first_mb", "%.1f" % first)
    figure("soak_rss_last_mb", "%.1f" % last)
    figure("soak_rss_growth_mb", "%.1f" % growth)
    figure("soak_leak_reports", 0 if report is None else 1)
    figure("soak_client_cpu_s", "%.0f" % cpu)
    # The server logs what the soak sent once it notices the client left.
    sent = []
    for _ in range(100):
        sent = re.findall(r"soak sent (\d+) bytes in (\d+) steps", h.read(h.server_log))
        if sent:
            break
        time.sleep(0.1)
    if sent:
        figure("soak_server_bytes", sent[-1][0])
    h.check(report is None, "the client's stderr holds a sanitizer report (%s)" % report)
    allowed = max(GROWTH_ALLOWED_MB, first * GROWTH_ALLOWED_FRACTION)
    h.check(growth <= allowed,
            "memory grew by %.1f MB over the session (allowed %.1f)" % (growth, allowed))


def main():
    argv = sys.argv[1:]
    minutes = 2
    if "--minutes" in argv:
        at = argv.index("--minutes")
        minutes = max(1, int(argv[at + 1]))
        del argv[at:at + 2]
    harness.main(lambda h: run(h, minutes), argv)


if __name__ == "__main__":
    main()
