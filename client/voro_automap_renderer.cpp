// Drawing the automap: the map picture, painted once per map from the
// grid, and the view, which copies the picture at the slide offset and
// puts the player's marker and the direction arrows on top.
#include <cmath>

#include <wx/gdicmn.h>

#include "voro_automap_renderer.h"
#include "voro_font.h"

namespace {

// The dark colour is the core of a wide road and the whole of a narrow path; the light one edges
// wide roads.
const voro_color ROAD_DARK(92, 51, 23);
const voro_color ROAD_LIGHT(131, 90, 34);
const voro_color DOOR_GREEN(0, 128, 0);
const voro_color DOOR_RED(192, 0, 0);

// The textures and roads reseed their own generator per room and per road,
// so each looks the same on every redraw and on every machine.
class map_random {
public:
    // The full sequence follows from this value, so adding, dropping or reordering a next() call
    // changes the look of everything drawn after it from the same seed.
    void seed(unsigned s) { state = s; }
    // A linear congruential step on unsigned arithmetic, whose wraparound is well defined. The
    // result comes from bits 16 to 30, since the low bits of such a generator repeat quickly, and
    // lies in 0 to 32767.
    int next() {
        state = state * 1103515245u + 12345u;
        return int((state >> 16) & 32767);
    }

private:
    unsigned state = 1;
};

// One terrain number and its middle colour; get_terrain_color derives the darker and lighter
// shades from it.
struct terrain_row {
    int terrain;
    voro_color base;
};

// Searched by number, not indexed, so gaps are allowed: 27 has no row and gets the default grey of
// get_terrain_color.
const terrain_row TERRAINS[] = {
    {1, {96, 96, 96}},     {2, {128, 90, 34}},    {3, {0, 255, 0}},      {4, {0, 192, 0}},
    {5, {0, 128, 0}},      {6, {0, 64, 0}},       {7, {64, 96, 128}},    {8, {96, 160, 96}},
    {9, {240, 240, 32}},   {10, {192, 192, 192}}, {11, {128, 128, 128}}, {12, {240, 240, 64}},
    {13, {128, 80, 128}},  {14, {240, 240, 96}},  {15, {64, 144, 64}},   {16, {240, 240, 128}},
    {17, {32, 192, 64}},   {18, {0, 0, 128}},     {19, {0, 240, 240}},   {20, {0, 32, 208}},
    {21, {0, 0, 96}},      {22, {48, 48, 48}},    {23, {0, 0, 0}},       {24, {255, 255, 255}},
    {25, {255, 32, 0}},    {26, {128, 96, 96}},   {28, {144, 112, 64}},  {29, {32, 160, 96}},
    {30, {240, 240, 160}}, {31, {255, 255, 255}}, {32, {0, 16, 160}},
};

// Replaces the two derived shades of a terrain while its base colour still comes from TERRAINS.
struct terrain_exception {
    int terrain;
    voro_color dark, light;
};

const terrain_exception TERRAIN_EXCEPTIONS[] = {
    {19, {0, 192, 240}, {128, 255, 255}},
    {24, {160, 240, 255}, {192, 255, 255}},
    {25, {224, 0, 0}, {255, 160, 0}},
};

// Geometry of one picture: s the unit, h half of it, L a unit's first
// pixel, P its centre line.
struct map_geometry {
    // q is a quarter unit, used for the length of door bars on diagonal passages.
    int s, h, q;
    explicit map_geometry(int unit) : s(unit), h(unit / 2), q(unit / 4) {}
    int L(int i) const { return i * s; }
    // With s = 20, unit 1 covers pixels 20 to 39 and its centre line is 31. Units two apart, such
    // as neighbouring rooms, have centres 2 * s apart.
    int P(int i) const { return i * s + h + 1; }
};

// A place without a room counts as black, which lets the seam and corner blends fade a room's edge
// into the background without a special case.
voro_color base_of(const automap_grid& g, int x, int y) {
    if (!g.room_exists(x, y))
        return voro_BLACK;
    voro_color dark, base, light;
    get_terrain_color(dark, base, light, g.value(x, y, MAP_TERRAIN));
    return base;
}

// --- rooms ---

void fill_rooms(const automap_grid& g, const map_geometry& m, voro_bitmap& b) {
    // Rooms sit at odd coordinates, with boundaries and corners at the even ones between them. A
    // room's fill reaches half across those: with s = 20, room 1 spans 12 to 51 and room 3 starts
    // at 52, so neighbours meet without a gap.
    for (int X = 1; X < MAP_GRID; X += 2)
        for (int Y = 1; Y < MAP_GRID; Y += 2)
            if (g.room_exists(X, Y))
                b.DrawFilledRectangle(m.P(X) - m.s + 1, m.P(Y) - m.s + 1, m.P(X) + m.s,
                                      m.P(Y) + m.s, base_of(g, X, Y));
}

// Softens the join between neighbouring rooms with a three-pixel gradient centred on the boundary.
// The strip is drawn if either room exists. It stops two pixels short of the corner centre lines
// at both ends, which leaves exactly the 3 by 3 block that draw_corner_blends fills.
void draw_seams(const automap_grid& g, const map_geometry& m, voro_bitmap& b) {
    const int s = m.s;
    for (int X = 1; X < MAP_GRID; X += 2)
        for (int E = 2; E <= 20; E += 2)
            if (g.room_exists(X, E - 1) || g.room_exists(X, E + 1))
                b.DrawYGradientRectangle(m.P(X) - s + 2, m.P(E) - 1, m.P(X) + s - 2, m.P(E) + 1,
                                         base_of(g, X, E - 1), base_of(g, X, E + 1));
    for (int Y = 1; Y < MAP_GRID; Y += 2)
        for (int E = 2; E <= 20; E += 2)
            if (g.room_exists(E - 1, Y) || g.room_exists(E + 1, Y))
                b.DrawXGradientRectangle(m.P(E) - 1, m.P(Y) - s + 2, m.P(E) + 1, m.P(Y) + s - 2,
                                         base_of(g, E - 1, Y), base_of(g, E + 1, Y));
}

// Quarter steps between the four colours around a corner, one component.
void blend_component(int ul, int ur, int ll, int lr, int out[3][3]) {
    const int dl = (ll - ul) / 4, dr = (lr - ur) / 4;
    int left = ul, right = ur;
    for (int j = 0; j < 3; j++) {
        left += dl;
        right += dr;
        const int step = (right - left) / 4;
        int v = left;
        for (int i = 0; i < 3; i++) {
            v += step;
            out[j][i] = v;
        }
    }
}

void draw_corner_blends(const automap_grid& g, const map_geometry& m, voro_bitmap& b) {
    for (int x = 2; x <= 20; x += 2)
        for (int y = 2; y <= 20; y += 2) {
            // With no room at any of the four places the blend would be black on black.
            if (!g.room_exists(x - 1, y - 1) && !g.room_exists(x + 1, y - 1) &&
                !g.room_exists(x - 1, y + 1) && !g.room_exists(x + 1, y + 1))
                continue;
            const voro_color ul = base_of(g, x - 1, y - 1), ur = base_of(g, x + 1, y - 1);
            const voro_color ll = base_of(g, x - 1, y + 1), lr = base_of(g, x + 1, y + 1);
            int r[3][3], gr[3][3], bl[3][3];
            blend_component(ul.red, ur.red, ll.red, lr.red, r);
            blend_component(ul.green, ur.green, ll.green, lr.green, gr);
            blend_component(ul.blue, ur.blue, ll.blue, lr.blue, bl);
            for (int j = 0; j < 3; j++)
                for (int i = 0; i < 3; i++)
                    b.DrawPixel(m.P(x) - 1 + i, m.P(y) - 1 + j, r[j][i], gr[j][i], bl[j][i]);
        }
}

void draw_textures(const automap_grid& g, const map_geometry& m, voro_bitmap& b) {
    // The speckled area is the room without its seams: it runs from P - s + 2 to P + s - 2, which
    // is 2 * s - 3 pixels. With s = 20 that is 37 pixels a side, and n is 1369 / 32 = 42 dots of
    // each shade.
    const int span = 2 * m.s - 3;
    const int n = span * span / 32;
    map_random rng;
    for (int X = 1; X < MAP_GRID; X += 2)
        for (int Y = 1; Y < MAP_GRID; Y += 2) {
            if (!g.room_exists(X, Y))
                continue;
            voro_color dark, base, light;
            get_terrain_color(dark, base, light, g.value(X, Y, MAP_TERRAIN));
            // Seeding by room id ties the pattern to the room, so it keeps its speckles when it
            // appears at another grid position.
            rng.seed(unsigned(g.value(X, Y, MAP_ROOM_ID)));
            for (int k = 0; k < 2 * n; k++) {
                // Scales a 15-bit number to 0 to span - 1 by multiplying and shifting: 32767 * 37
                // >> 15 is 36. The x draw must stay ahead of the y draw for the pattern to remain
                // the same.
                int px = m.P(X) - m.s + 2 + (((rng.next() & 32767) * span) >> 15);
                int py = m.P(Y) - m.s + 2 + (((rng.next() & 32767) * span) >> 15);
                // The first n dots are light and the next n dark, so where two fall on one pixel
                // the dark one wins.
                b.DrawPixel(px, py, k < n ? light : dark);
            }
        }
}

// --- diagonal passages and the wall stubs of closed corners ---

// Draws in the corner's own coordinates, mirrored about its centre column
// for the upper-right to lower-left passage.
struct corner_pen {
    voro_bitmap& b;
    int px;
    bool mirror;
    // Reflection keeps the centre column in place and swaps the sides: 3 pixels right of px
    // becomes 3 pixels left. Rows are unchanged, so one set of passage coordinates serves both
    // diagonals.
    int X(int x) const { return mirror ? 2 * px - x : x; }
    void line(int x1, int y1, int x2, int y2, const voro_color& c) {
        b.DrawLine(X(x1), y1, X(x2), y2, c);
    }
    void gradient(int x1, int y1, int x2, int y2, const voro_color& from, const voro_color& to) {
        b.DrawGradientLine(X(x1), y1, X(x2), y2, from, to);
    }
};

// The passage from upper-left to lower-right as seen unmirrored: its upper
// side's edge and its lower side's edge, each where that side is open to
// the black (no room there, or both its boundaries closed), the colours
// running from the passage's upper room to its lower one. Returns whether
// both sides were drawn.
bool draw_passage(corner_pen& pen, const map_geometry& m, int x, int y, bool upper_open,
                  bool lower_open, const voro_color& from, const voro_color& to) {
    const int h = m.h, Px = m.P(x), Py = m.P(y), Lx = m.L(x), Ly = m.L(y);
    // Four parallel white lines form the thick edge, and the gradient lines beside them fill the
    // passage's upper half. When this side is not open nothing is drawn, and the room colours
    // already there show through.
    if (upper_open) {
        pen.line(Px, Ly + 1, Px + h, Py, voro_WHITE);
        pen.line(Px + 1, Ly + 1, Px + h, Py - 1, voro_WHITE);
        pen.line(Px + 2, Ly + 1, Px + h, Py - 2, voro_WHITE);
        pen.line(Px + 2, Ly, Px + h + 1, Py - 2, voro_WHITE);
        // Each line starts in column Lx + h and runs at 45 degrees to row Py + 1, getting shorter
        // as k grows. With s = 20 and the corner at (2, 2), the first goes from (50, 41) to (61,
        // 52) and the last from (50, 50) to (52, 52).
        for (int k = Ly + 1; k <= Ly + h; k++)
            pen.gradient(Lx + h, k, Px + h - (k - Ly - 1), Py + 1, from, to);
    }
    if (lower_open) {
        pen.line(Lx + 1, Py, Px, Py + h, voro_WHITE);
        pen.line(Lx + 1, Py + 1, Lx + h, Py + h, voro_WHITE);
        pen.line(Lx + 1, Py + 2, Px - 2, Py + h, voro_WHITE);
        pen.line(Lx, Py + 2, Px - 2, Py + h + 1, voro_WHITE);
        // The matching fill for the lower half, starting along row Ly + h and ending in column Px
        // + 1. Its shortest line coincides with that of the upper half, so with an even unit the
        // two halves meet on the diagonal without a gap.
        for (int k = Lx + 1; k <= Lx + h; k++)
            pen.gradient(k, Ly + h, Px + 1, Py + h - (k - Lx - 1), from, to);
    }
    return upper_open && lower_open;
}

// Returns null for anything but the two door values, so callers can use the result both as the
// test for a door and as its colour. The pointers refer to constants and need no freeing.
const voro_color* door_color(int connection) {
    if (connection == CONN_GREEN_DOOR)
        return &DOOR_GREEN;
    if (connection == CONN_RED_DOOR)
        return &DOOR_RED;
    return nullptr;
}

// Continues each closed boundary that meets this corner up to the corner's centre, joining walls
// that draw_walls leaves one unit apart. Any nonzero connection gets a white stub, doors included.
// The middle line is one pixel longer at both ends, and the index tests keep border corners from
// looking outside the grid.
void draw_wall_stubs(const automap_grid& g, const map_geometry& m, int x, int y, voro_bitmap& b) {
    const int h = m.h, Px = m.P(x), Py = m.P(y);
    if (y > 0 && g.connection(x, y - 1)) {
        b.DrawLine(Px - 1, Py - h, Px - 1, Py, voro_WHITE);
        b.DrawLine(Px, Py - h - 1, Px, Py + 1, voro_WHITE);
        b.DrawLine(Px + 1, Py - h, Px + 1, Py, voro_WHITE);
    }
    if (y < MAP_GRID - 1 && g.connection(x, y + 1)) {
        b.DrawLine(Px - 1, Py, Px - 1, Py + h, voro_WHITE);
        b.DrawLine(Px, Py - 1, Px, Py + h + 1, voro_WHITE);
        b.DrawLine(Px + 1, Py, Px + 1, Py + h, voro_WHITE);
    }
    if (x > 0 && g.connection(x - 1, y)) {
        b.DrawLine(Px - h, Py - 1, Px, Py - 1, voro_WHITE);
        b.DrawLine(Px - h - 1, Py, Px + 1, Py, voro_WHITE);
        b.DrawLine(Px - h, Py + 1, Px, Py + 1, voro_WHITE);
    }
    if (x < MAP_GRID - 1 && g.connection(x + 1, y)) {
        b.DrawLine(Px, Py - 1, Px + h, Py - 1, voro_WHITE);
        b.DrawLine(Px - 1, Py, Px + h + 1, Py, voro_WHITE);
        b.DrawLine(Px, Py + 1, Px + h, Py + 1, voro_WHITE);
    }
}

void draw_intersection(const automap_grid& g, const map_geometry& m, int x, int y, voro_bitmap& b) {
    const bool UL = g.room_exists(x - 1, y - 1), UR = g.room_exists(x + 1, y - 1);
    const bool LL = g.room_exists(x - 1, y + 1), LR = g.room_exists(x + 1, y + 1);
    const bool above = g.connection(x, y - 1) != 0, below = g.connection(x, y + 1) != 0;
    const bool left = g.connection(x - 1, y) != 0, right = g.connection(x + 1, y) != 0;
    const int corner = g.connection(x, y);
    // A corner value packs both diagonals: the low six bits hold upper-left to lower-right, and
    // the six bits from bit 16 hold upper-right to lower-left. Each can be open, a door or a wall
    // independently of the other.
    const int d1 = corner & 63, d2 = (corner >> 16) & 63;
    const int Px = m.P(x), Py = m.P(y), q = m.q;
    bool drawn = false;
    // One existing room at either end is enough for a passage, so an exit toward a place not yet
    // on the map is drawn fading into black.
    if (d1 != CONN_WALL && (UL || LR)) {
        drawn = true;
        corner_pen pen{b, Px, false};
        bool both = draw_passage(pen, m, x, y, !UR || (above && right), !LL || (below && left),
                                 base_of(g, x - 1, y - 1), base_of(g, x + 1, y + 1));
        // A door bar lies across the passage, from edge to edge, so it is drawn only when both
        // edges are there. Two adjacent lines make it thick.
        if (both && door_color(d1)) {
            b.DrawLine(Px + q - 1, Py - q + 1, Px - q + 1, Py + q - 1, *door_color(d1));
            b.DrawLine(Px + q, Py - q + 1, Px - q + 1, Py + q, *door_color(d1));
        }
    }
    // Not an else: both diagonals may be open at one corner, and then this passage is painted over
    // the first.
    if (d2 != CONN_WALL && (UR || LL)) {
        drawn = true;
        corner_pen pen{b, Px, true};
        // Mirrored, the passage's start lies beside the upper-right room.
        bool both = draw_passage(pen, m, x, y, !UL || (above && left), !LR || (below && right),
                                 base_of(g, x + 1, y - 1), base_of(g, x - 1, y + 1));
        if (both && door_color(d2)) {
            b.DrawLine(Px - q + 1, Py - q + 1, Px + q - 1, Py + q - 1, *door_color(d2));
            b.DrawLine(Px - q + 1, Py - q, Px + q, Py + q - 1, *door_color(d2));
        }
    }
    // Stubs would cut through a passage, so they are left to corners where neither diagonal was
    // drawn.
    if (!drawn)
        draw_wall_stubs(g, m, x, y, b);
}

void draw_intersections(const automap_grid& g, const map_geometry& m, voro_bitmap& b) {
    for (int x = 0; x < MAP_GRID; x += 2)
        for (int y = 0; y < MAP_GRID; y += 2)
            draw_intersection(g, m, x, y, b);
}

// --- roads and paths ---

int o2_modify(int w, map_random& rng) {
    int r = rng.next() & 15;
    if (r < 4 && w > 0) {
        w--;
        if (w == 4)
            w = 3;
        else if (w == 1)
            w = 0;
    } else if (r > 11 && w < 6) {
        w++;
        if (w == 2)
            w = 3;
        else if (w == 5)
            w = 6;
    }
    return w;
}

// Turns the drift into an offset of 0, 1 or 2, where 1 is the centre line. Given the jumps in
// o2_modify, the offset changes by at most one pixel per position and needs two moves before it
// changes again.
int wiggle_offset(int w) { return w < 2 ? 0 : w < 5 ? 1 : 2; }

// A road along one axis: `along` counts the positions, `across` is the
// centre line; horizontal roads put (along, across) as (x, y).
struct road_pen {
    voro_bitmap& b;
    bool horizontal;
    void pixel(int along, int across, const voro_color& c) {
        if (horizontal)
            b.DrawPixel(along, across, c);
        else
            b.DrawPixel(across, along, c);
    }
};

// Draws the stretch between two room centres. A wide road is a dark core with light edges; a
// narrow one is a single dotted dark line. The random numbers are taken in a fixed order per
// position, so the same seed repeats the same road.
void draw_straight_road(road_pen pen, int first, int last, int centre, bool wide, map_random& rng) {
    int w = 3;
    int offset = 1;
    if (wide && pen.horizontal)
        pen.pixel(first - 1, centre, ROAD_DARK);
    for (int k = first; k <= last; k++) {
        // A narrow path is held on the centre line for its first two and last two positions, so
        // that paths from different directions meet in the room's centre.
        const bool exact = k - first < 2 || last - k < 2;
        // Offsets 0, 1 and 2 become centre + 1, centre and centre - 1.
        const int at = centre + 1 - (wide || !exact ? offset : 1);
        if (wide) {
            pen.pixel(k, at, ROAD_DARK);
            pen.pixel(k, at - 1, ROAD_LIGHT);
            pen.pixel(k, at + 1, ROAD_LIGHT);
        } else if (rng.next() & 0xF0) {
            pen.pixel(k, at, ROAD_DARK);
        }
        w = o2_modify(w, rng);
        offset = wiggle_offset(w);
    }
    // A wide road may have drifted off centre by its end, so its tip is extended along the centre
    // line into the next room.
    if (wide) {
        pen.pixel(last + 1, centre - 1, ROAD_LIGHT);
        pen.pixel(last + 1, centre + 1, ROAD_LIGHT);
        pen.pixel(last + 1, centre, ROAD_DARK);
        pen.pixel(last + 2, centre, ROAD_DARK);
    }
}

// A diagonal from the lower room's centre (x, y) up toward the upper room,
// dx the horizontal step.
void draw_diagonal_road(voro_bitmap& b, int x, int y, int dx, int steps, map_random& rng) {
    for (int k = 0; k < steps; k++) {
        // Moving diagonally would leave pixels touching at their corners. Filling one of the two
        // pixels beside each step, chosen at random, makes the line solid and slightly ragged.
        if (rng.next() & 1)
            b.DrawPixel(x, y - 1, ROAD_DARK);
        else
            b.DrawPixel(x + dx, y, ROAD_DARK);
        b.DrawPixel(x, y, ROAD_DARK);
        x += dx;
        y -= 1;
    }
    b.DrawPixel(x, y, ROAD_DARK);
}

// Returns 0 for nothing, 1 for a narrow path and 2 for a wide road. Both rooms must exist and
// carry a road or path flag; a road meeting a path is drawn as a path.
int road_kind(const automap_grid& g, int x1, int y1, int x2, int y2) {
    if (!g.room_exists(x1, y1) || !g.room_exists(x2, y2))
        return 0;
    const int f1 = g.value(x1, y1, MAP_FLAGS), f2 = g.value(x2, y2, MAP_FLAGS);
    if (!(f1 & (ROOM_ROAD | ROOM_PATH)) || !(f2 & (ROOM_ROAD | ROOM_PATH)))
        return 0;
    return (f1 & ROOM_ROAD) && (f2 & ROOM_ROAD) ? 2 : 1;
}

void draw_straight_roads(const automap_grid& g, const map_geometry& m, voro_bitmap& b) {
    map_random rng;
    const int s = m.s;
    for (int x = 2; x <= 20; x += 2)
        for (int Y = 1; Y < MAP_GRID; Y += 2) {
            int kind = road_kind(g, x - 1, Y, x + 1, Y);
            // Only a wall value stops a road. It runs through doors too, and draw_walls later
            // paints the door over it.
            if (!kind || g.connection(x, Y) == CONN_WALL)
                continue;
            // The seed comes from the two room ids, so the road keeps its shape when the grid
            // shifts. Vertical and diagonal roads double one id: for ids 5 and 3 the seed here is
            // 6, and there 9.
            rng.seed(unsigned(g.value(x - 1, Y, MAP_ROOM_ID) ^ g.value(x + 1, Y, MAP_ROOM_ID)));
            // The range runs from the left room's centre to the pixel before the right one's: with
            // s = 20 and x = 2, from 31 to 70, the right centre being 71.
            draw_straight_road(road_pen{b, true}, m.P(x) - s, m.P(x) + s - 1, m.P(Y), kind == 2, rng);
        }
    for (int X = 1; X < MAP_GRID; X += 2)
        for (int y = 2; y <= 20; y += 2) {
            int kind = road_kind(g, X, y - 1, X, y + 1);
            if (!kind || g.connection(X, y) == CONN_WALL)
                continue;
            rng.seed(unsigned(2 * g.value(X, y - 1, MAP_ROOM_ID) ^ g.value(X, y + 1, MAP_ROOM_ID)));
            draw_straight_road(road_pen{b, false}, m.P(y) - s, m.P(y) + s - 1, m.P(X), kind == 2, rng);
        }
}

void draw_diagonal_roads(const automap_grid& g, const map_geometry& m, voro_bitmap& b) {
    map_random rng;
    const int s = m.s;
    for (int x = 2; x <= 20; x += 2)
        for (int y = 2; y <= 20; y += 2) {
            const int corner = g.connection(x, y);
            const int Px = m.P(x), Py = m.P(y);
            // Each diagonal is blocked by its own wall value.
            int kind = road_kind(g, x + 1, y - 1, x - 1, y + 1);
            if (kind && ((corner >> 16) & 63) != CONN_WALL) {
                rng.seed(unsigned(2 * g.value(x + 1, y - 1, MAP_ROOM_ID) ^
                                  g.value(x - 1, y + 1, MAP_ROOM_ID)));
                // The light edges go first, because the random side pixels of the dark line partly
                // cover them.
                if (kind == 2) {
                    b.DrawLine(Px - s - 1, Py + s, Px + s, Py - s - 1, ROAD_LIGHT);
                    b.DrawLine(Px - s, Py + s + 1, Px + s + 1, Py - s, ROAD_LIGHT);
                }
                // Taking 2 * s steps of one pixel leads exactly from the lower-left room's centre
                // to the upper-right one's.
                draw_diagonal_road(b, Px - s, Py + s, 1, 2 * s, rng);
            }
            kind = road_kind(g, x - 1, y - 1, x + 1, y + 1);
            if (kind && (corner & 63) != CONN_WALL) {
                rng.seed(unsigned(2 * g.value(x - 1, y - 1, MAP_ROOM_ID) ^
                                  g.value(x + 1, y + 1, MAP_ROOM_ID)));
                if (kind == 2) {
                    b.DrawLine(Px + s + 1, Py + s, Px - s, Py - s - 1, ROAD_LIGHT);
                    b.DrawLine(Px + s, Py + s + 1, Px - s - 1, Py - s, ROAD_LIGHT);
                }
                draw_diagonal_road(b, Px + s, Py + s, -1, 2 * s, rng);
            }
        }
}

// --- markers, walls and doors ---

void draw_room_flags(const automap_grid& g, const map_geometry& m, voro_bitmap& b) {
    const int s = m.s, r = s - 2, t = s / 3;
    for (int X = 1; X < MAP_GRID; X += 2)
        for (int Y = 1; Y < MAP_GRID; Y += 2) {
            if (!g.room_exists(X, Y))
                continue;
            const int flags = g.value(X, Y, MAP_FLAGS), cx = m.P(X), cy = m.P(Y);
            // An eight-pointed star in one stroke: each line turns a further 135 degrees (3/4 pi),
            // and eight of them make three full turns, back to the starting point. A starred room
            // gets no up or down marks.
            if (flags & ROOM_STAR) {
                int px = cx, py = cy - r;
                double a = 0;
                for (int k = 0; k < 8; k++) {
                    a += 2.3561944901925003;
                    int nx = cx - int(std::sin(a) * r), ny = cy - int(std::cos(a) * r);
                    b.DrawLine(px, py, nx, ny, voro_BLACK);
                    px = nx;
                    py = ny;
                }
                continue;
            }
            // Two passes, the second a pixel nearer the room's centre, make the chevrons two
            // pixels thick. With s = 20 the upward tip is 18 pixels above the centre and its arms
            // end 6 pixels lower.
            for (int k = 0; k < 2; k++) {
                if (flags & ROOM_UP) {
                    b.DrawLine(cx, cy - r + k, cx - t, cy - r + t + k, voro_BLACK);
                    b.DrawLine(cx, cy - r + k, cx + t, cy - r + t + k, voro_BLACK);
                }
                if (flags & ROOM_DOWN) {
                    b.DrawLine(cx, cy + r - k, cx - t, cy + r - t - k, voro_BLACK);
                    b.DrawLine(cx, cy + r - k, cx + t, cy + r - t - k, voro_BLACK);
                }
            }
        }
}

// One boundary across the unit starting at `first`, centred on `centre`;
// `horizontal` for a boundary between a room above and one below.
void draw_boundary(voro_bitmap& b, bool horizontal, int first, int centre, int s, int connection) {
    auto line = [&](int a1, int a2, int across, const voro_color& c) {
        if (horizontal)
            b.DrawLine(a1, across, a2, across, c);
        else
            b.DrawLine(across, a1, across, a2, c);
    };
    // A door is a single coloured line and a wall three white ones, the middle one longer by a
    // pixel at both ends to meet the corner stubs. Other connection values draw nothing, leaving
    // the passage open.
    if (const voro_color* door = door_color(connection)) {
        line(first + 1, first + s, centre, *door);
    } else if (connection == CONN_WALL) {
        line(first + 1, first + s, centre - 1, voro_WHITE);
        line(first + 1, first + s, centre + 1, voro_WHITE);
        line(first, first + s + 1, centre, voro_WHITE);
    }
}

void draw_walls(const automap_grid& g, const map_geometry& m, voro_bitmap& b) {
    for (int x = 1; x < MAP_GRID; x += 2)
        for (int y = 0; y < MAP_GRID; y += 2)
            draw_boundary(b, true, m.L(x), m.P(y), m.s, g.connection(x, y));
    // For the upright boundaries the roles swap: the row gives the start of the line and the
    // column its centre.
    for (int x = 0; x < MAP_GRID; x += 2)
        for (int y = 1; y < MAP_GRID; y += 2)
            draw_boundary(b, false, m.L(y), m.P(x), m.s, g.connection(x, y));
}

}  // namespace

// ---------------------------------------------------------------------------
// The map picture

void get_terrain_color(voro_color& dark, voro_color& base, voro_color& light, int terrain) {
    base = voro_color(64, 64, 64);
    for (const terrain_row& row : TERRAINS)
        if (row.terrain == terrain)
            base = row.base;
    dark = voro_color(base.red * 9 / 10, base.green * 9 / 10, base.blue * 9 / 10);
    auto up = [](int c) { return c * 12 / 10 > 255 ? 255 : c * 12 / 10; };
    light = voro_color(up(base.red), up(base.green), up(base.blue));
    for (const terrain_exception& e : TERRAIN_EXCEPTIONS)
        if (e.terrain == terrain) {
            dark = e.dark;
            light = e.light;
        }
}

// The order matters, since later steps paint over earlier ones: blends need the filled rooms,
// passages cover the blends and textures, roads cross the passages, and walls and doors end up on
// top.
void draw_automap_picture(const automap_grid& grid, int unit_size, voro_bitmap& picture) {
    const map_geometry m(unit_size);
    picture.Clear(voro_BLACK);
    fill_rooms(grid, m, picture);
    draw_seams(grid, m, picture);
    draw_corner_blends(grid, m, picture);
    draw_textures(grid, m, picture);
    draw_intersections(grid, m, picture);
    draw_straight_roads(grid, m, picture);
    draw_diagonal_roads(grid, m, picture);
    draw_room_flags(grid, m, picture);
    draw_walls(grid, m, picture);
}

// Builds the shape around (x, y) from a unit step u across the arrow and w toward its tail. Angle
// 0 points up and angles grow clockwise, so 90 points right. The tip is 4 units ahead and the tail
// 3 behind: size 20 gives 20 and 15 pixels.
void draw_arrow(voro_bitmap& bitmap, int x, int y, int angle, int size, const voro_color& border,
                const voro_color& fill) {
    const double t = angle * M_PI / 180.0, k = size / 4.0;
    auto rnd = [](double v) { return int(std::floor(v + 0.5)); };
    // The steps are rounded before they are multiplied, so opposite corners stay symmetrical at
    // any angle.
    const int ux = rnd(k * std::cos(t)), uy = rnd(k * std::sin(t));
    const int wx = rnd(-k * std::sin(t)), wy = rnd(k * std::cos(t));
    wxPoint p[7] = {
        wxPoint(-4 * wx, -4 * wy),
        wxPoint(4 * ux, 4 * uy),
        wxPoint(2 * ux, 2 * uy),
        wxPoint(2 * ux + 3 * wx, 2 * uy + 3 * wy),
        wxPoint(-2 * ux + 3 * wx, -2 * uy + 3 * wy),
        wxPoint(-2 * ux, -2 * uy),
        wxPoint(-4 * ux, -4 * uy),
    };
    for (int i = 0; i < 7; i++) {
        const wxPoint& a = p[i];
        const wxPoint& b = p[(i + 1) % 7];
        // Drawing the outline shifted by one pixel in all eight directions leaves a black rim
        // around the polygon, which keeps it visible on bright terrain.
        for (int ox = -1; ox <= 1; ox++)
            for (int oy = -1; oy <= 1; oy++)
                if (ox || oy)
                    bitmap.DrawLine(x + a.x + ox, y + a.y + oy, x + b.x + ox, y + b.y + oy, voro_BLACK);
    }
    bitmap.DrawPolygon(7, p, x, y, border, fill);
}

void voro_automap_renderer::redraw() {
    animating = 0;
    if (!map_bitmap)
        return;
    // While logged out the picture is wiped and no movement is started, so an earlier map does not
    // linger in the bitmap.
    if (!host->logged_in()) {
        map_bitmap->Clear(voro_BLACK);
        return;
    }
    draw_automap_picture(grid, unit_size, *map_bitmap);
    start_moving();
}

// ---------------------------------------------------------------------------
// The view

namespace {

// Ties together a hover sector, its bit in the exits mask, and how the arrow is turned and
// lettered.
struct arrow_row {
    int sector, exit;
    int angle;
    bool large;  // the diagonals
    const char* letter;
};

const arrow_row ARROWS[] = {
    {7, 1, 0, false, "N"},     {3, 16, 180, false, "S"},  {1, 4, 90, false, "E"},
    {5, 64, 270, false, "W"},  {9, 512, 180, false, "D"}, {10, 256, 0, false, "U"},
    {6, 128, -45, true, "NW"}, {8, 2, 45, true, "NE"},    {4, 32, -135, true, "SW"},
    {2, 8, 135, true, "SE"},
};

void arrow_position(int sector, int v, int* x, int* y) {
    // d is about a divided by the square root of 2, which puts the diagonal arrows on the same
    // circle as the straight ones. For v = 250, c is 125, a is 102 and d is 72, so north is at
    // (125, 23). Sectors 9 and 10 lie outside the circle, in the right-hand corners.
    const int c = v / 2, a = v * 41 / 100, d = a * 71 / 100;
    switch (sector) {
    case 7: *x = c; *y = c - a; break;
    case 3: *x = c; *y = c + a; break;
    case 1: *x = c + a; *y = c; break;
    case 5: *x = c - a; *y = c; break;
    case 9: *x = v * 92 / 100; *y = v * 92 / 100; break;
    case 10: *x = v * 92 / 100; *y = v * 8 / 100; break;
    case 6: *x = c - d; *y = c - d; break;
    case 8: *x = c + d; *y = c - d; break;
    case 4: *x = c - d; *y = c + d; break;
    default: *x = c + d; *y = c + d; break;
    }
}

}  // namespace

void voro_automap_renderer::repaint_dc(voro_bitmap& canvas) {
    canvas.Clear(voro_BLACK);
    if (!host->logged_in())
        return;
    // During a transition the growing frame is shown alone on black, without map, marker or
    // arrows.
    if (transition_step) {
        draw_transition(canvas);
        return;
    }
    draw_view(canvas);
    draw_marker(canvas);
    if (mouse_inside)
        draw_arrows(canvas);
}

void voro_automap_renderer::draw_view(voro_bitmap& canvas) {
    if (!map_bitmap)
        return;
    const int v = view_size;
    // With both offsets zero the picture's middle falls at the middle of the view; a positive
    // offset moves the picture left or up.
    canvas.DrawBitmap(*map_bitmap, v / 2 - map_size / 2 - offset_x - 1, v / 2 - map_size / 2 - offset_y - 1);
}

void voro_automap_renderer::draw_marker(voro_bitmap& canvas) {
    const int c = view_size / 2;
    voro_color colour = voro_WHITE;
    if (grid.room_exists(MAP_CENTRE, MAP_CENTRE)) {
        voro_color dark, base, light;
        get_terrain_color(dark, base, light, grid.value(MAP_CENTRE, MAP_CENTRE, MAP_TERRAIN));
        // Picks a contrasting colour by pushing each component to the opposite extreme, with 176
        // as the border: yellow (240, 240, 32) gives blue (0, 0, 255). Without a room at the
        // centre the marker stays white.
        colour = voro_color(base.red < 176 ? 255 : 0, base.green < 176 ? 255 : 0, base.blue < 176 ? 255 : 0);
    }
    // Two nested diamonds, one pixel apart, make a thicker outline. They are fixed to the centre
    // of the view, so the map slides beneath them.
    for (int h = unit_size / 2; h >= unit_size / 2 - 1; h--) {
        canvas.DrawLine(c, c - h, c + h, c, colour);
        canvas.DrawLine(c + h, c, c, c + h, colour);
        canvas.DrawLine(c, c + h, c - h, c, colour);
        canvas.DrawLine(c - h, c, c, c - h, colour);
    }
}

void voro_automap_renderer::draw_arrows(voro_bitmap& canvas) {
    const voro_color fill(32, 32, 32), grey(96, 96, 96), green(0, 255, 0), red(255, 64, 64);
    const int v = view_size;
    // All single letters are centred by the size of W and all pairs by that of NW, so two
    // measurements serve ten labels. Without a font the arrows are drawn unlabelled and these
    // zeros are not used.
    int one_w = 0, one_h = 0, two_w = 0, two_h = 0;
    if (global_font) {
        canvas.GetTextSize(global_font, "W", &one_w, &one_h);
        canvas.GetTextSize(global_font, "NW", &two_w, &two_h);
    }
    for (const arrow_row& a : ARROWS) {
        int x, y;
        arrow_position(a.sector, v, &x, &y);
        const bool open = (exits & a.exit) != 0, hovered = hover_sector == a.sector;
        // Under the mouse, the border tells whether the exit is open (green) or not (red).
        // Elsewhere it is grey, and the letter's colour shows the open exits instead.
        const voro_color& border = hovered ? (open ? green : red) : grey;
        draw_arrow(canvas, x, y, a.angle, a.large ? v / 10 : v * 20 / 250, border, fill);
        if (!global_font)
            continue;
        const voro_color& letter = hovered ? voro_WHITE : open ? green : grey;
        const int tw = a.large ? two_w : one_w, th = a.large ? two_h : one_h;
        canvas.RenderTextTransparent(global_font, a.letter, x - tw / 2, y - th / 2, letter);
    }
}

void voro_automap_renderer::draw_transition(voro_bitmap& canvas) {
    const int s = unit_size, n = transition_step;
    // The square grows by one unit on every side per step: with a view of 250, s = 20 and n = 2 it
    // runs from 85 to 165. The loop then draws three frames, each a pixel further in.
    int a = view_size / 2 - s * n, b = a + 2 * s * n;
    for (int k = 0; k < 3; k++, a++, b--) {
        canvas.DrawLine(a, a, b, a, voro_WHITE);
        canvas.DrawLine(a, a, a, b, voro_WHITE);
        canvas.DrawLine(a, b, b + 1, b, voro_WHITE);
        canvas.DrawLine(b, a, b, b + 1, voro_WHITE);
    }
}
