/*
 * Keeps a caption, a command and an enabled flag in step through setup(), which the constructor
 * and clear() also use to reach the empty, disabled state. A click hands the stored command to the
 * shared button actions.
 */
#include "voro_command_button.h"

#include "util.h"

const char* const UNUSED_STRING = "";

voro_command_button::voro_command_button(wxWindow* parent) : voro_button(parent, wxID_ANY) {
    command[0] = 0;
    Bind(wxEVT_BUTTON, &voro_command_button::clicked_handler, this);
    setup(UNUSED_STRING, nullptr, 0);
}

void voro_command_button::setup(const char* label, const char* command_text, int enabled) {
    set_name(label);
    safe_strcpy(command, command_text ? command_text : "", sizeof(command));
    set_enabled(enabled);
}

void voro_command_button::clear() { setup(UNUSED_STRING, nullptr, 0); }

void voro_command_button::clicked_handler(wxCommandEvent&) {
    // The click was queued: the button may have been disabled since.
    if (button_state != BUTTON_DISABLED)
        button_actions().run_command(command, 1);
    // Runs even when the command was skipped, so a click on a disabled button still gives the
    // focus back.
    button_actions().return_focus(this);
}
