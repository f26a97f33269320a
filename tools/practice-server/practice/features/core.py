"""Looking around, walking, talking and leaving."""

from .. import world
from ..registry import registry


@registry.command("look", "l")
def look(session, args):
    session.show_room()


def walk(session, direction):
    mover = getattr(session, "mover", None)
    if mover:  # another world walks its own way (features/wilds.py)
        mover(session, direction)
        return
    target = session.room.exits.get(direction)
    if not target:
        session.write("\nAlas, you cannot go that way.\n")
        session.prompt()
        return
    session.room = world.ROOMS[target]
    session.show_room()


def make_walker(direction):
    return lambda session, args: walk(session, direction)


for word, direction in world.DIRECTIONS.items():
    registry.command(word)(make_walker(direction))


@registry.command("scan")
def scan(session, args):
    for direction, key in session.room.exits.items():
        session.write("\n%-10s - " % direction, "cyan", world.ROOMS[key].title, "reset")
    session.write("\n")
    session.prompt()


@registry.command("say")
def say(session, args):
    if not args:
        session.write("\nSay what?\n")
    else:
        session.write("\nYou say '", "bold", "white", args, "reset", "'\n")
    session.prompt()


@registry.command("quit")
def quit_game(session, args):
    # "quit -check": the client asks before it closes; nothing ends here.
    if args == "-check":
        session.write("\nReady to leave? Type ", "bold", "yellow", "recall", "reset",
                      " and then ", "bold", "yellow", "quit", "reset", ".\n")
        session.prompt()
        return
    session.quit("\nGoodbye, %s. Come back soon!\n" % session.name)


@registry.command("recall")
def recall(session, args):
    session.write("\nYou pray, and a warm light carries you home.\n")
    session.room = world.ROOMS[world.START_ROOM]
    session.show_room()


@registry.command("help")
def help_list(session, args):
    if args.lower() == "me":  # the client's "More Commands" item
        session.write("\n", "bold", "white", "More help:", "reset",
                      " try ", "bold", "yellow", "tour", "reset",
                      " for a tour of the client's panels.\n")
    else:
        session.write("\n", "bold", "white", "Commands:", "reset", " ",
                      " ".join(sorted(w for w in registry.commands if len(w) > 2)), "\n")
    session.prompt()
