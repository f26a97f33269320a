"""The character's condition for the client's status panels: health, mana
and movement that regenerate ("rest" speeds it up), a fight with "enemyhp",
"combat" and "ncombat", experience towards the next level, a group of three
(one of each member kind), a game clock that sends "skystate" through the
day, and status icons switched by commands.

A ticker thread per player moves the world on every TICK_SECONDS: one
regeneration step, one fight round and CLOCK_STEP game minutes. "freeze"
stops it (tests take pictures of known values), "unfreeze" starts it again.
"""

import threading

from .. import wire
from ..registry import registry

TICK_SECONDS = 2.0
CLOCK_STEP = 10           # game minutes per tick
MINUTES_PER_DAY = 1440
START_MINUTE = 8 * 60     # the player arrives in the morning
LEVEL = 1000              # experience values are tenths of a percent

# Icons in the order of the "icons" tag.
ICON_NOT_WIELDING, ICON_ASLEEP, ICON_BURNING, ICON_SHOCKING, ICON_SICKENING = range(5)
SPELLS = {"burning": ICON_BURNING, "shocking": ICON_SHOCKING, "sickening": ICON_SICKENING}

# (name as the group tag writes it, hp, max hp, mana, max mana, move, max move)
GROUP = [
    ("Aldric the Bold", 180, 240, 60, 120, 90, 110),
    (".Kiri.", 35, 50, 0, 0, 40, 60),        # a follower: no mana bar
    ("-Wolf-", 70, 90, 0, 0, 100, 100),      # a pet, below the separator
]


class Condition:
    """One player's numbers, guarded by a lock: the ticker and the command
    handlers both change them."""

    def __init__(self):
        self.lock = threading.Lock()
        self.hp, self.max_hp = 320, 350
        self.mana, self.max_mana = 140, 200
        self.move, self.max_move = 95, 110
        self.resting = 0
        self.icons = [1, 0, 0, 0, 0]      # arrives unarmed
        self.exp = 420
        self.enemy = None                 # [name, percent] while fighting
        self.minute = START_MINUTE
        self.clock_running = 1
        self.frozen = 0
        self.stopped = threading.Event()

    def hp_payload(self):
        return "%d %d %d %d %d %d" % (self.hp, self.max_hp, self.mana, self.max_mana,
                                      self.move, self.max_move)

    def xpp_payload(self):
        # The current level, and a faint second segment: the gain of this session.
        return "%d %d" % (min(self.exp, LEVEL), max(0, min(self.exp, LEVEL) - 420))

    def icons_payload(self):
        return "".join("1" if shown else "0" for shown in self.icons)

    def sky_payload(self):
        hour, minute = divmod(self.minute, 60)
        suffix = "am" if hour < 12 else "pm"
        shown = hour % 12 or 12
        overcast = 1 if 15 * 60 <= self.minute < 17 * 60 else 0
        return "11%d %d %d %d:%02d %s" % (overcast, self.minute // 60, self.minute, shown, minute, suffix)


def condition(session):
    c = getattr(session, "condition", None)
    if c is None:
        c = session.condition = Condition()
    return c


def send_vitals(session, c):
    session.send(wire.tag("hp", c.hp_payload()))


def send_everything(session, c):
    session.send(wire.tag("hp", c.hp_payload()) + wire.tag("xpp", c.xpp_payload()) +
                 wire.tag("icons", c.icons_payload()) + wire.tag("skystate", c.sky_payload()) +
                 wire.tag("group", group_payload()))


def group_payload():
    return "\n".join("%d %d %d %d %d %d %s" % (hp, mhp, mana, mmana, move, mmove, name)
                     for name, hp, mhp, mana, mmana, move, mmove in GROUP)


def regenerate(c):
    step = 3 if c.resting else 1
    for value, maximum in (("hp", "max_hp"), ("mana", "max_mana"), ("move", "max_move")):
        top = getattr(c, maximum)
        setattr(c, value, min(top, getattr(c, value) + step * max(1, top // 50)))


def fight_round(session, c):
    """The wolf loses a fifth of its health a round and bites back."""
    name, percent = c.enemy
    percent = max(0, percent - 20)
    c.hp = max(1, c.hp - 12)
    if percent == 0:
        c.enemy = None
        c.exp = min(LEVEL, c.exp + 150)
        session.send(wire.tag("enemyhp", "0 " + name) + wire.simple_tag("ncombat") +
                     wire.tag("xpp", c.xpp_payload()))
        session.write("\n", "bold", "green", "You have slain %s!" % name, "reset", "\n")
        session.prompt()
        return
    c.enemy = [name, percent]
    session.send(wire.tag("enemyhp", "%d %s" % (percent, name)))


def tick(session, c):
    with c.lock:
        if c.frozen:
            return
        if c.enemy:
            fight_round(session, c)
        else:
            regenerate(c)
        send_vitals(session, c)
        if c.clock_running:
            c.minute = (c.minute + CLOCK_STEP) % MINUTES_PER_DAY
            session.send(wire.tag("skystate", c.sky_payload()))


def run_ticker(session, c):
    while not c.stopped.wait(TICK_SECONDS):
        if session.done or session.conn.closed.is_set():
            return
        tick(session, c)


@registry.on_login
def start(session):
    c = condition(session)
    with c.lock:
        send_everything(session, c)
    threading.Thread(target=run_ticker, args=(session, c), daemon=True).start()


def answer(session, *parts):
    session.write("\n", *parts)
    session.write("\n")
    session.prompt()


@registry.command("rest")
def rest(session, args):
    c = condition(session)
    with c.lock:
        c.resting = 1
    answer(session, "You sit down and rest your tired bones.")


@registry.command("stand")
def stand(session, args):
    c = condition(session)
    with c.lock:
        c.resting = 0
        c.icons[ICON_ASLEEP] = 0
        session.send(wire.tag("icons", c.icons_payload()))
    answer(session, "You stand up.")


@registry.command("sleep")
def sleep(session, args):
    c = condition(session)
    with c.lock:
        c.resting = 1
        c.icons[ICON_ASLEEP] = 1
        session.send(wire.tag("icons", c.icons_payload()))
    answer(session, "You go to sleep.")


@registry.command("wake")
def wake(session, args):
    c = condition(session)
    with c.lock:
        c.icons[ICON_ASLEEP] = 0
        session.send(wire.tag("icons", c.icons_payload()))
    answer(session, "You awaken and sit up.")


@registry.command("wield")
def wield(session, args):
    c = condition(session)
    with c.lock:
        c.icons[ICON_NOT_WIELDING] = 0
        session.send(wire.tag("icons", c.icons_payload()))
    answer(session, "You wield a short sword.")


@registry.command("remove")
def remove(session, args):
    c = condition(session)
    with c.lock:
        c.icons[ICON_NOT_WIELDING] = 1
        session.send(wire.tag("icons", c.icons_payload()))
    answer(session, "You stop using a short sword.")


@registry.command("cast")
def cast(session, args):
    """cast burning|shocking|sickening: a touch spell on your hands until the
    next fight ends; "cast none" lets them go."""
    c = condition(session)
    word = args.split()[0].strip("'").lower() if args.split() else ""
    with c.lock:
        if word in SPELLS:
            c.icons[SPELLS[word]] = 1
        elif word == "none":
            for icon in SPELLS.values():
                c.icons[icon] = 0
        session.send(wire.tag("icons", c.icons_payload()))
    answer(session, "Your hands tingle." if word in SPELLS or word == "none" else
           "Cast burning, shocking, sickening or none.")


@registry.command("kill", "fight")
def kill(session, args):
    c = condition(session)
    name = args or "a grey wolf"
    with c.lock:
        c.enemy = [name, 100]
        session.send(wire.simple_tag("combat") + wire.tag("enemyhp", "100 " + name))
    answer(session, "bold", "red", "You attack %s!" % name, "reset")


@registry.command("flee")
def flee(session, args):
    c = condition(session)
    with c.lock:
        c.enemy = None
        session.send(wire.simple_tag("ncombat"))
    answer(session, "You flee head over heels.")


@registry.command("train")
def train(session, args):
    """Experience rises by a quarter level; at the top it stays full."""
    c = condition(session)
    with c.lock:
        c.exp = min(LEVEL, c.exp + 250)
        session.send(wire.tag("xpp", c.xpp_payload()))
    answer(session, "You practise your swordplay.")


@registry.command("timewarp")
def timewarp(session, args):
    """timewarp [noon|midnight|dawn|dusk|HH:MM]: sets the game clock, or
    moves it two hours on."""
    c = condition(session)
    named = {"noon": 720, "midnight": 0, "dawn": 400, "dusk": 1160}
    word = args.split()[0].lower() if args.split() else ""
    with c.lock:
        if word in named:
            c.minute = named[word]
        elif ":" in word and word.replace(":", "").isdigit():
            hour, minute = word.split(":", 1)
            c.minute = (int(hour) * 60 + int(minute or 0)) % MINUTES_PER_DAY
        else:
            c.minute = (c.minute + 120) % MINUTES_PER_DAY
        session.send(wire.tag("skystate", c.sky_payload()))
    answer(session, "Time flies.")


@registry.command("freeze")
def freeze(session, args):
    c = condition(session)
    with c.lock:
        c.frozen = 1
    answer(session, "The world holds its breath.")


@registry.command("unfreeze")
def unfreeze(session, args):
    c = condition(session)
    with c.lock:
        c.frozen = 0
    answer(session, "The world moves on.")


@registry.command("setvitals")
def setvitals(session, args):
    """setvitals hp maxhp mana maxmana move maxmove: exact numbers, for tests."""
    c = condition(session)
    numbers = [int(w) for w in args.split() if w.lstrip("-").isdigit()]
    with c.lock:
        if len(numbers) == 6:
            c.hp, c.max_hp, c.mana, c.max_mana, c.move, c.max_move = numbers
        send_vitals(session, c)
    answer(session, "Your condition changes.")


@registry.command("score")
def score(session, args):
    c = condition(session)
    with c.lock:
        text = "You have %d(%d) hit, %d(%d) mana and %d(%d) movement points." % (
            c.hp, c.max_hp, c.mana, c.max_mana, c.move, c.max_move)
        send_everything(session, c)
    answer(session, "bold", "white", text, "reset")
