"""The wilds: rooms on a square grid, sent to the client as "map" tags.

A map text is the 23 x 23 grid around the player: odd columns and rows are
rooms, even ones the boundaries and corners between them. It goes out as
the move's direction letter, five sections of lines and an optional
transition character (see map_text)."""

from . import wire

# One character per room; a space is no room. Row 0 is the north edge.
# Letters: terrain. '=' a wide road, ':' a path (on grass), '*' the shrine.
LAYOUT = [
    "  FFFFff  mm ",
    " FFfff:ggmmm ",
    "  ffg:ggg=hm ",
    "wwWgg:==*==h ",
    "wwWg==gg=gghh",
    " wWgg=ggbbb= ",
    "  Wssg=gbib= ",
    "   sss=ggg   ",
]

# Terrain numbers the client colours.
TERRAIN = {
    "F": 6,    # deep forest
    "f": 5,    # forest
    "g": 4,    # grass
    "m": 10,   # mountain
    "h": 11,   # hills
    "w": 18,   # deep water
    "W": 19,   # shallows
    "s": 9,    # sand
    "=": 2,    # road
    ":": 3,    # meadow path
    "*": 1,    # the shrine's paving
    "b": 26,   # village houses
    "i": 28,   # the inn
}

NAMES = {
    "F": "Deep Forest", "f": "Forest Edge", "g": "Rolling Grassland", "m": "Grey Peaks",
    "h": "Windy Hills", "w": "Dark Lake", "W": "Shallow Water", "s": "Sandy Shore",
    "=": "King's Road", ":": "Meadow Path", "*": "Shrine of the Crossing",
    "b": "Village of Harrow", "i": "The Sleeping Dog Inn",
}

ROAD, PATH, STAR, UP, DOWN = 2, 4, 1, 8, 16
OPEN, GREEN_DOOR, RED_DOOR, WALL = 0, 2, 3, 4

# (x, y) pairs of rooms whose shared boundary is a wall or a door.
WALLS = {((9, 5), (9, 6)), ((10, 5), (10, 6)), ((2, 4), (3, 4)), ((10, 1), (10, 2))}
GREEN_DOORS = {((9, 6), (9, 5))}
RED_DOORS = {((9, 6), (10, 6))}
# Diagonal moves between rooms (upper room first).
DIAGONALS = {((6, 1), (5, 2)), ((4, 5), (3, 6)), ((11, 3), (12, 4)), ((7, 0), (8, 1))}
# Stairs: rooms with a way up or down.
STAIRS_UP = {(10, 0)}
STAIRS_DOWN = {(9, 6)}
START = (7, 4)

# Direction name -> (number of the map text's letter and "walkfail", dx, dy).
MOVES = {
    "north": (0, 0, -1), "east": (1, 1, 0), "south": (2, 0, 1), "west": (3, -1, 0),
    "northeast": (4, 1, -1), "southeast": (5, 1, 1), "southwest": (6, -1, 1),
    "northwest": (7, -1, -1),
}

GRID = 23


def key(a, b):
    return (a, b) if a <= b else (b, a)


class World:
    def __init__(self):
        self.rooms = {}
        for y, line in enumerate(LAYOUT):
            for x, c in enumerate(line):
                if c != " ":
                    self.rooms[(x, y)] = c
        # Room numbers stay printable ('A'..'~'); they only seed textures.
        order = sorted(self.rooms, key=lambda p: (p[1], p[0]))
        self.ids = {pos: i % 62 + 1 for i, pos in enumerate(order)}
        self.walls = {key(*w) for w in WALLS}
        self.doors = {key(*d): GREEN_DOOR for d in GREEN_DOORS}
        self.doors.update({key(*d): RED_DOOR for d in RED_DOORS})
        self.diagonals = {key(*d) for d in DIAGONALS}

    def flags(self, pos):
        c = self.rooms[pos]
        f = ROAD if c in "=*bi" else PATH if c == ":" else 0
        if c == "*":
            f |= STAR
        if pos in STAIRS_UP:
            f |= UP
        if pos in STAIRS_DOWN:
            f |= DOWN
        return f

    def name(self, pos):
        return NAMES[self.rooms[pos]]

    def boundary(self, a, b):
        """Connection between two places side by side."""
        if a not in self.rooms or b not in self.rooms:
            return OPEN if a not in self.rooms and b not in self.rooms else WALL
        pair = key(a, b)
        if pair in self.walls:
            return WALL
        return self.doors.get(pair, OPEN)

    def can_move(self, pos, direction):
        _, dx, dy = MOVES[direction]
        to = (pos[0] + dx, pos[1] + dy)
        if to not in self.rooms:
            return None
        if dx and dy:
            return to if key(pos, to) in self.diagonals else None
        return to if self.boundary(pos, to) in (OPEN, GREEN_DOOR, RED_DOOR) else None

    def exits(self, pos):
        found = [d for d in MOVES if self.can_move(pos, d)]
        if pos in STAIRS_UP:
            found.append("up")
        if pos in STAIRS_DOWN:
            found.append("down")
        return found

    def diagonal(self, ul, lr):
        """A corner's value for the diagonal between two rooms: open only
        where a diagonal move exists."""
        return OPEN if key(ul, lr) in self.diagonals else WALL

    def map_text(self, pos, letter="X", transition=""):
        """The map around pos, in the client's encoding."""
        def place(gx, gy):
            # Grid cell (gx, gy) of a room -> world position.
            return (pos[0] + (gx - 11) // 2, pos[1] + (gy - 11) // 2)

        def ch(v):
            return chr(64 + v)

        lines = []
        for gy in range(0, GRID, 2):  # boundaries between a room above and below
            lines.append("".join(ch(self.boundary(place(gx, gy - 1), place(gx, gy + 1)))
                                 for gx in range(1, GRID, 2)))
        for gy in range(1, GRID, 2):  # boundaries between a room left and right
            lines.append("".join(ch(self.boundary(place(gx - 1, gy), place(gx + 1, gy)))
                                 for gx in range(0, GRID, 2)))
        for shift in (0, 1):  # corners: upper-left to lower-right, then the other
            for gy in range(0, GRID, 2):
                row = ""
                for gx in range(0, GRID, 2):
                    ul, ur = place(gx - 1, gy - 1), place(gx + 1, gy - 1)
                    ll, lr = place(gx - 1, gy + 1), place(gx + 1, gy + 1)
                    row += ch(self.diagonal(ul, lr) if shift == 0 else self.diagonal(ur, ll))
                lines.append(row)
        for gy in range(1, GRID, 2):
            row = ""
            for gx in range(1, GRID, 2):
                p = place(gx, gy)
                if p in self.rooms:
                    row += ch(TERRAIN[self.rooms[p]]) + ch(self.flags(p)) + ch(self.ids[p]) + ch(0)
                else:
                    row += ch(0) * 4
            lines.append(row)
        return letter + "\n".join(lines) + "\n" + transition


WORLD = World()


def map_tag(pos, letter="X", transition=""):
    return wire.tag("map", WORLD.map_text(pos, letter, transition))
