"""Display stress: the colour flash event and a fast flood of text."""

from .. import wire
from ..registry import registry
from ..wire import paint

FLOOD_DEFAULT = 2000
FLOOD_MAX = 200000
FLOOD_COLORS = ("red", "green", "yellow", "blue", "purple", "cyan", "white")


@registry.command("colorflash")
def colorflash(session, args):
    session.send(wire.tag("event", "colorflash 000000 ff0000 8 000000 8"))
    session.prompt()


def flood_line(i):
    """Exactly 80 visible columns."""
    color = FLOOD_COLORS[i % len(FLOOD_COLORS)]
    head = "flood %06d " % i
    body = ("abcdefghijklmnopqrstuvwxyz0123456789" * 3)[: 80 - len(head)]
    return paint("bold" if i % 2 else "normal", color, head, "reset", body, "\n")


@registry.command("flood")
def flood(session, args):
    count = FLOOD_DEFAULT
    if args.split() and args.split()[0].isdigit():
        count = min(int(args.split()[0]), FLOOD_MAX)
    batch = [b"\n"]  # the flood starts on a line of its own
    for i in range(count):
        batch.append(flood_line(i))
        if len(batch) == 500:
            session.send(b"".join(batch), splits=[])
            batch = []
    session.send(b"".join(batch), splits=[])
    session.write("bold", "white", "%d lines flooded." % count, "reset", "\n")
    session.prompt()
