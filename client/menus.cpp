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
#include "menu_ids.h"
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

// One step in building the bar. build_menu_bar reads the rows in order, so a row's place in the
// table decides which menu it lands in. MENU and SUBMENU rows use only the label, their id being
// 0, while separators and END_SUBMENU rows carry neither.
struct menu_row {
    row_kind kind;
    int id;
    const char* label;
};

// Items belong to the nearest MENU row above, or to the SUBMENU that is still open, so each
// SUBMENU needs its END_SUBMENU before the next MENU. The toolkit joins neighbouring radio items
// into one exclusive group, and giving each choice its own submenu keeps the groups apart. An id
// may stand in two menus, as MENU_WEB_MAPS does, and runs the same command from both.
const menu_row MENU_ROWS[] = {
    {MENU, 0, "&File"},
    {NORMAL, MENU_CONNECT, "&Connect"},
    {NORMAL, MENU_DISCONNECT, "&Disconnect"},
    {SEPARATOR, 0, nullptr},
    {NORMAL, MENU_SAVE_LOGFILE, "&Save Logfile"},
    {SEPARATOR, 0, nullptr},
    {NORMAL, MENU_CLEAR_SCROLLBACK, "C&lear Scrollback"},
    {NORMAL, MENU_FIND, "&Find...\tCtrl+F"},
    {SEPARATOR, 0, nullptr},
    {NORMAL, MENU_EXIT, "E&xit"},

    {MENU, 0, "&Preferences"},
    {SUBMENU, 0, "Layout"},
    {RADIO, MENU_LAYOUT_EMBEDDED, "Embedded"},
    {RADIO, MENU_LAYOUT_LEFT_TOP, "Left Top"},
    {RADIO, MENU_LAYOUT_LEFT_BOTTOM, "Left Bottom"},
    {END_SUBMENU, 0, nullptr},
    {SUBMENU, 0, "Group Display"},
    {RADIO, MENU_GROUP_OFF, "Off"},
    {RADIO, MENU_GROUP_VERTICAL, "Vertical"},
    {RADIO, MENU_GROUP_HORIZONTAL, "Horizontal"},
    {END_SUBMENU, 0, nullptr},
    {CHECK, MENU_STATUS_BAR, "&Status Bar"},
    {CHECK, MENU_SKY_BAR, "S&ky Bar"},
    {CHECK, MENU_HP_BAR, "HP Bar"},
    {CHECK, MENU_ENEMY_HP_BAR, "Enemy HP Bar"},
    {CHECK, MENU_EXP_BAR, "E&xp Bar"},
    {CHECK, MENU_COLOR_FLASH, "Show &Color Flash Events"},
    {SEPARATOR, 0, nullptr},
    {CHECK, MENU_CHANNEL_WINDOW, "Tabbed &Channel Window"},
    {CHECK, MENU_CHANNEL_DUPE, "D&uplicate Channel Sends in Main Window"},
    {SEPARATOR, 0, nullptr},
    {CHECK, MENU_POPUP_BUTTONS, "&Popup Buttons"},
    {CHECK, MENU_FKEY_BUTTONS, "&Function Key Buttons"},
    {CHECK, MENU_DIRECTION_BUTTONS, "&Direction Buttons"},
    {CHECK, MENU_HINT_BUTTONS, "&Hint Buttons"},
    {SEPARATOR, 0, nullptr},
    {CHECK, MENU_PUSHTHROUGH, "Select &Last Command"},
    {CHECK, MENU_LOCAL_ECHO, "&Enable Local Echo"},
    {CHECK, MENU_COMMAND_SEPARATOR, "Command Separator"},
    {CHECK, MENU_KEYPAD_WALKING, "Move Using &Number Pad"},
    {SEPARATOR, 0, nullptr},
    {CHECK, MENU_MAIN_SCROLLBAR, "Main Scrollbar"},
    {CHECK, MENU_LOCKING_SCROLLBACK, "Locking Scrollback"},
    {CHECK, MENU_URL_LINKING, "Enable URL Linking"},
    {SEPARATOR, 0, nullptr},
    {CHECK, MENU_SOUNDS, "Enable Sounds"},
    {SEPARATOR, 0, nullptr},
    {CHECK, MENU_LOG_SESSIONS, "Log Sess&ions"},
    {NORMAL, MENU_OPEN_LOG_FOLDER, "&Open Log Folder"},
    {NORMAL, MENU_HIGHLIGHTS, "Highli&ghts..."},
    {CHECK, MENU_NOTIFICATIONS, "Desktop No&tifications"},
    {SEPARATOR, 0, nullptr},
    {NORMAL, MENU_DEFAULT_PREFERENCES, "Use Default Preferences"},

    {MENU, 0, "&Themes"},
    {SUBMENU, 0, "Button Colors"},
    {RADIO, MENU_BUTTONS_RED, "Red"},
    {RADIO, MENU_BUTTONS_BROWN, "Brown"},
    {RADIO, MENU_BUTTONS_YELLOW, "Yellow"},
    {RADIO, MENU_BUTTONS_YGREEN, "YGreen"},
    {RADIO, MENU_BUTTONS_GREEN, "Green"},
    {RADIO, MENU_BUTTONS_CYAN, "Cyan"},
    {RADIO, MENU_BUTTONS_BLUE, "Blue"},
    {RADIO, MENU_BUTTONS_PURPLE, "Purple"},
    {RADIO, MENU_BUTTONS_GREY, "Grey"},
    {END_SUBMENU, 0, nullptr},
    {SUBMENU, 0, "Background Colors"},
    {RADIO, MENU_BACKGROUND_RED, "Red"},
    {RADIO, MENU_BACKGROUND_BROWN, "Brown"},
    {RADIO, MENU_BACKGROUND_YELLOW, "Yellow"},
    {RADIO, MENU_BACKGROUND_YGREEN, "YGreen"},
    {RADIO, MENU_BACKGROUND_GREEN, "Green"},
    {RADIO, MENU_BACKGROUND_CYAN, "Cyan"},
    {RADIO, MENU_BACKGROUND_BLUE, "Blue"},
    {RADIO, MENU_BACKGROUND_PURPLE, "Purple"},
    {RADIO, MENU_BACKGROUND_GREY, "Grey"},
    {END_SUBMENU, 0, nullptr},
    {SUBMENU, 0, "Background Styles"},
    {RADIO, MENU_STYLE_NONE, "None"},
    {RADIO, MENU_STYLE_SOLID, "Solid"},
    {RADIO, MENU_STYLE_MAZE1, "Maze1"},
    {RADIO, MENU_STYLE_MAZE2, "Maze2"},
    {RADIO, MENU_STYLE_BUBBLES, "Bubbles"},
    {END_SUBMENU, 0, nullptr},
    {NORMAL, MENU_DEFAULT_COLORS, "Default Color/Background"},
    {SEPARATOR, 0, nullptr},
    {SUBMENU, 0, "Font Colors"},
    {RADIO, MENU_FONT_COLORS_DEFAULT, "Default"},
    {RADIO, MENU_FONT_COLORS_ZMUD, "ZMud Font Colors"},
    {RADIO, MENU_FONT_COLORS_GMUD, "GMud Font Colors"},
    {RADIO, MENU_FONT_COLORS_BRIGHT, "Bright Font Colors"},
    {END_SUBMENU, 0, nullptr},
    {NORMAL, MENU_BIGGER_FONT, "Bigger Font"},
    {NORMAL, MENU_SMALLER_FONT, "Smaller Font"},
    {CHECK, MENU_COMPACT_FONT, "Compact Font"},
    {SEPARATOR, 0, nullptr},
    {NORMAL, MENU_CHANGE_FONT, "Change &Font"},
    {NORMAL, MENU_CHANGE_BUTTON_FONT, "Change &Button Font"},

    {MENU, 0, "&Windows"},
    {DISABLED, MENU_NOT_CONNECTED_ID, "Not Connected"},

    {MENU, 0, "&Maps"},
    {NORMAL, MENU_WEB_MAPS, "&Online Maps"},
    {SEPARATOR, 0, nullptr},
    {CHECK, MENU_AUTOMAP, "&Automap"},
    {CHECK, MENU_DOCKED_MAP, "Docked Map"},
    {SEPARATOR, 0, nullptr},
    {NORMAL, MENU_MAP_BIG, "Big Map"},
    {NORMAL, MENU_MAP_MEDIUM, "Medium Map"},
    {NORMAL, MENU_MAP_SMALL, "Small Map"},
    {SEPARATOR, 0, nullptr},
    {NORMAL, MENU_MAP_BIGGER, "Increase Map Size"},
    {NORMAL, MENU_MAP_SMALLER, "Decrease Map Size"},

    {MENU, 0, "Online &Info"},
    {NORMAL, MENU_WEB_SITE, "Morvane &Web Site"},
    {NORMAL, MENU_WEB_FORUMS, "Player &Forums"},
    {NORMAL, MENU_WEB_HELP_SEARCH, "&Help Search"},
    {SEPARATOR, 0, nullptr},
    {NORMAL, MENU_WEB_MAPS, "&Maps"},
    {NORMAL, MENU_WEB_QUESTS, "&Quests"},
    {NORMAL, MENU_WEB_SPELLS, "S&pells and Skills"},
    {NORMAL, MENU_WEB_SHOPS, "&Shops and Stores"},
    {SEPARATOR, 0, nullptr},
    {NORMAL, MENU_WEB_RULES, "Game &Rules"},
    {NORMAL, MENU_WEB_COMMANDS, "All &Commands"},
    {NORMAL, MENU_WEB_SOCIALS, "S&ocials"},
    {NORMAL, MENU_WEB_FAQ, "F.A.&Q."},
    {SEPARATOR, 0, nullptr},
    {NORMAL, MENU_WEB_CHANGES, "Recent &Changes"},

    {MENU, 0, "&Help"},
    {NORMAL, MENU_HELP_KEYBOARD, "&Keyboard Shortcuts"},
    {NORMAL, MENU_HELP_BASIC, "&Basic Commands"},
    {NORMAL, MENU_HELP_MORE, "&More Commands"},
    {SEPARATOR, 0, nullptr},
    {NORMAL, MENU_CHECK_UPDATES, "&Check for Updates"},
    {SEPARATOR, 0, nullptr},
    {NORMAL, MENU_ABOUT, "&About"},
};

// ---------------------------------------------------------------------------
// What the items do: check items toggle their preference, radio items set
// a value, web items open a page; the rest run a handler of their own.

struct toggle_row {
    // A preference that a check item flips. on_menu_command stores the negation of get() and then
    // reads get() again for the tick, so the tick follows what the setter really kept.
    int id;
    int (*get)();
    void (*set)(int);
};

// set_initial_menu_checks ticks these ids without first looking them up, so every id listed here
// needs a CHECK row in MENU_ROWS. The two map check items are absent because switching them takes
// more than storing a preference; they run through COMMAND_ROWS.
const toggle_row TOGGLE_ROWS[] = {
    {MENU_STATUS_BAR, TvConfig::GetStatusBar, TvConfig::SetStatusBar},
    {MENU_SKY_BAR, TvConfig::GetSkyBar, TvConfig::SetSkyBar},
    {MENU_HP_BAR, TvConfig::GetHpbarEnable, TvConfig::SetHpbarEnable},
    {MENU_ENEMY_HP_BAR, TvConfig::GetEnemyHpbarEnable, TvConfig::SetEnemyHpbarEnable},
    {MENU_EXP_BAR, TvConfig::GetExpDisplay, TvConfig::SetExpDisplay},
    {MENU_COLOR_FLASH, TvConfig::GetColorFlash, TvConfig::SetColorFlash},
    {MENU_CHANNEL_WINDOW, TvConfig::GetChannelWindow, TvConfig::SetChannelWindow},
    {MENU_CHANNEL_DUPE, TvConfig::GetChannelDupe, TvConfig::SetChannelDupe},
    {MENU_POPUP_BUTTONS, TvConfig::GetPopupDisplay, TvConfig::SetPopupDisplay},
    {MENU_FKEY_BUTTONS, TvConfig::GetFkeyButton, TvConfig::SetFkeyButton},
    {MENU_DIRECTION_BUTTONS, TvConfig::GetDirectionButton, TvConfig::SetDirectionButton},
    {MENU_HINT_BUTTONS, TvConfig::GetHintButton, TvConfig::SetHintButton},
    {MENU_PUSHTHROUGH, TvConfig::GetCommandPushthrough, TvConfig::SetCommandPushthrough},
    {MENU_LOCAL_ECHO, TvConfig::GetLocalEcho, TvConfig::SetLocalEcho},
    {MENU_COMMAND_SEPARATOR, TvConfig::GetCommandSeparator, TvConfig::SetCommandSeparator},
    {MENU_KEYPAD_WALKING, TvConfig::GetKeypadWalking, TvConfig::SetKeypadWalking},
    {MENU_MAIN_SCROLLBAR, TvConfig::GetMwScrollbar, TvConfig::SetMwScrollbar},
    {MENU_LOCKING_SCROLLBACK, TvConfig::GetLockingScrollback, TvConfig::SetLockingScrollback},
    {MENU_URL_LINKING, TvConfig::GetUrlHotlinking, TvConfig::SetUrlHotlinking},
    {MENU_SOUNDS, TvConfig::GetSystemAudio, TvConfig::SetSystemAudio},
    {MENU_COMPACT_FONT, TvConfig::GetCompactMode, TvConfig::SetCompactMode},
    {MENU_LOG_SESSIONS, TvConfig::GetLogSessions, TvConfig::SetLogSessions},
    {MENU_NOTIFICATIONS, TvConfig::GetNotifications, TvConfig::SetNotifications},
};

// One choice of a radio group. Rows of one group share the getter and differ in value, and the row
// whose value equals get() is the one to be checked.
struct radio_row {
    int id;
    int (*get)();
    // Null for the font colors, where storing the number is not enough: on_menu_command then calls
    // menu_theme_font_colors, which also switches the palette and tells the player.
    void (*set)(int);
    int value;
};

// The values are the stored preference numbers, not positions in the menu: Red is 2 and Yellow is
// 0 although Red is listed first. Changing a number changes the meaning of settings already saved,
// so reorder the menu in MENU_ROWS and leave the numbers alone.
const radio_row RADIO_ROWS[] = {
    {MENU_LAYOUT_EMBEDDED, TvConfig::GetLayout, TvConfig::SetLayout, 0},
    {MENU_LAYOUT_LEFT_TOP, TvConfig::GetLayout, TvConfig::SetLayout, 1},
    {MENU_LAYOUT_LEFT_BOTTOM, TvConfig::GetLayout, TvConfig::SetLayout, 2},
    {MENU_GROUP_OFF, TvConfig::GetGroupStatus, TvConfig::SetGroupStatus, 0},
    {MENU_GROUP_VERTICAL, TvConfig::GetGroupStatus, TvConfig::SetGroupStatus, 1},
    {MENU_GROUP_HORIZONTAL, TvConfig::GetGroupStatus, TvConfig::SetGroupStatus, 2},
    {MENU_BUTTONS_RED, TvConfig::GetButtonTheme, TvConfig::SetButtonTheme, 2},
    {MENU_BUTTONS_BROWN, TvConfig::GetButtonTheme, TvConfig::SetButtonTheme, 40},
    {MENU_BUTTONS_YELLOW, TvConfig::GetButtonTheme, TvConfig::SetButtonTheme, 0},
    {MENU_BUTTONS_YGREEN, TvConfig::GetButtonTheme, TvConfig::SetButtonTheme, 50},
    {MENU_BUTTONS_GREEN, TvConfig::GetButtonTheme, TvConfig::SetButtonTheme, 60},
    {MENU_BUTTONS_CYAN, TvConfig::GetButtonTheme, TvConfig::SetButtonTheme, 70},
    {MENU_BUTTONS_BLUE, TvConfig::GetButtonTheme, TvConfig::SetButtonTheme, 1},
    {MENU_BUTTONS_PURPLE, TvConfig::GetButtonTheme, TvConfig::SetButtonTheme, 80},
    {MENU_BUTTONS_GREY, TvConfig::GetButtonTheme, TvConfig::SetButtonTheme, 90},
    {MENU_BACKGROUND_RED, TvConfig::GetBackgroundColor, TvConfig::SetBackgroundColor, 2},
    {MENU_BACKGROUND_BROWN, TvConfig::GetBackgroundColor, TvConfig::SetBackgroundColor, 40},
    {MENU_BACKGROUND_YELLOW, TvConfig::GetBackgroundColor, TvConfig::SetBackgroundColor, 0},
    {MENU_BACKGROUND_YGREEN, TvConfig::GetBackgroundColor, TvConfig::SetBackgroundColor, 50},
    {MENU_BACKGROUND_GREEN, TvConfig::GetBackgroundColor, TvConfig::SetBackgroundColor, 60},
    {MENU_BACKGROUND_CYAN, TvConfig::GetBackgroundColor, TvConfig::SetBackgroundColor, 70},
    {MENU_BACKGROUND_BLUE, TvConfig::GetBackgroundColor, TvConfig::SetBackgroundColor, 1},
    {MENU_BACKGROUND_PURPLE, TvConfig::GetBackgroundColor, TvConfig::SetBackgroundColor, 80},
    {MENU_BACKGROUND_GREY, TvConfig::GetBackgroundColor, TvConfig::SetBackgroundColor, 90},
    {MENU_STYLE_NONE, TvConfig::GetBackgroundStyle, TvConfig::SetBackgroundStyle, 0},
    {MENU_STYLE_SOLID, TvConfig::GetBackgroundStyle, TvConfig::SetBackgroundStyle, 1},
    {MENU_STYLE_MAZE1, TvConfig::GetBackgroundStyle, TvConfig::SetBackgroundStyle, 2},
    {MENU_STYLE_MAZE2, TvConfig::GetBackgroundStyle, TvConfig::SetBackgroundStyle, 3},
    {MENU_STYLE_BUBBLES, TvConfig::GetBackgroundStyle, TvConfig::SetBackgroundStyle, 4},
    {MENU_FONT_COLORS_DEFAULT, TvConfig::GetFontColors, nullptr, 0},
    {MENU_FONT_COLORS_ZMUD, TvConfig::GetFontColors, nullptr, 2},
    {MENU_FONT_COLORS_GMUD, TvConfig::GetFontColors, nullptr, 3},
    {MENU_FONT_COLORS_BRIGHT, TvConfig::GetFontColors, nullptr, 1},
};

enum web_server { MAIN_SITE, INFO_SERVER };
// The information server's port, written into its URLs.
const char* const INFO_SERVER_PORT = ":8080";

// A page the browser can be sent to. The path is appended directly to the host, so it must begin
// with a slash; the message is shown in the main window once the browser was started.
struct web_row {
    int id;
    web_server server;
    const char* path;
    const char* message;
};

// Guides and areas have no item in MENU_ROWS, but menu_help_web and web_page_url accept their ids
// like the others.
const web_row WEB_ROWS[] = {
    {MENU_WEB_SITE, MAIN_SITE, "/?tv", "\nOpening the main Morvane web page in your browser..."},
    {MENU_WEB_FORUMS, MAIN_SITE, "/forum", "\nOpening the Morvane Player Forums in your browser..."},
    {MENU_WEB_GUIDES, MAIN_SITE, "/guides?tv", "\nOpening the Morvane Player Guides page in your browser..."},
    {MENU_WEB_HELP_SEARCH, INFO_SERVER, "/help", "\nOpening the help page search engine in your browser..."},
    {MENU_WEB_MAPS, MAIN_SITE, "/maps?tv", "\nOpening the Morvane Maps page in your web browser..."},
    {MENU_WEB_SHOPS, INFO_SERVER, "/shops", "\nOpening the Morvane Stores and Shops page in your web browser..."},
    {MENU_WEB_SPELLS, INFO_SERVER, "/spells", "\nOpening the Morvane Spells and Skills page in your web browser..."},
    {MENU_WEB_QUESTS, MAIN_SITE, "/quests?tv", "\nOpening the Morvane Quest Guides in your web browser..."},
    {MENU_WEB_AREAS, INFO_SERVER, "/areas", "\nOpening the Morvane Area list in your web browser..."},
    {MENU_WEB_RULES, INFO_SERVER, "/rules", "\nOpening the Morvane Rules in your web browser..."},
    {MENU_WEB_COMMANDS, INFO_SERVER, "/commands", "\nOpening the Morvane Command list in your web browser..."},
    {MENU_WEB_SOCIALS, INFO_SERVER, "/socials", "\nOpening the Morvane Social list in your web browser..."},
    {MENU_WEB_FAQ, INFO_SERVER, "/faq", "\nOpening the Morvane FAQ in your web browser..."},
    {MENU_WEB_CHANGES, INFO_SERVER, "/changes", "\nOpening the Morvane Changelog in your web browser..."},
};

// A command that neither toggles nor selects. The lambdas capture nothing, which is what lets them
// convert to the plain function pointer kept here, so whatever they need must come through the
// window argument.
struct command_row {
    int id;
    void (*run)(voro_mw& w);
};

const command_row COMMAND_ROWS[] = {
    {MENU_CONNECT, [](voro_mw& w) { w.menu_file_connect(); }},
    {MENU_DISCONNECT, [](voro_mw& w) { w.menu_file_disconnect(); }},
    {MENU_SAVE_LOGFILE,
     [](voro_mw& w) {
         // The save command has the signature of an event handler, so an event is made up to call
         // it; the handler ignores its content.
         wxCommandEvent event(wxEVT_MENU, MENU_SAVE_LOGFILE);
         w.menu_file_logfile_save(event);
     }},
    {MENU_CLEAR_SCROLLBACK, [](voro_mw& w) { w.menu_file_clear_scrollback(); }},
    {MENU_FIND, [](voro_mw& w) { w.open_find(); }},
    {MENU_HIGHLIGHTS, [](voro_mw& w) { w.menu_highlights(); }},
    {MENU_EXIT, [](voro_mw& w) { w.verify_program_exit(); }},
    {MENU_DEFAULT_PREFERENCES, [](voro_mw&) { TvConfig::UseDefaultPrefs(); }},
    {MENU_OPEN_LOG_FOLDER, [](voro_mw& w) { w.open_log_folder(); }},
    {MENU_DEFAULT_COLORS,
     [](voro_mw&) {
         // In the numbering of RADIO_ROWS these three values are yellow buttons on a cyan
         // background in the Maze2 style.
         TvConfig::SetButtonTheme(0);
         TvConfig::SetBackgroundColor(70);
         TvConfig::SetBackgroundStyle(3);
     }},
    {MENU_BIGGER_FONT, [](voro_mw& w) { w.zoom_in(); }},
    {MENU_SMALLER_FONT, [](voro_mw& w) { w.zoom_out(); }},
    {MENU_CHANGE_FONT, [](voro_mw& w) { w.menu_theme_change_font(); }},
    {MENU_CHANGE_BUTTON_FONT, [](voro_mw& w) { w.menu_theme_change_button_font(); }},
    {MENU_AUTOMAP, [](voro_mw& w) { w.set_automap_display_enable(!TvConfig::GetAutomapEnable()); }},
    {MENU_DOCKED_MAP, [](voro_mw& w) { w.menu_maps_docked(); }},
    {MENU_MAP_BIG, [](voro_mw& w) { w.menu_maps_size(15); }},
    {MENU_MAP_MEDIUM, [](voro_mw& w) { w.menu_maps_size(11); }},
    {MENU_MAP_SMALL, [](voro_mw& w) { w.menu_maps_size(7); }},
    {MENU_MAP_BIGGER, [](voro_mw& w) { w.incr_automap_size(); }},
    {MENU_MAP_SMALLER, [](voro_mw& w) { w.decr_automap_size(); }},
    {MENU_HELP_KEYBOARD, [](voro_mw& w) { w.menu_help_kb_shortcuts(); }},
    {MENU_HELP_BASIC, [](voro_mw& w) { w.menu_help_ingame("help"); }},
    {MENU_HELP_MORE, [](voro_mw& w) { w.menu_help_ingame("help me"); }},
    {MENU_ABOUT, [](voro_mw& w) { w.menu_help_about(); }},
    {MENU_CHECK_UPDATES, [](voro_mw& w) { w.menu_help_check_updates(); }},
};

// enable_menu_items walks every id from the first to the last of this range, so the five map size
// commands must keep adjacent ids in menu_ids.h, with Big first and Decrease last and no unrelated
// command between them.
const int MAP_SIZE_FIRST_ID = MENU_MAP_BIG;
const int MAP_SIZE_LAST_ID = MENU_MAP_SMALLER;

// ---------------------------------------------------------------------------
// Texts

const char* const KB_DASHES = "\n-----------------------------------------------------";

// Each text begins with its line break instead of ending with one, so a line is finished only by
// the text that follows it. The closing "\n" of KB_LINES_AFTER_FKEYS does this for the last
// dashes.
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

// Kept out of the two tables because menu_help_kb_shortcuts prints it only to a player who is
// logged in.
const char* const KB_FKEY_LINE = "\nF1-F12            - trigger aliases 'f01' through 'f12'";
const char* const KB_LINES_AFTER_FKEYS[] = {
    "\nUp/Down           - look through previous commands",
    KB_DASHES,
    "\n",
};

// zoom_out stops here. The font dialog is not bound by it and may choose any size from 1 upwards.
const int MIN_FONT_SIZE = 3;
// The large button font is this much bigger than the small one.
const int LARGE_BUTTON_FONT_STEP = 2;

// The order matters: the dialog reports the chosen filter by its index, and menu_file_logfile_save
// takes index 0 as HTML and anything else as plain text.
const char* const LOG_FILE_WILDCARD = "Save as HTML|*.html|Save as Plain Text|*.txt";

// ---------------------------------------------------------------------------
// The "config" keyword table, tested in this order

void flash_automap(voro_mw& w) {
    // A hidden map cannot flash, so it is switched on first. The display is still tested
    // afterwards, as the preference being on does not by itself prove that the map object exists.
    if (!TvConfig::GetAutomapEnable())
        w.set_automap_display_enable(1);
    if (w.automap_display)
        w.automap_display->start_newbie_demo_mode_flashing();
}

// Switches the map only when the preference differs from what was asked, so a repeated "enable"
// does no work. A flash falls through both tests and goes to flash_automap, which may switch the
// map on itself.
void parse_cmd_automap(voro_mw& w, config_subcommand sub) {
    if (sub == CONFIG_ENABLE && !TvConfig::GetAutomapEnable())
        w.set_automap_display_enable(1);
    else if (sub == CONFIG_DISABLE && TvConfig::GetAutomapEnable())
        w.set_automap_display_enable(0);
    else if (sub == CONFIG_FLASH)
        flash_automap(w);
}

void parse_cmd_hint_buttons(voro_mw& w, config_subcommand sub) {
    // Anything but a disable turns the buttons on, so that a flash has something to show even if
    // the player had them hidden.
    TvConfig::SetHintButton(sub != CONFIG_DISABLE);
    if (sub == CONFIG_FLASH && w.hint_buttons)
        w.hint_buttons->start_newbie_demo_mode_flashing();
}

// CONFIG_ROWS accepts only enable and disable for this keyword, so comparing with enable covers
// both cases and a flash never gets here to be taken for a disable.
void parse_cmd_fkey_buttons(voro_mw&, config_subcommand sub) { TvConfig::SetFkeyButton(sub == CONFIG_ENABLE); }

// The "status_bar" keyword works on the hitpoint bar preference, the one behind MENU_HP_BAR, and
// not on the one behind MENU_STATUS_BAR. As with the hint buttons, a flash also turns it on.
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

// The sub-command is not looked at, since the table lets only a flash through for this keyword and
// for "input_window".
void parse_cmd_main_display(voro_mw& w, config_subcommand) { w.main_display->start_newbie_demo_mode_flashing(); }

void parse_cmd_input_window(voro_mw& w, config_subcommand) { w.input_window->start_newbie_demo_mode_flashing(); }

void parse_cmd_direction_buttons(voro_mw&, config_subcommand sub) {
    TvConfig::SetDirectionButton(sub == CONFIG_ENABLE);
}

void parse_cmd_exp_bar(voro_mw&, config_subcommand sub) { TvConfig::SetExpDisplay(sub == CONFIG_ENABLE); }

struct config_row {
    const char* keyword;
    // A mask of config_subcommand bits. parse_config_command tests the word's bit against it, so
    // an apply function sees only the sub-commands listed in its row and need not refuse others.
    int accepts;  // the sub-commands it knows
    void (*apply)(voro_mw& w, config_subcommand sub);
};

const int ALL_SUBCOMMANDS = CONFIG_ENABLE | CONFIG_DISABLE | CONFIG_FLASH;
const int SWITCH_ONLY = CONFIG_ENABLE | CONFIG_DISABLE;

// A row's position is the keyword number that parse_config_command returns and config_keyword
// takes, so "automap" is 0 and "main_window" is 5. Inserting a row shifts the numbers of those
// below it.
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

// Takes the word after the keyword. An unknown word, or none that matches, gives CONFIG_NONE,
// which config_cmd_process treats as nothing to do.
config_subcommand subcommand_of(const char* word) {
    if (wordcmp(word, "enable"))
        return CONFIG_ENABLE;
    if (wordcmp(word, "disable"))
        return CONFIG_DISABLE;
    if (wordcmp(word, "flash"))
        return CONFIG_FLASH;
    return CONFIG_NONE;
}

// A linear search that returns the first row with the id, or null. It works for any row type with
// an id member, and the null result is what lets on_menu_command try one table after another.
template <typename Row>
const Row* find_row(const Row* rows, size_t count, int id) {
    for (size_t i = 0; i < count; i++) {
        if (rows[i].id == id)
            return &rows[i];
    }
    return nullptr;
}

// The count comes from sizeof, so the argument must be the array itself; a pointer to its first
// row would yield a meaningless count.
#define FIND_ROW(table, id) find_row(table, sizeof(table) / sizeof(table[0]), id)

}  // namespace

// ---------------------------------------------------------------------------
// Building

wxMenuBar* build_menu_bar() {
    // The bar owns the menus appended to it, and a menu owns its submenus, so nothing here is
    // freed by hand.
    wxMenuBar* bar = new wxMenuBar;
    wxMenu* menu = nullptr;
    const char* menu_label = nullptr;
    wxMenu* submenu = nullptr;
    const char* submenu_label = nullptr;
    for (const menu_row& row : MENU_ROWS) {
        // Items go to the open submenu if there is one, otherwise to the current menu. Both are
        // null before the first MENU row, which is why the table has to begin with one.
        wxMenu* target = submenu ? submenu : menu;
        switch (row.kind) {
        case MENU:
            // A menu joins the bar only when the next one begins, after all its rows have been
            // added. The last menu has no successor, so the same append is repeated after the
            // loop.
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
            // The submenu is attached at its end, below the items its parent already has, and
            // clearing the pointer sends the following rows back to the parent menu.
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

// Builds the bar, lets the vote code add its menu and only then hands the bar to the frame. The
// commands are bound as two id ranges, both leading to on_menu_command, so a new command id must
// fall within one of them to be heard.
void voro_mw::create_menu_bar() {
    menu_bar = build_menu_bar();
    add_vote_menu(menu_bar);
    SetMenuBar(menu_bar);
    Bind(wxEVT_MENU, &voro_mw::on_menu_command, this, MENU_FIRST_ID, MENU_LAST_ID);
    // Items added since: find, session logs, highlights and notifications.
    Bind(wxEVT_MENU, &voro_mw::on_menu_command, this, MENU_FIND, MENU_NOTIFICATIONS);
}

// Radio items of a group are checked only for a value the group knows; for
// any other value the toolkit's own first item stays as it is.
void voro_mw::set_initial_menu_checks() {
    if (!menu_bar)
        return;
    // Only the matching row is checked; the toolkit clears the rest of its group. With GetLayout()
    // at 2, for example, the rows for 0 and 1 are skipped and Left Bottom is checked.
    for (const radio_row& row : RADIO_ROWS) {
        if (row.get() == row.value)
            menu_bar->Check(row.id, true);
    }
    for (const toggle_row& row : TOGGLE_ROWS)
        menu_bar->Check(row.id, row.get() != 0);
    menu_bar->Check(MENU_AUTOMAP, TvConfig::GetAutomapEnable() != 0);
    menu_bar->Check(MENU_DOCKED_MAP, TvConfig::GetAutomapDocked() != 0);
    // The font colors need their palette chosen as well as their radio item checked. This goes
    // straight to select_ansi_palette, so no notice is printed as it would be by
    // menu_theme_font_colors.
    select_ansi_palette(TvConfig::GetFontColors());
    enable_menu_items();
}

// Tries the id in the toggle, radio, web and command tables in turn, and the first table that
// knows it handles it. An id found in none of them is ignored.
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
        // The item is looked up first because checking an id that the bar does not hold is an
        // error in the toolkit. Setting the check here also covers a command that did not come
        // from a click on the item.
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
    // The five size commands act on a map that is on show, so they are greyed out together
    // whenever the automap preference is off.
    bool shown = TvConfig::GetAutomapEnable() != 0;
    for (int id = MAP_SIZE_FIRST_ID; id <= MAP_SIZE_LAST_ID; id++)
        menu_bar->Enable(id, shown);
}

// Ticks or clears the first check or radio item with this label. The comparison uses the full
// label, so the ampersand and any shortcut text must be given exactly as in MENU_ROWS. Only the
// items directly in each menu are searched, not those in submenus, and an unknown label changes
// nothing.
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
    // A descriptor of -1 stands for "not connected" throughout these commands. The connection
    // itself is left to the control command, and an existing one only produces a message.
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
        // A player in the game is asked first; before login there is nothing to lose, so the
        // connection is dropped without a question.
        if (logged_in)
            verify_disconnect();
        else
            handle_async_control_command("//disconnect", 0);
    }
    main_display->refresh();
}

// Empties the channel windows too if they exist, then writes its notice. The notice has to come
// last, or it would be cleared along with the old text.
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
    // Returned as it was made when the dialog is dismissed, which leaves ok unset and so tells the
    // caller to do nothing at all.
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

// Saving asks for the file through this pointer, so another chooser can take the dialog's place. A
// replacement must set ok to have its path and filter used.
log_file_choice (*choose_log_file)(wxWindow* parent) = show_log_file_dialog;

// How long a save runs before the progress dialog appears. It is read again at each progress
// report, so a change takes effect at once.
int log_save_dialog_delay_ms = LOG_SAVE_DIALOG_DELAY_MS;

namespace {

void leave_progress_dialog_alone(wxProgressDialog&) {}

}  // namespace

// Called after each update of the progress dialog. It must point at a function, as it is called
// without a null test; the default does nothing.
void (*log_save_dialog_updated)(wxProgressDialog& dialog) = leave_progress_dialog_alone;

namespace {

// Like fopen(path, "wb"), except that a pipe without a reader fails at once
// instead of blocking the program until one comes.
FILE* open_log_file(const char* path) {
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        return nullptr;
    // Non-blocking mode was wanted for the open alone. Left on, a full pipe would make a write
    // fail instead of waiting for the reader, and the log would be cut short.
    int flags = fcntl(fd, F_GETFL);
    if (flags != -1)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    FILE* f = fdopen(fd, "wb");
    // fdopen takes over the descriptor only when it succeeds, so after a failure it must still be
    // closed here.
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
    // Null when neither way of opening worked; menu_file_logfile_save tests this before it writes
    // anything.
    FILE* file = nullptr;
    std::string path;  // the name the log ends under
    std::string part;  // the name it grows under
};

// The file a link points at, so that the link keeps pointing at the log.
std::string resolved_path(const char* path) {
    // realpath allocates the result, hence the free, which accepts null. If the path cannot be
    // resolved it is used as given.
    char* real = realpath(path, nullptr);
    std::string out = real ? real : path;
    free(real);
    return out;
}

// A new file beside `path`, exclusively ours; it takes the permissions of
// the file it will replace.
FILE* create_part_file(const std::string& path, const struct stat* replaced, std::string* part) {
    for (int n = 0; n < PART_NAME_TRIES; n++) {
        // The number is added from the second try on: for "log.txt" the names are "log.txt.part",
        // "log.txt.1.part" and so on up to "log.txt.9.part".
        std::string name = path + (n ? "." + std::to_string(n) : std::string()) + ".part";
        // O_EXCL makes the open fail if the name exists, even as a link, so an existing file is
        // never overwritten. Only that failure moves on to the next name; any other, such as a
        // folder without write permission, would repeat itself and ends the search.
        int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return nullptr;
        // The mode given to open is cut by the umask, while fchmod sets the bits exactly. Its
        // result is not tested: a log with other permissions is preferred to no log.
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
    // stat follows links, so a link to a regular file counts as that file and one to a pipe as the
    // pipe.
    int exists = stat(path, &st) == 0;
    // The part file is for a new name or a regular file we may write. The access test is needed
    // because a rename asks only for rights on the folder and would replace a read-only file
    // without complaint.
    if (!exists || (S_ISREG(st.st_mode) && access(path, W_OK) == 0)) {
        if (exists)
            t.path = resolved_path(path);
        t.file = create_part_file(t.path, exists ? &st : nullptr, &t.part);
    }
    if (!t.file) {
        // Either the case did not allow a part file or none could be made. The path goes back to
        // the one chosen, undoing resolved_path, and an empty part tells finish_log that there is
        // nothing to rename.
        t.path = path;
        t.part.clear();
        t.file = open_log_file(path);
    }
    return t;
}

// Closes the log; a complete one that reached the disk whole takes its
// name, anything else leaves no file under it. 1 when saved.
int finish_log(log_target& t, int complete) {
    // The stream's error flag must be read before fclose, which ends the stream. fclose runs in
    // every case, since it releases the file and writes out what is still buffered.
    int ok = complete && !ferror(t.file);
    if (fclose(t.file) != 0)
        ok = 0;  // the last buffer did not fit either
    t.file = nullptr;
    // Written in place, the log already stands under its final name, so there is nothing to rename
    // or remove.
    if (t.part.empty())
        return ok;
    // The rename comes after the close, so the final name never refers to a log that is still
    // growing. Within one folder it replaces the old file in a single step, and if it fails the
    // old file stays and the part file is removed.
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
    // The display calls this as it writes. It returns 1 to go on and 0 once the player has
    // cancelled.
    int update(uint64_t done, uint64_t total) override;
    int cancelled() const { return was_cancelled; }

private:
    typedef std::chrono::steady_clock clock;
    // Steps of the bar; the last is never reached, as that would end the
    // dialog before the file is closed.
    static constexpr int STEPS = 1000;

    wxWindow* parent;
    wxString message;
    // shown is the time of the last dialog update. It has no value until the dialog exists, and
    // update reads it only in that case.
    clock::time_point start, shown;
    std::unique_ptr<wxProgressDialog> dialog;
    int was_cancelled = 0;
};

int log_save_progress::update(uint64_t done, uint64_t total) {
    clock::time_point now = clock::now();
    if (!dialog) {
        // A save that ends within the delay never creates the dialog. Once the delay has passed,
        // the call that creates it goes on to give it its first position.
        if (now - start < std::chrono::milliseconds(log_save_dialog_delay_ms))
            return 1;
        dialog.reset(new wxProgressDialog("Save Logfile", message, STEPS, parent,
                                          wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_AUTO_HIDE |
                                              wxPD_ELAPSED_TIME | wxPD_REMAINING_TIME));
    } else if (now - shown < std::chrono::milliseconds(LOG_SAVE_UPDATE_MS)) {
        return 1;  // a click on Cancel is seen only while the dialog updates
    }
    shown = now;
    // Scales to 0..999: 1500 of 3000 gives 500, and 3000 of 3000 would give 1000 but is held at
    // 999. A total of 0 stays at step 0, avoiding a division by zero.
    int step = total ? int(std::min<uint64_t>(done * STEPS / total, STEPS - 1)) : 0;
    // Update also lets waiting events through, which is how a click on Cancel arrives, and why
    // write_log keeps the poll timer stopped meanwhile.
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
    // The timer's state is noted before it is stopped, so a timer that was already at rest is not
    // started by the destructor.
    explicit poll_pause(voro_mw& w) : window(w), was_running(w.poll_timer.IsRunning()) {
        window.poll_timer.Stop();
    }
    ~poll_pause() {
        // Events handled during the save may have begun to close the window, and its timer must
        // not be started again then. Start without arguments reuses the timer's last interval.
        if (was_running && !window.IsBeingDeleted())
            window.poll_timer.Start();
    }
    // A copy would restart the timer when it is destroyed, possibly while the original still needs
    // it at rest.
    poll_pause(const poll_pause&) = delete;
    poll_pause& operator=(const poll_pause&) = delete;

private:
    voro_mw& window;
    bool was_running;
};

enum log_save_result { LOG_SAVED, LOG_CANCELLED, LOG_NOT_WRITTEN };

log_save_result write_log(voro_mw& w, log_target& target, int html, const char* path) {
    // Declared before the progress object and so destroyed after it: the dialog is gone before the
    // poll timer runs again.
    poll_pause pause(w);
    log_save_progress progress(&w, path);
    int complete = html ? w.main_display->render_html_to_file(target.file, time(nullptr), progress)
                        : w.main_display->render_text_to_file(target.file, progress);
    // The outcome of the file decides first, and the cancel flag only tells the two failures
    // apart. A log that was completed and took its name is reported as saved.
    if (finish_log(target, complete))
        return LOG_SAVED;
    return progress.cancelled() ? LOG_CANCELLED : LOG_NOT_WRITTEN;
}

}  // namespace

// Asks for a file, opens the target, writes the log and reports the outcome in the main window. A
// dismissed dialog ends it silently. An empty name is caught before anything is opened, and the
// report is written after write_log returns, so it is not part of the saved log.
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
    // Indexed by the preference value, so the order is that of the numbers in RADIO_ROWS (1 is
    // bright, 2 ZMud, 3 GMud) and not that of the menu.
    static const char* const NAMES[] = {"default", "bright", "ZMud-style", "GMud-style"};
    TvConfig::SetFontColors(value);
    select_ansi_palette(value);
    // The range test protects only the name lookup: a value of 7 is announced as "default", while
    // the preference and the palette are given the 7 itself.
    send_ansi_palette_change_notify(NAMES[value >= 0 && value < 4 ? value : 0]);
}

void voro_mw::zoom_in() {
    global_font_size++;
    global_font->SetPointSize(global_font_size);
    main_display->enable_scrolling();
    global_font_resync();
}

// Makes the font one point smaller down to MIN_FONT_SIZE. At 3 the size drops to 2, is put back to
// 3, and the method returns without touching the font or redrawing.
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

// Both font commands ask through this pointer. A replacement must fill in the chosen font before
// it returns nonzero; the callers still check that the font is usable.
int (*choose_font)(wxWindow* parent, const wxFont& initial, wxFont* chosen) = show_font_dialog;

void voro_mw::menu_theme_change_font() {
    wxFont chosen;
    // A dialog that returns no usable font counts as cancelled.
    if (!global_font || !choose_font(this, *global_font, &chosen) || !chosen.IsOk() || chosen.GetPointSize() < 1)
        return;
    // The size is stored as well as the font because zoom_in and zoom_out count on from
    // global_font_size; without this the next zoom would jump back to the old size.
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
    // The two button fonts are set from one choice: picking 10 points gives 10 for the small font
    // and 12 for the large one. The dialog starts from the small font, so opening it again shows
    // the size that was picked.
    wxFont larger = chosen;
    larger.SetPointSize(chosen.GetPointSize() + LARGE_BUTTON_FONT_STEP);
    global_button_large_font->bulk_change_font(larger);
    button_font_resync();
}

// ---------------------------------------------------------------------------
// Maps

void voro_mw::menu_maps_docked() {
    // Docking means nothing for a hidden map, so the command also shows it. The preference is
    // flipped next, as the dock state and the layout that follow depend on it, and the repaint
    // comes after everything has its new place.
    if (!TvConfig::GetAutomapEnable())
        set_automap_display_enable(1);
    TvConfig::SetAutomapDocked(!TvConfig::GetAutomapDocked());
    if (menu_bar)
        menu_bar->Check(MENU_DOCKED_MAP, TvConfig::GetAutomapDocked() != 0);
    set_automap_dock_state();
    resize();
    full_repaint();
}

// Needs an existing automap_display, which is used without a test; enable_menu_items keeps the
// size items disabled while the automap is switched off. The menu offers the sizes 15, 11 and 7.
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

// Sends the command to the game when the player is logged in, and the answer then arrives as
// ordinary server text. Otherwise the message depends on what is missing, the connection or the
// login.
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
    // An id without a row leaves the URL empty, as it was cleared first.
    const web_row* row = FIND_ROW(WEB_ROWS, id);
    if (!row)
        return;
    const char* host = row->server == INFO_SERVER ? info_host : web_host;
    url.append("http://");
    url.append(host ? host : "");
    // With a host of "h" the help page becomes "h:8080/help", while "h:9000" gives "h:9000/help".
    // Pages of the main site get no port added in either case.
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
    // The message says that the page is opening, so it is left out when http_fork reports that it
    // did not start.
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
    // The client's own version is already on the screen. The server's is asked for with a command,
    // so it comes later as game text, and without a login a line says that it is not available.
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
        // The keyword is recorded even when its sub-command is refused, so a caller can tell an
        // unknown keyword from a known one used wrongly. "main_window enable" gives keyword 5 but
        // leaves sub at its default, because that row accepts only a flash.
        command.keyword = i;
        config_subcommand sub = subcommand_of(next_arg(text));
        if (sub & CONFIG_ROWS[i].accepts)
            command.sub = sub;
        return command;
    }
    return command;
}

// Returns null outside the table, so a caller can count up from 0 until null to list all keywords.
const char* config_keyword(int index) {
    return index >= 0 && index < CONFIG_ROW_COUNT ? CONFIG_ROWS[index].keyword : nullptr;
}

void voro_mw::config_cmd_process(const char* text) {
    config_command command = parse_config_command(text);
    // A negative keyword must be turned away here, since it would index before the start of
    // CONFIG_ROWS.
    if (command.keyword < 0 || command.sub == CONFIG_NONE)
        return;
    CONFIG_ROWS[command.keyword].apply(*this, command.sub);
}

// ---------------------------------------------------------------------------
// The main window's "&Windows" menu

namespace {

// Popup items are numbered upwards from here and the reset command lies 17 above, so
// MENU_ITEMS_MAX must not exceed 17 or the last popup item would share the reset command's id.
const int POPUP_ITEM_FIRST_ID = 12446;
const int RESET_POSITIONS_ID = 12463;
const char* const WINDOWS_MENU = "&Windows";

// Finds the menu by its title each time instead of keeping a pointer, because clear_popup_menu
// replaces the menu object. Gives null when there is no bar or no such menu; index, if wanted, is
// set in either case.
wxMenu* windows_menu(wxMenuBar* bar, int* index = nullptr) {
    int i = bar ? bar->FindMenu(WINDOWS_MENU) : wxNOT_FOUND;
    if (index)
        *index = i;
    return i == wxNOT_FOUND ? nullptr : bar->GetMenu(static_cast<size_t>(i));
}

}  // namespace

void voro_mw::clear_popup_menu() {
    // Reset before the menu is looked up, so that numbering starts over at the first id even when
    // there is no menu to empty.
    popup_menu_count = 0;
    int index = wxNOT_FOUND;
    if (!windows_menu(menu_bar, &index))
        return;
    wxMenu* menu = new wxMenu;
    menu->Append(MENU_NOT_CONNECTED_ID, "Not Connected");
    menu->Enable(MENU_NOT_CONNECTED_ID, false);
    // Replace hands the old menu back to the caller, who must delete it; the new one belongs to
    // the bar.
    delete menu_bar->Replace(static_cast<size_t>(index), menu, WINDOWS_MENU);
}

void voro_mw::add_popup_menu_item(voro_popup_button* button) {
    wxMenu* menu = windows_menu(menu_bar);
    if (!menu || !button)
        return;
    // The first popup turns the placeholder menu into a real one: the "Not Connected" line goes,
    // and a separator and the reset command are added once. Later calls find them in place.
    if (menu->FindItem(MENU_NOT_CONNECTED_ID))
        menu->Destroy(MENU_NOT_CONNECTED_ID);
    if (!menu->FindItem(RESET_POSITIONS_ID)) {
        menu->AppendSeparator();
        menu->Append(RESET_POSITIONS_ID, "&Reset Window Positions");
    }
    if (popup_menu_count >= voro_popup_manager::MENU_ITEMS_MAX)
        return;
    // Inserted at the top, so the newest popup comes first and the reset command stays at the
    // bottom. The ids follow the order of arrival: the first popup gets 12446 and the second
    // 12447. A popup beyond the limit gets no item.
    menu->InsertCheckItem(0, POPUP_ITEM_FIRST_ID + popup_menu_count, popup_menu_label(button->name));
    popup_menu_count++;
}

void voro_mw::check_popup_menu_item(const char* name, int on) {
    wxMenu* menu = windows_menu(menu_bar);
    if (!menu || !name)
        return;
    wxString label = popup_menu_text(name);
    for (wxMenuItem* item : menu->GetMenuItems()) {
        // Compares the plain text without ampersands, so the wanted name goes through
        // popup_menu_text first. The reset command and the separator are passed over because they
        // cannot be checked.
        if (item->IsCheckable() && item->GetItemLabelText() == label) {
            item->Check(on != 0);
            return;
        }
    }
}

void voro_mw::popup_menu_select(int id) {
    wxMenu* menu = windows_menu(menu_bar);
    // The id is looked up afresh because the menu may have been replaced since the click; an id
    // that is gone is dropped. The button is then found by the item's text, as the ids say nothing
    // about which popup they stand for.
    wxMenuItem* item = menu ? menu->FindItem(id) : nullptr;
    if (!item || !popup_manager)
        return;
    if (voro_popup_button* b = popup_manager->find_button_by_label(item->GetItemLabelText()))
        b->toggle_state();
}

// After the menu's own event: a toggle may end in a disconnect, which
// replaces this menu.
void voro_mw::popup_menu_handler(wxCommandEvent& event) {
    // The id is copied because the event no longer exists when the deferred call runs.
    int id = event.GetId();
    CallAfter([this, id] { popup_menu_select(id); });
}

void voro_mw::popup_menu_reset(wxCommandEvent&) {
    if (popup_manager)
        popup_manager->reset_positions();
}

void voro_mw::bind_popup_menu() {
    // The range of ids in Bind includes its last one, hence the -1. It covers all the ids
    // add_popup_menu_item can hand out, so the items need no binding of their own and replacing
    // the menu does not disturb it.
    Bind(wxEVT_MENU, &voro_mw::popup_menu_handler, this, POPUP_ITEM_FIRST_ID,
         POPUP_ITEM_FIRST_ID + voro_popup_manager::MENU_ITEMS_MAX - 1);
    Bind(wxEVT_MENU, &voro_mw::popup_menu_reset, this, RESET_POSITIONS_ID);
}
