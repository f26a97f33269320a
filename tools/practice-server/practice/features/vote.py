"""Voting links: "votemenu" tags sent at login, pointing at the practice
web site's voting pages. Only while the web site runs (--web-port), so
that no client is sent anywhere else.

    votes        sends the list again (entry 1 first, which clears the rest)
    votes bad    adds links the client must refuse to open: a local file
                 and a desktop handler
"""

from .. import sound_site, wire
from ..registry import registry

SITES = ("Practice Top 100", "Mud Connector Practice", "Practice Gaming Lists")
BAD_LINKS = ("file:///etc/hostname", "x-practice-handler:run")


def send_votes(session):
    if not sound_site.running():
        return
    for number, name in enumerate(SITES, 1):
        link = sound_site.url("/vote/%d" % number)
        session.send(wire.tag("votemenu%d" % number, "%s\n%s" % (name, link)))


@registry.on_login
def votes_at_login(session):
    send_votes(session)


@registry.command("votes")
def votes(session, args):
    if not sound_site.running():
        session.write("\nThere is no web site to vote on (start the server with --web-port).\n")
    else:
        send_votes(session)
        if args == "bad":
            for number, link in enumerate(BAD_LINKS, len(SITES) + 1):
                session.send(wire.tag("votemenu%d" % number, "Refused link %d\n%s" % (number, link)))
        session.write("\nThe voting links were sent.\n")
    session.prompt()
