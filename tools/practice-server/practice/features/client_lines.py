"""Lines the client composes itself: ping, settings report, function keys."""

from .. import wire
from ..connection import log
from ..registry import registry


@registry.command("tvping")
def ping(session, args):
    session.send(wire.tag("event", "tvpong"))


@registry.command("tvlstatus")
def settings_report(session, args):
    # Only recorded (the record holds the whole line); no answer.
    log("connection %d: settings report" % session.conn.number)


# f01..f12 with an optional prefix: s (Shift) or c (Control/Meta).
@registry.pattern(r"[sc]?f(0[1-9]|1[0-2])")
def function_key(session, word, args):
    session.write("\nYou pressed the function key ", "bold", "yellow", word, "reset", ".\n")
    session.prompt()
