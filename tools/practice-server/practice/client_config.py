"""Points a client's system configuration file at a server, and sets a
character's preferences, keeping every other setting in both files."""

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


def set_element(text, container, name, value):
    """The text with the one-line element <name>value</name> replaced, or
    added as the container's first child."""
    element = "<%s>%s</%s>" % (name, value, name)
    pattern = re.compile(r"<%s>[^<]*</%s>" % (name, name))
    if pattern.search(text):
        return pattern.sub(lambda _: element, text, count=1)
    return text.replace("<%s>" % container, "<%s>\n    %s" % (container, element), 1)


def set_preferences(home, name, preferences):
    """Writes the given preferences (element name -> number) into the
    character file HOME/.config/morvane/NAME.cfg, keeping its other settings,
    and makes NAME the character the client starts with. Returns the
    character file's path."""
    directory = os.path.join(home, CONFIG_DIR)
    os.makedirs(directory, exist_ok=True)
    path = os.path.join(directory, name + ".cfg")
    text = ""
    if os.path.exists(path):
        with open(path, encoding="latin-1") as f:
            text = f.read()
    if "<single_config>" not in text:
        text = "<single_config>\n    <name>%s</name>\n</single_config>\n" % name
    for key, value in preferences.items():
        text = set_element(text, "single_config", key, int(value))
    with open(path, "w", encoding="latin-1") as f:
        f.write(text)
    set_system_element(directory, "curr_config", name)
    return path


def set_system_element(directory, key, value):
    """Sets one element of the system file in DIRECTORY, keeping every other
    setting (a missing file starts from the template); returns its path."""
    path = os.path.join(directory, SYSTEM_CONFIG)
    old = ""
    if os.path.exists(path):
        with open(path, encoding="latin-1") as f:
            old = f.read()
    if "<system_config_list>" not in old:
        old = TEMPLATE % ("127.0.0.1", 23)
    with open(path, "w", encoding="latin-1") as f:
        f.write(set_element(old, "system_config_list", key, value))
    return path


def set_web_host(home, host):
    """Sets web_host (the sound pack's site, "127.0.0.1:PORT") in the system
    file under HOME, keeping every other setting; returns the file's path."""
    directory = os.path.join(home, CONFIG_DIR)
    os.makedirs(directory, exist_ok=True)
    return set_system_element(directory, "web_host", host)
