"""The practice world: a handful of rooms whose texts exercise the client's
display (colours, wrapping, tabs, high bytes, a literal ';', URLs)."""

from .wire import paint

# Long words and no newline: the client has to wrap this itself.
LONG_LINE = (
    "The gate's stones are carved with the names of every traveller who ever "
    "passed here, and there are so many of them that the letters run together "
    "into one grey pattern that climbs the arch, spills over the battlements "
    "and continues, smaller and smaller, along the road northward until the "
    "eye gives up following it somewhere near the horizon."
)


class Room:
    def __init__(self, key, title, text, exits):
        self.key = key
        self.title = title
        self.text = text  # bytes; "{port}" is replaced by the server's port
        self.exits = exits  # direction -> room key

    def description(self, port):
        return self.text.replace(b"{port}", str(port).encode("ascii"))


ROOMS = {}


def room(key, title, exits, *parts):
    ROOMS[key] = Room(key, title, paint(*parts), exits)


room("square", "Market Square",
     {"north": "gate", "east": "cafe", "south": "river", "up": "tower",
      "northeast": "garden"},
     "  Stalls crowd the square: ", "bold", "red", "ripe apples", "reset", ", ",
     "yellow", "brass lamps", "reset", ", ", "green", "herbs", "reset", " and ",
     "dim", "blue", "faded charts", "reset", ".\n",
     "  A notice board reads: news at http://127.0.0.1:{port}/news.html, the "
     "rules at www.example.com and the map at example.org/maps/square.html.\n",
     "  A ", "bold", "purple", "street magician", "reset",
     " juggles ", "cyan", "glass balls", "reset", " by the fountain.\n")

room("gate", "North Gate", {"south": "square", "northwest": "tower"},
     "  ", LONG_LINE, "\n",
     "  A toll list hangs by the guard house:\n",
     "\tItem\tToll\n", "\tcart\t3 copper\n", "\thorse\t1 copper\n")

room("cafe", "Caf\xe9 of the Blue Door", {"west": "square", "southwest": "river"},
     "  The ", "bold", "blue", "blue door", "reset", " of the caf\xe9 stands open. "
     "A slate says: ", "bold", "white", "open 9;17", "reset",
     ", na\xefve pastries half price after 16;00.\n")

room("river", "Riverside", {"north": "square", "northeast": "cafe", "down": "cellar"},
     "  The river runs ", "dim", "cyan", "slow and dark", "reset",
     " under the willows. A ", "yellow", "ferryman", "reset",
     " waits by a trapdoor in the jetty.\n")

room("tower", "Top of the Bell Tower", {"down": "square", "southeast": "gate"},
     "  The great bell hangs above you. Far below, the ", "red", "roofs", "reset",
     " of the town and the ", "green", "fields", "reset", " beyond.\n")

room("cellar", "Damp Cellar", {"up": "river"},
     "  Barrels, cobwebs and a ", "bold", "yellow", "single candle", "reset", ".\n")

room("garden", "Herb Garden", {"southwest": "square"},
     "  Rows of ", "green", "sage", "reset", ", ", "bold", "green", "mint", "reset",
     " and ", "purple", "lavender", "reset", " grow between gravel paths.\n")

START_ROOM = "square"

# Command words for walking; the short forms are the usual MUD ones.
DIRECTIONS = {
    "north": "north", "n": "north", "northeast": "northeast", "ne": "northeast",
    "east": "east", "e": "east", "southeast": "southeast", "se": "southeast",
    "south": "south", "s": "south", "southwest": "southwest", "sw": "southwest",
    "west": "west", "w": "west", "northwest": "northwest", "nw": "northwest",
    "up": "up", "u": "up", "down": "down", "d": "down",
}

# name -> password; any name also logs in with PRACTICE_PASSWORD.
CHARACTERS = {"Alda": "secret1", "Brom": "secret2"}
PRACTICE_PASSWORD = "practice"
