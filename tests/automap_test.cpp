// The automap: map texts into the grid, the picture drawn from it, the
// slide and bump animation with its queue, sizes, clicks and the display.
#include <functional>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>

#include "random.h"
#include "test_support.h"
#include "voro_automap.h"
#include "voro_automap_renderer.h"
#include "window_fixture.h"

namespace {

// A room of the map text to build: its place and four values.
struct room_spec {
    // Rooms stand at odd x and y; the cells between them hold connections. (11, 11) is the middle
    // of the grid, the player's room.
    int x, y, terrain, flags, id;
};

// Writes a grid the way the server does: the direction letter, the five
// sections (one line per row) and the transition character.
std::string encode_map(const automap_grid& g, char direction, char transition = 0) {
    // The grid is 23 cells wide, so the sections have 12, 11, 12, 12 and 11 lines. Tests below
    // count newlines to find where a section starts, so a change of the layout here has to be
    // carried over to them.
    std::string t(1, direction);
    // Value 0 becomes '@' and 3 becomes 'C'. Room number 101 becomes byte 165, which comes back
    // right only if the parser reads bytes as unsigned.
    auto ch = [](int v) { return char(64 + v); };
    // Cells with odd x and even y: the connections between a room and the one above or below it.
    for (int y = 0; y < MAP_GRID; y += 2, t += '\n')
        for (int x = 1; x < MAP_GRID; x += 2)
            t += ch(g.cell[x][y][MAP_CONNECTION]);
    // Cells with even x and odd y: the connections between rooms side by side.
    for (int y = 1; y < MAP_GRID; y += 2, t += '\n')
        for (int x = 0; x < MAP_GRID; x += 2)
            t += ch(g.cell[x][y][MAP_CONNECTION]);
    // A corner cell packs the walls of its two diagonals in one number, low six bits here and the
    // six bits from bit 16 in the next section. For example 2 | (3 << 16) is written as 'B' here
    // and 'C' there.
    for (int y = 0; y < MAP_GRID; y += 2, t += '\n')
        for (int x = 0; x < MAP_GRID; x += 2)
            t += ch(g.cell[x][y][MAP_CONNECTION] & 63);
    for (int y = 0; y < MAP_GRID; y += 2, t += '\n')
        for (int x = 0; x < MAP_GRID; x += 2)
            t += ch((g.cell[x][y][MAP_CONNECTION] >> 16) & 63);
    // The room section writes four characters for each room in a row, in the order of the value
    // index, with no separator between rooms.
    for (int y = 1; y < MAP_GRID; y += 2, t += '\n')
        for (int x = 1; x < MAP_GRID; x += 2)
            for (int k = 0; k < 4; k++)
                t += ch(g.cell[x][y][k]);
    // Zero stands for a text without a transition character, so nothing may follow the last
    // section then.
    if (transition)
        t += transition;
    return t;
}

automap_grid grid_with(const std::vector<room_spec>& rooms) {
    automap_grid g;
    // Cells not named in the list have to be zero, since a zero room number and a zero connection
    // mean that nothing is there.
    g.clear();
    for (const room_spec& r : rooms) {
        g.cell[r.x][r.y][MAP_TERRAIN] = r.terrain;
        g.cell[r.x][r.y][MAP_FLAGS] = r.flags;
        g.cell[r.x][r.y][MAP_ROOM_ID] = r.id;
    }
    return g;
}

// A small world with every kind of thing the picture shows.
automap_grid sample_grid() {
    automap_grid g = grid_with({{9, 9, 3, 2, 101},   {11, 9, 5, 2, 102},  {13, 9, 9, 4, 103},
                                {9, 11, 18, 8, 104}, {11, 11, 24, 2, 105}, {13, 11, 19, 16, 106},
                                {9, 13, 25, 1, 107}, {11, 13, 2, 4, 108},  {13, 13, 40, 0, 109},
                                {15, 15, 7, 6, 110}});
    // (10, 11) lies between the rooms (9, 11) and (11, 11). The connections below sit at even
    // coordinates in the same way, and (12, 12) and (14, 14) are corners where two diagonals
    // cross.
    g.cell[10][11][MAP_CONNECTION] = CONN_GREEN_DOOR;
    g.cell[12][11][MAP_CONNECTION] = CONN_RED_DOOR;
    g.cell[11][14][MAP_CONNECTION] = CONN_WALL;
    g.cell[14][14][MAP_CONNECTION] = 4 | (4 << 16);
    g.cell[12][12][MAP_CONNECTION] = 2 | (3 << 16);
    return g;
}

std::string repeat(const std::string& piece, int n) {
    std::string out;
    for (int i = 0; i < n; i++)
        out += piece;
    return out;
}

bool same_grid(const automap_grid& a, const automap_grid& b) {
    // Compares all four values of every cell, so a value that the parser puts into a cell where
    // none belongs fails the test as well.
    return memcmp(a.cell, b.cell, sizeof(a.cell)) == 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Map text

TEST(AutomapParse, RoundTripOfAWholeMap) {
    automap_grid g = sample_grid(), parsed;
    automap_message m;
    parse_map_text(encode_map(g, 'C', 'B').c_str(), parsed, m);
    EXPECT_TRUE(same_grid(g, parsed));
    // 'C' is the third letter, hence direction 2; the transition character 'B' gives mode 2, which
    // starts at step 9 and counts down.
    EXPECT_EQ(m.direction, 2);
    EXPECT_EQ(m.transition_mode, 2);
    EXPECT_EQ(m.transition_step, 9);
}

TEST(AutomapParse, DirectionAndTransitionCharacters) {
    // 'A' to 'H' give directions 0 to 7, other characters give -1. A last character of 0 means
    // that encode_map adds none, which must read the same as '@', no transition.
    struct row {
        char first, last;
        int direction, mode, step;
    } rows[] = {
        {'A', 0, 0, 0, 0},  {'H', 0, 7, 0, 0},   {'I', 0, -1, 0, 0}, {'@', 0, -1, 0, 0},
        {'a', 0, -1, 0, 0}, {'B', 'A', 1, 1, 1}, {'B', 'B', 1, 2, 9}, {'B', 'C', 1, 3, 0},
        {'B', '@', 1, 0, 0},
    };
    automap_grid g = grid_with({}), parsed;
    for (const row& r : rows) {
        automap_message m;
        parse_map_text(encode_map(g, r.first, r.last).c_str(), parsed, m);
        EXPECT_EQ(m.direction, r.direction) << r.first;
        EXPECT_EQ(m.transition_mode, r.mode) << r.last;
        EXPECT_EQ(m.transition_step, r.step) << r.last;
    }
}

TEST(AutomapParse, LineRulesTable) {
    struct row {
        const char* name;
        std::string text;
        int x, y, value;  // one cell's connection (or room terrain for odd x, y)
    } rows[] = {
        {"first row", "ABC\n", 3, 0, 3},
        {"short line leaves zeros", "AB\nC", 3, 0, 0},
        {"short line, next row", "AB\nC", 1, 2, 3},
        {"newline run is one break", "AB\n\n\nC", 1, 2, 3},
        {"line starting with newline is empty", "A\nB\nC", 1, 2, 2},
        {"line starting with newline leaves its row zero", "A\nB\nC", 1, 0, 0},
        {"extra characters skipped", "A" + std::string(11, 'B') + "ZZZ\nC", 1, 2, 3},
        {"extra characters not stored", "A" + std::string(11, 'B') + "ZZZ\nC", 21, 0, 2},
        {"section 2 starts after twelve lines", "A" + repeat("@\n", 12) + "BCD", 2, 1, 3},
        {"newlines alone make one empty line", "A" + std::string(12, '\n') + "BCD", 3, 2, 3},
        {"sections 1 and 2 stand in one line each", "A" + std::string(23, 'X') + "Q", 0, 1, 0},
    };
    // Worked example: in "A\nB\nC" the 'A' is the direction, the newline right after it makes row
    // 0 empty, and 'B' lands in the next row of the section, y = 2. In "AB\n\n\nC" the run of
    // newlines ends the line of 'B' only once, so 'C' is in row 2 too.
    for (const row& r : rows) {
        automap_grid g;
        automap_message m;
        parse_map_text(r.text.c_str(), g, m);
        EXPECT_EQ(g.value(r.x, r.y, MAP_CONNECTION), r.value) << r.name;
    }
}

TEST(AutomapParse, CornerSectionsTakeLowSixBits) {
    // Sections 1 and 2 (23 lines), section 3 (12 lines), then section 4.
    std::string text = "A" + repeat("@\n", 23) + "A\xC1\n" + repeat("@\n", 11) + "\x7F\xC2\n";
    // Both 'A' (65) and 0xC1 (193) leave 1 after masking with 63, while 0x7F leaves 63 and 0xC2
    // leaves 2. Section 3 fills the low part and section 4 is added times 65536; the third cell
    // has no character and stays 0.
    automap_grid g;
    automap_message m;
    parse_map_text(text.c_str(), g, m);
    EXPECT_EQ(g.value(0, 0, MAP_CONNECTION), 1 + 63 * 65536);
    EXPECT_EQ(g.value(2, 0, MAP_CONNECTION), 1 + 2 * 65536);
    EXPECT_EQ(g.value(4, 0, MAP_CONNECTION), 0);
}

TEST(AutomapParse, RoomGroupsReadNewlinesAsValues) {
    automap_grid g = grid_with({});
    std::string text = encode_map(g, 'A');
    // Cut before section 5 and give row 1 one room with a newline inside.
    size_t section5 = 0;
    // Stops one past the 47th newline, which is the first character of section 5, because the
    // index is still advanced after the last line is counted.
    for (int lines = 0; lines < 12 + 11 + 12 + 12; section5++)
        if (text[section5] == '\n')
            lines++;
    std::string head = text.substr(0, section5);
    automap_message m;
    // Inside a group of four a newline is data: 'C', newline, 'B', 'D' give 3, 10 - 64 = -54, 2
    // and 4.
    parse_map_text((head + "C\nBD").c_str(), g, m);
    EXPECT_EQ(g.value(1, 1, MAP_TERRAIN), 3);
    EXPECT_EQ(g.value(1, 1, MAP_FLAGS), '\n' - 64);
    EXPECT_EQ(g.value(1, 1, MAP_ROOM_ID), 2);
    EXPECT_EQ(g.value(1, 1, MAP_EXTRA), 4);
    // Ending inside a group: the missing values are zero.
    parse_map_text((head + "CB").c_str(), g, m);
    EXPECT_EQ(g.value(1, 1, MAP_TERRAIN), 3);
    EXPECT_EQ(g.value(1, 1, MAP_FLAGS), 2);
    EXPECT_EQ(g.value(1, 1, MAP_ROOM_ID), 0);
}

TEST(AutomapParse, TextEndingAfterSectionTwoLeavesCornersAndRoomsEmpty) {
    automap_grid full = sample_grid(), g;
    std::string text = encode_map(full, 'A');
    size_t cut = 0;
    // 23 lines are sections 1 and 2 (12 + 11), so the cut falls exactly before the corner section.
    for (int lines = 0; lines < 23; cut++)
        if (text[cut] == '\n')
            lines++;
    automap_message m;
    parse_map_text(text.substr(0, cut).c_str(), g, m);
    EXPECT_EQ(g.value(10, 11, MAP_CONNECTION), CONN_GREEN_DOOR);
    for (int x = 0; x < MAP_GRID; x++)
        for (int y = 0; y < MAP_GRID; y++) {
            // Even coordinates are corners and odd ones are rooms; the mixed cells belong to the
            // first two sections and may hold values.
            if (x % 2 == 0 && y % 2 == 0) {
                EXPECT_EQ(g.value(x, y, MAP_CONNECTION), 0);
            }
            if (x % 2 == 1 && y % 2 == 1) {
                EXPECT_EQ(g.value(x, y, MAP_ROOM_ID), 0);
            }
        }
}

TEST(AutomapParse, EveryCutAndHostileTextStaysInsideTheGrid) {
    std::string text = encode_map(sample_grid(), 'F', 'A');
    automap_grid g;
    automap_message m;
    // The grid and the message are used again for each text without a reset, and there is no
    // result to compare: a write outside the grid would show as a crash or in a memory checker.
    for (size_t cut = 0; cut <= text.size(); cut++)
        parse_map_text(text.substr(0, cut).c_str(), g, m);
    std::string big(100000, 'Z');
    parse_map_text(big.c_str(), g, m);
    std::string newlines(100000, '\n');
    parse_map_text(newlines.c_str(), g, m);
    std::string binary;
    // The bytes run from 1 to 255 and never hit 0, which would end the C string early. Since 131
    // and 255 share no factor, all 255 values occur.
    for (int i = 0; i < 100000; i++)
        binary += char(1 + (i * 131) % 255);
    parse_map_text(binary.c_str(), g, m);
    parse_map_text("", g, m);
    // A null text is accepted like an empty one and leaves the direction at -1.
    parse_map_text(nullptr, g, m);
    EXPECT_EQ(m.direction, -1);
}

// ---------------------------------------------------------------------------
// Colours and the picture

TEST(AutomapDraw, TerrainColourTable) {
    // For many terrains dark is 90 % and light 120 % of the base, cut to whole numbers and capped
    // at 255: 64 gives 57 and 76, 255 gives 229 and 255. Terrains 19, 24 and 25 have shades of
    // their own, and the numbers 27, 40 and -3 fall back to the grey of terrain 0.
    struct row {
        int terrain;
        voro_color dark, base, light;
    } rows[] = {
        {3, {0, 229, 0}, {0, 255, 0}, {0, 255, 0}},
        {0, {57, 57, 57}, {64, 64, 64}, {76, 76, 76}},
        {27, {57, 57, 57}, {64, 64, 64}, {76, 76, 76}},
        {40, {57, 57, 57}, {64, 64, 64}, {76, 76, 76}},
        {-3, {57, 57, 57}, {64, 64, 64}, {76, 76, 76}},
        {2, {115, 81, 30}, {128, 90, 34}, {153, 108, 40}},
        {19, {0, 192, 240}, {0, 240, 240}, {128, 255, 255}},
        {24, {160, 240, 255}, {255, 255, 255}, {192, 255, 255}},
        {25, {224, 0, 0}, {255, 32, 0}, {255, 160, 0}},
        {32, {0, 14, 144}, {0, 16, 160}, {0, 19, 192}},
    };
    for (const row& r : rows) {
        voro_color dark, base, light;
        get_terrain_color(dark, base, light, r.terrain);
        EXPECT_EQ(base, r.base) << r.terrain;
        EXPECT_EQ(dark, r.dark) << r.terrain;
        EXPECT_EQ(light, r.light) << r.terrain;
    }
}

namespace {

// Side of the whole picture: 23 cells of one unit each and one more pixel, 254 at unit 11.
int s_of(int unit) { return 23 * unit + 1; }
// Pixel of the middle of cell i. At unit 11 cell 11 gives 121 + 5 + 1 = 127, the centre of the 254
// pixel picture.
int P(int i, int s) { return i * s + s / 2 + 1; }

uint32_t rgb(const voro_color& c) { return c.pixel_rgb(); }
// The top byte of a pixel is masked off, so that only the colour takes part in comparisons.
uint32_t at(const voro_bitmap& b, int x, int y) { return b.row(y)[x] & 0xFFFFFF; }
int bitmap_red(const voro_bitmap& b, int x, int y) { return int(voro_bitmap::red_of(b.row(y)[x])); }

// Whether the pixel shows the terrain: its base colour or a speckle.
bool shows_terrain(uint32_t pixel, int terrain) {
    voro_color dark, base, light;
    get_terrain_color(dark, base, light, terrain);
    return pixel == rgb(base) || pixel == rgb(dark) || pixel == rgb(light);
}

int count_in_room(const voro_bitmap& b, int X, int Y, int s, const voro_color& c) {
    int n = 0;
    // A room spans two units in each direction because rooms are two cells apart; at unit 11 this
    // square has 22 * 22 = 484 pixels.
    for (int y = P(Y, s) - s + 1; y <= P(Y, s) + s; y++)
        for (int x = P(X, s) - s + 1; x <= P(X, s) + s; x++)
            n += at(b, x, y) == rgb(c);
    return n;
}

}  // namespace

TEST(AutomapDraw, SameMapDrawsTheSamePicturePixelForPixel) {
    for (int unit : {5, 11, 15}) {
        voro_bitmap first(s_of(unit), s_of(unit)), second(s_of(unit), s_of(unit));
        automap_grid g = sample_grid();
        draw_automap_picture(g, unit, first);
        // Other drawing in between must not change what the seeds give.
        voro_bitmap other(s_of(unit), s_of(unit));
        draw_automap_picture(grid_with({{3, 3, 4, 6, 7}}), unit, other);
        draw_automap_picture(g, unit, second);
        // Whole four-byte pixels are compared row by row, here including the top byte that at()
        // leaves out.
        for (int y = 0; y < first.GetHeight(); y++)
            ASSERT_EQ(memcmp(first.row(y), second.row(y), first.GetWidth() * 4), 0)
                << "unit " << unit << " row " << y;
    }
}

TEST(AutomapDraw, GrassRoomIsFilledAndSpeckled) {
    const int s = 11;
    voro_bitmap b(s_of(s), s_of(s));
    draw_automap_picture(grid_with({{11, 11, 3, 0, 42}}), s, b);
    // 2 * s * s is half of the room's 484 pixels: the base colour must dominate, with at least one
    // dark speckle in it. Cell (7, 7) has no room and stays black.
    EXPECT_GT(count_in_room(b, 11, 11, s, voro_color(0, 255, 0)), 2 * s * s);
    EXPECT_GT(count_in_room(b, 11, 11, s, voro_color(0, 229, 0)), 0);
    EXPECT_EQ(at(b, P(7, s), P(7, s)), rgb(voro_BLACK));
    // Another room number speckles elsewhere.
    voro_bitmap c(s_of(s), s_of(s));
    draw_automap_picture(grid_with({{11, 11, 3, 0, 43}}), s, c);
    bool differs = false;
    for (int y = 0; y < b.GetHeight(); y++)
        differs |= memcmp(b.row(y), c.row(y), b.GetWidth() * 4) != 0;
    EXPECT_TRUE(differs);
}

TEST(AutomapDraw, RoadsPathsAndWallsBetweenNeighbours) {
    const int s = 11;
    const voro_color dark(92, 51, 23), light(131, 90, 34);
    // The flags of both rooms decide the road: 2 and 2 give a wide one with light edges, 2 and 4
    // only the dark path, and a room without flags or a wall between them gives none.
    struct row {
        const char* name;
        int flags_left, flags_right, connection;
        bool light_edges, dark_centre, white_wall;
    } rows[] = {
        {"wide road", 2, 2, 0, true, true, false},
        {"path", 2, 4, 0, false, true, false},
        {"wall, no road", 2, 2, 4, false, false, true},
        {"no flags, no road", 0, 2, 0, false, false, false},
    };
    for (const row& r : rows) {
        automap_grid g = grid_with({{9, 11, 1, r.flags_left, 5}, {11, 11, 1, r.flags_right, 6}});
        g.cell[10][11][MAP_CONNECTION] = r.connection;
        voro_bitmap b(s_of(s), s_of(s));
        draw_automap_picture(g, s, b);
        int darks = 0, lights = 0, whites = 0;
        // The search strip runs between the two room centres, 2 pixels clear of each and 7 high.
        // The limit of 10 pixels keeps a few chance matches from counting as a road.
        for (int x = P(9, s) + 2; x <= P(11, s) - 2; x++)
            for (int y = P(11, s) - 3; y <= P(11, s) + 3; y++) {
                darks += at(b, x, y) == rgb(dark);
                lights += at(b, x, y) == rgb(light);
            }
        // A wall has to fill all 7 rows of the column in the middle between the rooms.
        for (int y = P(11, s) - 3; y <= P(11, s) + 3; y++)
            whites += at(b, P(10, s), y) == rgb(voro_WHITE);
        EXPECT_EQ(lights > 10, r.light_edges) << r.name;
        EXPECT_EQ(darks > 10, r.dark_centre) << r.name;
        EXPECT_EQ(whites == 7, r.white_wall) << r.name;
    }
}

// Each diagonal road is stopped by the wall value of its own diagonal, not
// by the other one's.
TEST(AutomapDraw, DiagonalRoadDoesNotRunThroughItsWall) {
    const int s = 11;
    const voro_color dark(92, 51, 23);
    // The low part of the corner value blocks the falling diagonal, the part from bit 16 the
    // rising one. So 4 << 16 stops the road from (13, 11) to (11, 13) but lets the one from (11,
    // 11) to (13, 13) pass.
    struct row {
        bool rising;  // upper-right to lower-left
        int corner;
        bool road;
    } rows[] = {
        {true, 0, true},        {true, 4 << 16, false}, {true, 4, true},
        {false, 0, true},       {false, 4, false},      {false, 4 << 16, true},
    };
    for (const row& r : rows) {
        automap_grid g = r.rising ? grid_with({{13, 11, 1, 2, 5}, {11, 13, 1, 2, 6}})
                                  : grid_with({{11, 11, 1, 2, 5}, {13, 13, 1, 2, 6}});
        g.cell[12][12][MAP_CONNECTION] = r.corner;
        voro_bitmap b(s_of(s), s_of(s));
        draw_automap_picture(g, s, b);
        int darks = 0;
        // The square is one unit wide around the corner, where both diagonals cross; a road
        // through it leaves more dark pixels than half its side.
        for (int y = P(12, s) - s / 2; y <= P(12, s) + s / 2; y++)
            for (int x = P(12, s) - s / 2; x <= P(12, s) + s / 2; x++)
                darks += at(b, x, y) == rgb(dark);
        EXPECT_EQ(darks > s / 2, r.road) << (r.rising ? "rising " : "falling ") << r.corner;
    }
}

TEST(AutomapDraw, ClosedCornerGetsAWhiteCrossOfStubs) {
    const int s = 11, h = s / 2;
    automap_grid g = grid_with({{11, 11, 1, 0, 1}, {13, 11, 1, 0, 2}, {11, 13, 1, 0, 3}, {13, 13, 1, 0, 4}});
    // Both diagonals are closed here, and the loop below walls off all four straight connections
    // as well; the corner is drawn as a cross only when nothing passes.
    g.cell[12][12][MAP_CONNECTION] = 4 | (4 << 16);
    for (auto [x, y] : {std::pair{12, 11}, {12, 13}, {11, 12}, {13, 12}})
        g.cell[x][y][MAP_CONNECTION] = CONN_WALL;
    voro_bitmap b(s_of(s), s_of(s));
    draw_automap_picture(g, s, b);
    const int cx = P(12, s), cy = P(12, s);
    // The arms reach half a unit from the corner's centre in all four directions, the centre
    // included.
    for (int d = -h; d <= h; d++) {
        EXPECT_EQ(at(b, cx + d, cy), rgb(voro_WHITE)) << d;
        EXPECT_EQ(at(b, cx, cy + d), rgb(voro_WHITE)) << d;
    }
    // An open corner between the same rooms draws a passage, no cross.
    g.cell[12][12][MAP_CONNECTION] = 0;
    draw_automap_picture(g, s, b);
    EXPECT_NE(at(b, cx - h + 1, cy), rgb(voro_WHITE));
}

TEST(AutomapDraw, DoorsOnBoundariesInTheirColours) {
    const int s = 11;
    automap_grid g = grid_with({{11, 11, 1, 0, 1}, {13, 11, 1, 0, 2}, {11, 13, 1, 0, 3}});
    g.cell[12][11][MAP_CONNECTION] = CONN_GREEN_DOOR;
    g.cell[11][12][MAP_CONNECTION] = CONN_RED_DOOR;
    voro_bitmap b(s_of(s), s_of(s));
    draw_automap_picture(g, s, b);
    // Two pixels off the centre along the boundary: the door between left and right rooms stands
    // upright, the one between upper and lower rooms lies flat.
    EXPECT_EQ(at(b, P(12, s), P(11, s) - 2), rgb(voro_color(0, 128, 0)));
    EXPECT_EQ(at(b, P(11, s) + 2, P(12, s)), rgb(voro_color(192, 0, 0)));
}

TEST(AutomapDraw, MarkersStarAndChevrons) {
    const int s = 11, r = s - 2;
    // Terrain 24 has a white base, on which the markers come out black. The first room asks for
    // both a star and an up chevron.
    automap_grid g = grid_with({{9, 11, 24, ROOM_STAR | ROOM_UP, 1}, {13, 11, 24, ROOM_UP | ROOM_DOWN, 2}});
    voro_bitmap b(s_of(s), s_of(s));
    draw_automap_picture(g, s, b);
    // The star's first point is the top of the room; no chevron with it.
    EXPECT_EQ(at(b, P(9, s), P(11, s) - r), rgb(voro_BLACK));
    // The up chevron has its tip r = 9 pixels above the centre and is at least two pixels thick
    // there; the down chevron has its tip as far below, and the middle between them stays free.
    EXPECT_EQ(at(b, P(13, s), P(11, s) - r), rgb(voro_BLACK));
    EXPECT_EQ(at(b, P(13, s), P(11, s) - r + 1), rgb(voro_BLACK));
    EXPECT_EQ(at(b, P(13, s), P(11, s) + r), rgb(voro_BLACK));
    EXPECT_NE(at(b, P(13, s), P(11, s)), rgb(voro_BLACK));
}

TEST(AutomapDraw, ArrowPointsUpAtAngleZeroAndRightAtNinety) {
    voro_bitmap b(60, 60);
    b.Clear(voro_BLACK);
    draw_arrow(b, 30, 30, 0, 16, voro_GREEN, voro_color(32, 32, 32));
    EXPECT_EQ(at(b, 30, 30 - 16), rgb(voro_GREEN));  // the tip, -4w
    // The shape is not symmetric: the tip reaches 16 pixels from the centre, but on the other side
    // the arrow covers the pixel at 8 and has ended by 16.
    EXPECT_EQ(at(b, 30, 30 + 8), rgb(voro_color(32, 32, 32)));
    EXPECT_EQ(at(b, 30, 30 + 16), rgb(voro_BLACK));
    // Cleared again, so that the tip found to the right cannot be left over from the first arrow.
    b.Clear(voro_BLACK);
    draw_arrow(b, 30, 30, 90, 16, voro_GREEN, voro_color(32, 32, 32));
    EXPECT_EQ(at(b, 30 + 16, 30), rgb(voro_GREEN));
}

// ---------------------------------------------------------------------------
// The renderer

namespace {

// Plays the part of the main window: it answers whether someone is logged in and records what the
// renderer asks for. Tests change logged directly to switch between the two states.
class recording_host : public voro_automap_host {
public:
    int logged = 1;
    std::vector<std::string> commands;
    int bumps = 0;
    int closed = 0;
    int logged_in() override { return logged; }
    void send_command(const char* c) override { commands.push_back(c); }
    void wall_bump_sound() override { bumps++; }
    int transfer_focus(wxWindow*) override { return 1; }
    void automap_closed() override { closed++; }
};

class AutomapRenderer : public ::testing::Test {
protected:
    void SetUp() override {
        // The random sequence, the preferences and the stored size are set before the renderer is
        // made, so that no test depends on what ran before it.
        xrand_test_reset();
        reset_preferences();
        load_system_config();
        TvConfig::SetAutomapSize(11);
        frame = new wxFrame(nullptr, wxID_ANY, "automap", wxPoint(0, 0), wxSize(300, 300));
        r = new voro_automap_renderer(frame, wxID_ANY, "map");
        r->host = &host;
        r->set_size(11);
    }
    void TearDown() override {
        // The animation list is shared by all windows, so it has to be empty before the windows on
        // it go away. The loop relies on stop_animation taking the first window off the list.
        while (voro_embedded_window::animation_list)
            voro_embedded_window::animation_list->stop_animation();
        frame->Destroy();
        // wxWidgets deletes a destroyed frame only in idle processing; running it here takes the
        // renderer down while the host it points to still exists.
        wxTheApp->ProcessIdle();
        reset_preferences();
    }
    std::string map(char direction) { return encode_map(sample_grid(), direction); }
    void settle() {
        // Drives the renderer without a timer or the animation list. The limit ends the loop if
        // the animation never finishes, and the checks after it then fail.
        for (int i = 0; i < 100000 && r->animating; i++)
            r->periodic_update();
    }

    scoped_home home;
    recording_host host;
    wxFrame* frame = nullptr;
    voro_automap_renderer* r = nullptr;
};

}  // namespace

TEST_F(AutomapRenderer, SizesTable) {
    struct row {
        const char* op;
        int start, arg, unit, view;
    } rows[] = {
        {"set", 11, 10, 11, 201}, {"set", 11, 7, 7, 129}, {"set", 11, 2, 5, 93},
        {"incr", 11, 0, 13, 237}, {"decr", 6, 0, 5, 93},  {"decr", 5, 0, 5, 93},
        {"set", 11, 400, MAP_UNIT_MAX, 18 * MAP_UNIT_MAX + 3},
    };
    for (const row& w : rows) {
        // Set directly to get past the rules of set_size; that is how an even start such as 6 is
        // possible, from which decr must come to 5.
        r->unit_size = w.start;
        std::string op = w.op;
        if (op == "set")
            r->set_size(w.arg);
        else if (op == "incr")
            r->incr_size();
        else
            r->decr_size();
        // Sizes are odd and at least 5: 10 goes up to 11, 2 is raised to 5 and 400 is cut to the
        // maximum. The view is 18 * unit + 3 wide, 201 at unit 11, and the new size is stored in
        // the preferences at once.
        EXPECT_EQ(r->unit_size, w.unit) << op << " " << w.start << " " << w.arg;
        EXPECT_EQ(r->view_size, w.view) << op;
        EXPECT_EQ(r->map_bitmap->GetWidth(), 23 * w.unit + 1) << op;
        EXPECT_EQ(TvConfig::GetAutomapSize(), w.unit) << op;
    }
}

TEST_F(AutomapRenderer, SlideStartsTwoUnitsBackAlongTheMove) {
    const int s = 11;
    // The new map is in place at once, and the offset moves the view back by one room, two units,
    // against the walk. A step north ('A') starts at +22 in y and runs down to 0; 'X' is no
    // direction, so nothing slides.
    struct row {
        char letter;
        int ox, oy;
    } rows[] = {{'A', 0, 2 * s},  {'B', -2 * s, 0}, {'C', 0, -2 * s},     {'D', 2 * s, 0},
                {'E', -2 * s, 2 * s}, {'F', -2 * s, -2 * s}, {'G', 2 * s, -2 * s}, {'H', 2 * s, 2 * s},
                {'X', 0, 0}};
    for (const row& w : rows) {
        // Without the clear, a slide left over from the row before would put this map into the
        // queue.
        r->full_clear();
        r->display_socket_data(map(w.letter).c_str(), 0);
        EXPECT_EQ(r->offset_x, w.ox) << w.letter;
        EXPECT_EQ(r->offset_y, w.oy) << w.letter;
        settle();
        EXPECT_EQ(r->offset_x, 0);
        EXPECT_EQ(r->offset_y, 0);
        EXPECT_EQ(r->animating, 0);
    }
}

TEST_F(AutomapRenderer, TicksReachTheMapOnlyWhileItMoves) {
    voro_embedded_window::animation_update(20);  // the first drawing's one tick
    EXPECT_FALSE(r->is_animating());
    struct step {
        const char* what;
        std::function<void()> act;
    } steps[] = {
        {"a new map", [&] { r->display_socket_data(map('A').c_str(), 0); }},
        {"a wall bump", [&] { r->walk_fail("3", 0); }},
        {"a queue of maps", [&] {
             // Only 'B' starts a slide at once; 'C' and 'D' wait, so the ticks must go on across
             // three slides without a break.
             for (char c : {'B', 'C', 'D'})
                 r->display_socket_data(map(c).c_str(), 0);
         }},
    };
    for (const step& s : steps) {
        s.act();
        EXPECT_TRUE(r->is_animating()) << s.what;
        int ticks = 0;
        // Goes through animation_update, as the running client does, and not through
        // periodic_update; a map that stays on the list would reach the limit and fail.
        while (r->is_animating() && ticks < 10000) {
            voro_embedded_window::animation_update(20);
            ticks++;
        }
        EXPECT_FALSE(r->is_animating()) << s.what << ": still ticked after " << ticks;
        EXPECT_EQ(r->offset_x, 0) << s.what;
        EXPECT_EQ(r->offset_y, 0) << s.what;
        EXPECT_EQ(r->queue_length, 0) << s.what;
    }
}

TEST_F(AutomapRenderer, StepRuleMovesTowardZeroByAQuarterUnitPlusSpeedup) {
    r->display_socket_data(map('A').c_str(), 0);
    ASSERT_EQ(r->offset_y, 22);
    r->periodic_update();
    // (11 + 0..3) / 4 is 2 or 3.
    EXPECT_GE(r->offset_y, 19);
    EXPECT_LE(r->offset_y, 20);
    // The step is now larger than what is left, so the offset has to stop at 0 and must not swing
    // to the other side.
    r->speedup = 100;
    r->periodic_update();
    EXPECT_EQ(r->offset_y, 0);
}

TEST_F(AutomapRenderer, MapsDuringASlideQueueAndSpeedUp) {
    r->display_socket_data(map('A').c_str(), 0);
    for (char c : {'B', 'C', 'D'})
        r->display_socket_data(map(c).c_str(), 0);
    EXPECT_EQ(r->queue_length, 3);
    // The first slide moves only in y and the second only in x, so offset_y reaching 0 marks the
    // change from one to the other.
    while (r->offset_y)
        r->periodic_update();
    // The tick that ended the first slide started the second.
    EXPECT_EQ(r->offset_x, -22);
    EXPECT_EQ(r->queue_length, 2);
    EXPECT_EQ(r->speedup, 1);
    settle();
    EXPECT_EQ(r->queue_length, 0);
    EXPECT_EQ(r->speedup, 0);
}

TEST_F(AutomapRenderer, TenThousandQueuedMapsAreShownInTurn) {
    r->display_socket_data(map('A').c_str(), 0);
    std::string text = map('B');
    for (int i = 0; i < 10000; i++)
        r->display_socket_data(text.c_str(), int(text.size()));
    // All 10000 have to fit below the cap of the queue. settle stops after 100000 ticks, so the
    // queue must drain in ten ticks a map or fewer on average.
    EXPECT_EQ(r->queue_length, 10000);
    settle();
    EXPECT_EQ(r->queue_length, 0);
    EXPECT_EQ(r->animating, 0);
}

TEST_F(AutomapRenderer, QueueIsCappedAndKeepsTheNewest) {
    r->display_socket_data(map('A').c_str(), 0);
    // With the map added after the loop, six more than the cap are offered while a slide runs, and
    // the length must stay at the cap.
    for (int i = 0; i < MAP_QUEUE_MAX + 5; i++)
        r->queue_socket_data("C", 1);
    r->queue_socket_data(map('D').c_str(), -1);
    EXPECT_EQ(r->queue_length, MAP_QUEUE_MAX);
    std::string long_text(100000, 'Q');
    // One very long text goes into the full queue, so that clear_queued_data has entries of very
    // different sizes to release.
    r->queue_socket_data(long_text.c_str(), int(long_text.size()));
    r->clear_queued_data();
    EXPECT_EQ(r->queue_length, 0);
}

TEST_F(AutomapRenderer, MapWhileLoggedOutDoesNotHoldLaterMapsInTheQueue) {
    host.logged = 0;
    r->display_socket_data(map('A').c_str(), 0);
    // A map waits in the queue only while another is moving. Logged out, the first map starts no
    // slide, so the second must not wait for an end that never comes; after the login 'C' slides
    // from -22 straight away.
    r->display_socket_data(map('B').c_str(), 0);
    EXPECT_EQ(r->queue_length, 0);
    EXPECT_EQ(r->map_in_transition(), 0);
    host.logged = 1;
    r->display_socket_data(map('C').c_str(), 0);
    EXPECT_EQ(r->offset_y, -22);
}

TEST_F(AutomapRenderer, WalkFailTable) {
    // The digits 0 to 7 follow the order of the letters 'A' to 'H', but the offset has the
    // opposite sign: a failed step north starts at -7, so the view nudges toward the wall and
    // comes back. Other texts, null included, move nothing and make no sound.
    struct row {
        const char* text;
        int ox, oy, bump;
    } rows[] = {
        {"0", 0, -7, 1}, {"1", 7, 0, 1},  {"5", 7, 7, 1},  {"7", -7, -7, 1}, {"8", 0, 0, 0},
        {"-1", 0, 0, 0}, {"x", 0, 0, 0},  {"", 0, 0, 0},   {nullptr, 0, 0, 0},
    };
    for (const row& w : rows) {
        r->full_clear();
        host.bumps = 0;
        r->walk_fail(w.text, 0);
        EXPECT_EQ(r->offset_x, w.ox) << (w.text ? w.text : "null");
        EXPECT_EQ(r->offset_y, w.oy) << (w.text ? w.text : "null");
        EXPECT_EQ(host.bumps, w.bump) << (w.text ? w.text : "null");
        settle();
    }
    // During a slide a bump is ignored.
    r->display_socket_data(map('A').c_str(), 0);
    host.bumps = 0;
    // The slide north moves only in y, so an accepted bump to the east would show in offset_x.
    r->walk_fail("1", 0);
    EXPECT_EQ(r->offset_x, 0);
    EXPECT_EQ(host.bumps, 0);
}

TEST_F(AutomapRenderer, TransitionSquaresGrowAndShrink) {
    // 'X' gives no slide, so the ticks counted here belong to the transition alone.
    std::string text = encode_map(sample_grid(), 'X', 'A');
    r->display_socket_data(text.c_str(), 0);
    EXPECT_EQ(r->transition_step, 1);
    std::vector<int> steps;
    // Each step is stored after its tick, so the list starts at 2 and includes the final 0 that
    // ends the transition after 9.
    while (r->transition_step)
        r->periodic_update(), steps.push_back(r->transition_step);
    EXPECT_EQ(steps, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 0}));
    r->display_socket_data(encode_map(sample_grid(), 'X', 'B').c_str(), 0);
    EXPECT_EQ(r->transition_step, 9);
    settle();
    EXPECT_EQ(r->transition_step, 0);
}

TEST_F(AutomapRenderer, MouseSectorsTable) {
    const int v = r->view_size, c = v / 2;  // 201, 100
    // The middle of the view belongs to no direction, the sectors run clockwise from 1 in the east
    // to 8 in the northeast, and the two right corners go to "down" and "up" before the diagonals.
    // A point slightly off the axis, such as (160, 95), is still east.
    struct row {
        int x, y, sector;
        const char* command;
    } rows[] = {
        {c, c, 0, nullptr},          {c + 12, c - 12, 0, nullptr}, {c + 60, c, 1, "east"},
        {c + 40, c + 40, 2, "southeast"}, {c, c + 60, 3, "south"}, {c - 40, c + 40, 4, "southwest"},
        {c - 60, c, 5, "west"},      {c - 40, c - 40, 6, "northwest"}, {c, c - 60, 7, "north"},
        {c + 40, c - 40, 8, "northeast"}, {v - 5, v - 5, 9, "down"}, {v - 5, 5, 10, "up"},
        {c + 60, c - 5, 1, "east"},
    };
    for (const row& w : rows) {
        int sector = r->calc_mouseover_sector(w.x, w.y);
        EXPECT_EQ(sector, w.sector) << w.x << "," << w.y;
        const char* command = automap_sector_command(sector);
        EXPECT_STREQ(command ? command : "", w.command ? w.command : "") << w.x << "," << w.y;
    }
}

TEST_F(AutomapRenderer, ClickSendsTheDirectionOnlyWhileLoggedIn) {
    const int c = r->view_size / 2;
    wxMouseEvent press(wxEVT_LEFT_DOWN);
    press.m_x = c;
    press.m_y = c - 60;
    // Of the three clicks only this one sends a command: the second comes while logged out and the
    // third hits the middle, sector 0.
    r->mouse_handler(press);
    host.logged = 0;
    r->mouse_handler(press);
    press.m_x = c;
    press.m_y = c;
    host.logged = 1;
    r->mouse_handler(press);
    EXPECT_EQ(host.commands, (std::vector<std::string>{"north"}));
}

namespace {
voro_bitmap view_of(voro_automap_renderer* r) {
    voro_bitmap view(r->view_size, r->view_size);
    // Paints into a bitmap of the view's own size, so the picture can be checked without a window
    // on the screen.
    r->repaint_dc(view);
    return view;
}
}  // namespace

TEST_F(AutomapRenderer, ViewShowsThePlayersRoomInTheMiddleWithAContrastingMarker) {
    const int c = r->view_size / 2, h = r->unit_size / 2;
    // The marker is not simply the inverse of the room's colour: for white and green it matches
    // the inverse, but dark blue gets plain white.
    struct row {
        int terrain;
        voro_color room, marker;
    } rows[] = {
        {24, {255, 255, 255}, {0, 0, 0}},
        {18, {0, 0, 128}, {255, 255, 255}},
        {3, {0, 255, 0}, {255, 0, 255}},
    };
    for (const row& w : rows) {
        automap_grid g = grid_with({{11, 11, w.terrain, 0, 77}});
        r->display_socket_data(encode_map(g, 'X').c_str(), 0);
        voro_bitmap view = view_of(r);
        // The marker is an outline, a diamond whose top is half a unit above the centre; its right
        // corner is one pixel closer.
        EXPECT_EQ(at(view, c, c - h), rgb(w.marker)) << w.terrain;
        EXPECT_EQ(at(view, c + h - 1, c), rgb(w.marker)) << w.terrain;
        // Inside the diamond lies the room's own colour or its speckles.
        EXPECT_TRUE(shows_terrain(at(view, c, c), w.terrain)) << w.terrain;
    }
}

TEST_F(AutomapRenderer, SlideShowsTheOldRoomInTheMiddleFirst) {
    // The new room (11, 11) is red; the one below it, where the player came
    // from, is blue.
    automap_grid g = grid_with({{11, 11, 25, 0, 1}, {11, 13, 18, 0, 2}});
    r->display_socket_data(encode_map(g, 'A').c_str(), 0);
    const int c = r->view_size / 2;
    voro_bitmap first = view_of(r);
    EXPECT_TRUE(shows_terrain(at(first, c, c), 18));
    // At the start of the slide the view is still two units back, so the new room shows 22 pixels
    // above the middle at unit 11.
    EXPECT_TRUE(shows_terrain(at(first, c, c - 2 * r->unit_size), 25));
    settle();
    voro_bitmap last = view_of(r);
    EXPECT_TRUE(shows_terrain(at(last, c, c), 25));
}

TEST_F(AutomapRenderer, LoggedOutViewIsBlack) {
    r->display_socket_data(map('X').c_str(), 0);
    // The map stays in the grid; the login state is asked while painting, so the view turns black
    // without a clear.
    host.logged = 0;
    voro_bitmap view = view_of(r);
    for (int y = 0; y < view.GetHeight(); y += 7)
        for (int x = 0; x < view.GetWidth(); x += 7)
            ASSERT_EQ(at(view, x, y), 0u);
}

TEST_F(AutomapRenderer, ArrowsWhileTheMouseIsInside) {
    r->display_socket_data(map('X').c_str(), 0);
    // Set directly in place of a message from the server; bit 0 is north, sector 7 of the mouse.
    r->exits = 1;  // north only
    const int v = r->view_size, c = v / 2;
    EXPECT_EQ(c - v * 41 / 100, 18);  // 82 above the centre at unit size 11
    voro_bitmap without = view_of(r);
    r->mouse_inside = 1;
    r->hover_sector = 7;
    voro_bitmap hovered = view_of(r);
    // 201 * 20 / 250 gives 16, so the north arrow's tip lies at row 18 - 16 = 2, just inside the
    // view.
    const int size = v * 20 / 250;
    // The north arrow's tip: its border, green for an open exit.
    EXPECT_EQ(at(hovered, c, c - v * 41 / 100 - size), rgb(voro_color(0, 255, 0)));
    EXPECT_NE(at(without, c, c - v * 41 / 100 - size), rgb(voro_color(0, 255, 0)));
    r->hover_sector = 3;  // south: closed, red under the mouse
    voro_bitmap south = view_of(r);
    EXPECT_EQ(at(south, c, c + v * 41 / 100 + size), rgb(voro_color(255, 64, 64)));
    // North is open, but the mouse is now elsewhere, so its border goes back to grey.
    EXPECT_EQ(at(south, c, c - v * 41 / 100 - size), rgb(voro_color(96, 96, 96)));
}

// ---------------------------------------------------------------------------
// The display

TEST_F(AutomapRenderer, DisplayMeasuresAroundItsRenderer) {
    voro_automap_display* d = new voro_automap_display(frame, wxID_ANY, "map display");
    d->renderer.host = &host;
    d->set_size(11);
    // Around the 201 pixel view come one pixel of frame on the left, right and bottom and 22 rows
    // for the title: 203 wide and 224 high. The renderer therefore starts at (1, 22).
    EXPECT_EQ(d->get_x_size(), 203);
    EXPECT_EQ(d->get_y_size(), 224);
    EXPECT_EQ(d->renderer.GetPosition(), wxPoint(1, 22));
    EXPECT_EQ(d->renderer.GetSize(), wxSize(201, 201));
    d->set_size(7);
    EXPECT_EQ(d->renderer.view_size, 129);
    d->decr_size();
    // The first step goes from 7 to 5, the second must stay at the smallest size.
    d->decr_size();
    EXPECT_EQ(d->renderer.unit_size, 5);
}

TEST_F(AutomapRenderer, DisplayFullClearEmptiesNameCombatAndMap) {
    voro_automap_display* d = new voro_automap_display(frame, wxID_ANY, "map display");
    d->renderer.host = &host;
    d->set_area_name("The Old Forest");
    d->set_combat_mode("");
    d->map_data(map('A').c_str(), 0);
    // Arrives during the slide of the first map, so there is both a moving map and a waiting one
    // to clear.
    d->map_data(map('B').c_str(), 0);
    d->full_clear();
    EXPECT_STREQ(d->area_name.c_str(), "");
    EXPECT_EQ(d->combat_mode, 0);
    EXPECT_EQ(d->renderer.queue_length, 0);
    EXPECT_EQ(d->renderer.map_in_transition(), 0);
    EXPECT_EQ(d->renderer.grid.room_exists(11, 11), 0);
}

TEST_F(AutomapRenderer, TitleLineFrameAndSeparator) {
    voro_automap_display* d = new voro_automap_display(frame, wxID_ANY, "map display");
    d->renderer.host = &host;
    voro_bitmap title(d->get_x_size(), d->get_y_size());
    d->repaint_dc(title);
    const int W = title.GetWidth(), H = title.GetHeight();
    const uint32_t frame_colour = at(title, W / 2, 0);
    // Row 21 is the separator, directly above the renderer at row 22. The corner pixels stay
    // black, so the frame looks rounded.
    EXPECT_EQ(at(title, W / 2, 21), frame_colour);
    EXPECT_EQ(at(title, 0, H / 2), frame_colour);
    EXPECT_EQ(at(title, 0, 0), 0u);
    EXPECT_EQ(at(title, W - 1, H - 1), 0u);
    d->start_newbie_demo_mode_flashing();
    d->repaint_dc(title);
    EXPECT_EQ(at(title, W / 2, 0), rgb(voro_BLACK));  // 16 frames: even, black
    // One callback uses up one frame of the flashing, and the next, odd frame is white.
    d->animation_callback(200);
    d->repaint_dc(title);
    EXPECT_EQ(at(title, W / 2, 0), rgb(voro_WHITE));
}

// ---------------------------------------------------------------------------
// The main window's wiring

namespace {

class AutomapWiring : public MainWindowFixture {
protected:
    // The flags are set in the constructor, because the fixture's SetUp, which makes the window,
    // has to find them already changed.
    AutomapWiring() { show_window = first_tick_connects = false; }
    void SetUp() override {
        MainWindowFixture::SetUp();
        d = mw->automap_display;
    }
    void TearDown() override {
        // The window goes first; the preferences that the tests switch off are put back afterwards
        // for the tests that follow.
        MainWindowFixture::TearDown();
        TvConfig::SetAutomapEnable(1);
        TvConfig::SetAutomapDocked(1);
    }
    // Straight to the window, past the stream's parser.
    void tag(const char* name, const std::string& data) {
        // The length is passed along, so the data may hold arbitrary bytes.
        mw->process_tagged_data(name, data.c_str(), int(data.size()));
    }

    voro_automap_display* d = nullptr;
};

}  // namespace

TEST_F(AutomapWiring, TagsReachTheAutomapAndDisconnectClearsIt) {
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(global_automap_display, d);
    tag("login", "Alda");
    tag("map", encode_map(sample_grid(), 'A'));
    EXPECT_EQ(d->renderer.grid.value(11, 11, MAP_ROOM_ID), 105);
    // The tag must start a slide just as a direct call does, at whatever unit size the window
    // currently has.
    EXPECT_EQ(d->renderer.offset_y, 2 * d->get_unit_size());
    tag("map", encode_map(sample_grid(), 'B'));
    EXPECT_EQ(d->renderer.queue_length, 1);
    tag("areaname", "The Old Forest");
    EXPECT_STREQ(d->area_name.c_str(), "The Old Forest");
    // The tag's name alone switches combat on and off; its data is empty.
    tag("combat", "");
    EXPECT_EQ(d->combat_mode, 1);
    tag("ncombat", "");
    EXPECT_EQ(d->combat_mode, 0);
    tag("dirs", "on CB");
    EXPECT_EQ(d->renderer.exits, 65);
    mw->socket_disconnect("gone");
    EXPECT_STREQ(d->area_name.c_str(), "");
    EXPECT_EQ(d->renderer.queue_length, 0);
    EXPECT_EQ(d->renderer.grid.room_exists(11, 11), 0);
}

TEST_F(AutomapWiring, WalkfailOfAnyTextAndTheSizeKeys) {
    tag("login", "Alda");
    // Empty, out of range, not a number, too large for an int and no valid text at all: none of
    // them may move the map. The "1" after the loop shows that a proper one still does.
    for (const char* text : {"", "9", "-1", "x", "99999999999999999999", "\xff\xfe"})
        tag("walkfail", text);
    EXPECT_EQ(d->renderer.offset_x, 0);
    tag("walkfail", "1");
    EXPECT_GT(d->renderer.offset_x, 0);
    // The size keys go in steps of two, so a known start gives 13 and then 11 again; the display
    // is 18 * 13 + 5 = 239 wide in between.
    d->set_size(11);
    mw->incr_automap_size();
    EXPECT_EQ(d->get_unit_size(), 13);
    EXPECT_EQ(TvConfig::GetAutomapSize(), 13);
    EXPECT_EQ(d->get_x_size(), 18 * 13 + 5);
    mw->decr_automap_size();
    EXPECT_EQ(d->get_unit_size(), 11);
}

TEST_F(AutomapWiring, ClosingTheFloatingFrameTurnsTheAutomapOff) {
    TvConfig::SetAutomapDocked(0);
    mw->set_automap_dock_state();
    EXPECT_EQ(d->GetParent(), global_automap_frame);
    // Closing hides the frame and does not destroy it, so it and the display inside can still be
    // asked for their state; the preference is turned off along with it.
    global_automap_frame->Close();
    EXPECT_EQ(TvConfig::GetAutomapEnable(), 0);
    EXPECT_FALSE(global_automap_frame->IsShown());
    EXPECT_FALSE(d->IsShown());
}

namespace {
// Whitish glyph pixels of the title line between columns x0 and x1.
int title_ink(voro_automap_display* d, int x0, int x1) {
    voro_bitmap title(d->get_x_size(), d->get_y_size());
    d->repaint_dc(title);
    int n = 0;
    // Rows 2 to 19 lie between the frame and the separator at row 21, so neither is counted as
    // ink.
    for (int y = 2; y < 20; y++)
        for (int x = x0; x < x1; x++)
            n += bitmap_red(title, x, y) > 128;
    return n;
}
}  // namespace

TEST_F(AutomapWiring, TitleShowsTheAreaNameOrCombatAndMapAfterADisconnect) {
    // Without the font there would be no glyphs, and the checks for zero ink would pass for the
    // wrong reason.
    ASSERT_NE(global_button_large_font, nullptr);
    const int W = d->get_x_size();
    EXPECT_EQ(title_ink(d, 1, 30), 0) << "logged out: \"  Map  \" stands in the middle";
    EXPECT_GT(title_ink(d, W / 2 - 20, W / 2 + 20), 0);
    tag("login", "Alda");
    tag("areaname", "Westwood");
    EXPECT_GT(title_ink(d, 1, 30), 0) << "the area name starts at the left";
    tag("combat", "");
    EXPECT_EQ(title_ink(d, 1, 30), 0) << "\"Combat!\" stands in the middle";
    // The disconnect has to end combat and drop the area name too, or the title would not return
    // to "  Map  " in the middle.
    mw->socket_disconnect("gone");
    EXPECT_EQ(title_ink(d, 1, 30), 0);
    EXPECT_GT(title_ink(d, W / 2 - 20, W / 2 + 20), 0);
}
