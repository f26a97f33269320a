#include "voro_main_window.h"

#include "tvconfig.h"

voro_main_window::voro_main_window(wxWindow* parent, int id, const wxString& title)
    : voro_ansi_display(parent, id, title), docked_automap(nullptr), docked_group(nullptr) {}

void voro_main_window::resize(int force) {
    int wanted = TvConfig::GetMwScrollbar();
    if (scrollbar_enabled != wanted || force) {
        set_scrollbar_enable(wanted);
        voro_ansi_display::resize(force);
    }
    // FIXME: place a docked automap at the top right corner and the group
    // display below it once those panels exist; until then both stay null
    // and the group column would start at x = tw - tw / 5 - 10, y = 10.
}

void voro_main_window::single_line_trigger(Buffer&) {}
