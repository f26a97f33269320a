// What every panel may ask about the screen it lives on: its size, and the
// command line where the keyboard belongs.
#ifndef TOVIC_SCREEN_H
#define TOVIC_SCREEN_H

class wxWindow;

// The work area of the display, measured at start-up.
extern int global_display_xsize, global_display_ysize;

// The main window installs itself and its command line when it is built,
// and removes them (nulls) when it goes.
void set_command_line(wxWindow* main_frame, wxWindow* command_line);

// A panel that took the focus by a click hands it back: to the command line
// inside the main window, to the parent elsewhere. 0 when the focus stays.
int transfer_focus_main(wxWindow* w);
// The window that last handed the keyboard to the command line (the panel
// the player last clicked), or null. Compare it only: it may be gone.
const wxWindow* last_focus_handed_back();
// The keyboard back to the command line from a frame the window manager
// focused on its own.
void return_keyboard_to_command_line();

#endif
