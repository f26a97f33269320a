#include "tvconfig.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

#include <wx/font.h>

#include "main.h"
#include "random.h"
#include "settings.h"
#include "socket.h"
#include "util.h"
#include "voro_ansi_display.h"
#include "voro_font.h"
#include "voro_xml.h"

wxString loaded_config_name = "NO_NAME";
char global_uuid[33] = {0};
int global_uuid_create_time = 0;
const char* global_config_directory_path = nullptr;
const char* web_host = settings::DEFAULT_WEB_HOST;
const char* info_host = settings::DEFAULT_INFO_HOST;

voting_url voting_urls[VOTING_URL_COUNT] = {};
int global_voting_reminder_enable = 1;
int global_last_voting_time = 0;
int global_last_voting_reminder_time = 0;

TvConfig* TvConfig::instance = nullptr;

// ---------------------------------------------------------------------------
// The settings of a record, in the order of its file

namespace {

enum bound_kind { BOUND_NONE, BOUND_SWITCH, BOUND_RANGE, BOUND_CLAMP };

struct field_row {
    const char* key;
    wxString tvconfig::*text;
    int tvconfig::*number;
    bound_kind bound;
    int low, high, fallback;
};

// File order. Out of range: BOUND_RANGE takes the fallback, BOUND_CLAMP the
// nearer end, BOUND_SWITCH keeps the lowest bit.
const field_row FIELDS[] = {
    {"name", &tvconfig::name, nullptr, BOUND_NONE, 0, 0, 0},
    {"font", &tvconfig::font, nullptr, BOUND_NONE, 0, 0, 0},
    {"font_size", nullptr, &tvconfig::font_size, BOUND_RANGE, 2, 150, 10},
    {"button_font", &tvconfig::button_font, nullptr, BOUND_NONE, 0, 0, 0},
    {"button_font_size", nullptr, &tvconfig::button_font_size, BOUND_RANGE, 2, 150, 10},
    {"keypad_walking", nullptr, &tvconfig::keypad_walking, BOUND_SWITCH, 0, 1, 0},
    {"url_hotlinking", nullptr, &tvconfig::url_hotlinking, BOUND_SWITCH, 0, 1, 0},
    {"compact_mode", nullptr, &tvconfig::compact_mode, BOUND_SWITCH, 0, 1, 0},
    {"local_echo", nullptr, &tvconfig::local_echo, BOUND_SWITCH, 0, 1, 0},
    {"cmd_separator", nullptr, &tvconfig::cmd_separator, BOUND_SWITCH, 0, 1, 0},
    {"cmd_pushthrough", nullptr, &tvconfig::cmd_pushthrough, BOUND_SWITCH, 0, 1, 0},
    {"hint_button_enable", nullptr, &tvconfig::hint_button_enable, BOUND_SWITCH, 0, 1, 0},
    {"direction_button_enable", nullptr, &tvconfig::direction_button_enable, BOUND_SWITCH, 0, 1, 0},
    {"fkey_button_display", nullptr, &tvconfig::fkey_button_display, BOUND_SWITCH, 0, 1, 0},
    {"button_tooltips", nullptr, &tvconfig::button_tooltips, BOUND_SWITCH, 0, 1, 0},
    {"status_bar", nullptr, &tvconfig::status_bar, BOUND_SWITCH, 0, 1, 0},
    {"sky_bar", nullptr, &tvconfig::sky_bar, BOUND_SWITCH, 0, 1, 0},
    {"exp_display", nullptr, &tvconfig::exp_display, BOUND_SWITCH, 0, 1, 0},
    {"hpbar_enable", nullptr, &tvconfig::hpbar_enable, BOUND_SWITCH, 0, 1, 0},
    {"hp_display", nullptr, &tvconfig::hp_display, BOUND_SWITCH, 0, 1, 0},
    {"enemy_hpbar_enable", nullptr, &tvconfig::enemy_hpbar_enable, BOUND_SWITCH, 0, 1, 0},
    {"enemy_hp_display", nullptr, &tvconfig::enemy_hp_display, BOUND_SWITCH, 0, 1, 0},
    {"group_status_display", nullptr, &tvconfig::group_status_display, BOUND_RANGE, 0, 2, 0},
    {"popup_display", nullptr, &tvconfig::popup_display, BOUND_SWITCH, 0, 1, 0},
    {"locking_scrollback_enable", nullptr, &tvconfig::locking_scrollback_enable, BOUND_SWITCH, 0, 1, 0},
    {"mw_scrollbar_enable", nullptr, &tvconfig::mw_scrollbar_enable, BOUND_SWITCH, 0, 1, 0},
    {"current_layout", nullptr, &tvconfig::current_layout, BOUND_CLAMP, 0, 2, 0},
    {"current_theme", nullptr, &tvconfig::current_theme, BOUND_NONE, 0, 0, 0},
    {"current_background_theme", nullptr, &tvconfig::current_background_theme, BOUND_NONE, 0, 0, 0},
    {"font_colors_setting", nullptr, &tvconfig::font_colors_setting, BOUND_RANGE, 0, 3, 0},
    {"theme_bg_setting", nullptr, &tvconfig::theme_bg_setting, BOUND_RANGE, 0, 4, 3},
    {"automap_docked", nullptr, &tvconfig::automap_docked, BOUND_SWITCH, 0, 1, 0},
    {"automap_display", nullptr, &tvconfig::automap_display, BOUND_SWITCH, 0, 1, 0},
    {"automap_size", nullptr, &tvconfig::automap_size, BOUND_RANGE, 1, 400, 11},
    {"input_height", nullptr, &tvconfig::input_height, BOUND_RANGE, 24, 800, 48},
    {"channel_window_enable", nullptr, &tvconfig::channel_window_enable, BOUND_SWITCH, 0, 1, 0},
    {"channel_window_height", nullptr, &tvconfig::channel_window_height, BOUND_RANGE, 10, 80, 25},
    {"channel_window_dupe", nullptr, &tvconfig::channel_window_dupe, BOUND_SWITCH, 0, 1, 0},
    {"colorflash_enable", nullptr, &tvconfig::colorflash_enable, BOUND_SWITCH, 0, 1, 0},
};

}  // namespace

// ---------------------------------------------------------------------------
// One record

tvconfig::tvconfig()
    : font_size(global_font_size),
      button_font_size(10),
      keypad_walking(1),
      url_hotlinking(1),
      compact_mode(0),
      cmd_pushthrough(0),
      local_echo(1),
      cmd_separator(1),
      button_tooltips(0),
      direction_button_enable(0),
      hint_button_enable(1),
      fkey_button_display(0),
      status_bar(1),
      sky_bar(1),
      exp_display(1),
      hp_display(0),
      hpbar_enable(1),
      enemy_hp_display(1),
      enemy_hpbar_enable(1),
      popup_display(1),
      mw_scrollbar_enable(1),
      locking_scrollback_enable(0),
      group_status_display(1),
      current_layout(2),
      current_theme(0),
      current_background_theme(70),
      font_colors_setting(0),
      theme_bg_setting(3),
      automap_docked(1),
      automap_display(1),
      automap_size(11),
      input_height(48),
      channel_window_enable(0),
      channel_window_height(25),
      channel_window_dupe(1),
      colorflash_enable(1),
      popup_list(nullptr) {
    if (global_font)
        font = global_font->GetNativeFontInfoDesc();
    if (global_button_small_font) {
        button_font = global_button_small_font->GetNativeFontInfoDesc();
        button_font_size = global_button_small_font->GetPointSize();
    }
}

tvconfig::~tvconfig() { free_popup_list(); }

void tvconfig::free_popup_list() {
    while (popup_list) {
        popup_data_node* next = popup_list->next;
        delete popup_list;
        popup_list = next;
    }
}

void tvconfig::append_popup(const popup_data& data) {
    popup_data_node** tail = &popup_list;
    while (*tail)
        tail = &(*tail)->next;
    *tail = new popup_data_node{data, nullptr};
}

// The popup list is copied in its own order, so that a record read from a
// file and saved again writes its popups in the order they were read.
tvconfig& tvconfig::operator=(const tvconfig& other) {
    if (this == &other)
        return *this;
    for (const field_row& row : FIELDS) {
        if (row.text)
            this->*row.text = other.*row.text;
        else
            this->*row.number = other.*row.number;
    }
    free_popup_list();
    for (const popup_data_node* n = other.popup_list; n; n = n->next)
        append_popup(n->data);
    return *this;
}

void tvconfig::set_font(voro_font* f) {
    if (!f)
        return;
    font = f->GetNativeFontInfoDesc();
    font_size = f->GetPointSize();
}

void tvconfig::set_button_font(voro_font* f) {
    if (!f)
        return;
    button_font = f->GetNativeFontInfoDesc();
    button_font_size = f->GetPointSize();
}

// ---------------------------------------------------------------------------
// The screen: menu check marks, panels and layout

namespace {

tvconfig_screen main_window_screen;
tvconfig_screen* screen = &main_window_screen;

}  // namespace

void tvconfig_set_screen(tvconfig_screen* s) { screen = s ? s : &main_window_screen; }

// By id first: the colour labels stand in two radio groups, and submenu
// items are found by id only.
void tvconfig_screen::set_menu_check(int id, const char* label, int checked) {
    if (!main_window)
        return;
    wxMenuItem* item = main_window->menu_bar ? main_window->menu_bar->FindItem(id) : nullptr;
    if (item && item->IsCheckable())
        item->Check(checked != 0);
    else
        main_window->set_menu_check(label, checked);
}

void tvconfig_screen::layout() {
    if (main_window) {
        main_window->resize();
        main_window->full_repaint();
    }
}

void tvconfig_screen::repaint() {
    if (main_window)
        main_window->full_repaint();
}

void tvconfig_screen::reset_scrollbars() {
    if (main_window)
        main_window->reset_scrollbars();
}

void tvconfig_screen::global_font_resync() {
    if (main_window)
        main_window->global_font_resync();
}

void tvconfig_screen::button_font_resync() {
    if (main_window)
        main_window->button_font_resync();
}

void tvconfig_screen::show_channel_window(int shown) {
    if (main_window)
        main_window->show_channel_window(shown);
}

void tvconfig_screen::hide_group_display() {
    if (main_window)
        main_window->hide_group_display();
}

void tvconfig_screen::update_status_panels() {
    if (main_window)
        main_window->update_status_panels();
}

void tvconfig_screen::menu_view_change_layout_helper() {
    if (main_window)
        main_window->menu_view_change_layout_helper();
}

void tvconfig_screen::global_change_theme(int redraw) {
    if (main_window)
        main_window->global_change_theme(redraw);
}

int tvconfig_screen::start_audio() { return main_window ? main_window->start_audio() : 1; }

void tvconfig_screen::stop_audio() {
    if (main_window)
        main_window->stop_audio();
}

void tvconfig_screen::apply_automap_size(int size) {
    if (main_window)
        main_window->apply_automap_size(size);
}

void tvconfig_screen::enable_menu_items() {
    if (main_window)
        main_window->enable_menu_items();
}

void tvconfig_screen::enable_automap() {
    if (main_window)
        main_window->enable_automap();
}

void tvconfig_screen::mark_config_changed() {
    if (main_window)
        main_window->config_changed = 1;
}

// ---------------------------------------------------------------------------
// Menu items whose check marks follow the preferences

namespace {

struct menu_item {
    int id;
    const char* label;
};

const menu_item ITEM_COLOR_FLASH = {12367, "Show &Color Flash Events"};
const menu_item ITEM_LOCKING_SCROLLBACK = {12373, "Locking Scrollback"};
const menu_item ITEM_MAIN_SCROLLBAR = {12372, "Main Scrollbar"};
const menu_item ITEM_COMMAND_SEPARATOR = {12369, "Command Separator"};
const menu_item ITEM_LOCAL_ECHO = {12370, "&Enable Local Echo"};
const menu_item ITEM_PUSHTHROUGH = {12368, "Select &Last Command"};
const menu_item ITEM_COMPACT_FONT = {12375, "Compact Font"};
const menu_item ITEM_URL_LINKING = {12374, "Enable URL Linking"};
const menu_item ITEM_KEYPAD_WALKING = {12371, "Move Using &Number Pad"};
const menu_item ITEM_HINT_BUTTONS = {12354, "&Hint Buttons"};
const menu_item ITEM_DIRECTION_BUTTONS = {12355, "&Direction Buttons"};
const menu_item ITEM_FKEY_BUTTONS = {12356, "&Function Key Buttons"};
const menu_item ITEM_POPUP_BUTTONS = {12353, "&Popup Buttons"};
const menu_item ITEM_STATUS_BAR = {12357, "&Status Bar"};
const menu_item ITEM_SKY_BAR = {12358, "S&ky Bar"};
const menu_item ITEM_EXP_BAR = {12360, "E&xp Bar"};
const menu_item ITEM_HP_BAR = {12359, "HP Bar"};
const menu_item ITEM_ENEMY_HP_BAR = {12361, "Enemy HP Bar"};
const menu_item ITEM_CHANNEL_WINDOW = {12365, "Tabbed &Channel Window"};
const menu_item ITEM_CHANNEL_DUPE = {12366, "D&uplicate Channel Sends in Main Window"};
const menu_item ITEM_AUTOMAP = {12410, "&Automap"};
const menu_item ITEM_DOCKED_MAP = {12411, "Docked Map"};
const menu_item ITEM_SOUNDS = {12376, "Enable Sounds"};
const menu_item ITEM_NONE = {0, nullptr};

// Radio groups, indexed by the preference's value.
const menu_item LAYOUT_ITEMS[] = {{12350, "Embedded"}, {12351, "Left Top"}, {12352, "Left Bottom"}};
const menu_item GROUP_ITEMS[] = {{12362, "Off"}, {12364, "Vertical"}, {12363, "Horizontal"}};
const menu_item STYLE_ITEMS[] = {
    {12396, "None"}, {12397, "Solid"}, {12398, "Maze1"}, {12399, "Maze2"}, {12400, "Bubbles"}};

// The nine colour themes in menu order, with their colour codes.
const struct {
    int code;
    const char* label;
} COLOR_THEMES[] = {{2, "Red"},    {40, "Brown"}, {0, "Yellow"}, {50, "YGreen"}, {60, "Green"},
                    {70, "Cyan"},  {1, "Blue"},   {80, "Purple"}, {90, "Grey"}};
const int BUTTON_COLOR_FIRST_ID = 12387;
const int BACKGROUND_COLOR_FIRST_ID = 12378;

enum radio_group { RADIO_NONE, RADIO_LAYOUT, RADIO_GROUP, RADIO_STYLE, RADIO_BUTTON_COLOR, RADIO_BACKGROUND_COLOR };

// The item of a radio group that stands for the value, or ITEM_NONE.
menu_item radio_item(radio_group group, int value) {
    switch (group) {
    case RADIO_LAYOUT:
        return value >= 0 && value < 3 ? LAYOUT_ITEMS[value] : ITEM_NONE;
    case RADIO_GROUP:
        return value >= 0 && value < 3 ? GROUP_ITEMS[value] : ITEM_NONE;
    case RADIO_STYLE:
        return value >= 0 && value < 5 ? STYLE_ITEMS[value] : ITEM_NONE;
    case RADIO_BUTTON_COLOR:
    case RADIO_BACKGROUND_COLOR: {
        int first = group == RADIO_BUTTON_COLOR ? BUTTON_COLOR_FIRST_ID : BACKGROUND_COLOR_FIRST_ID;
        for (int i = 0; i < 9; i++) {
            if (COLOR_THEMES[i].code == value)
                return {first + i, COLOR_THEMES[i].label};
        }
        return ITEM_NONE;
    }
    case RADIO_NONE:
        break;
    }
    return ITEM_NONE;
}

void check(const menu_item& item, int checked) {
    if (item.label)
        screen->set_menu_check(item.id, item.label, checked);
}

void check_radio(radio_group group, int value) { check(radio_item(group, value), 1); }

}  // namespace

// ---------------------------------------------------------------------------
// The singleton and its list

TvConfig::TvConfig() : config_list(nullptr), current(nullptr), system_audio_enable(1) {}

TvConfig* TvConfig::Instance() {
    if (!instance)
        instance = new TvConfig;
    return instance;
}

tvconfig* TvConfig::get(const wxString& name) {
    for (tvconfig_node* n = Instance()->config_list; n; n = n->next) {
        if (n->config->name == name)
            return n->config;
    }
    return nullptr;
}

void TvConfig::add(tvconfig* config) {
    if (!config)
        return;
    tvconfig_node** tail = &Instance()->config_list;
    for (; *tail; tail = &(*tail)->next) {
        if ((*tail)->config->name == config->name) {
            if ((*tail)->config != config)
                *(*tail)->config = *config;
            return;
        }
    }
    tvconfig* copy = new tvconfig;
    *copy = *config;
    *tail = new tvconfig_node{copy, nullptr};
}

namespace {

tvconfig* current_record() { return TvConfig::Instance()->current; }

// What a login shows of the newly current record.
void refresh_after_switch() {
    TvConfig::RefreshThemes();
    TvConfig::RefreshPrefs();
    TvConfig::apply_font();
    screen->menu_view_change_layout_helper();
    screen->global_font_resync();
    screen->button_font_resync();
}

int read_character_file(const wxString& name);

}  // namespace

void TvConfig::UseConfig(const wxString& name) {
    TvConfig* self = Instance();
    loaded_config_name = name;
    tvconfig* record = get(name);
    if (!record && read_character_file(name))
        record = get(name);
    if (record) {
        self->current = record;
        refresh_after_switch();
        return;
    }
    // No record of that name anywhere (a file that held none counts as no
    // file): the new character starts from the settings played before.
    tvconfig* previous = self->current;
    if (!previous)
        return;
    if (previous->name.empty()) {
        previous->name = name;
        return;
    }
    tvconfig fresh;
    fresh = *previous;
    fresh.name = name;
    add(&fresh);
    self->current = get(name);
}

void TvConfig::UseDefaultPrefs() {
    tvconfig* c = current_record();
    if (!c)
        return;
    static int tvconfig::*const reset_fields[] = {
        &tvconfig::current_layout,       &tvconfig::hpbar_enable,
        &tvconfig::enemy_hpbar_enable,   &tvconfig::status_bar,
        &tvconfig::sky_bar,              &tvconfig::exp_display,
        &tvconfig::group_status_display, &tvconfig::popup_display,
        &tvconfig::fkey_button_display,  &tvconfig::direction_button_enable,
        &tvconfig::hint_button_enable,   &tvconfig::mw_scrollbar_enable,
        &tvconfig::compact_mode,         &tvconfig::automap_display,
        &tvconfig::automap_docked,       &tvconfig::automap_size,
        &tvconfig::channel_window_enable, &tvconfig::channel_window_height,
    };
    tvconfig defaults;
    for (int tvconfig::*field : reset_fields)
        c->*field = defaults.*field;
    SetCommandPushthrough(0);
    SetLocalEcho(1);
    SetCommandSeparator(1);
    SetKeypadWalking(1);
    SetLockingScrollback(0);
    SetUrlHotlinking(1);
    SetChannelDupe(1);
    SetColorFlash(1);
    RefreshPrefs();
    screen->menu_view_change_layout_helper();
    screen->mark_config_changed();
}

void TvConfig::RefreshPrefs() {
    tvconfig* c = current_record();
    if (!c)
        return;
    check_radio(RADIO_LAYOUT, c->current_layout);
    check_radio(RADIO_GROUP, c->group_status_display);
    check(ITEM_STATUS_BAR, c->status_bar);
    check(ITEM_SKY_BAR, c->sky_bar);
    check(ITEM_HP_BAR, c->hpbar_enable);
    check(ITEM_ENEMY_HP_BAR, c->enemy_hpbar_enable);
    check(ITEM_EXP_BAR, c->exp_display);
    select_ansi_palette(c->font_colors_setting);
    screen->update_status_panels();
    check(ITEM_COLOR_FLASH, c->colorflash_enable);
    check(ITEM_CHANNEL_WINDOW, c->channel_window_enable);
    check(ITEM_CHANNEL_DUPE, c->channel_window_dupe);
    screen->show_channel_window(c->channel_window_enable);
    check(ITEM_POPUP_BUTTONS, c->popup_display);
    check(ITEM_FKEY_BUTTONS, c->fkey_button_display);
    check(ITEM_DIRECTION_BUTTONS, c->direction_button_enable);
    check(ITEM_HINT_BUTTONS, c->hint_button_enable);
    check(ITEM_MAIN_SCROLLBAR, c->mw_scrollbar_enable);
    check(ITEM_COMPACT_FONT, c->compact_mode);
    check(ITEM_AUTOMAP, c->automap_display);
    check(ITEM_DOCKED_MAP, c->automap_docked);
    screen->apply_automap_size(c->automap_size);
    screen->enable_menu_items();
    screen->enable_automap();
    screen->reset_scrollbars();
    screen->mark_config_changed();
}

void TvConfig::RefreshThemes() {
    tvconfig* c = current_record();
    if (!c)
        return;
    check_radio(RADIO_BUTTON_COLOR, c->current_theme);
    check_radio(RADIO_BACKGROUND_COLOR, c->current_background_theme);
    check_radio(RADIO_STYLE, c->theme_bg_setting);
    screen->global_change_theme(0);
    screen->mark_config_changed();
}

namespace {

// A font description the toolkit accepts takes over the font at the size;
// otherwise the font only changes its size.
void apply_one_font(voro_font* target, const wxString& description, int size) {
    if (!target)
        return;
    wxFont chosen;
    if (!description.empty() && chosen.SetNativeFontInfo(description) && chosen.IsOk()) {
        chosen.SetPointSize(size);
        target->bulk_change_font(chosen);
    } else {
        target->SetPointSize(size);
    }
}

}  // namespace

void TvConfig::apply_font() {
    tvconfig* c = current_record();
    if (!c)
        return;
    global_font_size = c->font_size;
    apply_one_font(global_font, c->font, global_font_size);
    apply_one_font(global_button_small_font, c->button_font, c->button_font_size);
    apply_one_font(global_button_large_font, c->button_font, c->button_font_size + 2);
}

// ---------------------------------------------------------------------------
// Getters

namespace {

int get_number(int tvconfig::*field) {
    tvconfig* c = current_record();
    return c ? c->*field : 0;
}

wxString get_text(wxString tvconfig::*field) {
    tvconfig* c = current_record();
    return c ? c->*field : wxString("junk");
}

}  // namespace

wxString TvConfig::GetName() { return get_text(&tvconfig::name); }
wxString TvConfig::GetFontName() { return get_text(&tvconfig::font); }
wxString TvConfig::GetButtonFontName() { return get_text(&tvconfig::button_font); }
int TvConfig::GetFontSize() { return get_number(&tvconfig::font_size); }
int TvConfig::GetButtonFontSize() { return get_number(&tvconfig::button_font_size); }
int TvConfig::GetKeypadWalking() { return get_number(&tvconfig::keypad_walking); }
int TvConfig::GetUrlHotlinking() { return get_number(&tvconfig::url_hotlinking); }
int TvConfig::GetCompactMode() { return get_number(&tvconfig::compact_mode); }
int TvConfig::GetCommandPushthrough() { return get_number(&tvconfig::cmd_pushthrough); }
int TvConfig::GetLocalEcho() { return get_number(&tvconfig::local_echo); }
int TvConfig::GetCommandSeparator() { return get_number(&tvconfig::cmd_separator); }
int TvConfig::GetButtonTooltips() { return get_number(&tvconfig::button_tooltips); }
int TvConfig::GetDirectionButton() { return get_number(&tvconfig::direction_button_enable); }
int TvConfig::GetHintButton() { return get_number(&tvconfig::hint_button_enable); }
int TvConfig::GetFkeyButton() { return get_number(&tvconfig::fkey_button_display); }
int TvConfig::GetStatusBar() { return get_number(&tvconfig::status_bar); }
int TvConfig::GetSkyBar() { return get_number(&tvconfig::sky_bar); }
int TvConfig::GetExpDisplay() { return get_number(&tvconfig::exp_display); }
int TvConfig::GetHpbarEnable() { return get_number(&tvconfig::hpbar_enable); }
int TvConfig::GetEnemyHpbarEnable() { return get_number(&tvconfig::enemy_hpbar_enable); }
int TvConfig::GetPopupDisplay() { return get_number(&tvconfig::popup_display); }
int TvConfig::GetMwScrollbar() { return get_number(&tvconfig::mw_scrollbar_enable); }
int TvConfig::GetLockingScrollback() { return get_number(&tvconfig::locking_scrollback_enable); }
int TvConfig::GetGroupStatus() { return get_number(&tvconfig::group_status_display); }
int TvConfig::GetLayout() { return get_number(&tvconfig::current_layout); }
int TvConfig::GetButtonTheme() { return get_number(&tvconfig::current_theme); }
int TvConfig::GetBackgroundColor() { return get_number(&tvconfig::current_background_theme); }
int TvConfig::GetFontColors() { return get_number(&tvconfig::font_colors_setting); }
int TvConfig::GetBackgroundStyle() { return get_number(&tvconfig::theme_bg_setting); }
int TvConfig::GetAutomapDocked() { return get_number(&tvconfig::automap_docked); }
int TvConfig::GetAutomapEnable() { return get_number(&tvconfig::automap_display); }
int TvConfig::GetAutomapSize() { return get_number(&tvconfig::automap_size); }
int TvConfig::GetInputHeight() { return get_number(&tvconfig::input_height); }
int TvConfig::GetChannelWindow() { return get_number(&tvconfig::channel_window_enable); }
int TvConfig::GetChannelHeight() { return get_number(&tvconfig::channel_window_height); }
int TvConfig::GetChannelDupe() { return get_number(&tvconfig::channel_window_dupe); }
int TvConfig::GetColorFlash() { return get_number(&tvconfig::colorflash_enable); }
int TvConfig::GetSystemAudio() { return Instance()->system_audio_enable; }

// ---------------------------------------------------------------------------
// Setters: one row per preference, one routine for all of them

namespace {

enum setter_effect {
    EFFECT_NONE,
    EFFECT_SCROLLBARS,      // reset_scrollbars(), repaint
    EFFECT_FONT,            // global_font_resync()
    EFFECT_LAYOUT,          // layout
    EFFECT_CHANNEL_WINDOW,  // shown or hidden, layout
    EFFECT_GROUP_DISPLAY,   // hidden for 0, layout
    EFFECT_WINDOW_LAYOUT,   // menu_view_change_layout_helper()
    EFFECT_STATUS_PANELS,   // status panels follow while logged in, layout
    EFFECT_BACKGROUND,      // global_change_theme(1)
    EFFECT_BUTTONS,         // global_change_theme(0)
    EFFECT_PALETTE,         // the ANSI palette follows
};

struct setter_row {
    int tvconfig::*field;
    bool compare;  // an unchanged value returns at once
    menu_item item;
    radio_group radio;
    setter_effect effect;
    bool flag;  // the settings are reported to the server
};

const setter_row SETTERS[] = {
    {&tvconfig::colorflash_enable, false, ITEM_COLOR_FLASH, RADIO_NONE, EFFECT_NONE, true},
    {&tvconfig::channel_window_dupe, false, ITEM_NONE, RADIO_NONE, EFFECT_NONE, true},
    {&tvconfig::channel_window_height, false, ITEM_NONE, RADIO_NONE, EFFECT_NONE, false},
    {&tvconfig::input_height, false, ITEM_NONE, RADIO_NONE, EFFECT_NONE, false},
    {&tvconfig::automap_size, false, ITEM_NONE, RADIO_NONE, EFFECT_NONE, false},
    {&tvconfig::locking_scrollback_enable, false, ITEM_LOCKING_SCROLLBACK, RADIO_NONE, EFFECT_NONE, false},
    {&tvconfig::mw_scrollbar_enable, true, ITEM_MAIN_SCROLLBAR, RADIO_NONE, EFFECT_SCROLLBARS, false},
    {&tvconfig::button_tooltips, false, ITEM_NONE, RADIO_NONE, EFFECT_NONE, false},
    {&tvconfig::cmd_separator, false, ITEM_COMMAND_SEPARATOR, RADIO_NONE, EFFECT_NONE, true},
    {&tvconfig::local_echo, false, ITEM_LOCAL_ECHO, RADIO_NONE, EFFECT_NONE, false},
    {&tvconfig::cmd_pushthrough, false, ITEM_PUSHTHROUGH, RADIO_NONE, EFFECT_NONE, false},
    {&tvconfig::compact_mode, false, ITEM_COMPACT_FONT, RADIO_NONE, EFFECT_FONT, false},
    {&tvconfig::url_hotlinking, false, ITEM_URL_LINKING, RADIO_NONE, EFFECT_NONE, false},
    {&tvconfig::keypad_walking, false, ITEM_KEYPAD_WALKING, RADIO_NONE, EFFECT_NONE, false},
    {&tvconfig::hint_button_enable, true, ITEM_HINT_BUTTONS, RADIO_NONE, EFFECT_LAYOUT, true},
    {&tvconfig::direction_button_enable, true, ITEM_DIRECTION_BUTTONS, RADIO_NONE, EFFECT_LAYOUT, true},
    {&tvconfig::fkey_button_display, true, ITEM_FKEY_BUTTONS, RADIO_NONE, EFFECT_LAYOUT, true},
    {&tvconfig::popup_display, true, ITEM_POPUP_BUTTONS, RADIO_NONE, EFFECT_LAYOUT, true},
    {&tvconfig::channel_window_enable, true, ITEM_NONE, RADIO_NONE, EFFECT_CHANNEL_WINDOW, true},
    {&tvconfig::group_status_display, true, ITEM_NONE, RADIO_GROUP, EFFECT_GROUP_DISPLAY, true},
    {&tvconfig::current_layout, true, ITEM_NONE, RADIO_LAYOUT, EFFECT_WINDOW_LAYOUT, true},
    {&tvconfig::status_bar, true, ITEM_STATUS_BAR, RADIO_NONE, EFFECT_STATUS_PANELS, true},
    {&tvconfig::sky_bar, true, ITEM_SKY_BAR, RADIO_NONE, EFFECT_STATUS_PANELS, true},
    {&tvconfig::exp_display, true, ITEM_EXP_BAR, RADIO_NONE, EFFECT_STATUS_PANELS, true},
    {&tvconfig::hpbar_enable, true, ITEM_HP_BAR, RADIO_NONE, EFFECT_STATUS_PANELS, true},
    {&tvconfig::enemy_hpbar_enable, true, ITEM_ENEMY_HP_BAR, RADIO_NONE, EFFECT_STATUS_PANELS, true},
    {&tvconfig::automap_display, false, ITEM_NONE, RADIO_NONE, EFFECT_NONE, true},
    {&tvconfig::automap_docked, false, ITEM_NONE, RADIO_NONE, EFFECT_NONE, true},
    {&tvconfig::font_colors_setting, false, ITEM_NONE, RADIO_NONE, EFFECT_PALETTE, true},
    {&tvconfig::theme_bg_setting, true, ITEM_NONE, RADIO_STYLE, EFFECT_BACKGROUND, true},
    {&tvconfig::current_background_theme, true, ITEM_NONE, RADIO_BACKGROUND_COLOR, EFFECT_BACKGROUND, true},
    {&tvconfig::current_theme, true, ITEM_NONE, RADIO_BUTTON_COLOR, EFFECT_BUTTONS, true},
};

void run_effect(setter_effect effect, int value) {
    switch (effect) {
    case EFFECT_NONE:
        break;
    case EFFECT_SCROLLBARS:
        screen->reset_scrollbars();
        screen->repaint();
        break;
    case EFFECT_FONT:
        screen->global_font_resync();
        break;
    case EFFECT_LAYOUT:
        screen->layout();
        break;
    case EFFECT_CHANNEL_WINDOW:
        screen->show_channel_window(value);
        screen->layout();
        break;
    case EFFECT_GROUP_DISPLAY:
        if (value == 0)
            screen->hide_group_display();
        screen->layout();
        break;
    case EFFECT_WINDOW_LAYOUT:
        screen->menu_view_change_layout_helper();
        break;
    case EFFECT_STATUS_PANELS:
        screen->update_status_panels();
        screen->layout();
        break;
    case EFFECT_BACKGROUND:
        screen->global_change_theme(1);
        break;
    case EFFECT_BUTTONS:
        screen->global_change_theme(0);
        break;
    case EFFECT_PALETTE:
        select_ansi_palette(value);
        break;
    }
}

void set_number(int tvconfig::*field, int value) {
    tvconfig* c = current_record();
    if (!c)
        return;
    for (const setter_row& row : SETTERS) {
        if (row.field != field)
            continue;
        if (row.compare && c->*field == value)
            return;
        c->*field = value;
        if (row.radio != RADIO_NONE)
            check_radio(row.radio, value);
        else
            check(row.item, value);
        run_effect(row.effect, value);
        if (row.flag)
            screen->mark_config_changed();
        return;
    }
}

}  // namespace

void TvConfig::SetName(const wxString& name) {
    if (current_record())
        current_record()->name = name;
}

void TvConfig::SetFont(voro_font* f) {
    if (current_record())
        current_record()->set_font(f);
}

void TvConfig::SetButtonFont(voro_font* f) {
    if (current_record())
        current_record()->set_button_font(f);
}

void TvConfig::SetKeypadWalking(int v) { set_number(&tvconfig::keypad_walking, v); }
void TvConfig::SetUrlHotlinking(int v) { set_number(&tvconfig::url_hotlinking, v); }
void TvConfig::SetCompactMode(int v) { set_number(&tvconfig::compact_mode, v); }
void TvConfig::SetCommandPushthrough(int v) { set_number(&tvconfig::cmd_pushthrough, v); }
void TvConfig::SetLocalEcho(int v) { set_number(&tvconfig::local_echo, v); }
void TvConfig::SetCommandSeparator(int v) { set_number(&tvconfig::cmd_separator, v); }
void TvConfig::SetButtonTooltips(int v) { set_number(&tvconfig::button_tooltips, v); }
void TvConfig::SetDirectionButton(int v) { set_number(&tvconfig::direction_button_enable, v); }
void TvConfig::SetHintButton(int v) { set_number(&tvconfig::hint_button_enable, v); }
void TvConfig::SetFkeyButton(int v) { set_number(&tvconfig::fkey_button_display, v); }
void TvConfig::SetStatusBar(int v) { set_number(&tvconfig::status_bar, v); }
void TvConfig::SetSkyBar(int v) { set_number(&tvconfig::sky_bar, v); }
void TvConfig::SetExpDisplay(int v) { set_number(&tvconfig::exp_display, v); }
void TvConfig::SetHpbarEnable(int v) { set_number(&tvconfig::hpbar_enable, v); }
void TvConfig::SetEnemyHpbarEnable(int v) { set_number(&tvconfig::enemy_hpbar_enable, v); }
void TvConfig::SetPopupDisplay(int v) { set_number(&tvconfig::popup_display, v); }
void TvConfig::SetMwScrollbar(int v) { set_number(&tvconfig::mw_scrollbar_enable, v); }
void TvConfig::SetLockingScrollback(int v) { set_number(&tvconfig::locking_scrollback_enable, v); }
void TvConfig::SetGroupStatus(int v) { set_number(&tvconfig::group_status_display, v); }
void TvConfig::SetLayout(int v) { set_number(&tvconfig::current_layout, v); }
void TvConfig::SetButtonTheme(int v) { set_number(&tvconfig::current_theme, v); }
void TvConfig::SetBackgroundColor(int v) { set_number(&tvconfig::current_background_theme, v); }
void TvConfig::SetFontColors(int v) { set_number(&tvconfig::font_colors_setting, v); }
void TvConfig::SetBackgroundStyle(int v) { set_number(&tvconfig::theme_bg_setting, v); }
void TvConfig::SetAutomapDocked(int v) { set_number(&tvconfig::automap_docked, v); }
void TvConfig::SetAutomapEnable(int v) { set_number(&tvconfig::automap_display, v); }
void TvConfig::SetAutomapSize(int v) { set_number(&tvconfig::automap_size, v); }
void TvConfig::SetInputHeight(int v) { set_number(&tvconfig::input_height, v); }
void TvConfig::SetChannelWindow(int v) { set_number(&tvconfig::channel_window_enable, v); }
void TvConfig::SetChannelHeight(int v) { set_number(&tvconfig::channel_window_height, v); }
void TvConfig::SetChannelDupe(int v) { set_number(&tvconfig::channel_window_dupe, v); }
void TvConfig::SetColorFlash(int v) { set_number(&tvconfig::colorflash_enable, v); }

// The machine-wide switch: a device that does not start turns it off again.
void TvConfig::SetSystemAudio(int v) {
    TvConfig* self = Instance();
    if (self->system_audio_enable == v)
        return;
    self->system_audio_enable = v;
    if (v == 0)
        screen->stop_audio();
    else if (v == 1 && !screen->start_audio())
        SetSystemAudio(0);
    check(ITEM_SOUNDS, self->system_audio_enable);
    screen->mark_config_changed();
}

// ---------------------------------------------------------------------------
// Popup positions

popup_data TvConfig::GetPopupData(const char* name) {
    popup_data data = {};
    safe_strcpy(data.name, name ? name : "", popup_data::NAME_SIZE);
    tvconfig* c = current_record();
    for (popup_data_node* n = c ? c->popup_list : nullptr; n; n = n->next) {
        if (strcmp(n->data.name, data.name) == 0)
            return n->data;
    }
    return data;
}

void TvConfig::SavePopupData(popup_data data) {
    tvconfig* c = current_record();
    if (!c)
        return;
    data.name[popup_data::NAME_SIZE - 1] = 0;
    for (popup_data_node* n = c->popup_list; n; n = n->next) {
        if (strcmp(n->data.name, data.name) == 0) {
            n->data = data;
            return;
        }
    }
    c->popup_list = new popup_data_node{data, c->popup_list};
}

// ---------------------------------------------------------------------------
// Client identifier

void create_default_uuid() {
    static const char HEX[] = "0123456789abcdef";
    // From the system's random source, not the time-stirred generator: two
    // clients started in the same second must not get the same identifier.
    unsigned char bytes[28];
    unpredictable_bytes(bytes, int(sizeof bytes));
    memcpy(global_uuid, "DFLT", 4);
    for (int i = 4; i < 32; i++)
        global_uuid[i] = HEX[bytes[i - 4] & 15];
    global_uuid[32] = 0;
}

void set_uuid(const char* text) {
    if (!text || !*text) {
        create_default_uuid();
        return;
    }
    safe_strcpy(global_uuid, text, sizeof global_uuid);
    int now = int(time(nullptr));
    global_uuid_create_time = now;
    global_last_voting_reminder_time = now;
    global_last_voting_time = now;
    save_system_config();
}

// ---------------------------------------------------------------------------
// Files: names and paths

namespace {

// Longest path the client opens; a longer one is never cut into another.
const int PATH_LIMIT = 4095;
const int FIRST_LINE_MAX = 10000;
const char* const XML_DECLARATION = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
const char* const TEMP_SUFFIX = ".tmp";

int fail_saves = 0;

// The file's 8-bit text of a name, and back: one byte per character.
wxString from_file_text(const char* text) { return from_latin1(text); }

// Builds the directory + `file` (which starts with '/'); 0 when there is
// no directory or the path would not fit.
int config_path(Buffer& path, const char* file) {
    path.clear();
    if (!global_config_directory_path)
        return 0;
    path.append(global_config_directory_path);
    path.append(file);
    size_t wanted = strlen(global_config_directory_path) + strlen(file);
    return wanted <= size_t(PATH_LIMIT) && size_t(path.length()) == wanted;
}

// A name that may name a file in the directory: not empty, not "." or
// "..", without '/' or NUL, and not the system file's own name.
int character_file_path(const wxString& name, Buffer& path) {
    wxScopedCharBuffer bytes = name.mb_str(wxConvISO8859_1);
    if (!bytes.data() || bytes.length() == 0 || name.empty())
        return 0;
    const char* text = bytes.data();
    size_t length = bytes.length();
    if (memchr(text, 0, length) || memchr(text, '/', length))
        return 0;
    if (strcmp(text, ".") == 0 || strcmp(text, "..") == 0)
        return 0;
    Buffer file;
    file.append('/');
    file.append(text);
    file.append(settings::CHARACTER_FILE_SUFFIX);
    if (strcmp(file.c_str(), settings::SYSTEM_CONFIG_FILE) == 0)
        return 0;
    if (size_t(file.length()) != 1 + length + strlen(settings::CHARACTER_FILE_SUFFIX))
        return 0;
    return config_path(path, file.c_str());
}

// ---------------------------------------------------------------------------
// Files: replacing a file safely

// Files are written under a temporary name and renamed over the old one,
// so a failed write (a full disk, say) leaves the old file intact.
struct replacement_file {
    Buffer path;
    Buffer temp;
    FILE* file = nullptr;

    int open(const char* target) {
        path.clear();
        path.append(target);
        temp.clear();
        temp.append(target);
        temp.append(TEMP_SUFFIX);
        if (size_t(temp.length()) != strlen(target) + strlen(TEMP_SUFFIX))
            return 0;
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return 0;
        file = fdopen(fd, "wb");
        if (!file) {
            ::close(fd);
            unlink(temp.c_str());
            return 0;
        }
        return 1;
    }

    int commit() {
        int ok = !ferror(file) && fflush(file) == 0 && fsync(fileno(file)) == 0 && !fail_saves;
        if (fclose(file) != 0)
            ok = 0;
        file = nullptr;
        if (ok && rename(temp.c_str(), path.c_str()) == 0)
            return 1;
        unlink(temp.c_str());
        return 0;
    }
};

// ---------------------------------------------------------------------------
// Files: the fields of a character record

// Older keys, still read: a value sets the field to on_value when it is not
// 0, else to off_value (-1: the field keeps its value).
const struct {
    const char* key;
    int tvconfig::*number;
    int on_value, off_value;
} OLD_KEYS[] = {
    {"use_new_layout", &tvconfig::current_layout, 1, 0},
    {"bright_color_display", &tvconfig::font_colors_setting, 1, -1},
    {"zmud_color_display", &tvconfig::font_colors_setting, 2, -1},
    {"gmud_color_display", &tvconfig::font_colors_setting, 3, -1},
};

// Popup geometry that a panel can use; anything else means "none saved".
const int POPUP_SIZE_MAX = 10000;
const int POPUP_POSITION_MAX = 100000;

int bounded(const field_row& row, int value) {
    switch (row.bound) {
    case BOUND_NONE:
        return value;
    case BOUND_SWITCH:
        return value & 1;
    case BOUND_RANGE:
        return value >= row.low && value <= row.high ? value : row.fallback;
    case BOUND_CLAMP:
        return value < row.low ? row.low : value > row.high ? row.high : value;
    }
    return value;
}

int in_range(int value, int low, int high) { return value >= low && value <= high; }

void sanity_check_popup(popup_data& p) {
    if (!in_range(p.x, -POPUP_POSITION_MAX, POPUP_POSITION_MAX) ||
        !in_range(p.y, -POPUP_POSITION_MAX, POPUP_POSITION_MAX)) {
        p.x = 0;
        p.y = 0;
    }
    if (!in_range(p.width, 0, POPUP_SIZE_MAX) || !in_range(p.height, 0, POPUP_SIZE_MAX)) {
        p.width = 0;
        p.height = 0;
    }
}

void read_popup_window(voro_xml_reader* reader, tvconfig* record) {
    popup_data p = {};
    static int popup_data::*const numbers[] = {&popup_data::x, &popup_data::y, &popup_data::width,
                                               &popup_data::height};
    static const char* const number_keys[] = {"x", "y", "width", "height"};
    char tag[100];
    while (reader->read_tag(tag, sizeof tag)) {
        if (wordcmp(tag, "name")) {
            reader->read_data(p.name, sizeof p.name);
            continue;
        }
        int known = 0;
        for (int i = 0; i < 4 && !known; i++) {
            if (wordcmp(tag, number_keys[i])) {
                reader->read_data(&(p.*numbers[i]));
                known = 1;
            }
        }
        if (!known)
            reader->skip_data();
    }
    sanity_check_popup(p);
    record->append_popup(p);
}

void read_popup_list(voro_xml_reader* reader, tvconfig* record) {
    char tag[100];
    while (reader->read_tag(tag, sizeof tag)) {
        if (wordcmp(tag, "single_popup_window"))
            read_popup_window(reader, record);
        else
            reader->skip_data();
    }
}

// The text of the element just opened, cut to the buffer's capacity.
void read_text(voro_xml_reader* reader, Buffer& text) {
    text.fill([reader](char* buf, int capacity) { reader->read_data(buf, capacity); });
}

// One key of a single_config element; 0 when the key is unknown.
int read_record_key(voro_xml_reader* reader, const char* tag, tvconfig* record) {
    for (const field_row& row : FIELDS) {
        if (!wordcmp(tag, row.key))
            continue;
        if (row.text) {
            Buffer text;
            read_text(reader, text);
            record->*row.text = from_file_text(text.c_str());
        } else {
            reader->read_data(&(record->*row.number));
        }
        return 1;
    }
    for (const auto& old : OLD_KEYS) {
        if (!wordcmp(tag, old.key))
            continue;
        int value;
        if (reader->read_data(&value)) {
            int set_to = value ? old.on_value : old.off_value;
            if (set_to >= 0)
                record->*old.number = set_to;
        }
        return 1;
    }
    if (wordcmp(tag, "popup_window_list")) {
        read_popup_list(reader, record);
        return 1;
    }
    return 0;
}

// Reads the top-level single_config elements of an open file.
void read_records(FILE* f) {
    voro_xml_reader reader(f);
    char tag[100];
    while (reader.read_tag(tag, sizeof tag)) {
        if (wordcmp(tag, "single_config"))
            TvConfig::Instance()->load_xml_single_system_config(&reader);
        else
            reader.skip_data();
    }
}

int read_character_file(const wxString& name) {
    Buffer path;
    if (!character_file_path(name, path))
        return 0;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return 0;
    read_records(f);
    fclose(f);
    return 1;
}

// ---------------------------------------------------------------------------
// Files: the game and web servers named in the system file

const int HOST_MAX = 255;
const int SERVER_TEXT_MAX = 999;

enum server_key { SERVER_HOST, SERVER_PORT, WEB_HOST, INFO_HOST, SERVER_KEY_COUNT };

// Each element that the loaded file held is written back as it was read.
struct server_setting {
    const char* key;
    int present;
    char text[SERVER_TEXT_MAX + 1];
    char value[HOST_MAX + 1];  // the host in effect, when valid
};

server_setting server_settings[SERVER_KEY_COUNT] = {
    {"server_host", 0, "", ""}, {"server_port", 0, "", ""}, {"web_host", 0, "", ""}, {"info_host", 0, "", ""}};

// The text without surrounding blanks, if it fits `size`.
int trimmed(const char* text, char* out, int size) {
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r')
        text++;
    int n = int(strlen(text));
    while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t' || text[n - 1] == '\n' || text[n - 1] == '\r'))
        n--;
    if (n >= size)
        return 0;
    memcpy(out, text, size_t(n));
    out[n] = 0;
    return 1;
}

// Host names end up in URLs and in the connect call: letters, digits,
// '.', '-' and ':' only.
int valid_host(const char* host) {
    if (!*host)
        return 0;
    for (const char* p = host; *p; p++) {
        char c = *p;
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                  c == '-' || c == ':';
        if (!ok)
            return 0;
    }
    return 1;
}

int valid_port(const char* text, int* port) {
    int n = int(strlen(text));
    if (n < 1 || n > 5)
        return 0;
    int value = 0;
    for (int i = 0; i < n; i++) {
        if (text[i] < '0' || text[i] > '9')
            return 0;
        value = value * 10 + (text[i] - '0');
    }
    if (value < 1 || value > 65535)
        return 0;
    *port = value;
    return 1;
}

void apply_server_setting(server_key key) {
    server_setting& s = server_settings[key];
    char value[HOST_MAX + 1];
    if (!trimmed(s.text, value, sizeof value))
        return;
    if (key == SERVER_PORT) {
        valid_port(value, &connect_port);
        return;
    }
    if (!valid_host(value))
        return;
    memcpy(s.value, value, sizeof value);
    if (key == SERVER_HOST)
        connect_address = s.value;
    else if (key == WEB_HOST)
        web_host = s.value;
    else
        info_host = s.value;
}

int read_server_setting(voro_xml_reader* reader, const char* tag) {
    for (int k = 0; k < SERVER_KEY_COUNT; k++) {
        server_setting& s = server_settings[k];
        if (!wordcmp(tag, s.key))
            continue;
        reader->read_data(s.text, sizeof s.text);
        s.present = 1;
        apply_server_setting(server_key(k));
        return 1;
    }
    return 0;
}

void write_server_settings(voro_xml_writer* writer) {
    for (const server_setting& s : server_settings) {
        if (s.present)
            writer->write_single_field(s.key, from_file_text(s.text));
    }
}

void reset_server_settings() {
    for (server_setting& s : server_settings) {
        s.present = 0;
        s.text[0] = 0;
        s.value[0] = 0;
    }
    connect_address = settings::DEFAULT_GAME_HOST;
    connect_port = settings::DEFAULT_GAME_PORT;
    web_host = settings::DEFAULT_WEB_HOST;
    info_host = settings::DEFAULT_INFO_HOST;
}

// ---------------------------------------------------------------------------
// Files: the vote menu entries of the system file

// The entry and whether the key names its URL; 0 for another key.
int vote_menu_key(const char* tag, int* entry, int* is_url) {
    char key[32];
    for (int i = 0; i < VOTING_URL_COUNT; i++) {
        snprintf(key, sizeof key, "vote_menu%d_name", i);
        if (wordcmp(tag, key)) {
            *entry = i;
            *is_url = 0;
            return 1;
        }
        snprintf(key, sizeof key, "vote_menu%d_url", i);
        if (wordcmp(tag, key)) {
            *entry = i;
            *is_url = 1;
            return 1;
        }
    }
    return 0;
}

void free_voting_urls() {
    for (voting_url& v : voting_urls) {
        free_string(&v.name);
        free_string(&v.url);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Loading

void sanity_check_system_config(tvconfig* config) {
    if (!config)
        return;
    for (const field_row& row : FIELDS) {
        if (row.number)
            config->*row.number = bounded(row, config->*row.number);
    }
}

void TvConfig::load_xml_single_system_config(voro_xml_reader* reader) {
    tvconfig record;
    char tag[100];
    while (reader->read_tag(tag, sizeof tag)) {
        if (!read_record_key(reader, tag, &record))
            reader->skip_data();
    }
    sanity_check_system_config(&record);
    add(&record);
}

void TvConfig::load_xml_system_config(voro_xml_reader* reader) {
    char tag[100];
    while (reader->read_tag(tag, sizeof tag)) {
        int entry, is_url;
        if (wordcmp(tag, "uuid")) {
            char text[SERVER_TEXT_MAX + 1];
            reader->read_data(text, sizeof text);
            safe_strcpy(global_uuid, text, sizeof global_uuid);
        } else if (wordcmp(tag, "uuid_create_time")) {
            reader->read_data(&global_uuid_create_time);
        } else if (wordcmp(tag, "curr_config")) {
            char text[1000];
            reader->read_data(text, sizeof text);
            loaded_config_name = from_file_text(text);
        } else if (wordcmp(tag, "system_audio_enable")) {
            reader->read_data(&system_audio_enable);
        } else if (wordcmp(tag, "last_voting_time")) {
            reader->read_data(&global_last_voting_time);
        } else if (wordcmp(tag, "last_voting_reminder_time")) {
            reader->read_data(&global_last_voting_reminder_time);
        } else if (wordcmp(tag, "voting_reminders")) {
            reader->read_data(&global_voting_reminder_enable);
        } else if (vote_menu_key(tag, &entry, &is_url)) {
            Buffer text;
            read_text(reader, text);
            voting_url& v = voting_urls[entry];
            replace_string(is_url ? &v.url : &v.name, text.c_str());
        } else if (wordcmp(tag, "single_config")) {
            load_xml_single_system_config(reader);
        } else if (!read_server_setting(reader, tag)) {
            reader->skip_data();
        }
    }
}

namespace {

void read_system_file(TvConfig* self) {
    Buffer path;
    if (!config_path(path, settings::SYSTEM_CONFIG_FILE))
        return;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return;
    static char first_line[FIRST_LINE_MAX + 1];
    fget_line(f, first_line, sizeof first_line);
    voro_xml_reader reader(f);
    char tag[100];
    while (reader.read_tag(tag, sizeof tag)) {
        if (wordcmp(tag, "system_config_list"))
            self->load_xml_system_config(&reader);
        else
            reader.skip_data();
    }
    fclose(f);
}

// A default record under the (empty) name of a fresh installation.
void add_default_record() {
    tvconfig record;
    loaded_config_name = record.name;
    TvConfig::add(&record);
}

}  // namespace

void TvConfig::load_system_config_file() {
    if (!global_config_directory_path)
        return;
    read_system_file(this);
    if (!global_uuid[0])
        create_default_uuid();
    if (loaded_config_name == "NO_NAME")
        add_default_record();
    current = get(loaded_config_name);
    if (!current && read_character_file(loaded_config_name))
        current = get(loaded_config_name);
    if (!current) {
        if (config_list) {
            current = config_list->config;
            loaded_config_name = current->name;
        } else {
            add_default_record();
            current = get(loaded_config_name);
        }
    }
    apply_font();
}

namespace {

// $HOME + the configuration folder, with every missing level created; null
// without a usable HOME.
const char* make_config_directory() {
    const char* home = getenv("HOME");
    if (!home || !*home)
        return nullptr;
    Buffer path;
    path.append(home);
    path.append(settings::CONFIG_DIRECTORY);
    if (size_t(path.length()) != strlen(home) + strlen(settings::CONFIG_DIRECTORY) ||
        path.length() > PATH_LIMIT)
        return nullptr;
    // Each level below HOME in turn; existing ones just fail.
    Buffer level;
    level.append(home);
    for (const char* rest = settings::CONFIG_DIRECTORY; *rest; rest++) {
        if (*rest == '/' && level.length() > int(strlen(home)))
            mkdir(level.c_str(), 0700);
        level.append(*rest);
    }
    mkdir(level.c_str(), 0700);
    return copy_string(path.c_str());
}

}  // namespace

void load_system_config() {
    if (!global_config_directory_path)
        global_config_directory_path = make_config_directory();
    TvConfig::Instance()->load_system_config_file();
}

// ---------------------------------------------------------------------------
// Saving

void tvconfig::save_xml_single_system_config(voro_xml_writer* writer) {
    writer->start_tag("single_config", 1);
    for (const field_row& row : FIELDS) {
        if (row.text)
            writer->write_single_field(row.key, this->*row.text);
        else
            writer->write_single_field(row.key, this->*row.number);
    }
    writer->start_tag("popup_window_list", 1);
    for (const popup_data_node* n = popup_list; n; n = n->next) {
        writer->start_tag("single_popup_window", 1);
        writer->write_single_field("name", from_file_text(n->data.name));
        writer->write_single_field("x", n->data.x);
        writer->write_single_field("y", n->data.y);
        writer->write_single_field("width", n->data.width);
        writer->write_single_field("height", n->data.height);
        writer->end_tag(1);
    }
    writer->end_tag(1);
    writer->end_tag(1);
}

void TvConfig::save_xml_system_config(voro_xml_writer* writer) {
    writer->write_single_field("uuid", from_file_text(global_uuid));
    writer->write_single_field("uuid_create_time", global_uuid_create_time);
    if (!loaded_config_name.empty())
        writer->write_single_field("curr_config", loaded_config_name);
    writer->write_single_field("system_audio_enable", system_audio_enable);
    writer->write_single_field("last_voting_time", global_last_voting_time);
    writer->write_single_field("last_voting_reminder_time", global_last_voting_reminder_time);
    writer->write_single_field("voting_reminders", global_voting_reminder_enable);
    char key[32];
    for (int i = 0; i < VOTING_URL_COUNT; i++) {
        const voting_url& v = voting_urls[i];
        if (!v.name)
            continue;
        snprintf(key, sizeof key, "vote_menu%d_name", i);
        writer->write_single_field(key, from_file_text(v.name));
        snprintf(key, sizeof key, "vote_menu%d_url", i);
        writer->write_single_field(key, from_file_text(v.url ? v.url : ""));
    }
    write_server_settings(writer);
}

namespace {

// One character's file; a file that cannot be written keeps its old content.
int save_character_file(tvconfig* record) {
    Buffer path;
    if (!character_file_path(record->name, path))
        return 1;
    replacement_file out;
    if (!out.open(path.c_str()))
        return 0;
    voro_xml_writer writer(out.file);
    record->save_xml_single_system_config(&writer);
    return out.commit();
}

}  // namespace

// A character file that cannot be written does not keep the other
// characters' files or the system file from being saved.
void save_system_config() {
    Buffer path;
    if (!config_path(path, settings::SYSTEM_CONFIG_FILE))
        return;
    replacement_file out;
    if (!out.open(path.c_str()))
        return;
    fputs(XML_DECLARATION, out.file);
    fputs("\n\n", out.file);
    voro_xml_writer writer(out.file);
    writer.start_tag("system_config_list", 1);
    TvConfig* self = TvConfig::Instance();
    self->save_xml_system_config(&writer);
    for (tvconfig_node* n = self->config_list; n; n = n->next)
        save_character_file(n->config);
    writer.end_tag(1);
    writer.print_blank_line();
    out.commit();
}

// ---------------------------------------------------------------------------
// Tests

void tvconfig_test_fail_saves(int on) { fail_saves = on; }

void tvconfig_test_reset() {
    TvConfig* self = TvConfig::Instance();
    while (self->config_list) {
        tvconfig_node* next = self->config_list->next;
        delete self->config_list->config;
        delete self->config_list;
        self->config_list = next;
    }
    self->current = nullptr;
    self->system_audio_enable = 1;
    loaded_config_name = "NO_NAME";
    global_uuid[0] = 0;
    global_uuid_create_time = 0;
    free_string(&global_config_directory_path);
    free_voting_urls();
    global_voting_reminder_enable = 1;
    global_last_voting_time = 0;
    global_last_voting_reminder_time = 0;
    reset_server_settings();
    fail_saves = 0;
    tvconfig_set_screen(nullptr);
}
