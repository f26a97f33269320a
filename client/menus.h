// The menu bar's data and the parts of its commands that run without a
// window: the server's "config" commands, and the seams through which the
// log file and font dialogs ask the player.
#ifndef TOVIC_MENUS_H
#define TOVIC_MENUS_H

#include <wx/font.h>
#include <wx/menu.h>

#include <string>

#include "menu_ids.h"
#include "util.h"

class wxProgressDialog;
class wxWindow;


// Builds the whole menu bar (without the Vote menu).
wxMenuBar* build_menu_bar();

// The address of a web item's page (empty for an id that has none).
void web_page_url(int id, Buffer& url);

// --- the server's "config" commands ---

enum config_subcommand { CONFIG_NONE = 0, CONFIG_ENABLE = 1, CONFIG_DISABLE = 2, CONFIG_FLASH = 4 };

// Index of the keyword in the keyword table (-1: none) and its accepted
// sub-command (CONFIG_NONE when missing, unknown or not accepted there).
struct config_command {
    int keyword = -1;
    config_subcommand sub = CONFIG_NONE;
};

config_command parse_config_command(const char* text);
// The keyword of a table index; null outside the table.
const char* config_keyword(int index);

// --- what the dialogs answered ---

struct log_file_choice {
    int ok = 0;  // closed with OK
    std::string path;
    int filter = 0;  // 0 HTML, otherwise plain text
};

// The file dialog of the log save; tests replace it.
extern log_file_choice (*choose_log_file)(wxWindow* parent);
// The system font dialog started with `initial`; 1 and the font on OK.
extern int (*choose_font)(wxWindow* parent, const wxFont& initial, wxFont* chosen);

log_file_choice show_log_file_dialog(wxWindow* parent);

// --- the log save's progress ---

// A log save that runs longer than this many milliseconds shows its
// progress in a dialog with a Cancel button (tests set 0), then updates it
// at most every LOG_SAVE_UPDATE_MS.
extern int log_save_dialog_delay_ms;
const int LOG_SAVE_DIALOG_DELAY_MS = 500;
const int LOG_SAVE_UPDATE_MS = 80;
// Called after each update of that dialog: tests press its Cancel button
// there. Does nothing in the program.
extern void (*log_save_dialog_updated)(wxProgressDialog& dialog);
int show_font_dialog(wxWindow* parent, const wxFont& initial, wxFont* chosen);

#endif
