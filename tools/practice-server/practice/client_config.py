"""Points a client's system configuration file at a server, keeping every
other setting in it."""

import os
import re

CONFIG_DIR = os.path.join(".config", "morvane")
SYSTEM_CONFIG = "morvane.cfg"
TEMPLATE = (
    '<?xml version="1.0" encoding="ISO-8859-1"?>\n'
    "\n"
    "<system_config_list>\n"
    "    <server_host>%s</server_host>\n"
    "    <server_port>%d</server_port>\n"
    "</system_config_list>\n"
)


def set_server(text, host, port):
    """The file's text with server_host and server_port replaced, or
    inserted as the list's first children; a fresh file for any text that
    holds no system_config_list."""
    if "<system_config_list>" not in text:
        return TEMPLATE % (host, port)
    for name, value in (("server_port", str(port)), ("server_host", host)):
        element = "<%s>%s</%s>" % (name, value, name)
        pattern = re.compile(r"<%s>[^<]*</%s>" % (name, name))
        if pattern.search(text):
            text = pattern.sub(lambda _: element, text, count=1)
        else:
            text = text.replace("<system_config_list>",
                                "<system_config_list>\n    " + element, 1)
    return text


def point_home_at(home, host, port):
    """Creates or updates HOME/.config/morvane/morvane.cfg; returns its path."""
    directory = os.path.join(home, CONFIG_DIR)
    os.makedirs(directory, exist_ok=True)
    path = os.path.join(directory, SYSTEM_CONFIG)
    old = ""
    if os.path.exists(path):
        with open(path, encoding="latin-1") as f:
            old = f.read()
    with open(path, "w", encoding="latin-1") as f:
        f.write(set_server(old, host, port))
    return path
