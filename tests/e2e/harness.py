"""Drives the real client end to end: a private X display with a window
manager, the practice server, a throw-away HOME, and the client binary.

A test script looks like this:

    import harness

    def test(h):
        h.start_server(scenario=[...])
        h.start_client()
        h.wait_window()
        h.check(..., "what went wrong")

    if __name__ == "__main__":
        harness.main(test)

Run by hand: /usr/bin/python3 test_x.py --client build/tovic
                   --server tools/practice-server/server.py [--keep]
Everything the run made (logs, screenshots, the record) stays in the
printed work directory when the test fails or --keep is given.
"""

import argparse
import json
import os
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import traceback
import zlib

SCREEN = (1280, 1024)
WINDOW_TITLE = "Morvane"
# The main window's title, and not the floating map's ("Morvane Map").
WINDOW_NAME = "^" + WINDOW_TITLE + "($| - )"
PYTHON = "/usr/bin/python3"
SANITIZER_MARKS = ("ERROR: AddressSanitizer", "runtime error:", "LeakSanitizer")
# The release number, then the suffix the game server knows this kind of client by.
GREETING = re.compile(r"^_tovic (DFLT[0-9a-f]{28}|[0-9a-fA-F]{32}|) [0-9]+\.[0-9.]+-mac$")
SERVER_TIME_LIMIT = 200  # below the CTest timeout, so the server never outlives a test
CONFIG_DIR = os.path.join(".config", "morvane")
SYSTEM_CONFIG = "morvane.cfg"

# Watches the test through a pipe; if the test dies without cleaning up
# (even by SIGKILL), it ends every process group it was told about.
REAPER = r"""
import os, signal, sys, time
groups, done = [], False
for line in sys.stdin:
    line = line.strip()
    if line == "done":
        done = True
        break
    if line.isdigit():
        groups.append(int(line))
if not done:
    for sig in (signal.SIGTERM, signal.SIGKILL):
        for g in groups:
            try:
                os.killpg(g, sig)
            except OSError:
                pass
        time.sleep(1)
"""


class TestFailure(Exception):
    pass


# ---------------------------------------------------------------------------
# Pixels

class Image:
    """An RGB screenshot: width, height and 3 bytes per pixel."""

    def __init__(self, width, height, data, path=None):
        self.width, self.height, self.data, self.path = width, height, data, path

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return self.data[i:i + 3].hex()

    def region(self, box):
        """box = (x, y, w, h), clipped to the image."""
        x, y, w, h = box
        x0, y0 = max(0, x), max(0, y)
        x1, y1 = min(self.width, x + w), min(self.height, y + h)
        return x0, y0, max(0, x1 - x0), max(0, y1 - y0)

    def count(self, color, box=None):
        """Pixels of exactly this colour ("ff5555") inside box."""
        x, y, w, h = self.region(box or (0, 0, self.width, self.height))
        target = bytes.fromhex(color)
        n = 0
        for row in range(y, y + h):
            start = (row * self.width + x) * 3
            line = self.data[start:start + w * 3]
            n += sum(1 for i in range(0, len(line), 3) if line[i:i + 3] == target)
        return n

    def colors(self, box=None):
        """{colour: count} inside box."""
        x, y, w, h = self.region(box or (0, 0, self.width, self.height))
        seen = {}
        for row in range(y, y + h):
            start = (row * self.width + x) * 3
            line = self.data[start:start + w * 3]
            for i in range(0, len(line), 3):
                key = line[i:i + 3].hex()
                seen[key] = seen.get(key, 0) + 1
        return seen

    def same_region(self, other, box):
        x, y, w, h = self.region(box)
        for row in range(y, y + h):
            start = (row * self.width + x) * 3
            if self.data[start:start + w * 3] != other.data[start:start + w * 3]:
                return False
        return True

    def diff_box(self, other):
        """Bounding box (x, y, w, h) of the pixels that differ, or None."""
        xs, ys = [], []
        stride = self.width * 3
        for row in range(self.height):
            a = self.data[row * stride:(row + 1) * stride]
            b = other.data[row * stride:(row + 1) * stride]
            if a == b:
                continue
            ys.append(row)
            cols = [i // 3 for i in range(0, stride, 3) if a[i:i + 3] != b[i:i + 3]]
            xs += [cols[0], cols[-1]]
        if not ys:
            return None
        return min(xs), ys[0], max(xs) - min(xs) + 1, ys[-1] - ys[0] + 1

    def count_near(self, color, tolerance=4, box=None):
        """Pixels within `tolerance` of this colour in every channel: glyph
        cores are blended from coverage and may miss the exact value by a
        step."""
        target = bytes.fromhex(color)
        return sum(n for key, n in self.colors(box).items()
                   if all(abs(a - b) <= tolerance for a, b in zip(bytes.fromhex(key), target)))

    def find_frame(self, outer, inner, min_length=100):
        """The largest rectangle drawn as a 1-pixel line of `outer` with a
        line of `inner` just inside it (the output area's frame). Its size
        comes from the inner line, since the outer colour may run on into a
        neighbour's border. Returns (x, y, w, h) of the outer line, or None."""
        o, i = bytes.fromhex(outer), bytes.fromhex(inner)
        run = o * min_length
        stride = self.width * 3
        best = None
        for y in range(self.height - 1):
            row = self.data[y * stride:(y + 1) * stride]
            at = row.find(run)
            while at >= 0:
                if at % 3:
                    at = row.find(run, at + 1)
                    continue
                end = at + len(run)
                while row[end:end + 3] == o:
                    end += 3
                x = at // 3
                if self._at(x + 1, y + 1) == i and self._at(x, y + 1) == o:
                    w = self._run(x + 1, y + 1, 1, 0, i) + 2
                    h = self._run(x + 1, y + 1, 0, 1, i) + 2
                    if h >= min_length // 2 and (not best or w * h > best[2] * best[3]):
                        best = (x, y, w, h)
                at = row.find(run, end)
        return best

    def _at(self, x, y):
        if not (0 <= x < self.width and 0 <= y < self.height):
            return b""
        k = (y * self.width + x) * 3
        return self.data[k:k + 3]

    def _run(self, x, y, dx, dy, color):
        """Length of the line of `color` from (x, y) in direction (dx, dy)."""
        n = 0
        while self._at(x + n * dx, y + n * dy) == color:
            n += 1
        return n

    def save_png(self, path):
        raw = b"".join(b"\0" + self.data[r * self.width * 3:(r + 1) * self.width * 3]
                       for r in range(self.height))

        def chunk(kind, body):
            return (struct.pack(">I", len(body)) + kind + body
                    + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
            f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)))
            f.write(chunk(b"IDAT", zlib.compress(raw, 6)))
            f.write(chunk(b"IEND", b""))


# ---------------------------------------------------------------------------
# The harness

class Harness:
    def __init__(self, options, name):
        self.options = options
        self.name = name
        self.client_path = os.path.abspath(options.client)
        self.server_path = os.path.abspath(options.server)
        self.work = tempfile.mkdtemp(prefix="tovic-e2e-%s-" % name)
        self.home = os.path.join(self.work, "home")
        self.env = None
        self.display = None
        self.xvfb = self.wm = self.server = self.client = None
        self.client_runs = 0
        self.bound_keys = set()
        self.client_err_path = None
        self.port = None
        self.record_path = os.path.join(self.work, "record.txt")
        self.window = None
        self.menu_bar_height = None
        self.shot_count = 0
        self.failures = []
        self.reaper = subprocess.Popen([PYTHON, "-c", REAPER], stdin=subprocess.PIPE,
                                       start_new_session=True, text=True)

    # --- processes ---

    def _spawn(self, argv, **kwargs):
        """Starts argv in its own process group and tells the reaper."""
        p = subprocess.Popen(argv, start_new_session=True, **kwargs)
        try:
            self.reaper.stdin.write("%d\n" % p.pid)
            self.reaper.stdin.flush()
        except OSError:
            pass
        return p

    @staticmethod
    def _stop(p, grace=3.0):
        if p is None or p.poll() is not None:
            return
        for sig, wait in ((signal.SIGTERM, grace), (signal.SIGKILL, 5.0)):
            try:
                os.killpg(p.pid, sig)
            except OSError:
                pass
            try:
                p.wait(wait)
                return
            except subprocess.TimeoutExpired:
                pass

    def teardown(self):
        self._stop(self.client)
        self._stop(self.server)
        self._stop(self.wm)
        self._stop(self.xvfb)
        try:
            self.reaper.stdin.write("done\n")
            self.reaper.stdin.close()
            self.reaper.wait(5)
        except (OSError, subprocess.TimeoutExpired):
            pass

    # --- display ---

    def start_display(self):
        self.bound_keys = set()  # a new server has the default key map
        read_end, write_end = os.pipe()
        self.xvfb = self._spawn(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
             "%dx%dx24" % SCREEN, "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL,
            stderr=open(os.path.join(self.work, "xvfb.log"), "w"))
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 30
        while not number.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([read_end], [], [], left)[0]:
                break
            piece = os.read(read_end, 32)
            if not piece:
                break
            number += piece
        os.close(read_end)
        if not number.strip().isdigit():
            raise TestFailure("Xvfb did not start (see xvfb.log)")
        self.display = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.display, HOME=self.home)
        self.env.pop("XAUTHORITY", None)
        # evilwm gives new windows the keyboard focus; "fixed" is the
        # server's built-in font, so it needs no font packages.
        self.wm = self._spawn(["evilwm", "-fn", "fixed"], env=self.env,
                              stdout=subprocess.DEVNULL,
                              stderr=open(os.path.join(self.work, "evilwm.log"), "w"))
        time.sleep(0.3)
        if self.wm.poll() is not None:
            raise TestFailure("evilwm did not start (see evilwm.log)")

    def xdotool(self, *args, timeout=15):
        try:
            r = subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env,
                               capture_output=True, text=True, timeout=timeout)
        except subprocess.TimeoutExpired:
            raise TestFailure("xdotool %s did not finish in %g s" % (" ".join(map(str, args)), timeout))
        return r

    # --- server ---

    def start_server(self, scenario=None, extra=(), time_limit=SERVER_TIME_LIMIT):
        """Starts the practice server (the world, or a scenario given as a
        list of steps) on a free port; returns the port."""
        port_file = os.path.join(self.work, "port")
        argv = [PYTHON, self.server_path, "--port", "0", "--port-file", port_file,
                "--record", self.record_path, "--time-limit", str(time_limit)]
        if scenario is not None:
            path = os.path.join(self.work, "scenario.json")
            with open(path, "w", encoding="utf-8") as f:
                json.dump({"steps": scenario}, f, indent=1)
            argv += ["--scenario", path]
        self.server_log = os.path.join(self.work, "server.log")
        self.server = self._spawn(argv + list(extra), stdout=open(self.server_log, "w"),
                                  stderr=subprocess.STDOUT)
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline:
            if os.path.exists(port_file):
                self.port = int(open(port_file).read())
                return self.port
            if self.server.poll() is not None:
                break
            time.sleep(0.05)
        raise TestFailure("the practice server did not start:\n" + self.read(self.server_log))

    def wait_server_exit(self, timeout):
        try:
            return self.server.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def record(self):
        """Every line the client sent so far, in the record's escaped form."""
        try:
            with open(self.record_path, encoding="ascii") as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def wait_record(self, regex, timeout, start=0):
        """Waits for a client line from index `start` on that matches regex;
        returns its index, or None."""
        pattern = re.compile(regex)
        deadline = time.monotonic() + timeout
        while True:
            lines = self.record()
            for i in range(start, len(lines)):
                if pattern.search(lines[i]):
                    return i
            if time.monotonic() >= deadline:
                return None
            time.sleep(0.1)

    # --- client ---

    def config_path(self):
        return os.path.join(self.home, CONFIG_DIR, SYSTEM_CONFIG)

    def make_home(self):
        """A HOME whose system file points at the server (other settings in
        an existing file are kept)."""
        sys.path.insert(0, os.path.dirname(self.server_path))
        from practice.client_config import point_home_at
        point_home_at(self.home, "127.0.0.1", self.port)

    def start_client(self):
        if self.display is None:
            self.start_display()
        self.make_home()
        self.client_runs += 1
        self.client_err_path = os.path.join(self.work, "client-%d.err" % self.client_runs)
        self.client = self._spawn([self.client_path], env=self.env, cwd=self.work,
                                  stdout=open(os.path.join(self.work, "client-%d.out" % self.client_runs), "w"),
                                  stderr=open(self.client_err_path, "w"))
        self.window = None
        self.menu_bar_height = None
        return self.client

    def client_version(self):
        """The release number the client reports (tovic --version)."""
        r = subprocess.run([self.client_path, "--version"], capture_output=True, text=True, timeout=60)
        words = r.stdout.split()
        self.require(r.returncode == 0 and len(words) == 2 and words[0] == "tovic",
                     "tovic --version answered %r" % ((r.returncode, r.stdout, r.stderr),))
        return words[1]

    def client_alive(self):
        return self.client is not None and self.client.poll() is None

    def wait_client_exit(self, timeout):
        """The client's exit status, or None if it still runs."""
        try:
            return self.client.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def client_stderr(self):
        return self.read(self.client_err_path) if self.client_err_path else ""

    def sanitizer_report(self):
        text = self.client_stderr()
        return next((m for m in SANITIZER_MARKS if m in text), None)

    def cpu_seconds(self):
        """User plus system CPU time the client has used so far."""
        with open("/proc/%d/stat" % self.client.pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def wait_greeting(self, timeout=60):
        """Waits until the client has connected and greeted the server."""
        index = self.wait_record(GREETING.pattern, timeout)
        self.require(index is not None, "the client sent no greeting line within %g s" % timeout)
        return index

    def wait_window(self, timeout=60):
        r = self.xdotool("search", "--sync", "--onlyvisible", "--pid", self.client.pid,
                         "--name", WINDOW_NAME, timeout=timeout)
        ids = r.stdout.split()
        if not ids:
            raise TestFailure("no window titled %s appeared" % WINDOW_TITLE)
        self.window = ids[0]
        return self.window

    def wait_window_gone(self, timeout):
        """Seconds until the client's window is no longer shown (or the
        client has ended), or None after timeout."""
        started = time.monotonic()
        while time.monotonic() - started < timeout:
            if not self.client_alive():
                break
            r = self.xdotool("search", "--onlyvisible", "--pid", self.client.pid,
                             "--name", WINDOW_NAME)
            if not r.stdout.strip():
                break
            time.sleep(0.02)
        else:
            return None
        return time.monotonic() - started

    def window_geometry(self):
        """(x, y, width, height) of the main window on the screen."""
        r = self.xdotool("getwindowgeometry", "--shell", self.window)
        values = dict(line.split("=", 1) for line in r.stdout.split() if "=" in line)
        return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))

    def client_geometry(self):
        """(x, y, width, height) of the main window's client area: the
        window less its menu bar, where the panels are laid out."""
        x, y, w, h = self.window_geometry()
        if self.menu_bar_height is None:
            self.menu_bar_height = self.measure_menu_bar(x, y, w)
        m = self.menu_bar_height
        return x, y + m, w, h - m

    def measure_menu_bar(self, x, y, w, timeout=5.0):
        """Rows of light grey at the window's top right, where the menu bar
        has no titles: the bar and its bottom line. The toolkit's theme
        fixes the height, so it is read from the screen once per client."""
        def light(shot, row):
            r, g, b = bytes.fromhex(shot.pixel(x + w - 3, row))
            return min(r, g, b) >= 0xd0 and max(r, g, b) - min(r, g, b) <= 8
        deadline = time.time() + timeout
        while True:
            shot = self.capture()
            if light(shot, y):
                break
            if time.time() > deadline:
                return 0
            time.sleep(0.2)
        rows = 0
        while y + rows < shot.height and light(shot, y + rows):
            rows += 1
        return rows

    def focus(self):
        x, y, w, h = self.window_geometry()
        # evilwm's focus follows the pointer; windowfocus makes it certain.
        self.xdotool("mousemove", x + w // 2, y + h // 2)
        self.xdotool("windowfocus", "--sync", self.window)
        time.sleep(0.2)

    def type_text(self, text, delay_ms=40):
        self.bind_keys_for(text)
        self.xdotool("type", "--delay", delay_ms, "--", text, timeout=30 + len(text))

    def bind_keys_for(self, text):
        """Gives each character outside ASCII a spare key code of its own.
        Otherwise xdotool remaps a key for every stroke and puts it back
        after, and a client slowed by a loaded machine may read the key
        only after that and drop the letter."""
        wanted = [c for c in dict.fromkeys(text) if ord(c) > 126 and c not in self.bound_keys]
        if not wanted:
            return
        table = subprocess.run(["xmodmap", "-pke"], env=self.env, capture_output=True,
                               text=True, timeout=15).stdout
        spare = [int(m.group(1)) for m in re.finditer(r"^keycode\s+(\d+)\s*=\s*$", table, re.M)]
        for c in wanted:
            if not spare:
                return  # xdotool still remaps on its own
            code = spare.pop()
            subprocess.run(["xmodmap", "-e", "keycode %d = U%04X" % (code, ord(c))], env=self.env,
                           capture_output=True, timeout=15)
            self.bound_keys.add(c)

    def key(self, *keys, delay_ms=60):
        self.xdotool("key", "--delay", delay_ms, *keys)

    def send_line(self, text):
        """Types a command and presses Return."""
        self.type_text(text)
        self.key("Return")

    def log_in(self, name, password, timeout=15):
        """Answers the world's name and password prompts; returns the record
        index of the password line."""
        start = len(self.record())
        self.send_line(name)
        self.require(self.wait_record("^%s$" % re.escape(name), timeout, start) is not None,
                     "the server did not receive the name %r" % name)
        time.sleep(0.5)  # the password prompt switches the client's echo off
        self.send_line(password)
        index = self.wait_record("^%s$" % re.escape(password), timeout, start)
        self.require(index is not None, "the server did not receive the password")
        return index

    def click(self, x, y, button, repeat=1):
        self.xdotool("mousemove", x, y)
        self.xdotool("click", "--repeat", repeat, "--delay", 80, button)

    def close_window(self):
        """A polite close request, as the window manager's close does it
        (evilwm: Ctrl+Alt+Escape sends WM_DELETE_WINDOW to the focused window)."""
        self.focus()
        self.key("ctrl+alt+Escape")

    def wait_dialog(self, title, timeout=10):
        """The window id of the client's dialog with this title once it is
        shown, or None."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            r = self.xdotool("search", "--all", "--onlyvisible", "--pid", self.client.pid,
                             "--name", "^%s$" % re.escape(title))
            ids = r.stdout.split()
            if ids:
                return ids[0]
            time.sleep(0.1)
        return None

    def dialog_geometry(self, dialog):
        r = self.xdotool("getwindowgeometry", "--shell", dialog)
        values = dict(line.split("=", 1) for line in r.stdout.split() if "=" in line)
        return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))

    def press_dialog_button(self, dialog, mnemonic):
        """Activates a dialog's button by its underlined letter (Alt+letter),
        with the pointer over the dialog so the window manager keeps the
        focus there."""
        x, y, w, hgt = self.dialog_geometry(dialog)
        self.xdotool("mousemove", x + w // 2, y + hgt // 2)
        self.xdotool("windowfocus", "--sync", dialog)
        time.sleep(0.3)
        self.key("alt+" + mnemonic)

    def close_window_logged_in(self):
        """Closes the window while a character is in the game: the client
        asks first ("Logoff Warning"), and "Exit Program" ends it anyway."""
        self.close_window()
        dialog = self.wait_dialog("Logoff Warning")
        self.require(dialog is not None, "closing the window while logged in showed no Logoff Warning")
        self.press_dialog_button(dialog, "e")

    def screenshot(self, label="shot"):
        self.shot_count += 1
        path = os.path.join(self.work, "%02d-%s" % (self.shot_count, label))
        image = self.capture(path + ".png")
        image.save_png(path + ".png")
        return image

    def capture(self, path=None):
        """The screen, not saved."""
        try:
            r = subprocess.run(["import", "-display", self.display, "-window", "root",
                                "-depth", "8", "rgb:-"], env=self.env,
                               check=True, capture_output=True, timeout=30)
        except (subprocess.CalledProcessError, subprocess.TimeoutExpired) as e:
            raise TestFailure("screenshot failed: %s" % e)
        data = r.stdout
        w, h = SCREEN
        if len(data) != w * h * 3:
            raise TestFailure("screenshot has %d bytes, expected %d" % (len(data), w * h * 3))
        return Image(w, h, data, path)

    # --- verdicts ---

    def check(self, condition, message):
        """Records a failure and goes on."""
        if not condition:
            self.failures.append(message)
            print("FAIL: " + message, flush=True)
        return condition

    def require(self, condition, message):
        """Stops the test on failure."""
        if not condition:
            raise TestFailure(message)

    def check_no_sanitizer_report(self):
        mark = self.sanitizer_report()
        self.check(mark is None, "the client's stderr holds a sanitizer report (%s)" % mark)

    @staticmethod
    def read(path):
        try:
            with open(path, encoding="utf-8", errors="replace") as f:
                return f.read()
        except (OSError, TypeError):
            return ""


def tail(text, lines=40):
    return "\n".join(text.splitlines()[-lines:])


def parse_options(argv=None):
    p = argparse.ArgumentParser()
    p.add_argument("--client", required=True, help="the tovic binary")
    p.add_argument("--server", required=True, help="tools/practice-server/server.py")
    p.add_argument("--keep", action="store_true", help="keep the work directory")
    return p.parse_args(argv)


def main(test, argv=None):
    """Runs test(harness); exit status 0 when it passed."""
    options = parse_options(argv)
    name = os.path.splitext(os.path.basename(sys.argv[0]))[0]
    for tool in ("Xvfb", "evilwm", "xdotool", "xmodmap", "import"):
        if not shutil.which(tool):
            print("FAIL: %s is not installed (run scripts/setup)" % tool)
            return sys.exit(1)
    if not os.access(options.client, os.X_OK):
        print("FAIL: no client binary at %s" % options.client)
        return sys.exit(1)
    h = Harness(options, name)
    failed = False
    previous = signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    try:
        test(h)
    except TestFailure as e:
        print("FAIL: %s" % e, flush=True)
        failed = True
    except Exception:
        print("FAIL: the test raised:\n" + traceback.format_exc(), flush=True)
        failed = True
    finally:
        h.teardown()
        signal.signal(signal.SIGTERM, previous)
    failed = failed or bool(h.failures)
    if failed:
        print("--- client stderr (last lines) ---\n" + tail(h.client_stderr()))
        print("--- server log (last lines) ---\n" + tail(h.read(getattr(h, "server_log", None))))
    if failed or options.keep:
        print("work directory kept: %s" % h.work)
    else:
        shutil.rmtree(h.work, ignore_errors=True)
    print("%s: %s" % (name, "FAILED" if failed else "passed"), flush=True)
    sys.exit(1 if failed else 0)
