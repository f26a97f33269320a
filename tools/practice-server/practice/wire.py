"""Bytes on the wire: telnet, colours, tags, and the record's escaping."""

IAC, DONT, DO, WONT, WILL = 255, 254, 253, 252, 251
TELNET_ECHO = 1
ESC = b"\x1b"

ECHO_OFF = bytes((IAC, DONT, TELNET_ECHO))
ECHO_ON = bytes((IAC, DO, TELNET_ECHO))

# The client's colour dialect: one parameter per sequence, read as hex digits.
COLOR_CODES = {
    "reset": b"0", "bold": b"1", "dim": b"2", "normal": b"22",
    "red": b"31", "green": b"32", "yellow": b"33", "blue": b"34",
    "purple": b"35", "cyan": b"36", "white": b"37",
}

# Exit bits of the "dirs" mask, in the client's order.
EXIT_BITS = {
    "north": 1, "northeast": 2, "east": 4, "southeast": 8, "south": 16,
    "southwest": 32, "west": 64, "northwest": 128, "up": 256, "down": 512,
}


def to_bytes(text):
    """Latin-1 keeps every code point below 256 as one byte (0xE9 stays 0xE9)."""
    if isinstance(text, bytes):
        return text
    return text.encode("latin-1")


def sgr(name):
    """One colour sequence, e.g. sgr("bold") -> ESC [ 1 m."""
    return ESC + b"[" + COLOR_CODES[name] + b"m"


def paint(*parts):
    """Joins text and colour names: paint("bold", "red", "Danger", "reset").

    A part that names a colour becomes its sequence; anything else is
    display text, with ';' doubled. Text that happens to be a colour name
    can be passed as bytes.
    """
    out = bytearray()
    for part in parts:
        if isinstance(part, str) and part in COLOR_CODES:
            out += sgr(part)
        else:
            out += escape_text(part)
    return bytes(out)


def escape_text(text):
    """A literal ';' in display text goes out doubled."""
    return to_bytes(text).replace(b";", b";;")


def tag(name, data=""):
    """A tag with data; the data cannot hold a ';'."""
    payload = to_bytes(data)
    if b";" in payload:
        raise ValueError("tag data cannot contain ';'")
    return b";s" + to_bytes(name) + b";" + payload + b";e" + to_bytes(name) + b";"


def simple_tag(name):
    return b";t" + to_bytes(name) + b";"


def exit_mask(exits):
    mask = 0
    for direction in exits:
        mask |= EXIT_BITS[direction]
    return mask


def encode_exit_mask(mask):
    """Ten bits as two letters, five bits each: 74 -> "CK"."""
    return chr(ord("A") + ((mask >> 5) & 31)) + chr(ord("A") + (mask & 31))


def dirs_tag(exits, state="on"):
    return tag("dirs", state + " " + encode_exit_mask(exit_mask(exits)))


def escape_record(raw):
    """A client line as one printable line: '\\' doubled, other bytes
    outside 0x20..0x7E as \\xHH, so the record never holds a raw newline."""
    out = []
    for b in raw:
        if b == 0x5C:
            out.append("\\\\")
        elif 0x20 <= b <= 0x7E:
            out.append(chr(b))
        else:
            out.append("\\x%02x" % b)
    return "".join(out)


def parse_hex(text):
    """ "ff fb 01" or "fffb01" -> bytes."""
    return bytes.fromhex("".join(text.split()))
