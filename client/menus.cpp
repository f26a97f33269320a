// The main window's menu commands and the helpers the preferences use to
// keep the menus in step.
#include <wx/menu.h>

#include "main.h"
#include "voro_font.h"
#include "voro_main_window.h"

namespace {

const char* const KB_DASHES = "\n-----------------------------------------------------";

const char* const KB_LINES_BEFORE_FKEYS[] = {
    KB_DASHES,
    "\nKeyboard controls you can use with this client:",
    "\n",
    "\nPgUp/PgDn         - lock and scroll the screen (any other key to unlock)",
    "\nEscape            - erase current line",
    "\nControl C         - (break) erase current line and stop all aliases",
    "\nControl \\         - (abort) erase current line and stop all aliases",
    "\nControl K         - erase/kill current line",
    "\nControl M         - toggle automap window",
    "\nControl P         - toggle hitpoint display bar",
    "\nControl S         - freeze screen scrolling",
    "\nControl Z         - freeze screen scrolling",
    "\nControl Q         - unfreeze screen scrolling",
    "\nControl -         - decrease font size",
    "\nControl +         - increase font size",
    "\nControl [         - decrease automap size",
    "\nControl ]         - increase automap size",
    "\nControl {         - decrease input window size",
    "\nControl }         - increase input window size",
    "\nControl 1-9       - quick open/close of popup windows",
    "\nControl-Shift 1-9 - quick enable/disable of various features",
};

const char* const KB_FKEY_LINE = "\nF1-F12            - trigger aliases 'f01' through 'f12'";
const char* const KB_LINES_AFTER_FKEYS[] = {
    "\nUp/Down           - look through previous commands",
    KB_DASHES,
    "\n",
};

const int MIN_FONT_SIZE = 3;

}  // namespace

void voro_mw::menu_help_kb_shortcuts() {
    display_set_default_colors();
    for (const char* text : KB_LINES_BEFORE_FKEYS)
        main_display->write(text);
    if (logged_in)
        main_display->write(KB_FKEY_LINE);
    for (const char* text : KB_LINES_AFTER_FKEYS)
        main_display->write(text);
    main_display->refresh();
}

void voro_mw::zoom_in() {
    global_font_size++;
    global_font->SetPointSize(global_font_size);
    main_display->enable_scrolling();
    global_font_resync();
}

void voro_mw::zoom_out() {
    global_font_size--;
    if (global_font_size < MIN_FONT_SIZE) {
        global_font_size = MIN_FONT_SIZE;
        return;
    }
    global_font->SetPointSize(global_font_size);
    main_display->enable_scrolling();
    global_font_resync();
}

void voro_mw::set_menu_check(const char* label, int checked) {
    if (!menu_bar || !label)
        return;
    wxString wanted(label);
    for (size_t m = 0; m < menu_bar->GetMenuCount(); m++) {
        for (wxMenuItem* item : menu_bar->GetMenu(m)->GetMenuItems()) {
            if (item->IsCheckable() && item->GetItemLabel() == wanted) {
                item->Check(checked != 0);
                return;
            }
        }
    }
}

// FIXME: greys out the items that need a connection once the menu bar exists.
void voro_mw::enable_menu_items() {}
