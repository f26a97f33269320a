"""One player on the practice world: greeting, login, then commands."""

import hashlib
import queue
import re

from . import wire, world
from .connection import log
from .registry import registry
from .wire import paint

GREETING_WAIT = 10.0
# Letters of ISO-8859-1, the wire's character set: accented names too.
NAME_RULE = re.compile("[A-Za-z\u00c0-\u00d6\u00d8-\u00f6\u00f8-\u00ff]{2,20}")


class Session:
    def __init__(self, conn, port):
        self.conn = conn
        self.port = port
        self.name = ""
        self.room = world.ROOMS[world.START_ROOM]
        self.logged_in = 0
        self.done = 0
        self.greeting = None

    # --- output ---

    def send(self, data, splits=None):
        if not self.conn.send(data, splits):
            self.done = 1

    def write(self, *parts):
        self.send(paint(*parts))

    def prompt(self):
        self.write("\n", "bold", "green", "<100hp 80mv>", "reset", " ")

    # --- input ---

    def read_line(self):
        """The next line's text, or None once the client has gone."""
        line = self.conn.next_line()
        if line is None:
            self.done = 1
            return None
        return line.text

    # --- phases ---

    def run(self):
        pending = self.read_greeting()
        self.write("\r\n", "bold", "yellow", "Welcome to the Morvane practice world!",
                   "reset", "\r\n", "dim", "white", "(no real game runs here)", "reset",
                   "\r\n")
        if self.login(pending):
            try:
                self.play()
            finally:
                for hook in registry.logout_hooks:
                    hook(self)
        if not self.conn.closed.is_set():
            self.conn.close()

    def read_greeting(self):
        """Returns a line that was not a greeting, to be used as input."""
        try:
            line = self.conn.next_line(GREETING_WAIT)
        except queue.Empty:
            log("connection %d: no greeting" % self.conn.number)
            return None
        if line is None:
            self.done = 1
            return None
        if line.text.startswith("_tovic "):
            self.greeting = line.text
            log("connection %d: greeting %s" % (self.conn.number, line.record))
            return None
        return line.text

    def login(self, pending):
        while not self.done:
            self.write("\nBy what name are you known? ")
            answer = pending if pending is not None else self.read_line()
            pending = None
            if answer is None:
                return 0
            answer = answer.strip()
            if not NAME_RULE.fullmatch(answer):
                self.write("That name is not allowed: letters only, 2 to 20.\n")
                continue
            name = answer.capitalize()
            self.send(wire.ECHO_OFF + b"Password: ")
            password = self.read_line()
            if password is None:
                return 0
            self.send(wire.ECHO_ON + b"\n")
            if password not in (world.CHARACTERS.get(name), world.PRACTICE_PASSWORD):
                self.write("bold", "red", "Wrong password.", "reset", "\n")
                continue
            self.enter_game(name)
            return 1
        return 0

    def enter_game(self, name):
        self.name = name
        self.logged_in = 1
        log("connection %d: %s logged in" % (self.conn.number, name))
        uuid = hashlib.md5(name.encode("latin-1")).hexdigest()
        self.send(wire.tag("login", name) + wire.tag("uuid", uuid))
        self.write("\nWelcome, ", "bold", "white", name, "reset", ". Type ",
                   "bold", "yellow", "help", "reset", " for the commands.\n")
        for hook in registry.login_hooks:
            hook(self)
        self.show_room()

    def play(self):
        while not self.done:
            line = self.read_line()
            if line is None:
                return
            if not line.strip():
                self.prompt()
                continue
            if not registry.dispatch(self, line):
                self.write("\nHuh?\n")
                self.prompt()

    # --- shared by features ---

    def show_room(self):
        """Title, description, exits and the exits tag, then the prompt."""
        room = self.room
        self.write("\n", "bold", "cyan", room.title, "reset", "\n")
        self.send(room.description(self.port))
        self.write("green", "[Exits: " + " ".join(room.exits) + "]", "reset", "\n")
        self.send(wire.dirs_tag(room.exits))
        for hook in registry.room_hooks:
            hook(self, room)
        self.prompt()

    def quit(self, message):
        self.write(message)
        self.done = 1
        self.conn.close()
