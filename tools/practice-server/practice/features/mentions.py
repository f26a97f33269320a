"""Someone speaks the player's name, so that highlights and notifications can
be tried offline: "mention" has another player say it at random (a tell,
a line in the room or a gossip) after a few seconds, time enough to put the
client's window in the background; "mention now" says it at once and
"mention SECONDS" waits that long (at most a minute).
"""

import random
import threading

from .. import wire
from ..registry import registry
from .channels import channel_message

DELAY_DEFAULT = (3.0, 8.0)
DELAY_MAX = 60.0
SPEAKERS = ("Kiri", "Borin", "Maelis", "Tavi")

TELLS = ("%s, are you around? I need a hand at the gate.",
         "Meet me by the old well, %s.",
         "%s! The wolves are back.")
ROOM = ("waves at %s.", "says, 'Good to see you, %s.'", "pokes %s in the ribs.")
GOSSIP = ("Has anyone seen %s today?", "%s owes me a drink.")


def mention_line(name, rng=random):
    """One message with the player's name in it, as bytes for the wire."""
    speaker = rng.choice(SPEAKERS)
    kind = rng.choice(("tell", "room", "gossip"))
    if kind == "tell":
        text = rng.choice(TELLS) % name
        return wire.paint("bold", "red", speaker, " tells you, '%s'" % text, "reset", "\n")
    if kind == "room":
        return wire.paint("cyan", "%s %s" % (speaker, rng.choice(ROOM) % name), "reset", "\n")
    return channel_message("gossip", speaker, rng.choice(GOSSIP) % name)


def say_mention(session):
    if session.done or session.conn.closed.is_set():
        return
    session.send(b"\n" + mention_line(session.name or "stranger"))
    session.prompt()


@registry.command("mention")
def mention(session, args):
    word = args.split()[0].lower() if args.split() else ""
    if word == "now":
        say_mention(session)
        return
    try:
        delay = min(max(float(word), 0.0), DELAY_MAX) if word else random.uniform(*DELAY_DEFAULT)
    except ValueError:
        session.write("\n", "Mention when? Try 'mention', 'mention now' or 'mention 5'.", "\n")
        session.prompt()
        return
    session.write("\n", "Someone will speak your name soon.", "\n")
    session.prompt()
    timer = threading.Timer(delay, say_mention, args=(session,))
    timer.daemon = True
    timer.start()
