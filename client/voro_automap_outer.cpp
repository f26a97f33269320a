// The automap's model: map texts into the grid, the queue of maps that
// arrive during a slide, the slide and bump animation, sizes and clicks.
#include <cstring>

#include <wx/event.h>

#include "random.h"
#include "screen.h"
#include "tvconfig.h"
#include "util.h"
#include "voro_audio.h"
#include "voro_automap_renderer.h"
#include "voro_port.h"

// ---------------------------------------------------------------------------
// The grid

void automap_grid::clear() { memset(cell, 0, sizeof(cell)); }

int automap_grid::value(int x, int y, int which) const {
    // Anything outside the grid reads as 0, so a caller may look past an edge without a check of
    // its own.
    if (x < 0 || y < 0 || x >= MAP_GRID || y >= MAP_GRID || which < 0 || which >= MAP_VALUES)
        return 0;
    return cell[x][y][which];
}

int direction_vector(int direction, int* dx, int* dy) {
    // 0 to 3 are north, east, south and west, 4 to 7 northeast, southeast, southwest and
    // northwest; y grows downwards.
    static const int vectors[8][2] = {{0, -1}, {1, 0},  {0, 1},   {-1, 0},
                                      {1, -1}, {1, 1},  {-1, 1},  {-1, -1}};
    // The 0 result also serves map texts without a direction: the caller then starts no slide.
    if (direction < 0 || direction > 7) {
        *dx = *dy = 0;
        return 0;
    }
    *dx = vectors[direction][0];
    *dy = vectors[direction][1];
    return 1;
}

// ---------------------------------------------------------------------------
// Map text

namespace {

// Walks a map text line by line; `end` once the NUL was reached.
struct map_reader {
    const unsigned char* p;
    bool end = false;

    explicit map_reader(const char* text) : p(reinterpret_cast<const unsigned char*>(text)) {}

    // The next character of the current line, or -1 at its newline or the end.
    int line_char() {
        // The newline is not consumed, so further calls on this line keep returning -1 until
        // next_line moves on.
        if (end || *p == '\n')
            return -1;
        if (*p == 0) {
            end = true;
            return -1;
        }
        return *p++;
    }
    // Any next character, newlines included; -1 at the end.
    int raw_char() {
        if (end || *p == 0) {
            end = true;
            return -1;
        }
        return *p++;
    }
    // Skips what is left of the line and the run of newlines after it.
    void next_line() {
        // A run of newlines counts as one, so an empty line cannot stand for an empty row. The
        // pointer never passes the NUL.
        while (*p && *p != '\n')
            p++;
        if (*p == 0) {
            end = true;
            return;
        }
        while (*p == '\n')
            p++;
        if (*p == 0)
            end = true;
    }
};

// One line of single-character values at the cells (first_x + 2i, y).
void read_value_line(map_reader& r, automap_grid& g, int first_x, int count, int y, int shift,
                     bool low_bits) {
    for (int i = 0; i < count; i++) {
        int c = r.line_char();
        if (c < 0)
            break;
        // Both forms turn 'A' into 1, but '?' (63) becomes 63 with the low bits and -1 with the
        // subtraction.
        int v = low_bits ? (c & 63) : c - 64;
        // Added, not assigned, because two sections share the same cells: a 'B' read with shift
        // 65536 adds 131072 to what the earlier section left there.
        g.cell[first_x + 2 * i][y][MAP_CONNECTION] += v * shift;
    }
    r.next_line();
}

void read_section(map_reader& r, automap_grid& g, int first_x, int count, int first_y, int rows,
                  int shift, bool low_bits) {
    // Rows that a short text does not reach keep the zeros of the cleared grid.
    for (int row = 0; row < rows && !r.end; row++)
        read_value_line(r, g, first_x, count, first_y + 2 * row, shift, low_bits);
}

// Groups of four values: a newline inside a group is a value like any other.
void read_room_line(map_reader& r, automap_grid& g, int y) {
    for (int i = 0; i < 11; i++) {
        int first = r.line_char();
        if (first < 0)
            break;
        int32_t* room = g.cell[1 + 2 * i][y];
        room[0] = first - 64;
        for (int k = 1; k < 4; k++) {
            int c = r.raw_char();
            // The text ended inside a group: the values read so far stay, and the reader is
            // already at its end.
            if (c < 0)
                return;
            room[k] = c - 64;
        }
    }
    r.next_line();
}

}  // namespace

// Reads strictly in order: a direction character, four connection sections, the room rows and an
// optional transition character. The sections fill the cells where x or y is even, the rooms those
// where both are odd, which covers 23 by 23 cells.
void parse_map_text(const char* text, automap_grid& grid, automap_message& message) {
    grid.clear();
    message = automap_message();
    if (!text || !*text)
        return;
    unsigned char first = static_cast<unsigned char>(text[0]);
    // 'C' gives 2, south. Any other first character is consumed as well but leaves the direction
    // at its default.
    if (first >= 'A' && first <= 'H')
        message.direction = first - 'A';
    map_reader r(text + 1);
    read_section(r, grid, 1, 11, 0, 12, 1, false);
    read_section(r, grid, 0, 12, 1, 11, 1, false);
    // This section and the next fill the same cells, those with x and y both even: the first adds
    // its values as they are, the second times 65536.
    read_section(r, grid, 0, 12, 0, 12, 1, true);
    read_section(r, grid, 0, 12, 0, 12, 65536, true);
    for (int row = 0; row < 11 && !r.end; row++)
        read_room_line(r, grid, 1 + 2 * row);
    if (r.end)
        return;
    int c = r.raw_char();
    if (c < 0)
        return;
    message.transition_mode = c - 64;
    // 'A' starts at 1 for a step that counts up, 'B' at 9 for one that counts down; anything else
    // has no transition to run.
    message.transition_step = c == 'A' ? 1 : c == 'B' ? 9 : 0;
}

// ---------------------------------------------------------------------------
// The host

int voro_automap_host::logged_in() { return 0; }

void voro_automap_host::send_command(const char*) {}

// The bump hands itself to the mixer, which owns it from then on (and frees
// it at once while sound is off).
void voro_automap_host::wall_bump_sound() { new voro_audio_wall_bump; }

int voro_automap_host::transfer_focus(wxWindow* window) { return transfer_focus_main(window); }

void voro_automap_host::automap_closed() {}

namespace {

voro_port<voro_automap_host> port;

}  // namespace

// The renderer asks for the host once, in its constructor, so a host installed later does not
// reach it through this call.
voro_automap_host* voro_automap_host::main_window_host() { return port.current(); }

void voro_automap_host::install(voro_automap_host* host) { port.install(host); }

// ---------------------------------------------------------------------------
// The renderer: stream and animation

voro_automap_renderer::voro_automap_renderer(wxWindow* parent, int id, const wxString& name)
    : voro_embedded_window(parent, id, name, wxDefaultPosition, wxSize(20, 20), wxBORDER_NONE),
      host(voro_automap_host::main_window_host()) {
    grid.clear();
    unit_size = TvConfig::GetAutomapSize();
    if (unit_size < MAP_UNIT_MIN)
        unit_size = MAP_UNIT_MIN;
    if (unit_size > MAP_UNIT_MAX)
        unit_size = MAP_UNIT_MAX;
    // Sets the view size and creates the bitmap, so it comes before the first redraw.
    recalc_sizes();
    redraw();
    Bind(wxEVT_ENTER_WINDOW, &voro_automap_renderer::mouse_handler, this);
    Bind(wxEVT_LEAVE_WINDOW, &voro_automap_renderer::mouse_handler, this);
    Bind(wxEVT_LEFT_DOWN, &voro_automap_renderer::mouse_handler, this);
    Bind(wxEVT_MOTION, &voro_automap_renderer::mouse_handler, this);
    Bind(wxEVT_SET_FOCUS, &voro_automap_renderer::focus_handler, this);
}

voro_automap_renderer::~voro_automap_renderer() {
    clear_queued_data();
    delete map_bitmap;
}

int voro_automap_renderer::map_in_transition() const {
    // True while a slide, a bump or a stepped transition runs. New maps are then queued and failed
    // moves ignored.
    return offset_x != 0 || offset_y != 0 || transition_step != 0;
}

void voro_automap_renderer::display_socket_data(const char* text, int len) {
    if (map_in_transition())
        queue_socket_data(text, len);
    else
        parse_socket_data(text, len);
}

void voro_automap_renderer::queue_socket_data(const char* text, int) {
    if (!text)
        return;
    // A full queue gives up its oldest map, so the newest ones are still shown. If that was the
    // only entry, the tail must be reset with the head.
    if (queue_length >= MAP_QUEUE_MAX) {
        queued_map* oldest = queue;
        queue = oldest->next;
        if (!queue)
            queue_tail = nullptr;
        delete oldest;
        queue_length--;
    }
    queued_map* node = new queued_map;
    node->next = nullptr;
    int n = 0;
    // Like the parser, the queue goes by the NUL: tags arrive NUL-terminated.
    while (n < MAP_TEXT_MAX && text[n])
        n++;
    memcpy(node->text, text, n);
    // The parser finds the end by the NUL, so a text cut at MAP_TEXT_MAX needs its own.
    node->text[n] = 0;
    node->length = n;
    if (queue_tail)
        queue_tail->next = node;
    else
        queue = node;
    queue_tail = node;
    queue_length++;
}

int voro_automap_renderer::dequeue_socket_data() {
    queued_map* node = queue;
    if (!node)
        return 0;
    // The node leaves the queue before it is parsed but is deleted only afterwards, because the
    // parser reads the text inside it.
    queue = node->next;
    if (!queue)
        queue_tail = nullptr;
    queue_length--;
    parse_socket_data(node->text, node->length);
    delete node;
    return 1;
}

void voro_automap_renderer::clear_queued_data() {
    while (queue) {
        queued_map* next = queue->next;
        delete queue;
        queue = next;
    }
    queue_tail = nullptr;
    queue_length = 0;
}

void voro_automap_renderer::clear_map_data() {
    // Zero offsets and step put the map at rest; the queued maps are not touched.
    offset_x = offset_y = 0;
    transition_step = 0;
    grid.clear();
}

void voro_automap_renderer::parse_socket_data(const char* text, int) {
    clear_map_data();
    automap_message message;
    parse_map_text(text, grid, message);
    transition_mode = message.transition_mode;
    transition_step = message.transition_step;
    redraw();
    // Only a view that animates can bring a slide back to rest; while it
    // does not (logged out) a slide would hold every later map in the queue.
    int dx, dy;
    if (animating && direction_vector(message.direction, &dx, &dy)) {
        // The new map starts one room, two units, away and slides to 0: going east with a unit of
        // 9 gives -18.
        offset_x = -2 * dx * unit_size;
        offset_y = -2 * dy * unit_size;
    }
    if (!animating)
        transition_step = 0;
}

void voro_automap_renderer::full_clear() {
    clear_map_data();
    clear_queued_data();
    redraw();
    speedup = 0;
}

void voro_automap_renderer::walk_fail(const char* text, int) {
    int direction;
    // The text must be a whole number from 0 to 7. A bump during a slide would overwrite the
    // slide's offsets, so it is ignored then.
    if (!text || map_in_transition() || !is_int(text, &direction) || direction < 0 || direction > 7)
        return;
    int dx, dy;
    direction_vector(direction, &dx, &dy);
    // Two thirds of a unit in the direction of the move, 6 pixels for a unit of 9; periodic_update
    // then brings it back to 0.
    offset_x = (dx * unit_size * 2) / 3;
    offset_y = (dy * unit_size * 2) / 3;
    host->wall_bump_sound();
    start_moving();
}

namespace {
int toward_zero(int value, int step) {
    // Stops at 0 without overshooting: 5 with step 3 goes to 2 and then 0, -5 to -2 and then 0. An
    // overshoot would keep the map from coming to rest.
    if (value > 0)
        return value > step ? value - step : 0;
    if (value < 0)
        return -value > step ? value + step : 0;
    return 0;
}
}  // namespace

void voro_automap_renderer::start_moving() {
    animating = 1;
    start_animation();
}

int voro_automap_renderer::animation_callback(int) {
    periodic_update();
    // Becomes 0 once the map is at rest and no queued map is left.
    return animating;
}

void voro_automap_renderer::periodic_update() {
    if (!animating)
        return;
    // About a quarter of a unit per tick, so larger maps move by more pixels. With a unit of 9 and
    // a random 0 the step is 2, and a slide of 18 takes 9 ticks.
    int step = int(unsigned(unit_size + xrand(4)) >> 2) + speedup;
    if (step < 1)
        step = 1;
    offset_x = toward_zero(offset_x, step);
    offset_y = toward_zero(offset_y, step);
    // Both modes last nine ticks: mode 1 goes from 1 to 9 and then 0, mode 2 from 9 down to 0.
    if (transition_step) {
        if (transition_mode == 1)
            transition_step = transition_step >= 9 ? 0 : transition_step + 1;
        else if (transition_mode == 2)
            transition_step--;
    }
    repaint();
    if (map_in_transition())
        return;
    // The next map is taken only with the last one at rest. With two or more still waiting, slides
    // get a pixel per tick faster; with one they slow down, but not below 1; with none the speed
    // stays.
    if (dequeue_socket_data()) {
        if (queue_length >= 2)
            speedup++;
        else if (queue_length == 1)
            speedup = speedup - 1 < 1 ? 1 : speedup - 1;
        // animating stays set, so the map just taken can slide, and one without a slide lets the
        // next tick take another.
        return;
    }
    // The speed falls by one each time the queue runs empty and is not reset, so the rest carries
    // over to the next slide.
    if (speedup > 0)
        speedup--;
    animating = 0;
}

// ---------------------------------------------------------------------------
// Sizes

void voro_automap_renderer::set_size(int n) {
    // Keeps the unit odd, 8 becoming 9; the steps of 2 in incr_size and decr_size preserve that.
    unit_size = n | 1;
    recalc_sizes();
    redraw();
}

void voro_automap_renderer::incr_size() {
    // No upper limit is needed here, as recalc_sizes applies it.
    unit_size += 2;
    recalc_sizes();
    redraw();
}

void voro_automap_renderer::decr_size() {
    unit_size -= 2;
    if (unit_size < MAP_UNIT_MIN)
        unit_size = MAP_UNIT_MIN;
    recalc_sizes();
    redraw();
}

void voro_automap_renderer::recalc_sizes() {
    if (unit_size < MAP_UNIT_MIN)
        unit_size = MAP_UNIT_MIN;
    if (unit_size > MAP_UNIT_MAX)
        unit_size = MAP_UNIT_MAX | 1;
    // A unit of 9 gives a view of 165 pixels and a map of 207, so the map is larger than the part
    // in view.
    view_size = 18 * unit_size + 3;
    TvConfig::SetAutomapSize(unit_size);
    map_size = 23 * unit_size;
    // The new bitmap starts out black, so the callers redraw the map after this.
    delete map_bitmap;
    map_bitmap = new voro_bitmap(map_size + 1, map_size + 1);
    map_bitmap->Clear(voro_BLACK);
}

// ---------------------------------------------------------------------------
// Mouse

const char* automap_sector_command(int sector) {
    static const char* const commands[] = {nullptr, "east", "southeast", "south", "southwest", "west",
                                           "northwest", "north", "northeast", "down", "up"};
    return sector >= 1 && sector <= 10 ? commands[sector] : nullptr;
}

int voro_automap_renderer::calc_mouseover_sector(int x, int y) const {
    const int v = view_size;
    // The right-hand corners come before the angle, or they would count as southeast and
    // northeast. For a view of 165 they begin at x 138, with y from 138 on for down and up to 26
    // for up.
    if (x >= v * 84 / 100) {
        if (y >= v * 84 / 100)
            return 9;
        if (y <= v * 16 / 100)
            return 10;
    }
    int dx = x - v / 2, dy = y - v / 2;
    // The middle, one unit and a pixel each way, belongs to no direction and has no command.
    if (dx >= -(unit_size + 1) && dx <= unit_size + 1 && dy >= -(unit_size + 1) && dy <= unit_size + 1)
        return 0;
    // Adding 22 centres each 45-degree sector on its direction: 45 gives 2, southeast. 338 gives
    // 9, which is east again and becomes 1.
    int sector = (calc_angle(dx, dy) + 22) / 45 + 1;
    return sector == 9 ? 1 : sector;
}

void voro_automap_renderer::mouse_handler(wxMouseEvent& event) {
    // Comes first so that the default handling also sees the events for which this handler returns
    // early.
    event.Skip();
    if (!host->logged_in())
        return;
    int sector = calc_mouseover_sector(event.GetX(), event.GetY());
    if (event.Entering()) {
        mouse_inside = 1;
        hover_sector = 0;
        repaint();
        return;
    }
    if (event.Leaving()) {
        mouse_inside = 0;
        hover_sector = sector;
        repaint();
        return;
    }
    if (event.LeftDown()) {
        // A click in the middle finds no command and sends nothing.
        if (const char* command = automap_sector_command(sector))
            host->send_command(command);
    }
    // Some pointer paths deliver no enter event first.
    if (!mouse_inside && event.Moving())
        mouse_inside = 1;
    // Motion events are frequent, so the view is repainted only when the pointer changes sector.
    if (sector != hover_sector) {
        hover_sector = sector;
        repaint();
    }
}

void voro_automap_renderer::focus_handler(wxFocusEvent& event) {
    if (!host->transfer_focus(this))
        event.Skip();
}
