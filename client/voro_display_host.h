// What a text display asks of the main window. The base is what a display
// gets while there is none: a clicked link opens nowhere, nobody is logged
// in, and a change of the scroll lock has no status bar to show it.
#ifndef TOVIC_VORO_DISPLAY_HOST_H
#define TOVIC_VORO_DISPLAY_HOST_H

#include <cstddef>

class voro_ansi_display;
struct voro_highlight_rule;

class voro_display_host {
public:
    virtual ~voro_display_host() {}
    virtual void open_url(const char* url);
    // A display left or resumed following its newest text.
    virtual void scroll_lock_changed();
    virtual int logged_in();
    // Control+F in a display that holds the keyboard (a popup's).
    virtual void open_find_in(voro_ansi_display* display);
    // A line of server text in `display` matched a rule that asks for a
    // sound or a notification; told once per rule and line.
    virtual void highlight_matched(voro_ansi_display* display, const voro_highlight_rule& rule,
                                   const char* line, size_t length);

    // The main window's host while it exists, else the base.
    static voro_display_host* current();
    // The main window installs its host when it is built; null when it goes.
    static void install(voro_display_host* host);
};

#endif
