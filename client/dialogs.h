// The two warnings shown before quitting or disconnecting while a character
// is in the game: each offers to log the character off first.
#ifndef TOVIC_DIALOGS_H
#define TOVIC_DIALOGS_H

#include <wx/dialog.h>

// Button ids: the toolkit's own, so the platform orders the row.
const int WARNING_LOGOFF_ID = wxID_OK;
const int WARNING_LEAVE_ID = wxID_NO;
const int WARNING_CANCEL_ID = wxID_CANCEL;

// Where a dialog of this size sits centred over the window's rectangle.
wxPoint centred_position(const wxRect& window, const wxSize& dialog);

// The layout both warnings share: the text, the button row, a spacer.
class warning_dialog : public wxDialog {
public:
    warning_dialog(wxWindow* parent, int id, const wxString& title, const char* text,
                   const char* leave_label);
    // Moves the dialog centred over its parent, then shows it (modeless).
    void show_centred();

protected:
    // Sends lines through the parent's command path, only while connected:
    // without a connection "quit" would end the program there.
    void send_logoff_lines(const char* const* lines, int count);
};

class quit_dialog : public warning_dialog {
public:
    quit_dialog(wxWindow* parent, int id, const wxString& title);
    void quit_handler(wxCommandEvent&);
    void logoff_handler(wxCommandEvent&);

private:
    wxDECLARE_EVENT_TABLE();
};

class disconnect_dialog : public warning_dialog {
public:
    disconnect_dialog(wxWindow* parent, int id, const wxString& title);
    void disconnect_handler(wxCommandEvent&);
    void logoff_handler(wxCommandEvent&);

private:
    wxDECLARE_EVENT_TABLE();
};

#endif
