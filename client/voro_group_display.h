// The panel listing the player's group, one row of small bars per member.
#ifndef TOVIC_VORO_GROUP_DISPLAY_H
#define TOVIC_VORO_GROUP_DISPLAY_H

#include <wx/event.h>

#include "util.h"
#include "voro_embedded_window.h"

// One group member.
struct hpbar_display_data {
    int hp = 0, max_hp = 0;
    int mana = 0, max_mana = 0;
    int move = 0, max_move = 0;
    int kind = 0;  // 0 plain, 1 name began with '.', 2 name began with '-'
    Buffer name;
    hpbar_display_data* next = nullptr;

    // mode 1: bars fill from the left; any other from the right.
    void draw_hp_bars(voro_bitmap& bmp, int x, int y, int w, int h, int mode) const;
    static void draw_bar(voro_bitmap& bmp, const voro_color& body, const voro_color& edge, int value,
                         int maximum, int x, int y, int w, int h, int mode, int framed);
};

// Members kept from one "group" payload; the lines after these are ignored.
const int GROUP_MEMBERS_MAX = 100;

// Parses a whole payload into a new list (null when the first line is no
// member line). The caller owns the list.
hpbar_display_data* parse_group_payload(const char* payload);
void free_group_list(hpbar_display_data* members);

class voro_group_display : public voro_embedded_window {
public:
    voro_group_display(wxWindow* parent, int id, const wxString& name);
    // The geometry of a plain panel (test doubles use it).
    voro_group_display(wxWindow* parent, int id, const wxString& name, const wxPoint& pos,
                       const wxSize& size, long style);
    ~voro_group_display() override;

    // 1 in the left column (bars fill from the left), 2 inside the output.
    void set_dock_mode(int mode) { dock_mode = mode; }
    int get_dock_mode() const { return dock_mode; }
    int has_members() const { return members != nullptr; }

    // Replaces the list; returns whether the panel's height changed.
    bool update(const char* payload);
    // One member from one line, or null.
    static hpbar_display_data* parse_update_line(const char* line);
    virtual void reset();
    // The height the members need (never more than the parent's height).
    int get_ysize() const;
    bool reposition_window();
    void change_button_font();

    void resize(int size_changed) override;
    void repaint_dc(voro_bitmap& bmp) override;
    void mouse_event_handler(wxMouseEvent& event);
    // The member under the pointer's y, or null.
    const hpbar_display_data* member_at(int y) const;

protected:
    int dock_mode = 0;
    hpbar_display_data* members = nullptr;
    int full_row_height = 24;
    int short_row_height = 13;

private:
    void delete_members();
    int row_height(const hpbar_display_data* m) const {
        return m->kind == 0 ? full_row_height : short_row_height;
    }
};

#endif
