/*
 * Lays out the main output text and the two panels docked over it. A resize redoes the text layout
 * only when the scrollbar setting changed or it is forced, but it places the panels each time.
 * Both panel pointers may be null, and a panel is moved only while its parent is the text control.
 */
#include "voro_main_window.h"

#include "tvconfig.h"
#include "voro_automap.h"
#include "voro_display_host.h"
#include "voro_group_display.h"

voro_main_window::voro_main_window(wxWindow* parent, int id, const wxString& title)
    : voro_ansi_display(parent, id, title), docked_automap(nullptr), docked_group(nullptr) {}

void voro_main_window::resize(int force) {
    int wanted = TvConfig::GetMwScrollbar();
    if (scrollbar_enabled != wanted || force) {
        set_scrollbar_enable(wanted);
        voro_ansi_display::resize(force);
    }
    place_docked_panels();
}

namespace {

int at_least_one(int v) { return v < 1 ? 1 : v; }

}  // namespace

// The automap sits in the text's top right corner, the group display below
// it; both only while they are children of the text control.
void voro_main_window::place_docked_panels() {
    wxWindow* text = &textctrl;
    const int tw = textctrl.GetSize().GetWidth();
    int pw = tw / 5, x, group_y;
    if (docked_automap) {
        const int m = 2 * TvConfig::GetAutomapSize();
        pw = docked_automap->get_x_size();
        const int ph = docked_automap->get_y_size();
        x = tw - pw - m;
        // A docked but hidden map leaves the group display at the top margin; only a shown map
        // pushes it down.
        group_y = m;
        if (docked_automap->GetParent() == text) {
            docked_automap->SetSize(x, m, at_least_one(pw), at_least_one(ph));
            const int shown = voro_display_host::current()->logged_in() && TvConfig::GetAutomapEnable();
            docked_automap->Show(shown != 0);
            if (shown)
                group_y = ph + m + 10;
        }
    } else {
        // With no map, a text 1000 pixels wide gives x = 1000 - 200 - 10 = 790 and a width of 200.
        x = tw - tw / 5 - 10;
        group_y = 10;
    }
    if (docked_group && docked_group->GetParent() == text) {
        if (!TvConfig::GetGroupStatus() || !docked_group->has_members())
            docked_group->Hide();
        docked_group->SetSize(x, group_y, at_least_one(pw), at_least_one(docked_group->get_ysize()));
    }
}

void voro_main_window::single_line_trigger(Buffer&) {}
