"""The table that feature modules fill: command handlers and hooks.

A feature module (practice/features/<name>.py) registers what it needs:

    from ..registry import registry

    @registry.command("look", "l")
    def look(session, args): ...

    @registry.pattern(r"s?f\\d\\d")            # whole command word
    def fkey(session, word, args): ...

    @registry.on_login
    def greet(session): ...                    # after the login tags

    @registry.on_room
    def room_extras(session, room): ...        # after a room is shown

    @registry.on_logout
    def gone(session): ...                     # the logged-in player left

and is listed in practice/features/__init__.py.
"""

import re


class Registry:
    def __init__(self):
        self.commands = {}
        self.patterns = []
        self.login_hooks = []
        self.room_hooks = []
        self.logout_hooks = []

    def command(self, *names):
        def add(handler):
            for name in names:
                if name in self.commands:
                    raise ValueError("command %r registered twice" % name)
                self.commands[name] = handler
            return handler
        return add

    def pattern(self, regex):
        compiled = re.compile(regex)

        def add(handler):
            self.patterns.append((compiled, handler))
            return handler
        return add

    def on_login(self, hook):
        self.login_hooks.append(hook)
        return hook

    def on_logout(self, hook):
        self.logout_hooks.append(hook)
        return hook

    def on_room(self, hook):
        self.room_hooks.append(hook)
        return hook

    def dispatch(self, session, line):
        """Runs the handler of the line's first word; returns 0 when none
        matches (the caller answers "Huh?")."""
        word, _, args = line.strip().partition(" ")
        word = word.lower()
        handler = self.commands.get(word)
        if handler:
            handler(session, args.strip())
            return 1
        for compiled, handler in self.patterns:
            if compiled.fullmatch(word):
                handler(session, word, args.strip())
                return 1
        return 0


registry = Registry()
