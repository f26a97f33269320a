"""The wilds: a grid of rooms that the automap shows. "wilds" enters them,
"town" leaves; walking there sends a "map" tag with every move, a
"walkfail" tag against a wall, and "run n5e3" walks several rooms at once
so that the client queues the maps."""

import re

from .. import mapworld, wire
from ..registry import registry

SHORT = {"n": "north", "e": "east", "s": "south", "w": "west",
         "ne": "northeast", "se": "southeast", "sw": "southwest", "nw": "northwest"}
RUN_STEP = re.compile(r"(\d*)(ne|nw|se|sw|n|e|s|w)")
RUN_MAX = 40


def show(session, letter="X", transition=""):
    world = mapworld.WORLD
    pos = session.grid_pos
    session.send(mapworld.map_tag(pos, letter, transition))
    session.send(wire.tag("areaname", world.name(pos)))
    session.write("\n", "bold", "cyan", world.name(pos), "reset", "\n")
    exits = world.exits(pos)
    session.write("green", "[Exits: " + " ".join(exits) + "]", "reset", "\n")
    session.send(wire.dirs_tag(exits))


def step(session, direction):
    """One move; False when it was blocked."""
    world = mapworld.WORLD
    if direction in ("up", "down"):
        if direction in world.exits(session.grid_pos):
            session.write("\nThe stairs lead nowhere yet.\n")
        else:
            session.write("\nAlas, you cannot go that way.\n")
        return False
    number = mapworld.MOVES[direction][0]
    to = world.can_move(session.grid_pos, direction)
    if not to:
        session.send(wire.tag("walkfail", str(number)))
        session.write("\nAlas, you cannot go that way.\n")
        return False
    session.grid_pos = to
    show(session, chr(ord("A") + number))
    return True


def grid_walk(session, direction):
    step(session, direction)
    session.prompt()


@registry.command("wilds")
def enter_wilds(session, args):
    session.grid_pos = mapworld.START
    session.mover = grid_walk
    show(session, "X", "A")
    session.prompt()


@registry.command("town")
def leave_wilds(session, args):
    session.mover = None
    session.send(mapworld.wire.tag("map", "X"))
    session.send(wire.tag("areaname", ""))
    session.show_room()


@registry.command("run")
def run(session, args):
    if getattr(session, "mover", None) is not grid_walk:
        session.write("\nYou can only run in the wilds.\n")
        session.prompt()
        return
    moves = []
    for count, word in RUN_STEP.findall(args.lower()):
        moves += [SHORT[word]] * min(int(count or 1), RUN_MAX)
    for direction in moves[:RUN_MAX]:
        if not step(session, direction):
            break
    session.prompt()
