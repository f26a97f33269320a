"""Feature modules fill the command table when they are imported; list a
new module here to switch it on."""

from . import core, buttons, client_lines, effects, soak, status, wilds  # noqa: F401
