"""Scripted sessions: a JSON list of steps run against one client.

Steps (each an object with one action key; "label" names it in messages):
  {"send": "text"}           text, code points below 256 sent as single bytes
  {"send_hex": "ff fb 01"}   raw bytes
      both take "split": [offsets] | "random" (default: sent whole)
      and "pause": seconds between fragments (default 0.03)
  {"expect": "regex", "timeout": 5, "mode": "next"}
      "next": the next client line must match; "any": skip lines until one
      matches. Lines are matched in the record's escaped form.
  {"wait": 1.5}
  {"close": true}            the server closes the connection
  {"accept": true, "timeout": 60}   wait for the client to connect again
The file is either that list or an object {"steps": [...]}.
"""

import json
import queue
import re
import socket
import time

from . import wire
from .connection import FRAGMENT_PAUSE, Connection, log

ACTIONS = ("send", "send_hex", "expect", "wait", "close", "accept")
DEFAULT_EXPECT_TIMEOUT = 5.0
DEFAULT_ACCEPT_TIMEOUT = 60.0


def load(path):
    """Returns (steps, None) or (None, error text)."""
    try:
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
    except (OSError, ValueError) as e:
        return None, "cannot read scenario %s: %s" % (path, e)
    steps = data.get("steps") if isinstance(data, dict) else data
    if not isinstance(steps, list):
        return None, "scenario must be a list of steps"
    for i, step in enumerate(steps):
        actions = [a for a in ACTIONS if isinstance(step, dict) and a in step]
        if len(actions) != 1:
            return None, "step %d must have exactly one of %s" % (i + 1, ", ".join(ACTIONS))
        problem = check(step)
        if problem:
            return None, "step %d: %s" % (i + 1, problem)
    return steps, None


def check(step):
    """What is wrong with a step's values, or None."""
    try:
        if "expect" in step:
            re.compile(step["expect"])
        if "send" in step:
            wire.to_bytes(step["send"])
        if "send_hex" in step:
            wire.parse_hex(step["send_hex"])
        split = step.get("split", [])
        if split != "random" and not all(isinstance(s, int) for s in split):
            return "split must be a list of offsets or \"random\""
        for key in ("timeout", "wait", "pause"):
            if key in step:
                float(step[key])
    except (re.error, TypeError, ValueError, UnicodeError) as e:
        return str(e)
    return None


class Runner:
    def __init__(self, listener, recorder, rng):
        self.listener = listener
        self.recorder = recorder
        self.rng = rng
        self.conn = None
        self.count = 0
        self.failures = []

    def fail(self, index, step, message):
        label = step.get("label") or next(a for a in ACTIONS if a in step)
        text = "step %d (%s): %s" % (index + 1, label, message)
        self.failures.append(text)
        log("FAILED " + text)

    def accept(self, timeout):
        self.listener.settimeout(timeout)
        try:
            sock, _ = self.listener.accept()
        except socket.timeout:
            return 0
        self.count += 1
        self.conn = Connection(sock, self.count, self.recorder, self.rng)
        log("connection %d: accepted" % self.count)
        return 1

    def run(self, steps):
        """Runs every step; returns the number of failures."""
        if not self.accept(DEFAULT_ACCEPT_TIMEOUT):
            self.failures.append("no client connected")
            log("FAILED no client connected")
            return 1
        for index, step in enumerate(steps):
            message = self.run_step(step)
            if message:
                self.fail(index, step, message)
        if self.conn:
            self.conn.close()
        log("scenario finished, %d failure(s)" % len(self.failures))
        return len(self.failures)

    def run_step(self, step):
        """Returns a failure message or None."""
        if "send" in step or "send_hex" in step:
            return self.send(step)
        if "expect" in step:
            return self.expect(step)
        if "wait" in step:
            time.sleep(float(step["wait"]))
            return None
        if "close" in step:
            if self.conn:
                self.conn.close()
                log("connection %d: closed by the scenario" % self.conn.number)
            return None
        if self.conn:
            self.conn.close()
        if not self.accept(float(step.get("timeout", DEFAULT_ACCEPT_TIMEOUT))):
            return "the client did not connect again"
        return None

    def send(self, step):
        if "send" in step:
            data = wire.to_bytes(step["send"])
        else:
            data = wire.parse_hex(step["send_hex"])
        split = step.get("split", [])
        if split == "random":
            split = None
        if not self.conn or not self.conn.send(data, split, step.get("pause", FRAGMENT_PAUSE)):
            return "the connection is closed"
        return None

    def expect(self, step):
        pattern = re.compile(step["expect"])
        timeout = float(step.get("timeout", DEFAULT_EXPECT_TIMEOUT))
        any_line = step.get("mode", "next") == "any"
        deadline = time.monotonic() + timeout
        if not self.conn:
            return "no connection"
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return "no line matched %r within %g s" % (step["expect"], timeout)
            try:
                line = self.conn.next_line(left)
            except queue.Empty:
                continue
            if line is None:
                return "the client closed before a line matched %r" % step["expect"]
            if pattern.search(line.record):
                return None
            if not any_line:
                return "line %r does not match %r" % (line.record, step["expect"])
