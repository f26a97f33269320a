"""Long-session traffic: `soak [seconds]` streams every kind of output the
world sends (rooms with their exits tags, login and identifier tags, the
echo switches, colour flashes, ping answers, bells, floods of coloured text)
as fast as a 20 ms client takes it, for a bounded time."""

import hashlib
import time

from .. import wire, world
from ..connection import log
from ..registry import registry
from .effects import flood_line

SOAK_DEFAULT = 60
SOAK_MAX = 4 * 3600
# Bytes per second the soak aims at: about a third of what the client can
# read per second (one 10000-byte read per 20 ms tick), so it keeps up.
SOAK_RATE = 150000
# Steps between the rarer events. An identifier tag makes the client save
# its settings, so it comes only every few seconds.
LOGIN_EVERY, UUID_EVERY, FLASH_EVERY = 25, 400, 10
SOAK_PAUSE = 0.004


def soak_step(session, step, room_keys):
    """One step's bytes: a room, some flood lines, and now and then a tag."""
    room = world.ROOMS[room_keys[step % len(room_keys)]]
    out = bytearray()
    out += wire.paint("\n", "bold", "cyan", room.title, "reset", "\n")
    out += room.description(session.port)
    out += wire.paint("green", "[Exits: " + " ".join(room.exits) + "]", "reset", "\n")
    out += wire.dirs_tag(room.exits, "on" if step % 7 else "off")
    for i in range(8):
        out += flood_line(step * 8 + i)
    if step % LOGIN_EVERY == 0:
        out += wire.ECHO_OFF + b"Password: " + wire.ECHO_ON + b"\n"
        out += wire.tag("login", session.name)
    if step % UUID_EVERY == 0:
        out += wire.tag("uuid", hashlib.md5(session.name.encode("ascii")).hexdigest())
    if step % FLASH_EVERY == 0:
        out += wire.tag("event", "colorflash 000000 ff0000 8 000000 8")
        out += wire.tag("event", "tvpong")
        out += b"\x07"
    out += wire.paint("\n", "bold", "green", "<100hp 80mv>", "reset", " ")
    return bytes(out)


@registry.command("soak")
def soak(session, args):
    seconds = SOAK_DEFAULT
    words = args.split()
    if words and words[0].isdigit():
        seconds = min(int(words[0]), SOAK_MAX)
    room_keys = sorted(world.ROOMS)
    started = time.monotonic()
    sent = 0
    step = 0
    while not session.done and time.monotonic() - started < seconds:
        data = soak_step(session, step, room_keys)
        # Cut at random points as the world does, with shorter pauses.
        if not session.conn.send(data, None, SOAK_PAUSE):
            session.done = 1
        sent += len(data)
        step += 1
        # Paced to SOAK_RATE: sleep off whatever time is ahead of it.
        ahead = sent / SOAK_RATE - (time.monotonic() - started)
        if ahead > 0:
            time.sleep(ahead)
    log("connection %d: soak sent %d bytes in %d steps" % (session.conn.number, sent, step))
    session.write("bold", "white", "Soak over: %d bytes in %d steps." % (sent, step), "reset", "\n")
    session.prompt()
