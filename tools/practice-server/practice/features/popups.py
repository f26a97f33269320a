"""Server-defined popup windows: inventory, score and a who-list in the
popup bar, a legend in the "Windows" menu only. The client opens one with
"tvlwindow open NAME" and then sends its refresh command; the answer is the
window's whole text between a divert and an undivert. An open window is
sent again whenever its content changes ("get"/"drop" change the inventory
and the score; a login or logout anywhere changes the who-list)."""

import threading

from .. import wire
from ..registry import registry
from .status import condition

# name -> (title, columns, rows, refresh command, options)
POPUPS = {
    "inv": ("Inventory", 36, 12, "inventory", ""),
    "score": ("Score", 44, 8, "scoresheet", "nowrap"),
    "who": ("Who is online", 30, 10, "who", "noscroll"),
    "legend": ("Map legend", 40, 8, "legend", "menuonly"),
}
# In creation order: the client's Control 1 opens the newest bar popup.
CREATION_ORDER = ["legend", "who", "score", "inv"]

START_ITEMS = ["a wooden practice sword", "a loaf of bread", "a brass lantern"]
# What "get" finds lying around when no item is named.
FOUND_ITEM = "a smooth pebble"
# Other "players" the who-list always shows.
REGULARS = ["Aldric (warrior)", "Brynn (healer)", "Corvo (thief)"]
LEGEND = [
    "[ ] a room you have seen",
    "[*] where you stand",
    " |  a passage north or south",
    " -  a passage east or west",
    "Control 1..9 opens the popups.",
]

sessions_lock = threading.Lock()
sessions = []  # everyone logged in, for the who-list


def popup_state(session):
    if not hasattr(session, "popups_open"):
        session.popups_open = set()
        session.inventory = list(START_ITEMS)
    return session


def definition(name):
    title, cols, rows, refresh, options = POPUPS[name]
    return wire.tag("window_create", "%s\n%s\n%d %d\n%s\n%s" % (name, title, cols, rows, refresh, options))


def inventory_lines(session):
    lines = ["You are carrying:"]
    lines += ["  " + item for item in session.inventory]
    if not session.inventory:
        lines.append("  nothing at all")
    return lines


def score_lines(session):
    c = condition(session)
    with c.lock:
        vitals = "Hit %d/%d  Mana %d/%d  Move %d/%d" % (c.hp, c.max_hp, c.mana, c.max_mana,
                                                       c.move, c.max_move)
        exp = c.exp
    return ["Name: " + session.name, vitals, "Experience: %d" % exp,
            "Items carried: %d" % len(session.inventory)]


def who_lines(session):
    with sessions_lock:
        names = sorted(s.name for s in sessions)
    return ["Players online:"] + ["  " + n for n in names] + ["  " + r for r in REGULARS]


CONTENT = {"inv": inventory_lines, "score": score_lines, "who": who_lines,
           "legend": lambda session: LEGEND}


def framed(session, name):
    """The window's whole text between divert and undivert."""
    text = "\n".join(CONTENT[name](session)) + "\n"
    return (wire.tag("divert", name) + wire.paint("bold", "yellow", POPUPS[name][0], "reset", "\n")
            + wire.paint(text) + wire.simple_tag("undivert"))


def refresh(session, name):
    """Sends the window again if the client has it open."""
    if name in popup_state(session).popups_open:
        session.send(framed(session, name))


def answer_refresh(session, name):
    """The refresh command: the popup's text, or plain text when it is closed."""
    state = popup_state(session)
    if name in state.popups_open:
        session.send(framed(session, name))
    else:
        session.write("\n" + "\n".join(CONTENT[name](session)) + "\n")
        session.prompt()


@registry.on_login
def define_popups(session):
    popup_state(session)
    session.send(b"".join(definition(n) for n in CREATION_ORDER))
    with sessions_lock:
        sessions.append(session)
        others = [s for s in sessions if s is not session]
    for other in others:
        refresh(other, "who")


@registry.on_logout
def leave(session):
    with sessions_lock:
        if session not in sessions:
            return
        sessions.remove(session)
        others = list(sessions)
    for other in others:
        refresh(other, "who")


@registry.command("tvlwindow")
def tvlwindow(session, args):
    """The client's open and close lines; nothing is written back."""
    verb, _, name = args.partition(" ")
    state = popup_state(session)
    if name not in POPUPS:
        return
    if verb == "open":
        state.popups_open.add(name)
    elif verb == "close":
        state.popups_open.discard(name)


def make_refresher(name):
    return lambda session, args: answer_refresh(session, name)


for popup, (_, _, _, command, _) in POPUPS.items():
    registry.command(command)(make_refresher(popup))


@registry.command("get")
def get_item(session, args):
    state = popup_state(session)
    item = args.strip() or FOUND_ITEM
    state.inventory.append(item)
    session.write("\nYou pick up " + item + ".\n")
    refresh(session, "inv")
    refresh(session, "score")
    session.prompt()


@registry.command("drop")
def drop_item(session, args):
    state = popup_state(session)
    wanted = args.strip()
    match = next((i for i in state.inventory if wanted and wanted in i), None)
    if match is None:
        session.write("\nYou do not carry that.\n")
    else:
        state.inventory.remove(match)
        session.write("\nYou drop " + match + ".\n")
        refresh(session, "inv")
        refresh(session, "score")
    session.prompt()
