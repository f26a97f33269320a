#!/usr/bin/python3
"""Sound effects from the practice server's web site: a "sound" tag for a
missing effect makes the client fetch it over HTTP into its configuration
folder and record its version; the next tag plays the local file without a
new fetch; a 404 and a refused file stay silent and are not fetched again;
a raised version is fetched once more; and a download still running does
not hold up the exit. The client plays into a dummy JACK server of the
test's own."""

import os
import re
import sys
import time

import harness

JACKD = "/usr/bin/jackd"


def start_jack(h):
    """A clocked dummy output only this test's client uses."""
    name = "tovic-e2e-%d" % os.getpid()
    h.env["JACK_DEFAULT_SERVER"] = name
    h.env["JACK_NO_AUDIO_RESERVATION"] = "1"
    h.require(os.access(JACKD, os.X_OK), "jackd is not installed (run scripts/setup)")
    jack = h._spawn([JACKD, "-n", name, "--no-realtime", "-d", "dummy", "-r", "44100", "-p", "1024"],
                    env=h.env, stdout=open(os.path.join(h.work, "jackd.log"), "w"),
                    stderr=open(os.path.join(h.work, "jackd.err"), "w"))
    socket_path = "/dev/shm/jack_%s_%d_0" % (name, os.getuid())
    deadline = time.monotonic() + 15
    while not os.path.exists(socket_path):
        h.require(time.monotonic() < deadline and jack.poll() is None, "the dummy JACK server did not start")
        time.sleep(0.1)
    return jack


def web_requests(h, path):
    log = h.read(h.server_log)
    return re.findall(r"http GET %s (\d+)" % re.escape(path), log)


def wait_requests(h, path, count, timeout=20):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if len(web_requests(h, path)) >= count:
            return web_requests(h, path)
        time.sleep(0.1)
    return web_requests(h, path)


def command(h, text):
    start = len(h.record())
    h.send_line(text)
    h.require(h.wait_record("^%s$" % re.escape(text), 15, start) is not None,
              "the server did not receive %r" % text)
    time.sleep(1.0)  # the answer and its tag arrive in fragments


def test(h):
    h.start_display()
    jack = start_jack(h)
    try:
        run(h)
    finally:
        h._stop(jack)


def run(h):
    web_port_file = os.path.join(h.work, "web-port")
    h.start_server(extra=["--web-port", "0", "--web-port-file", web_port_file])
    deadline = time.monotonic() + 30
    while not os.path.exists(web_port_file):
        h.require(time.monotonic() < deadline, "the practice web site did not start")
        time.sleep(0.1)
    web_port = int(open(web_port_file).read())
    sys.path.insert(0, os.path.dirname(h.server_path))
    from practice.client_config import set_web_host
    set_web_host(h.home, "127.0.0.1:%d" % web_port)

    h.start_client()
    h.wait_window()
    h.log_in("alda", "secret1")
    pack = os.path.join(h.home, harness.CONFIG_DIR, "soundpack")

    # The room's "sound step 1": fetched, stored, then played from the file.
    h.check(wait_requests(h, "/soundpack/step.ogg", 1) == ["200"],
            "the missing effect was not fetched once: %s" % web_requests(h, "/soundpack/step.ogg"))
    step = os.path.join(pack, "step.ogg")
    deadline = time.monotonic() + 10
    while not os.path.exists(step) and time.monotonic() < deadline:
        time.sleep(0.1)
    h.require(os.path.exists(step), "the fetched effect is not in the configuration folder")
    with open(step, "rb") as f:
        h.check(f.read(4) == b"OggS", "the stored effect is not the Ogg file served")
    command(h, "look")
    command(h, "fight")
    h.check(wait_requests(h, "/soundpack/sword.ogg", 1) == ["200"], "the fight's effect was not fetched")
    command(h, "look")
    h.check(len(web_requests(h, "/soundpack/step.ogg")) == 1,
            "the stored effect was fetched again instead of played")

    # A 404 and a stereo file: silent, and not fetched again.
    command(h, "ring gone")
    command(h, "ring stereo")
    command(h, "ring gone")
    command(h, "ring stereo")
    h.check(web_requests(h, "/soundpack/gone.ogg") == ["404"], "the missing file was asked for again")
    h.check(not os.path.exists(os.path.join(pack, "gone.ogg")), "the 404 page became a sound file")
    h.check(len(web_requests(h, "/soundpack/stereo.ogg")) == 1, "the refused file was fetched again")

    # A raised version: the local bell plays first, the update follows.
    command(h, "ring")
    h.check(len(wait_requests(h, "/soundpack/bell.ogg", 1)) == 1, "the bell was not fetched")
    command(h, "ring")
    command(h, "newbell")
    h.check(len(wait_requests(h, "/soundpack/bell.ogg", 2)) == 2, "the raised version was not fetched")

    # A slow download is still running when the player quits.
    command(h, "ring slow")
    h.require(wait_requests(h, "/soundpack/slow.ogg", 1), "the slow file was not asked for")
    h.send_line("//quit")
    status = h.wait_client_exit(15)
    h.check(status is not None, "the client did not end while a download ran")
    h.check(status == 0, "the client exited with status %s" % status)
    h.check(not os.path.exists(os.path.join(pack, "slow.ogg")), "a cut download became a sound file")

    versions = h.read(os.path.join(h.home, harness.CONFIG_DIR, "sound_version.cfg"))
    for key, version in (("soundpack/step.ogg", 1), ("soundpack/sword.ogg", 1), ("soundpack/bell.ogg", 2)):
        h.check("<filename>%s</filename>\n    <version>%d</version>" % (key, version) in versions,
                "the version file does not record %s as %d:\n%s" % (key, version, versions))
    h.check_no_sanitizer_report()


if __name__ == "__main__":
    harness.main(test)
