// The main window's menu bar and its commands, the keyboard and help texts,
// the server's "config" commands, and the helpers the preferences use to
// keep the menus in step.
#include "menus.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/fontdlg.h>
#include <wx/menu.h>
#include <wx/progdlg.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "main.h"
#include "settings.h"
#include "socket.h"
#include "tvconfig.h"
#include "voro_ansi_display.h"
#include "voro_automap.h"
#include "voro_channel_window.h"
#include "voro_font.h"
#include "voro_hint_buttons.h"
#include "voro_lineedit.h"
#include "voro_main_window.h"
#include "voro_popup_manager.h"
#include "voro_status_display.h"
#include "vote.h"

namespace {

// ---------------------------------------------------------------------------
// The menu bar as data: one row per menu, submenu, item or separator

enum row_kind { MENU, SUBMENU, END_SUBMENU, NORMAL, CHECK, RADIO, SEPARATOR, DISABLED };

struct menu_row {
    row_kind kind;
    int id;
    const char* label;
};

const menu_row MENU_ROWS[] = {
    {MENU, 0, "&File"},
    {NORMAL, 12345, "&Connect"},
    {NORMAL, 12346, "&Disconnect"},
    {SEPARATOR, 0, nullptr},
    {NORMAL, 12347, "&Save Logfile"},
    {SEPARATOR, 0, nullptr},
    {NORMAL, 12349, "C&lear Scrollback"},
    {SEPARATOR, 0, nullptr},
    {NORMAL, 12348, "E&xit"},

    {MENU, 0, "&Preferences"},
    {SUBMENU, 0, "Layout"},
    {RADIO, 12350, "Embedded"},
    {RADIO, 12351, "Left Top"},
    {RADIO, 12352, "Left Bottom"},
    {END_SUBMENU, 0, nullptr},
    {SUBMENU, 0, "Group Display"},
    {RADIO, 12362, "Off"},
    {RADIO, 12364, "Vertical"},
    {RADIO, 12363, "Horizontal"},
    {END_SUBMENU, 0, nullptr},
    {CHECK, 12357, "&Status Bar"},
    {CHECK, 12358, "S&ky Bar"},
    {CHECK, 12359, "HP Bar"},
    {CHECK, 12361, "Enemy HP Bar"},
    {CHECK, 12360, "E&xp Bar"},
    {CHECK, 12367, "Show &Color Flash Events"},
    {SEPARATOR, 0, nullptr},
    {CHECK, 12365, "Tabbed &Channel Window"},
    {CHECK, 12366, "D&uplicate Channel Sends in Main Window"},
    {SEPARATOR, 0, nullptr},
    {CHECK, 12353, "&Popup Buttons"},
    {CHECK, 12356, "&Function Key Buttons"},
    {CHECK, 12355, "&Direction Buttons"},
    {CHECK, 12354, "&Hint Buttons"},
    {SEPARATOR, 0, nullptr},
    {CHECK, 12368, "Select &Last Command"},
    {CHECK, 12370, "&Enable Local Echo"},
    {CHECK, 12369, "Command Separator"},
    {CHECK, 12371, "Move Using &Number Pad"},
    {SEPARATOR, 0, nullptr},
    {CHECK, 12372, "Main Scrollbar"},
    {CHECK, 12373, "Locking Scrollback"},
    {CHECK, 12374, "Enable URL Linking"},
    {SEPARATOR, 0, nullptr},
    {CHECK, 12376, "Enable Sounds"},
    {SEPARATOR, 0, nullptr},
    {NORMAL, 12377, "Use Default Preferences"},

    {MENU, 0, "&Themes"},
    {SUBMENU, 0, "Button Colors"},
    {RADIO, 12387, "Red"},
    {RADIO, 12388, "Brown"},
    {RADIO, 12389, "Yellow"},
    {RADIO, 12390, "YGreen"},
    {RADIO, 12391, "Green"},
    {RADIO, 12392, "Cyan"},
    {RADIO, 12393, "Blue"},
    {RADIO, 12394, "Purple"},
    {RADIO, 12395, "Grey"},
    {END_SUBMENU, 0, nullptr},
    {SUBMENU, 0, "Background Colors"},
    {RADIO, 12378, "Red"},
    {RADIO, 12379, "Brown"},
    {RADIO, 12380, "Yellow"},
    {RADIO, 12381, "YGreen"},
    {RADIO, 12382, "Green"},
    {RADIO, 12383, "Cyan"},
    {RADIO, 12384, "Blue"},
    {RADIO, 12385, "Purple"},
    {RADIO, 12386, "Grey"},
    {END_SUBMENU, 0, nullptr},
    {SUBMENU, 0, "Background Styles"},
    {RADIO, 12396, "None"},
    {RADIO, 12397, "Solid"},
    {RADIO, 12398, "Maze1"},
    {RADIO, 12399, "Maze2"},
    {RADIO, 12400, "Bubbles"},
    {END_SUBMENU, 0, nullptr},
    {NORMAL, 12401, "Default Color/Background"},
    {SEPARATOR, 0, nullptr},
    {SUBMENU, 0, "Font Colors"},
    {RADIO, 12402, "Default"},
    {RADIO, 12403, "ZMud Font Colors"},
    {RADIO, 12404, "GMud Font Colors"},
    {RADIO, 12405, "Bright Font Colors"},
    {END_SUBMENU, 0, nullptr},
    {NORMAL, 12406, "Bigger Font"},
    {NORMAL, 12407, "Smaller Font"},
    {CHECK, 12375, "Compact Font"},
    {SEPARATOR, 0, nullptr},
    {NORMAL, 12408, "Change &Font"},
    {NORMAL, 12409, "Change &Button Font"},

    {MENU, 0, "&Windows"},
    {DISABLED, MENU_NOT_CONNECTED_ID, "Not Connected"},

    {MENU, 0, "&Maps"},
    {NORMAL, 12424, "&Online Maps"},
    {SEPARATOR, 0, nullptr},
    {CHECK, 12410, "&Automap"},
    {CHECK, 12411, "Docked Map"},
    {SEPARATOR, 0, nullptr},
    {NORMAL, 12412, "Big Map"},
    {NORMAL, 12413, "Medium Map"},
    {NORMAL, 12414, "Small Map"},
    {SEPARATOR, 0, nullptr},
    {NORMAL, 12415, "Increase Map Size"},
    {NORMAL, 12416, "Decrease Map Size"},

    {MENU, 0, "Online &Info"},
    {NORMAL, 12420, "Morvane &Web Site"},
    {NORMAL, 12421, "Player &Forums"},
    {NORMAL, 12423, "&Help Search"},
    {SEPARATOR, 0, nullptr},
    {NORMAL, 12424, "&Maps"},
    {NORMAL, 12427, "&Quests"},
    {NORMAL, 12426, "S&pells and Skills"},
    {NORMAL, 12425, "&Shops and Stores"},
    {SEPARATOR, 0, nullptr},
    {NORMAL, 12429, "Game &Rules"},
    {NORMAL, 12430, "All &Commands"},
    {NORMAL, 12431, "S&ocials"},
    {NORMAL, 12432, "F.A.&Q."},
    {SEPARATOR, 0, nullptr},
    {NORMAL, 12433, "Recent &Changes"},

    {MENU, 0, "&Help"},
    {NORMAL, 12417, "&Keyboard Shortcuts"},
    {NORMAL, 12418, "&Basic Commands"},
    {NORMAL, 12419, "&More Commands"},
    {SEPARATOR, 0, nullptr},
    {NORMAL, 12435, "&Check for Updates"},
    {SEPARATOR, 0, nullptr},
    {NORMAL, 12434, "&About"},
};

// ---------------------------------------------------------------------------
// What the items do: check items toggle their preference, radio items set
// a value, web items open a page; the rest run a handler of their own.

struct toggle_row {
    int id;
    int (*get)();
    void (*set)(int);
};

const toggle_row TOGGLE_ROWS[] = {
    {12357, TvConfig::GetStatusBar, TvConfig::SetStatusBar},
    {12358, TvConfig::GetSkyBar, TvConfig::SetSkyBar},
    {12359, TvConfig::GetHpbarEnable, TvConfig::SetHpbarEnable},
    {12361, TvConfig::GetEnemyHpbarEnable, TvConfig::SetEnemyHpbarEnable},
    {12360, TvConfig::GetExpDisplay, TvConfig::SetExpDisplay},
    {12367, TvConfig::GetColorFlash, TvConfig::SetColorFlash},
    {12365, TvConfig::GetChannelWindow, TvConfig::SetChannelWindow},
    {12366, TvConfig::GetChannelDupe, TvConfig::SetChannelDupe},
    {12353, TvConfig::GetPopupDisplay, TvConfig::SetPopupDisplay},
    {12356, TvConfig::GetFkeyButton, TvConfig::SetFkeyButton},
    {12355, TvConfig::GetDirectionButton, TvConfig::SetDirectionButton},
    {12354, TvConfig::GetHintButton, TvConfig::SetHintButton},
    {12368, TvConfig::GetCommandPushthrough, TvConfig::SetCommandPushthrough},
    {12370, TvConfig::GetLocalEcho, TvConfig::SetLocalEcho},
    {12369, TvConfig::GetCommandSeparator, TvConfig::SetCommandSeparator},
    {12371, TvConfig::GetKeypadWalking, TvConfig::SetKeypadWalking},
    {12372, TvConfig::GetMwScrollbar, TvConfig::SetMwScrollbar},
    {12373, TvConfig::GetLockingScrollback, TvConfig::SetLockingScrollback},
    {12374, TvConfig::GetUrlHotlinking, TvConfig::SetUrlHotlinking},
    {12376, TvConfig::GetSystemAudio, TvConfig::SetSystemAudio},
    {12375, TvConfig::GetCompactMode, TvConfig::SetCompactMode},
};

struct radio_row {
    int id;
    int (*get)();
    void (*set)(int);
    int value;
};

const radio_row RADIO_ROWS[] = {
    {12350, TvConfig::GetLayout, TvConfig::SetLayout, 0},
    {12351, TvConfig::GetLayout, TvConfig::SetLayout, 1},
    {12352, TvConfig::GetLayout, TvConfig::SetLayout, 2},
    {12362, TvConfig::GetGroupStatus, TvConfig::SetGroupStatus, 0},
    {12364, TvConfig::GetGroupStatus, TvConfig::SetGroupStatus, 1},
    {12363, TvConfig::GetGroupStatus, TvConfig::SetGroupStatus, 2},
    {12387, TvConfig::GetButtonTheme, TvConfig::SetButtonTheme, 2},
    {12388, TvConfig::GetButtonTheme, TvConfig::SetButtonTheme, 40},
    {12389, TvConfig::GetButtonTheme, TvConfig::SetButtonTheme, 0},
    {12390, TvConfig::GetButtonTheme, TvConfig::SetButtonTheme, 50},
    {12391, TvConfig::GetButtonTheme, TvConfig::SetButtonTheme, 60},
    {12392, TvConfig::GetButtonTheme, TvConfig::SetButtonTheme, 70},
    {12393, TvConfig::GetButtonTheme, TvConfig::SetButtonTheme, 1},
    {12394, TvConfig::GetButtonTheme, TvConfig::SetButtonTheme, 80},
    {12395, TvConfig::GetButtonTheme, TvConfig::SetButtonTheme, 90},
    {12378, TvConfig::GetBackgroundColor, TvConfig::SetBackgroundColor, 2},
    {12379, TvConfig::GetBackgroundColor, TvConfig::SetBackgroundColor, 40},
    {12380, TvConfig::GetBackgroundColor, TvConfig::SetBackgroundColor, 0},
    {12381, TvConfig::GetBackgroundColor, TvConfig::SetBackgroundColor, 50},
    {12382, TvConfig::GetBackgroundColor, TvConfig::SetBackgroundColor, 60},
    {12383, TvConfig::GetBackgroundColor, TvConfig::SetBackgroundColor, 70},
    {12384, TvConfig::GetBackgroundColor, TvConfig::SetBackgroundColor, 1},
    {12385, TvConfig::GetBackgroundColor, TvConfig::SetBackgroundColor, 80},
    {12386, TvConfig::GetBackgroundColor, TvConfig::SetBackgroundColor, 90},
    {12396, TvConfig::GetBackgroundStyle, TvConfig::SetBackgroundStyle, 0},
    {12397, TvConfig::GetBackgroundStyle, TvConfig::SetBackgroundStyle, 1},
    {12398, TvConfig::GetBackgroundStyle, TvConfig::SetBackgroundStyle, 2},
    {12399, TvConfig::GetBackgroundStyle, TvConfig::SetBackgroundStyle, 3},
    {12400, TvConfig::GetBackgroundStyle, TvConfig::SetBackgroundStyle, 4},
    {12402, TvConfig::GetFontColors, nullptr, 0},
    {12403, TvConfig::GetFontColors, nullptr, 2},
    {12404, TvConfig::GetFontColors, nullptr, 3},
    {12405, TvConfig::GetFontColors, nullptr, 1},
};

enum web_server { MAIN_SITE, INFO_SERVER };
// The information server's port, written into its URLs.
const char* const INFO_SERVER_PORT = ":8080";

struct web_row {
    int id;
    web_server server;
    const char* path;
    const char* message;
};

const web_row WEB_ROWS[] = {
    {12420, MAIN_SITE, "/?tv", "\nOpening the main Morvane web page in your browser..."},
    {12421, MAIN_SITE, "/forum", "\nOpening the Morvane Player Forums in your browser..."},
    {12422, MAIN_SITE, "/guides?tv", "\nOpening the Morvane Player Guides page in your browser..."},
    {12423, INFO_SERVER, "/help", "\nOpening the help page search engine in your browser..."},
    {12424, MAIN_SITE, "/maps?tv", "\nOpening the Morvane Maps page in your web browser..."},
    {12425, INFO_SERVER, "/shops", "\nOpening the Morvane Stores and Shops page in your web browser..."},
    {12426, INFO_SERVER, "/spells", "\nOpening the Morvane Spells and Skills page in your web browser..."},
    {12427, MAIN_SITE, "/quests?tv", "\nOpening the Morvane Quest Guides in your web browser..."},
    {12428, INFO_SERVER, "/areas", "\nOpening the Morvane Area list in your web browser..."},
    {12429, INFO_SERVER, "/rules", "\nOpening the Morvane Rules in your web browser..."},
    {12430, INFO_SERVER, "/commands", "\nOpening the Morvane Command list in your web browser..."},
    {12431, INFO_SERVER, "/socials", "\nOpening the Morvane Social list in your web browser..."},
    {12432, INFO_SERVER, "/faq", "\nOpening the Morvane FAQ in your web browser..."},
    {12433, INFO_SERVER, "/changes", "\nOpening the Morvane Changelog in your web browser..."},
};

struct command_row {
    int id;
    void (*run)(voro_mw& w);
};

const command_row COMMAND_ROWS[] = {
    {12345, [](voro_mw& w) { w.menu_file_connect(); }},
    {12346, [](voro_mw& w) { w.menu_file_disconnect(); }},
    {12347,
     [](voro_mw& w) {
         wxCommandEvent event(wxEVT_MENU, 12347);
         w.menu_file_logfile_save(event);
     }},
    {12349, [](voro_mw& w) { w.menu_file_clear_scrollback(); }},
    {12348, [](voro_mw& w) { w.verify_program_exit(); }},
    {12377, [](voro_mw&) { TvConfig::UseDefaultPrefs(); }},
    {12401,
     [](voro_mw&) {
         TvConfig::SetButtonTheme(0);
         TvConfig::SetBackgroundColor(70);
         TvConfig::SetBackgroundStyle(3);
     }},
    {12406, [](voro_mw& w) { w.zoom_in(); }},
    {12407, [](voro_mw& w) { w.zoom_out(); }},
    {12408, [](voro_mw& w) { w.menu_theme_change_font(); }},
    {12409, [](voro_mw& w) { w.menu_theme_change_button_font(); }},
    {12410, [](voro_mw& w) { w.set_automap_display_enable(!TvConfig::GetAutomapEnable()); }},
    {12411, [](voro_mw& w) { w.menu_maps_docked(); }},
    {12412, [](voro_mw& w) { w.menu_maps_size(15); }},
    {12413, [](voro_mw& w) { w.menu_maps_size(11); }},
    {12414, [](voro_mw& w) { w.menu_maps_size(7); }},
    {12415, [](voro_mw& w) { w.incr_automap_size(); }},
    {12416, [](voro_mw& w) { w.decr_automap_size(); }},
    {12417, [](voro_mw& w) { w.menu_help_kb_shortcuts(); }},
    {12418, [](voro_mw& w) { w.menu_help_ingame("help"); }},
    {12419, [](voro_mw& w) { w.menu_help_ingame("help me"); }},
    {12434, [](voro_mw& w) { w.menu_help_about(); }},
    {12435, [](voro_mw& w) { w.menu_help_check_updates(); }},
};

const int MAP_SIZE_FIRST_ID = 12412;
const int MAP_SIZE_LAST_ID = 12416;

// ---------------------------------------------------------------------------
// Texts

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
// The large button font is this much bigger than the small one.
const int LARGE_BUTTON_FONT_STEP = 2;

const char* const LOG_FILE_WILDCARD = "Save as HTML|*.html|Save as Plain Text|*.txt";

// ---------------------------------------------------------------------------
// The "config" keyword table, tested in this order

void flash_automap(voro_mw& w) {
    if (!TvConfig::GetAutomapEnable())
        w.set_automap_display_enable(1);
    if (w.automap_display)
        w.automap_display->start_newbie_demo_mode_flashing();
}

void parse_cmd_automap(voro_mw& w, config_subcommand sub) {
    if (sub == CONFIG_ENABLE && !TvConfig::GetAutomapEnable())
        w.set_automap_display_enable(1);
    else if (sub == CONFIG_DISABLE && TvConfig::GetAutomapEnable())
        w.set_automap_display_enable(0);
    else if (sub == CONFIG_FLASH)
        flash_automap(w);
}

void parse_cmd_hint_buttons(voro_mw& w, config_subcommand sub) {
    TvConfig::SetHintButton(sub != CONFIG_DISABLE);
    if (sub == CONFIG_FLASH && w.hint_buttons)
        w.hint_buttons->start_newbie_demo_mode_flashing();
}

void parse_cmd_fkey_buttons(voro_mw&, config_subcommand sub) { TvConfig::SetFkeyButton(sub == CONFIG_ENABLE); }

void parse_cmd_status_bar(voro_mw& w, config_subcommand sub) {
    TvConfig::SetHpbarEnable(sub != CONFIG_DISABLE);
    if (sub == CONFIG_FLASH && w.status_display)
        w.status_display->start_newbie_demo_mode_flashing();
}

void parse_cmd_popup_display(voro_mw& w, config_subcommand sub) {
    TvConfig::SetPopupDisplay(sub != CONFIG_DISABLE);
    if (sub == CONFIG_FLASH && w.popup_manager)
        w.popup_manager->start_newbie_demo_mode_flashing();
}

void parse_cmd_main_display(voro_mw& w, config_subcommand) { w.main_display->start_newbie_demo_mode_flashing(); }

void parse_cmd_input_window(voro_mw& w, config_subcommand) { w.input_window->start_newbie_demo_mode_flashing(); }

void parse_cmd_direction_buttons(voro_mw&, config_subcommand sub) {
    TvConfig::SetDirectionButton(sub == CONFIG_ENABLE);
}

void parse_cmd_exp_bar(voro_mw&, config_subcommand sub) { TvConfig::SetExpDisplay(sub == CONFIG_ENABLE); }

struct config_row {
    const char* keyword;
    int accepts;  // the sub-commands it knows
    void (*apply)(voro_mw& w, config_subcommand sub);
};

const int ALL_SUBCOMMANDS = CONFIG_ENABLE | CONFIG_DISABLE | CONFIG_FLASH;
const int SWITCH_ONLY = CONFIG_ENABLE | CONFIG_DISABLE;

const config_row CONFIG_ROWS[] = {
    {"automap", ALL_SUBCOMMANDS, parse_cmd_automap},
    {"hint_buttons", ALL_SUBCOMMANDS, parse_cmd_hint_buttons},
    {"fkey_buttons", SWITCH_ONLY, parse_cmd_fkey_buttons},
    {"status_bar", ALL_SUBCOMMANDS, parse_cmd_status_bar},
    {"popup_buttons", ALL_SUBCOMMANDS, parse_cmd_popup_display},
    {"main_window", CONFIG_FLASH, parse_cmd_main_display},
    {"input_window", CONFIG_FLASH, parse_cmd_input_window},
    {"direction_buttons", SWITCH_ONLY, parse_cmd_direction_buttons},
    {"exp_bar", SWITCH_ONLY, parse_cmd_exp_bar},
};

const int CONFIG_ROW_COUNT = static_cast<int>(sizeof(CONFIG_ROWS) / sizeof(CONFIG_ROWS[0]));

config_subcommand subcommand_of(const char* word) {
    if (wordcmp(word, "enable"))
        return CONFIG_ENABLE;
    if (wordcmp(word, "disable"))
        return CONFIG_DISABLE;
    if (wordcmp(word, "flash"))
        return CONFIG_FLASH;
    return CONFIG_NONE;
}

template <typename Row>
const Row* find_row(const Row* rows, size_t count, int id) {
    for (size_t i = 0; i < count; i++) {
        if (rows[i].id == id)
            return &rows[i];
    }
    return nullptr;
}

#define FIND_ROW(table, id) find_row(table, sizeof(table) / sizeof(table[0]), id)

}  // namespace

// ---------------------------------------------------------------------------
// Building

wxMenuBar* build_menu_bar() {
    wxMenuBar* bar = new wxMenuBar;
    wxMenu* menu = nullptr;
    const char* menu_label = nullptr;
    wxMenu* submenu = nullptr;
    const char* submenu_label = nullptr;
    for (const menu_row& row : MENU_ROWS) {
        wxMenu* target = submenu ? submenu : menu;
        switch (row.kind) {
        case MENU:
            if (menu)
                bar->Append(menu, menu_label);
            menu = new wxMenu;
            menu_label = row.label;
            break;
        case SUBMENU:
            submenu = new wxMenu;
            submenu_label = row.label;
            break;
        case END_SUBMENU:
            menu->AppendSubMenu(submenu, submenu_label);
            submenu = nullptr;
            break;
        case NORMAL:
            target->Append(row.id, row.label);
            break;
        case CHECK:
            target->AppendCheckItem(row.id, row.label);
            break;
        case RADIO:
            target->AppendRadioItem(row.id, row.label);
            break;
        case SEPARATOR:
            target->AppendSeparator();
            break;
        case DISABLED:
            target->Append(row.id, row.label);
            target->Enable(row.id, false);
            break;
        }
    }
    if (menu)
        bar->Append(menu, menu_label);
    return bar;
}

void voro_mw::create_menu_bar() {
    menu_bar = build_menu_bar();
    add_vote_menu(menu_bar);
    SetMenuBar(menu_bar);
    Bind(wxEVT_MENU, &voro_mw::on_menu_command, this, MENU_FIRST_ID, MENU_LAST_ID);
}

// Radio items of a group are checked only for a value the group knows; for
// any other value the toolkit's own first item stays as it is.
void voro_mw::set_initial_menu_checks() {
    if (!menu_bar)
        return;
    for (const radio_row& row : RADIO_ROWS) {
        if (row.get() == row.value)
            menu_bar->Check(row.id, true);
    }
    for (const toggle_row& row : TOGGLE_ROWS)
        menu_bar->Check(row.id, row.get() != 0);
    menu_bar->Check(12410, TvConfig::GetAutomapEnable() != 0);
    menu_bar->Check(12411, TvConfig::GetAutomapDocked() != 0);
    select_ansi_palette(TvConfig::GetFontColors());
    enable_menu_items();
}

void voro_mw::on_menu_command(wxCommandEvent& event) {
    const int id = event.GetId();
    if (const toggle_row* row = FIND_ROW(TOGGLE_ROWS, id)) {
        row->set(!row->get());
        // A sound device that does not start turns the switch off again.
        if (menu_bar && menu_bar->FindItem(id))
            menu_bar->Check(id, row->get() != 0);
    } else if (const radio_row* row = FIND_ROW(RADIO_ROWS, id)) {
        if (row->set)
            row->set(row->value);
        else
            menu_theme_font_colors(row->value);
        if (menu_bar && menu_bar->FindItem(id))
            menu_bar->Check(id, true);
    } else if (FIND_ROW(WEB_ROWS, id)) {
        menu_help_web(id);
    } else if (const command_row* row = FIND_ROW(COMMAND_ROWS, id)) {
        row->run(*this);
    }
}

void voro_mw::enable_menu_items() {
    if (!menu_bar)
        return;
    bool shown = TvConfig::GetAutomapEnable() != 0;
    for (int id = MAP_SIZE_FIRST_ID; id <= MAP_SIZE_LAST_ID; id++)
        menu_bar->Enable(id, shown);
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

// ---------------------------------------------------------------------------
// File

void voro_mw::menu_file_connect() {
    if (global_socket_fd == -1) {
        handle_async_control_command("connect", 0);
    } else {
        display_set_default_colors();
        main_display->write("\nYou are already connected to the server.\n");
    }
    main_display->refresh();
}

void voro_mw::menu_file_disconnect() {
    if (global_socket_fd == -1) {
        display_set_default_colors();
        main_display->write("\nYou are not connected to the server.\n");
    } else {
        if (logged_in)
            verify_disconnect();
        else
            handle_async_control_command("//disconnect", 0);
    }
    main_display->refresh();
}

void voro_mw::menu_file_clear_scrollback() {
    main_display->clear_scrollback();
    if (channel_window)
        clear_channels();
    display_set_default_colors();
    for (const char* text : {"\n", "\n", "Scrollback cleared.\n", "\n"})
        main_display->write(text);
    main_display->refresh();
}

log_file_choice show_log_file_dialog(wxWindow* parent) {
    log_file_choice choice;
    wxFileDialog dialog(parent, "Save Logfile", "", "", LOG_FILE_WILDCARD, wxFD_SAVE | wxFD_OVERWRITE_PROMPT,
                        wxDefaultPosition, wxDefaultSize, "filedlg");
    if (dialog.ShowModal() != wxID_OK)
        return choice;
    choice.ok = 1;
    choice.path = dialog.GetPath().fn_str();
    choice.filter = dialog.GetFilterIndex();
    return choice;
}

log_file_choice (*choose_log_file)(wxWindow* parent) = show_log_file_dialog;

int log_save_dialog_delay_ms = LOG_SAVE_DIALOG_DELAY_MS;

namespace {

void leave_progress_dialog_alone(wxProgressDialog&) {}

}  // namespace

void (*log_save_dialog_updated)(wxProgressDialog& dialog) = leave_progress_dialog_alone;

namespace {

// Like fopen(path, "wb"), except that a pipe without a reader fails at once
// instead of blocking the program until one comes.
FILE* open_log_file(const char* path) {
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        return nullptr;
    int flags = fcntl(fd, F_GETFL);
    if (flags != -1)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    FILE* f = fdopen(fd, "wb");
    if (!f)
        close(fd);
    return f;
}

// Names tried for the growing file before giving up ("log.txt.part",
// "log.txt.1.part", ...): an old one may be left from a crash.
const int PART_NAME_TRIES = 10;

// Where a log is written: into a new file beside the chosen one that takes
// its name only when complete, or (`part` empty) straight into the file.
struct log_target {
    FILE* file = nullptr;
    std::string path;  // the name the log ends under
    std::string part;  // the name it grows under
};

// The file a link points at, so that the link keeps pointing at the log.
std::string resolved_path(const char* path) {
    char* real = realpath(path, nullptr);
    std::string out = real ? real : path;
    free(real);
    return out;
}

// A new file beside `path`, exclusively ours; it takes the permissions of
// the file it will replace.
FILE* create_part_file(const std::string& path, const struct stat* replaced, std::string* part) {
    for (int n = 0; n < PART_NAME_TRIES; n++) {
        std::string name = path + (n ? "." + std::to_string(n) : std::string()) + ".part";
        int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return nullptr;
        if (replaced)
            fchmod(fd, replaced->st_mode & 07777);
        FILE* f = fdopen(fd, "wb");
        if (!f) {
            close(fd);
            unlink(name.c_str());
            return nullptr;
        }
        *part = name;
        return f;
    }
    return nullptr;
}

// A pipe or a device cannot be replaced by a rename, and a file we may not
// write must keep failing as it did: those, and a folder that takes no new
// file, are written in place.
log_target open_log_target(const char* path) {
    log_target t;
    t.path = path;
    struct stat st;
    int exists = stat(path, &st) == 0;
    if (!exists || (S_ISREG(st.st_mode) && access(path, W_OK) == 0)) {
        if (exists)
            t.path = resolved_path(path);
        t.file = create_part_file(t.path, exists ? &st : nullptr, &t.part);
    }
    if (!t.file) {
        t.path = path;
        t.part.clear();
        t.file = open_log_file(path);
    }
    return t;
}

// Closes the log; a complete one that reached the disk whole takes its
// name, anything else leaves no file under it. 1 when saved.
int finish_log(log_target& t, int complete) {
    int ok = complete && !ferror(t.file);
    if (fclose(t.file) != 0)
        ok = 0;  // the last buffer did not fit either
    t.file = nullptr;
    if (t.part.empty())
        return ok;
    if (ok && rename(t.part.c_str(), t.path.c_str()) != 0)
        ok = 0;
    if (!ok)
        unlink(t.part.c_str());
    return ok;
}

// Shows a long log save's progress with a Cancel button; a short one shows
// nothing.
class log_save_progress : public voro_log_progress {
public:
    log_save_progress(wxWindow* parent, const char* path)
        : parent(parent),
          message(wxString::Format("Saving logfile '%s'...",
                                   wxFileName(wxString(path, *wxConvFileName)).GetFullName())),
          start(clock::now()) {}
    int update(uint64_t done, uint64_t total) override;
    int cancelled() const { return was_cancelled; }

private:
    typedef std::chrono::steady_clock clock;
    // Steps of the bar; the last is never reached, as that would end the
    // dialog before the file is closed.
    static constexpr int STEPS = 1000;

    wxWindow* parent;
    wxString message;
    clock::time_point start, shown;
    std::unique_ptr<wxProgressDialog> dialog;
    int was_cancelled = 0;
};

int log_save_progress::update(uint64_t done, uint64_t total) {
    clock::time_point now = clock::now();
    if (!dialog) {
        if (now - start < std::chrono::milliseconds(log_save_dialog_delay_ms))
            return 1;
        dialog.reset(new wxProgressDialog("Save Logfile", message, STEPS, parent,
                                          wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_AUTO_HIDE |
                                              wxPD_ELAPSED_TIME | wxPD_REMAINING_TIME));
    } else if (now - shown < std::chrono::milliseconds(LOG_SAVE_UPDATE_MS)) {
        return 1;  // a click on Cancel is seen only while the dialog updates
    }
    shown = now;
    int step = total ? int(std::min<uint64_t>(done * STEPS / total, STEPS - 1)) : 0;
    bool go_on = dialog->Update(step);
    log_save_dialog_updated(*dialog);
    was_cancelled = !go_on || dialog->WasCancelled();
    return !was_cancelled;
}

// Server text reaches the scrollback on the poll tick: while the progress
// dialog lets events through, the tick rests, so that the log holds the
// scrollback as it was when the player chose to save it. A shutdown
// countdown on the tick resumes with it.
class poll_pause {
public:
    explicit poll_pause(voro_mw& w) : window(w), was_running(w.poll_timer.IsRunning()) {
        window.poll_timer.Stop();
    }
    ~poll_pause() {
        if (was_running && !window.IsBeingDeleted())
            window.poll_timer.Start();
    }
    poll_pause(const poll_pause&) = delete;
    poll_pause& operator=(const poll_pause&) = delete;

private:
    voro_mw& window;
    bool was_running;
};

enum log_save_result { LOG_SAVED, LOG_CANCELLED, LOG_NOT_WRITTEN };

log_save_result write_log(voro_mw& w, log_target& target, int html, const char* path) {
    poll_pause pause(w);
    log_save_progress progress(&w, path);
    int complete = html ? w.main_display->render_html_to_file(target.file, time(nullptr), progress)
                        : w.main_display->render_text_to_file(target.file, progress);
    if (finish_log(target, complete))
        return LOG_SAVED;
    return progress.cancelled() ? LOG_CANCELLED : LOG_NOT_WRITTEN;
}

}  // namespace

void voro_mw::menu_file_logfile_save(wxCommandEvent&) {
    log_file_choice choice = choose_log_file(this);
    if (!choice.ok)
        return;
    const char* path = choice.path.c_str();
    log_target target = path[0] ? open_log_target(path) : log_target();
    if (!path[0]) {
        display_write("\n\nError - unable to open file, no name specified?");
    } else if (!target.file) {
        display_write("\n\nError - unable to open file '");
        display_write(path);
        display_write("'.\nLogfile was not saved!\n\n");
    } else {
        int html = choice.filter == 0;
        switch (write_log(*this, target, html, path)) {
        case LOG_SAVED:
            display_write(html ? "\n\nHTML log saved to file '" : "\n\nPlain text log saved to file '");
            display_write(path);
            display_write("'.\n\n");
            break;
        case LOG_CANCELLED:
            display_write("\n\nLogfile was not saved!\n\n");
            break;
        case LOG_NOT_WRITTEN:
            display_write("\n\nError - unable to write file '");
            display_write(path);
            display_write("'.\nLogfile was not saved!\n\n");
            break;
        }
    }
    main_display->refresh_text();
}

// ---------------------------------------------------------------------------
// Themes and fonts

void voro_mw::send_ansi_palette_change_notify(const char* name) {
    display_set_default_colors();
    for (const char* text : {"\n", "\n", "Future text will now use ", name, " ansi colors.\n", "\n"})
        main_display->write(text);
    main_display->refresh();
}

void voro_mw::menu_theme_font_colors(int value) {
    static const char* const NAMES[] = {"default", "bright", "ZMud-style", "GMud-style"};
    TvConfig::SetFontColors(value);
    select_ansi_palette(value);
    send_ansi_palette_change_notify(NAMES[value >= 0 && value < 4 ? value : 0]);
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

int show_font_dialog(wxWindow* parent, const wxFont& initial, wxFont* chosen) {
    wxFontData data;
    data.SetInitialFont(initial);
    wxFontDialog dialog(parent, data);
    if (dialog.ShowModal() != wxID_OK)
        return 0;
    *chosen = dialog.GetFontData().GetChosenFont();
    return 1;
}

int (*choose_font)(wxWindow* parent, const wxFont& initial, wxFont* chosen) = show_font_dialog;

void voro_mw::menu_theme_change_font() {
    wxFont chosen;
    // A dialog that returns no usable font counts as cancelled.
    if (!global_font || !choose_font(this, *global_font, &chosen) || !chosen.IsOk() || chosen.GetPointSize() < 1)
        return;
    global_font_size = chosen.GetPointSize();
    global_font->bulk_change_font(chosen);
    global_font_resync();
}

void voro_mw::menu_theme_change_button_font() {
    wxFont chosen;
    if (!global_button_small_font || !global_button_large_font ||
        !choose_font(this, *global_button_small_font, &chosen) || !chosen.IsOk() || chosen.GetPointSize() < 1)
        return;
    global_button_small_font->bulk_change_font(chosen);
    wxFont larger = chosen;
    larger.SetPointSize(chosen.GetPointSize() + LARGE_BUTTON_FONT_STEP);
    global_button_large_font->bulk_change_font(larger);
    button_font_resync();
}

// ---------------------------------------------------------------------------
// Maps

void voro_mw::menu_maps_docked() {
    if (!TvConfig::GetAutomapEnable())
        set_automap_display_enable(1);
    TvConfig::SetAutomapDocked(!TvConfig::GetAutomapDocked());
    if (menu_bar)
        menu_bar->Check(12411, TvConfig::GetAutomapDocked() != 0);
    set_automap_dock_state();
    resize();
    full_repaint();
}

void voro_mw::menu_maps_size(int size) {
    automap_display->set_size(size);
    resize();
    full_repaint();
}

// ---------------------------------------------------------------------------
// Help, web pages, About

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

void voro_mw::menu_help_ingame(const char* command) {
    if (global_socket_fd != -1 && logged_in) {
        socket_send_command(global_socket_fd, command);
        return;
    }
    display_set_default_colors();
    main_display->write(KB_DASHES);
    main_display->write(global_socket_fd == -1
                            ? "\nYou must be connected to the server to view the in-game help."
                            : "\nSorry, but in-game help isn't available until after you have logged in.");
    main_display->write("\n(The on-line help is the same, you could try there instead.)");
    main_display->write(KB_DASHES);
    main_display->write("\n");
    main_display->refresh();
}

// A host setting may carry its own port; the information server's is added
// only when it does not.
void web_page_url(int id, Buffer& url) {
    url.clear();
    const web_row* row = FIND_ROW(WEB_ROWS, id);
    if (!row)
        return;
    const char* host = row->server == INFO_SERVER ? info_host : web_host;
    url.append("http://");
    url.append(host ? host : "");
    if (row->server == INFO_SERVER && host && !strchr(host, ':'))
        url.append(INFO_SERVER_PORT);
    url.append(row->path);
}

void voro_mw::menu_help_web(int id) {
    const web_row* row = FIND_ROW(WEB_ROWS, id);
    if (!row)
        return;
    Buffer url;
    web_page_url(id, url);
    if (!http_fork(url.c_str()))
        return;
    display_set_default_colors();
    main_display->write("\n");
    main_display->write(row->message);
    main_display->write("\n");
    main_display->refresh();
}

void voro_mw::menu_help_about() {
    display_set_default_colors();
    for (const char* text : {"\n", KB_DASHES, "\nMorvane MUD Client Version ", TOVIC_VERSION, "\n", "\n",
                             "Config directory: "})
        main_display->write(text);
    if (global_config_directory_path)
        main_display->write(global_config_directory_path);
    for (const char* text : {"\n", KB_DASHES, "\n"})
        main_display->write(text);
    if (global_socket_fd != -1 && logged_in)
        socket_send_command(global_socket_fd, "version");
    else
        main_display->write("\nUnable to retrieve server version.");
    main_display->refresh();
}

void voro_mw::menu_help_check_updates() {
    if (global_socket_fd != -1 && logged_in) {
        socket_send_command(global_socket_fd, "update");
        return;
    }
    display_set_default_colors();
    for (const char* text : {KB_DASHES, "\nSorry, you must be logged in to check for updates.", KB_DASHES, "\n"})
        main_display->write(text);
    main_display->refresh();
}

// ---------------------------------------------------------------------------
// The server's preference commands

config_command parse_config_command(const char* text) {
    config_command command;
    if (!text || !text[0])
        return command;
    for (int i = 0; i < CONFIG_ROW_COUNT; i++) {
        if (!wordcmp(text, CONFIG_ROWS[i].keyword))
            continue;
        command.keyword = i;
        config_subcommand sub = subcommand_of(next_arg(text));
        if (sub & CONFIG_ROWS[i].accepts)
            command.sub = sub;
        return command;
    }
    return command;
}

const char* config_keyword(int index) {
    return index >= 0 && index < CONFIG_ROW_COUNT ? CONFIG_ROWS[index].keyword : nullptr;
}

void voro_mw::config_cmd_process(const char* text) {
    config_command command = parse_config_command(text);
    if (command.keyword < 0 || command.sub == CONFIG_NONE)
        return;
    CONFIG_ROWS[command.keyword].apply(*this, command.sub);
}
