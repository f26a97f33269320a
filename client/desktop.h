// What the client asks of the desktop beside the toolkit's own calls.
#ifndef TOVIC_DESKTOP_H
#define TOVIC_DESKTOP_H

class wxWindow;

// Gives the keyboard to a top-level window without raising it above the
// others (a popup above it stays in sight); 0 where the display server
// does not allow it, and nothing happened.
int give_keyboard_to(wxWindow* toplevel);

#endif
