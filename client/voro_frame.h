// The client's top-level frames: the main window, the popup windows and the
// map frame.
#ifndef TOVIC_VORO_FRAME_H
#define TOVIC_VORO_FRAME_H

#include <wx/frame.h>

class voro_frame : public wxFrame {
public:
    voro_frame(wxWindow* parent, int id, const wxString& title, const wxPoint& pos,
               const wxSize& size, long style);
    // A frame floating on the main window (a popup, the map) opens without
    // taking the keyboard from the command line.
    bool Show(bool show = true) override;
    wxString debug_name;

private:
    // How long after a quiet show an activation counts as the window
    // manager's, not the player's.
    static constexpr long long QUIET_SHOW_MS = 1500;
    void activate_handler(wxActivateEvent& event);
    bool showing_quietly = false;
    long long shown_at_ms = 0;
};

#endif
