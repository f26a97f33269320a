// The display of the main game output: an ANSI display that also places the
// panels docked inside its text area and owns the line trigger hook.
#ifndef TOVIC_VORO_MAIN_WINDOW_H
#define TOVIC_VORO_MAIN_WINDOW_H

#include "voro_ansi_display.h"

class voro_automap_display;
class voro_group_display;

class voro_main_window : public voro_ansi_display {
public:
    voro_main_window(wxWindow* parent, int id, const wxString& title);

    // Not owned; set by the main window, laid out here only while docked
    // (their parent is this display's text control).
    voro_automap_display* docked_automap;
    voro_group_display* docked_group;

    void resize(int force) override;
    void place_docked_panels();
    // The client has no line triggers; this is only the hook.
    void single_line_trigger(Buffer& line) override;
};

#endif
