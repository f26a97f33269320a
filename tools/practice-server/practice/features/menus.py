"""What the client's menus ask of the server: the server version, the
update check, and a short tutorial that points at the panels with "config"
commands."""

from .. import wire
from ..registry import registry

SERVER_VERSION = "Morvane practice server 1.0"

# One step of the tour: a "config" payload and what the server says about it.
TUTORIAL = (
    ("automap flash", "This is your automap: it shows the rooms around you."),
    ("hint_buttons flash", "The hint buttons on the right send common commands."),
    ("status_bar flash", "Your health, mana and movement are shown in these bars."),
    ("input_window flash", "Type your commands here."),
    ("main_window flash", "The game's text appears in the main window."),
    ("exp_bar enable", "The experience bar is switched on for you."),
)


@registry.command("version")
def version(session, args):
    session.write("\n", "bold", "white", "Server version: ", "reset", SERVER_VERSION, "\n")
    session.prompt()


@registry.command("update")
def update(session, args):
    session.write("\n", "bold", "green", "Your client is up to date.", "reset", "\n")
    session.prompt()


@registry.command("tour")
def tour(session, args):
    session.write("\n", "bold", "yellow", "A short tour of your client:", "reset", "\n")
    for payload, text in TUTORIAL:
        session.send(wire.tag("config", payload))
        session.write("  ", text, "\n")
    session.prompt()


@registry.command("configtag")
def config_tag(session, args):
    """Sends one "config" tag with the rest of the line (for tests)."""
    session.send(wire.tag("config", args.replace(";", "")))
    session.prompt()
