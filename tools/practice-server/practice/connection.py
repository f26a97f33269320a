"""One client connection: a reader thread that records every line, and a
sender that cuts output into fragments the way a real network does."""

import queue
import socket
import sys
import threading
import time

from . import wire

# A line longer than this without a newline is recorded in pieces.
LINE_MAX = 65536
# Long enough that the client's 20 ms poll sees each fragment in its own read.
FRAGMENT_PAUSE = 0.03


class Recorder:
    """Appends each client line to the record file, flushed at once so a
    test can read it while the server runs. Shared by all connections."""

    def __init__(self, path):
        self.lock = threading.Lock()
        self.file = open(path, "a", encoding="ascii") if path else None

    def line(self, raw):
        text = wire.escape_record(raw)
        if self.file:
            with self.lock:
                self.file.write(text + "\n")
                self.file.flush()
        return text


def log(message):
    """Progress goes to standard output, one flushed line each."""
    sys.stdout.write("practice-server: %s\n" % message)
    sys.stdout.flush()


class Line:
    """A line the client sent: raw bytes, the text commands use, and the
    escaped form that the record holds (scenario expectations match it)."""

    def __init__(self, raw, record):
        self.raw = raw
        self.text = raw.rstrip(b"\r").decode("latin-1")
        self.record = record


class Connection:
    def __init__(self, sock, number, recorder, rng):
        self.sock = sock
        self.number = number
        self.recorder = recorder
        self.rng = rng
        self.lines = queue.Queue()
        self.closed = threading.Event()
        self.send_lock = threading.Lock()
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.reader = threading.Thread(target=self._read_loop, daemon=True)
        self.reader.start()

    # --- receiving ---

    def _emit(self, raw):
        self.lines.put(Line(raw, self.recorder.line(raw)))

    def _read_loop(self):
        pending = bytearray()
        while True:
            try:
                chunk = self.sock.recv(65536)
            except OSError:
                chunk = b""
            if not chunk:
                break
            pending += chunk
            while True:
                end = pending.find(b"\n")
                if end < 0:
                    break
                self._emit(bytes(pending[:end]))
                del pending[:end + 1]
            while len(pending) > LINE_MAX:
                self._emit(bytes(pending[:LINE_MAX]))
                del pending[:LINE_MAX]
        if pending:
            self._emit(bytes(pending))
        log("connection %d: client closed" % self.number)
        self.closed.set()
        self.lines.put(None)

    def next_line(self, timeout=None):
        """The next line, None once the client has gone, or raises
        queue.Empty after timeout seconds."""
        line = self.lines.get(timeout=timeout)
        if line is None:
            self.lines.put(None)  # stays visible to later calls
        return line

    # --- sending ---

    def split_points(self, length, count):
        if length < 2:
            return []
        return sorted(self.rng.sample(range(1, length), min(count, length - 1)))

    def send(self, data, splits=None, pause=FRAGMENT_PAUSE):
        """Sends data in fragments. splits: explicit cut offsets; None picks
        up to three at random; [] sends it whole. Returns 0 once the
        connection is gone."""
        data = wire.to_bytes(data)
        if splits is None:
            splits = self.split_points(len(data), self.rng.randint(0, 3))
        cuts = [0] + [s for s in sorted(splits) if 0 < s < len(data)] + [len(data)]
        with self.send_lock:
            for i in range(len(cuts) - 1):
                if i > 0 and pause:
                    time.sleep(pause)
                try:
                    self.sock.sendall(data[cuts[i]:cuts[i + 1]])
                except OSError:
                    return 0
        return 1

    def close(self):
        try:
            self.sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.sock.close()
