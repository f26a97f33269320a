/*
 * Keeps the main frame and its command line, and moves the keyboard focus back to that line.
 * set_command_line() must run first; until then transfer_focus_main() can only focus a window's
 * parent.
 */
#include "screen.h"

#include <wx/window.h>

#include "desktop.h"

int global_display_xsize = 640, global_display_ysize = 480;

namespace {

wxWindow* main_frame = nullptr;
wxWindow* command_line = nullptr;
const wxWindow* handed_back = nullptr;

}  // namespace

void set_command_line(wxWindow* frame, wxWindow* line) {
    // Both pointers are set or both are null, so testing main_frame alone also covers
    // command_line.
    main_frame = frame && line ? frame : nullptr;
    command_line = main_frame ? line : nullptr;
    handed_back = nullptr;
}

const wxWindow* last_focus_handed_back() { return handed_back; }

void return_keyboard_to_command_line() {
    if (!main_frame)
        return;
    command_line->SetFocus();
    if (!give_keyboard_to(main_frame))
        main_frame->Raise();
}

int transfer_focus_main(wxWindow* w) {
    if (!w)
        return 0;
    // Frames that float on the main window (automap frame, popup windows)
    // keep the focus they were given.
    const long FLOAT_ON_PARENT = 8;
    for (wxWindow* p = w; p; p = p->GetParent()) {
        // Tested before the main frame, which a floating frame's parent chain would otherwise
        // reach.
        if (p->GetWindowStyleFlag() & FLOAT_ON_PARENT)
            return 0;
        if (main_frame && p == main_frame) {
            handed_back = w;
            command_line->SetFocus();
            main_frame->Raise();
            return 1;
        }
    }
    wxWindow* parent = w->GetParent();
    if (!parent)
        return 0;
    parent->SetFocus();
    return 1;
}
