// The automap display (title line and map view) and the small frame it
// floats in when it is not docked.
#ifndef TOVIC_VORO_AUTOMAP_H
#define TOVIC_VORO_AUTOMAP_H

#include "util.h"
#include "voro_automap_renderer.h"
#include "voro_embedded_window.h"
#include "voro_frame.h"

class voro_automap_display : public voro_embedded_window {
public:
    // Height of the title line above the map view.
    static constexpr int TITLE_HEIGHT = 22;

    voro_automap_display(wxWindow* parent, int id, const wxString& name);

    voro_automap_renderer renderer;
    Buffer area_name;
    int combat_mode = 0;

    void recalc_size();
    void set_size(int n);
    void incr_size();
    void decr_size();
    int get_x_size() const { return GetSize().GetWidth(); }
    int get_y_size() const { return GetSize().GetHeight(); }
    int get_unit_size() const { return renderer.unit_size; }
    void full_clear();
    // The automap tags: a map text, a failed move, the exits of the room.
    void map_data(const char* text, int length);
    void walk_fail(const char* text);
    void set_exits(int mask);
    void set_area_name(const char* name);
    void set_combat_mode(const char*);
    void clear_combat_mode(const char*);
    void change_font();
    void change_button_font();
    void change_theme();

    int animation_callback(int ms) override;
    void resize(int) override {}
    void repaint() override;
    void repaint_dc(voro_bitmap& canvas) override;

private:
    void repaint_if_shown();
    void focus_handler(wxFocusEvent& event);
};

class voro_automap_frame : public voro_frame {
public:
    voro_automap_frame(wxWindow* parent, int id, const wxString& title);

private:
    void close_handler(wxCloseEvent& event);
};

#endif
