// What the client asks of the desktop beside the toolkit's own calls.
#ifndef TOVIC_DESKTOP_H
#define TOVIC_DESKTOP_H

class wxAppConsole;
class wxIconBundle;
class wxWindow;

// Gives the keyboard to a top-level window without raising it above the
// others (a popup above it stays in sight); 0 where the display server
// does not allow it, and nothing happened.
int give_keyboard_to(wxWindow* toplevel);

// The application icon at each size the windows carry, smallest first;
// empty until the toolkit's PNG handler is registered.
const wxIconBundle& application_icons();

// Names the client as its desktop entry: the windows' class is the
// entry's StartupWMClass, and their instance name (the application ID on
// Wayland) the entry's ID, so a task bar groups the windows under it.
// Before the toolkit starts.
void name_for_desktop(wxAppConsole& app);

// Every top-level window, the toolkit's own dialogs included, shows the
// application icon. Before the first window, after the PNG handler is
// registered.
void use_application_icon();

#endif
