// The two warnings shown before quitting or disconnecting while a character
// is in the game, and the exit and disconnect requests that show them.
#include "dialogs.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "main.h"

namespace {

// The quoted button names must match the labels the constructors pass; the & there only marks the
// shortcut letter.
const char* const QUIT_TEXT =
    "You are currently connected to the game.\n\n"
    "If possible, you should 'recall' and 'quit'\n"
    "to log off your character before quitting.\n"
    "Otherwise, your character may be stranded in\n"
    "the game world without you controlling it.\n\n"
    "To try to log off the game, click the 'Logoff' button.\n"
    "If you really want to quit anyway, click 'Exit Program'.";

const char* const DISCONNECT_TEXT =
    "You are currently connected to the game.\n\n"
    "If possible, you should 'recall' and 'quit'\n"
    "to log off your character instead of disconnecting.\n"
    "Otherwise, your character may be stranded in\n"
    "the game world without you controlling it.\n\n"
    "To try to log off the game, click the 'Logoff' button.\n"
    "If you really just want to disconnect, click 'Disconnect'.";

// The character is forced out: nobody is left to answer a question.
const char* const QUIT_LOGOFF_LINES[] = {"", "recall", "quit -f", "recall", "quit -f"};
// The last "quit" goes separately, echoed.
const char* const DISCONNECT_LOGOFF_LINES[] = {"", "recall", "quit", "recall"};

const int TEXT_BORDER = 10;
const int SPACER_SIZE = 12;

// Null when the dialog has no parent or the parent is not the main window, so callers test the
// result before using it.
voro_mw* owner_of(wxWindow* dialog) { return dynamic_cast<voro_mw*>(dialog->GetParent()); }

}  // namespace

// A 300x200 dialog over an 800x600 window at (100, 50) lands at (350, 250). A dialog larger than
// the window gets a negative offset and sticks out equally on both sides, within a pixel.
wxPoint centred_position(const wxRect& window, const wxSize& dialog) {
    return wxPoint(window.x + (window.width - dialog.x) / 2, window.y + (window.height - dialog.y) / 2);
}

// Cancel has no handler in either subclass: wxDialog itself answers wxID_CANCEL by hiding a
// modeless dialog, so the object stays usable for the next warning.
warning_dialog::warning_dialog(wxWindow* parent, int id, const wxString& title, const char* text,
                               const char* leave_label)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX,
               "dialog") {
    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(this, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL),
                1, wxALL | wxALIGN_CENTRE_HORIZONTAL, TEXT_BORDER);
    wxStdDialogButtonSizer* buttons = new wxStdDialogButtonSizer;
    buttons->AddButton(new wxButton(this, WARNING_LOGOFF_ID, "&Logoff"));
    buttons->AddButton(new wxButton(this, WARNING_LEAVE_ID, leave_label));
    buttons->AddButton(new wxButton(this, WARNING_CANCEL_ID, "&Cancel"));
    // Realize arranges the buttons by their standard ids, so it has to follow the last AddButton.
    buttons->Realize();
    column->Add(buttons, 0, wxALIGN_CENTRE_HORIZONTAL);
    column->Add(SPACER_SIZE, SPACER_SIZE);
    // Comes last because it sizes the dialog to everything added so far; show_centred relies on
    // that size.
    SetSizerAndFit(column);
}

// The position is worked out at every showing, since the parent may have been moved or resized
// since the last one.
void warning_dialog::show_centred() {
    if (GetParent())
        Move(centred_position(GetParent()->GetRect(), GetSize()));
    Show();
    Raise();
}

// The lines go out in array order. The caller passes the count because an array parameter arrives
// as a bare pointer.
void warning_dialog::send_logoff_lines(const char* const* lines, int count) {
    voro_mw* window = owner_of(this);
    if (!window || global_socket_fd == -1)
        return;
    for (int i = 0; i < count; i++)
        window->handle_async_control_command(lines[i], 0);
}

// ---------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(quit_dialog, wxDialog)
    EVT_BUTTON(WARNING_LEAVE_ID, quit_dialog::quit_handler)
    EVT_BUTTON(WARNING_LOGOFF_ID, quit_dialog::logoff_handler)
wxEND_EVENT_TABLE()

quit_dialog::quit_dialog(wxWindow* parent, int id, const wxString& title)
    : warning_dialog(parent, id, title, QUIT_TEXT, "&Exit Program") {}

// Takes the same shutdown path as verify_program_exit does when there is nothing to warn about.
void quit_dialog::quit_handler(wxCommandEvent&) {
    voro_mw::system_shutdown_handler();
    Hide();
}

void quit_dialog::logoff_handler(wxCommandEvent&) {
    send_logoff_lines(QUIT_LOGOFF_LINES, int(sizeof QUIT_LOGOFF_LINES / sizeof *QUIT_LOGOFF_LINES));
    Hide();
}

// ---------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(disconnect_dialog, wxDialog)
    EVT_BUTTON(WARNING_LEAVE_ID, disconnect_dialog::disconnect_handler)
    EVT_BUTTON(WARNING_LOGOFF_ID, disconnect_dialog::logoff_handler)
wxEND_EVENT_TABLE()

disconnect_dialog::disconnect_dialog(wxWindow* parent, int id, const wxString& title)
    : warning_dialog(parent, id, title, DISCONNECT_TEXT, "&Disconnect") {}

// Leaves through the main window's command path; without such a parent the button only hides the
// dialog.
void disconnect_dialog::disconnect_handler(wxCommandEvent&) {
    if (voro_mw* window = owner_of(this))
        window->handle_async_control_command("//disconnect", 0);
    Hide();
}

void disconnect_dialog::logoff_handler(wxCommandEvent&) {
    send_logoff_lines(DISCONNECT_LOGOFF_LINES,
                      int(sizeof DISCONNECT_LOGOFF_LINES / sizeof *DISCONNECT_LOGOFF_LINES));
    // Tested again because the lines just sent may already have ended the connection, and "quit"
    // without one would close the program.
    if (global_socket_fd != -1) {
        if (voro_mw* window = owner_of(this))
            window->handle_async_control_command("quit", 1);
    }
    Hide();
}

// ---------------------------------------------------------------------------
// The main window's exit and disconnect requests

int voro_mw::verify_program_exit() {
    // A connection without a logged-in character needs no warning. Returns 1 when the shutdown was
    // started here, 0 when the decision is left to the dialog, which is modeless and still open at
    // that point.
    if (global_socket_fd == -1 || !logged_in) {
        system_shutdown_handler();
        return 1;
    }
    handle_async_control_command("quit -check", 0);
    quit_warning->show_centred();
    return 0;
}

// Unlike the exit request, this does not look at logged_in: any open connection brings up the
// warning, and the disconnecting itself is left to the dialog's handlers.
void voro_mw::verify_disconnect() {
    if (global_socket_fd == -1)
        return;
    disconnect_warning->show_centred();
}
