"""The practice web site: a sound pack and voting pages ("/vote/<n>")
served over HTTP on 127.0.0.1.

At start the site synthesises a few short tones and encodes them with
oggenc (Debian vorbis-tools) into a temporary folder. The client fetches
"/soundpack/<name>.ogg" from it when a "sound" tag names an effect it does
not have, or has in an older version.

Effects (mono 44100 Hz unless said otherwise):
    step     a short low thump (sent with every room)
    sword    a bright clang (the "fight" command)
    chat     two short blips (the "chat" command)
    bell     a bell whose version "newbell" raises, at a new pitch each time
    stereo   stereo: the client refuses to play it
    lowrate  22050 Hz: the client refuses to play it
    slow     served at about 2 KB a second
    gone     always answers 404
"""

import http.server
import math
import os
import shutil
import subprocess
import tempfile
import threading
import time
import wave

from .connection import log

HOST = "127.0.0.1"  # never any other interface
RATE = 44100
SLOW_CHUNK = 512
SLOW_PAUSE = 0.25


def tone(seconds, freq, rate=RATE, channels=1, decay=6.0, volume=0.5):
    """16-bit little-endian samples of a decaying sine."""
    frames = int(seconds * rate)
    out = bytearray()
    for i in range(frames):
        t = i / rate
        v = int(32767 * volume * math.exp(-decay * t) * math.sin(2 * math.pi * freq * t))
        out += v.to_bytes(2, "little", signed=True) * channels
    return bytes(out)


def blips():
    gap = bytes(2 * int(0.05 * RATE))
    return tone(0.08, 880, decay=20) + gap + tone(0.08, 1320, decay=20)


class SoundPack:
    """The effects, their versions and their encoded files."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="practice-sounds-")
        self.lock = threading.Lock()
        self.versions = {}
        self.encoder = shutil.which("oggenc")
        if not self.encoder:
            log("oggenc not found: the sound pack is empty (install vorbis-tools)")
        self.make("step", tone(0.15, 90, decay=25))
        self.make("sword", tone(0.4, 1800, decay=10))
        self.make("chat", blips())
        self.make("stereo", tone(0.3, 440, channels=2), channels=2)
        self.make("lowrate", tone(0.3, 440, rate=22050), rate=22050)
        self.make("slow", tone(1.5, 330, decay=1.0))
        self.bell_pitch = 660
        self.make("bell", tone(0.8, self.bell_pitch, decay=4))

    def path(self, name):
        return os.path.join(self.folder, name + ".ogg")

    def make(self, name, samples, rate=RATE, channels=1):
        if not self.encoder:
            return
        wav = os.path.join(self.folder, name + ".wav")
        with wave.open(wav, "wb") as w:
            w.setnchannels(channels)
            w.setsampwidth(2)
            w.setframerate(rate)
            w.writeframes(samples)
        # Encoded aside and renamed: a download never sees half a file.
        partial = self.path(name) + ".part"
        subprocess.run([self.encoder, "-Q", "-q", "1", "-o", partial, wav], check=True)
        os.replace(partial, self.path(name))
        os.unlink(wav)
        with self.lock:
            self.versions[name] = self.versions.get(name, 0) + 1

    def version(self, name):
        with self.lock:
            return self.versions.get(name, 1)

    def raise_bell(self):
        """A new bell at a higher pitch; returns its version."""
        self.bell_pitch = 660 if self.bell_pitch >= 1500 else self.bell_pitch + 220
        self.make("bell", tone(0.8, self.bell_pitch, decay=4))
        return self.version("bell")

    def read(self, name):
        """The file's bytes, or None."""
        if "/" in name or name.startswith(".") or name == "gone":
            return None
        try:
            with open(self.path(name), "rb") as f:
                return f.read()
        except OSError:
            return None

    def remove(self):
        shutil.rmtree(self.folder, ignore_errors=True)


PACK = None
PORT = None


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        data = None
        name = None
        if self.path.startswith("/vote/"):
            self.vote_page()
            return
        if self.path.startswith("/soundpack/") and self.path.endswith(".ogg"):
            name = self.path[len("/soundpack/"):-len(".ogg")]
            data = PACK.read(name)
        log("http GET %s %d" % (self.path, 200 if data is not None else 404))
        if data is None:
            self.send_error(404)
            return
        self.send_response(200)
        self.send_header("Content-Type", "audio/ogg")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if name != "slow":
            self.wfile.write(data)
            return
        for i in range(0, len(data), SLOW_CHUNK):
            self.wfile.write(data[i:i + SLOW_CHUNK])
            self.wfile.flush()
            time.sleep(SLOW_PAUSE)

    def vote_page(self):
        """The voting pages the "votemenu" tags point at."""
        log("http GET %s 200" % self.path)
        body = b"<html><body>Thank you for voting for the practice world.</body></html>\n"
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass  # every request is logged once, above


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True


def start(port):
    """Builds the pack and serves it on 127.0.0.1:port (0 picks a free one)
    from a daemon thread; returns the port."""
    global PACK, PORT
    PACK = SoundPack()
    server = Server((HOST, port), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    PORT = server.server_address[1]
    return PORT


def url(path):
    """A link into the site, e.g. url("/vote/1")."""
    return "http://%s:%d%s" % (HOST, PORT, path)


def running():
    return PACK is not None


def version(name):
    return PACK.version(name) if PACK else 1


def raise_bell():
    return PACK.raise_bell() if PACK else 1


def stop():
    if PACK:
        PACK.remove()
