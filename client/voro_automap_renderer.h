// The automap: the grid of rooms the server sends in "map" tags, the map
// picture drawn from it, and the view that slides over that picture.
#ifndef TOVIC_VORO_AUTOMAP_RENDERER_H
#define TOVIC_VORO_AUTOMAP_RENDERER_H

#include <cstdint>

#include "voro_embedded_window.h"

class wxMouseEvent;

// --- the grid model ---

// Odd columns and rows hold rooms, even ones the boundaries and corners
// between them; (11, 11) is the player's room.
constexpr int MAP_GRID = 23;
constexpr int MAP_CENTRE = 11;
constexpr int MAP_VALUES = 5;
// A queued map text is cut to this many bytes (and a NUL).
constexpr int MAP_TEXT_MAX = 4079;
// Queued maps beyond this many push out the oldest: a server that never
// lets a slide finish cannot grow the queue without end.
constexpr int MAP_QUEUE_MAX = 16384;
// Unit sizes in pixels. The largest keeps the map picture near 8 MB.
constexpr int MAP_UNIT_MIN = 5;
constexpr int MAP_UNIT_MAX = 63;

enum automap_value { MAP_TERRAIN = 0, MAP_FLAGS = 1, MAP_ROOM_ID = 2, MAP_EXTRA = 3, MAP_CONNECTION = 4 };

// Room flag bits.
enum { ROOM_STAR = 1, ROOM_ROAD = 2, ROOM_PATH = 4, ROOM_UP = 8, ROOM_DOWN = 16 };
// Connection values that draw something.
enum { CONN_OPEN = 0, CONN_GREEN_DOOR = 2, CONN_RED_DOOR = 3, CONN_WALL = 4 };

struct automap_grid {
    int32_t cell[MAP_GRID][MAP_GRID][MAP_VALUES];  // [x][y]

    void clear();
    // Any value; 0 outside the grid.
    int value(int x, int y, int which) const;
    int connection(int x, int y) const { return value(x, y, MAP_CONNECTION); }
    int room_exists(int x, int y) const { return value(x, y, MAP_ROOM_ID) != 0; }
};

// What one map text says besides the grid.
struct automap_message {
    int direction = -1;  // 0..7, -1: no slide
    int transition_mode = 0;
    int transition_step = 0;
};

// Reads a map text (up to its NUL) into a cleared grid. Never fails:
// whatever is missing stays 0, whatever is extra is skipped.
void parse_map_text(const char* text, automap_grid& grid, automap_message& message);

// The unit vector of a direction number 0..7 (y grows downwards); 0 for
// anything else.
int direction_vector(int direction, int* dx, int* dy);

// --- drawing ---

void get_terrain_color(voro_color& dark, voro_color& base, voro_color& light, int terrain);
// Paints the whole map picture ((23 * unit + 1) pixels square) from the
// grid; the same grid always gives the same pixels.
void draw_automap_picture(const automap_grid& grid, int unit_size, voro_bitmap& picture);
void draw_arrow(voro_bitmap& bitmap, int x, int y, int angle, int size, const voro_color& border,
                const voro_color& fill);

// --- the renderer window ---

// What the automap asks of the main window. The base is what it gets while
// there is none: nobody logged in, commands go nowhere. Tests give it a
// recorder.
class voro_automap_host {
public:
    virtual ~voro_automap_host() {}
    virtual int logged_in();
    virtual void send_command(const char* command);
    virtual void wall_bump_sound();
    virtual int transfer_focus(wxWindow* window);
    virtual void automap_closed();

    // The host every automap starts with: the main window's while it exists.
    static voro_automap_host* main_window_host();
    // The main window installs its host when it is built; null when it goes.
    static void install(voro_automap_host* host);
};

class voro_automap_renderer : public voro_embedded_window {
public:
    voro_automap_renderer(wxWindow* parent, int id, const wxString& name);
    ~voro_automap_renderer() override;

    int speedup = 0;
    int unit_size = 11;
    int view_size = 0;
    int map_size = 0;
    int animating = 0;
    int offset_x = 0, offset_y = 0;
    int exits = 0;
    int mouse_inside = 0;
    int hover_sector = 0;
    int transition_mode = 0;
    int transition_step = 0;
    automap_grid grid;
    voro_bitmap* map_bitmap = nullptr;  // owned

    struct queued_map {
        queued_map* next;
        char text[MAP_TEXT_MAX + 1];
        int length;
    };
    queued_map* queue = nullptr;
    queued_map* queue_tail = nullptr;
    int queue_length = 0;

    voro_automap_host* host;

    // --- stream and model ---
    void display_socket_data(const char* text, int len);
    int map_in_transition() const;
    void queue_socket_data(const char* text, int len);
    int dequeue_socket_data();
    void clear_queued_data();
    void parse_socket_data(const char* text, int len);
    void clear_map_data();
    void full_clear();
    void walk_fail(const char* text, int len);
    void periodic_update();
    // The view slides or changes over the next ticks: they reach the
    // renderer until it has settled, and not after.
    void start_moving();
    int animation_callback(int ms) override;
    void set_size(int n);
    void incr_size();
    void decr_size();
    void recalc_sizes();
    int calc_mouseover_sector(int x, int y) const;
    void mouse_handler(wxMouseEvent& event);
    void focus_handler(wxFocusEvent& event);

    // --- drawing ---
    void redraw();
    void repaint_dc(voro_bitmap& canvas) override;
    void resize(int) override {}

private:
    void draw_view(voro_bitmap& canvas);
    void draw_marker(voro_bitmap& canvas);
    void draw_arrows(voro_bitmap& canvas);
    void draw_transition(voro_bitmap& canvas);
};

// The command a click in sector 1..10 sends; null for any other.
const char* automap_sector_command(int sector);

#endif
