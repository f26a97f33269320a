"""Feature modules fill the command table when they are imported; list a
new module here to switch it on."""

# sound comes after status: it adds its clang to status's fight.
from . import core, buttons, client_lines, effects, menus, soak, status, sound, vote, wilds, channels, popups, mentions  # noqa: F401
