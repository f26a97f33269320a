"""Chat channels: other "players" talk on gossip, ooc and auction, and the
player talks back with the channel's name as a command ("gossip hello").

Every channel message goes out as one piece: "chdiv" with the channel's
name, the coloured line, "chudiv", so the client diverts the line to the
channel's tab. A chatter thread per player sends one message from another
player every CHATTER_SECONDS, cycling through the channels, once the
player has talked on a channel or said "chatter on" (so that sessions that
never use the channels, and the tests that take pictures of them, see no
chat); "chatter off" stops it for good, "chatter now" sends one message on
every channel at once. The server's --chatter starts it at the login.
"""

import itertools
import threading

from .. import wire
from ..registry import registry

CHATTER_SECONDS = 5.0
chatter_from_login = False  # the server's --chatter

# channel -> (colour of its lines, verb of others, verb of the player)
CHANNELS = {
    "gossip": ("purple", "gossips", "gossip"),
    "ooc": ("cyan", "says OOC", "say OOC"),
    "auction": ("yellow", "auctions", "auction"),
}

# (channel, speaker, text), cycled through in this order.
CHATTER = [
    ("gossip", "Kiri", "Has anyone seen the wolf pack near the lake?"),
    ("ooc", "Borin", "brb, dinner"),
    ("auction", "Maelis", "A polished short sword, 40 gold. Any takers?"),
    ("gossip", "Borin", "The shrine in the wilds is worth a visit."),
    ("ooc", "Kiri", "Does anyone know how to dock the map?"),
    ("auction", "Tavi", "Buying healing potions, 5 gold each."),
]


class Chatter:
    def __init__(self):
        self.lock = threading.Lock()
        self.running = None  # None until the player talks or decides
        self.lines = itertools.cycle(CHATTER)
        self.stopped = threading.Event()


def chatter(session):
    c = getattr(session, "chatter", None)
    if c is None:
        c = session.chatter = Chatter()
    return c


def channel_message(channel, speaker, text):
    """The whole message, diverted to the channel: one piece on the wire."""
    colour, verb, _ = CHANNELS[channel]
    line = wire.paint("bold", colour, speaker, "reset", colour, " %s, '%s'" % (verb, text),
                      "reset", "\n")
    return wire.tag("chdiv", channel) + line + wire.simple_tag("chudiv")


def send_message(session, channel, speaker, text):
    # The newline ends the prompt line in the main output.
    session.send(b"\n" + channel_message(channel, speaker, text))
    session.prompt()


def run_chatter(session, c):
    while not c.stopped.wait(CHATTER_SECONDS):
        if session.done or session.conn.closed.is_set():
            return
        with c.lock:
            if not c.running:
                continue
            channel, speaker, text = next(c.lines)
            send_message(session, channel, speaker, text)


@registry.on_login
def start(session):
    c = chatter(session)
    if chatter_from_login:
        with c.lock:
            c.running = 1
    threading.Thread(target=run_chatter, args=(session, c), daemon=True).start()


def talk(channel):
    def handler(session, args):
        if not args:
            session.write("\n", "%s what?" % channel.capitalize(), "\n")
            session.prompt()
            return
        colour, _, verb = CHANNELS[channel]
        line = wire.paint("bold", colour, "You", "reset", colour, " %s, '%s'" % (verb, args),
                          "reset", "\n")
        c = chatter(session)
        with c.lock:
            if c.running is None:
                c.running = 1
            session.send(b"\n" + wire.tag("chdiv", channel) + line + wire.simple_tag("chudiv"))
            session.prompt()
    return handler


for _name in CHANNELS:
    registry.command(_name)(talk(_name))


@registry.command("chatter")
def chatter_command(session, args):
    c = chatter(session)
    word = args.lower()
    with c.lock:
        if word == "off":
            c.running = 0
        elif word == "on":
            c.running = 1
        elif word == "now":
            for channel in CHANNELS:
                for line in CHATTER:
                    if line[0] == channel:
                        send_message(session, *line)
                        break
            return
    session.write("\n", "Chatter is %s." % ("on" if c.running else "off"), "\n")
    session.prompt()
