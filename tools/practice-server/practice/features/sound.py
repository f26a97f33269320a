"""Sound effects: "sound" tags on a step, a fight and a chat message, and a
bell whose version can be raised. Only while the web site runs
(--web-port), so that no client is sent to fetch from anywhere else."""

from .. import sound_site, wire
from ..registry import registry


def sound(session, name, extra=""):
    if not sound_site.running():
        return
    data = "%s %d" % (name, sound_site.version(name))
    session.send(wire.tag("sound", data + (" " + extra if extra else "")))


@registry.on_room
def step(session, room):
    sound(session, "step")


def with_clang(handler):
    def fight(session, args):
        sound(session, "sword")
        handler(session, args)
    return fight


# A fight of the status feature gets its clang; without one, a fight of its own.
if "fight" in registry.commands:
    for word in ("fight", "kill"):
        if word in registry.commands:
            registry.commands[word] = with_clang(registry.commands[word])
else:
    @registry.command("fight")
    def fight(session, args):
        session.write("\nYou swing at the training dummy. ", "bold", "red", "Clang!", "reset", "\n")
        sound(session, "sword")
        session.prompt()


@registry.command("chat")
def chat(session, args):
    session.write("\n", "bold", "cyan", "[chat] Brom: ", "reset", args or "Hello there!", "\n")
    sound(session, "chat")
    session.prompt()


@registry.command("ring")
def ring(session, args):
    """ring [name] [preload]: the bell, or any effect by name (also the
    refused "stereo" and "lowrate", the "slow" one and the missing "gone")."""
    words = args.split()
    name = words[0] if words and words[0].isalnum() else "bell"
    session.write("\nDing.\n")
    sound(session, name, "preload" if "preload" in words[1:] else "")
    session.prompt()


@registry.command("newbell")
def newbell(session, args):
    version = sound_site.raise_bell()
    session.write("\nThe bell is recast (version %d).\n" % version)
    sound(session, "bell")
    session.prompt()
