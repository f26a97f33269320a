// The strip of health, mana, movement, experience and enemy bars above the
// command input, and the base it shares with the status bar.
#ifndef TOVIC_VORO_STATUS_DISPLAY_H
#define TOVIC_VORO_STATUS_DISPLAY_H

#include <wx/event.h>

#include "util.h"
#include "voro_embedded_window.h"

// --- payload parsers: no window needed ---

// An integer as the C library's atoi reads it (leading blanks, a sign,
// digits), but held at the ends of the int range instead of overflowing.
int payload_int(const char* text);

// "hp": hp, max hp, mana, max mana, move, max move. The first value is
// always read (0 for an empty payload); returns how many fields were there
// (1 to 6). Values past the count are left as they were.
const int HP_FIELDS = 6;
int parse_hp_payload(const char* payload, int values[HP_FIELDS]);

// "enemyhp": a percentage, a blank, the enemy's name (the rest).
struct enemy_hp_payload {
    int empty = 1;             // no payload at all: the fight is over
    int percent = 0;
    const char* name = nullptr;  // inside the payload; null: no name field
};
void parse_enemy_hp_payload(const char* payload, enemy_hp_payload& out);

// "xpp": up to eight values in tenths of a percent; the entries after the
// last field become 0. Returns how many fields were read.
const int EXP_ENTRIES = 8;
int parse_xp_payload(const char* payload, int values[EXP_ENTRIES]);
// Descending; equal values keep their places.
void sort_exp_values(int values[EXP_ENTRIES]);

// Binds every mouse event of the window to one handler.
template <class Panel>
void bind_all_mouse_events(Panel* panel, void (Panel::*handler)(wxMouseEvent&)) {
    for (const wxEventTypeTag<wxMouseEvent>& type :
         {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP, wxEVT_RIGHT_DOWN,
          wxEVT_RIGHT_UP, wxEVT_MOTION, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DCLICK,
          wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW, wxEVT_MOUSEWHEEL})
        panel->Bind(type, handler, panel);
}

// Sets a window's tooltip (null or empty removes it), only when it changes.
void set_panel_tooltip(wxWindow* window, const char* text);

// The bar drawing, the bevel frame and the attention flash.
class voro_status_display_base : public voro_embedded_window {
public:
    voro_status_display_base(wxWindow* parent, int id, const wxString& name);

    // Frame sides to draw, a bit set: 1 top, 2 right, 4 bottom, 8 left.
    void set_border_sides(int sides) { border_sides = sides; }
    int get_border_sides() const { return border_sides; }

    void change_button_font();
    void change_theme();
    int animation_callback(int ms) override;

    // One bar: frame, middle line and a fill of `fill` pixels from the left
    // (from the right when negative), with rounded ends.
    static void draw_large_bar(voro_bitmap& bmp, int x, int y, int w, int h, int fill,
                               const voro_color& body, const voro_color& edge);
    static void draw_large_bar_bounds(voro_bitmap& bmp, int x, int y, int w, int h);
    // The bevel, or while flashing a black or white frame with its top.
    void draw_bottom_mode_border(voro_bitmap& bmp, int width, int height);

protected:
    int border_sides = 0;
};

class voro_status_display : public voro_status_display_base {
public:
    voro_status_display(wxWindow* parent, int id, const wxString& name);

    // The three preferences the layout copies in before placing the strip.
    void set_switches(int hpbars, int exp, int enemy) {
        show_hpbars = hpbars != 0;
        show_exp = exp != 0;
        show_enemy = enemy != 0;
    }
    // Both of the above; returns 1 when either changed what is drawn.
    int set_looks(int sides, int hpbars, int exp, int enemy) {
        const bool same = border_sides == sides && show_hpbars == (hpbars != 0) &&
                          show_exp == (exp != 0) && show_enemy == (enemy != 0);
        set_border_sides(sides);
        set_switches(hpbars, exp, enemy);
        return same ? 0 : 1;
    }

    virtual void reset();
    // The tag payloads; each returns 1 when it repainted (or asked for a
    // repaint), 0 when nothing shown changed.
    int display_hp(const char* payload);
    int display_enemy_hp(const char* payload);
    int display_xp_percentages(const char* payload);
    void sort_exp_array();
    // What the strip holds: hp, max hp, mana, max mana, move, max move.
    void get_vitals(int out[HP_FIELDS]) const {
        const int v[HP_FIELDS] = {hp, max_hp, mana, max_mana, move, max_move};
        for (int i = 0; i < HP_FIELDS; i++)
            out[i] = v[i];
    }
    int get_enemy_hp() const { return enemy_hp; }
    const char* get_enemy_name() const { return enemy_name.c_str(); }
    int get_exp(int i) const { return i >= 0 && i < EXP_ENTRIES ? exp_array[i] : 0; }
    int get_switches() const { return show_hpbars * 4 + show_exp * 2 + show_enemy; }

    void resize(int size_changed) override;
    void repaint_dc(voro_bitmap& bmp) override;
    void mouse_event_handler(wxMouseEvent& event);
    // The tooltip for the pointer at (x, y); null: none.
    const char* tooltip_at(int x, int y) const;

protected:
    int hp, max_hp;
    int mana, max_mana;
    int move, max_move;
    int show_hpbars = 0;
    int show_exp = 0;
    int show_enemy = 0;
    int exp_array[EXP_ENTRIES];
    Buffer enemy_name;
    int enemy_hp;
    int text_mode = 0;
    int text_y = 0;
    int hp_x = 10, mana_x = 10, move_x = 10;
    int bar_height = 1;
    int bar_width = 1;
    int bar_y = 0;
    int exp_x = 10;
    int top_y = 0;
    int top_text_y = 0;

private:
    int choose_columns(int width, int columns, int* th);
    void draw_labels(voro_bitmap& bmp);
    void draw_vital_bars(voro_bitmap& bmp);
    void draw_hundred_marks(voro_bitmap& bmp, int x, int value, int maximum,
                            const voro_color& body, const voro_color& edge);
    void draw_experience(voro_bitmap& bmp);
};

#endif
