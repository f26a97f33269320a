"""The button bars: function keys and hint buttons defined at the login, a
short tutorial that uses them, and the commands the buttons send (the
keypad's diagonal words and "out", the keys' f01..f08 aliases)."""

from .. import wire
from ..registry import registry
from .core import walk

# Function keys the world defines: key -> (caption, what the key does).
# Keys without an entry stay empty; their aliases are acknowledged by the
# generic function-key handler.
FKEYS = {
    1: ("Look around", "look"),
    2: ("Scan the exits", "scan"),
    3: ("Say hello to everyone", "say hello"),
    4: ("Help", "help"),
}

# Hint buttons at the login: number -> (caption, command). Buttons 1-3 and
# 5-6 form two blocks; the gap at 4 shows as a space in the column.
HINTS = {
    1: ("Look", "look"),
    2: ("Scan", "scan"),
    3: ("Tutorial", "tutorial"),
    5: ("Help", "help"),
    6: ("Quit", "quit"),
}

# The keypad's words for the diagonals.
KEYPAD_WORDS = {"nwest": "northwest", "neast": "northeast", "swest": "southwest",
                "seast": "southeast"}

TUTORIAL = [
    ("The buttons on the right are hint buttons: the game names them and "
     "says what they do. Click ", "Look", " to look around."),
    ("Below the output, the function keys F1 to F8 carry actions too: press ",
     "F1", " or click its button to look around."),
    ("The keypad above the hint buttons walks: lit buttons are the exits of "
     "this room. Try ", "N", " to walk north."),
    ("That is all. The tutorial button goes away; ", "Look", ", Scan, Help "
     "and Quit stay."),
]


def fkey_tags():
    return b"".join(wire.tag("bf%d" % n, caption) for n, (caption, _) in sorted(FKEYS.items()))


def hint_tag(number, caption, command=None):
    return wire.tag("b%d" % number, caption if command is None else caption + "\n" + command)


def hint_tags(hints):
    return b"".join(hint_tag(n, caption, command) for n, (caption, command) in sorted(hints.items()))


@registry.on_login
def define_buttons(session):
    session.tutorial_step = 0
    session.send(fkey_tags() + wire.simple_tag("bclear") + hint_tags(HINTS))


@registry.command("tutorial")
def tutorial(session, args):
    step = getattr(session, "tutorial_step", 0)
    before, word, after = TUTORIAL[min(step, len(TUTORIAL) - 1)]
    session.write("\n", "bold", "cyan", "Tutorial %d/%d: " % (step + 1, len(TUTORIAL)), "reset",
                  before, "bold", "yellow", word, "reset", after, "\n")
    session.tutorial_step = step + 1
    if session.tutorial_step < len(TUTORIAL):
        session.send(hint_tag(3, "Next step", "tutorial"))
    else:
        # A caption without a command empties the button.
        session.tutorial_step = 0
        session.send(hint_tag(3, "Tutorial"))
    session.prompt()


def make_keypad_walker(direction):
    return lambda session, args: walk(session, direction)


for keypad_word, keypad_direction in KEYPAD_WORDS.items():
    registry.command(keypad_word)(make_keypad_walker(keypad_direction))


@registry.command("out")
def leave(session, args):
    session.write("\nYou are not inside anything you could leave.\n")
    session.prompt()


@registry.pattern(r"f0[1-8]")
def defined_key(session, word, args):
    key = FKEYS.get(int(word[1:]))
    if key is None:
        session.write("\nYou pressed the function key ", "bold", "yellow", word, "reset", ".\n")
        session.prompt()
        return
    caption, command = key
    session.write("\n", "dim", "white", "(%s: %s)" % (word.upper().replace("F0", "F"), caption), "reset")
    registry.dispatch(session, command)
