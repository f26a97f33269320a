#include "voro_frame.h"

#include <wx/time.h>
#include <wx/utils.h>

#include "screen.h"

voro_frame::voro_frame(wxWindow* parent, int id, const wxString& title, const wxPoint& pos,
                       const wxSize& size, long style)
    : wxFrame(parent, id, title, pos, size, style, title), debug_name("voro frame " + title) {
    if (style & wxFRAME_FLOAT_ON_PARENT)
        Bind(wxEVT_ACTIVATE, &voro_frame::activate_handler, this);
}

bool voro_frame::Show(bool show) {
    if (!show || IsShown() || showing_quietly || !(GetWindowStyleFlag() & wxFRAME_FLOAT_ON_PARENT))
        return wxFrame::Show(show);
    // The toolkit's quiet show calls Show again.
    showing_quietly = true;
    ShowWithoutActivating();
    showing_quietly = false;
    shown_at_ms = wxGetLocalTimeMillis().GetValue();
    return true;
}

// Some window managers focus every new frame whatever it asks for: the
// keyboard goes back to the command line, unless the player clicked.
void voro_frame::activate_handler(wxActivateEvent& event) {
    event.Skip();
    const long long now = wxGetLocalTimeMillis().GetValue();
    if (!event.GetActive() || !shown_at_ms || now - shown_at_ms > QUIET_SHOW_MS)
        return;
    shown_at_ms = 0;
    if (wxGetMouseState().ButtonIsDown(wxMOUSE_BTN_ANY))
        return;
    CallAfter([] { return_keyboard_to_command_line(); });
}
