/*
 * Holds the preferences of each character as a record, applies the current record to the screen
 * and keeps the records in files. The FIELDS table drives copying, comparing, bounding, reading
 * and writing; the SETTERS table drives what a changed preference does to menus and panels.
 * Loading fills the singleton's list from the system file and then picks the current record, from
 * the list, a character's own file or a default. Getters and setters of preferences work on that
 * current record. Saving writes a file per character and the system file, each under a temporary
 * name that is renamed when complete.
 */
#include "tvconfig.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <wx/font.h>

#include "menu_ids.h"
#include "random.h"
#include "settings.h"
#include "socket.h"
#include "util.h"
#include "voro_color.h"
#include "voro_font.h"
#include "voro_port.h"
#include "voro_xml.h"

// "NO_NAME" means that no curr_config element has been read. load_system_config_file then adds a
// default record and puts that record's name here.
wxString loaded_config_name = "NO_NAME";
// Room for 32 characters and the terminator. If the first byte is still 0 after loading, the file
// gave no identifier and one is created.
char global_uuid[33] = {0};
int global_uuid_create_time = 0;
// Null until load_system_config finds a usable HOME. While it is null config_path refuses every
// path, so no file is read and a save returns success without writing.
const char* global_config_directory_path = nullptr;
// Points at the default literal or into server_settings, which lasts for the whole run, so the
// text is not to be freed.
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

// A row joins a file key to a member of the record. Copying, comparing, bounding, reading and
// writing walk these rows, so a new member without a row is neither copied nor saved unless code
// beside the table does it, as for popups and highlights.
struct field_row {
    const char* key;
    // One of the two member pointers is set and the other null. The code tests text first and uses
    // number when text is null.
    wxString tvconfig::*text;
    int tvconfig::*number;
    bound_kind bound;
    // low and high matter for BOUND_RANGE and BOUND_CLAMP. In a when_set row the fallback has to
    // equal the constructor's default, since an element left out of the file leaves that default
    // in place on loading.
    int low, high, fallback;
    // Written only when it differs from the fallback (a text: when not
    // empty), so that a file from before the setting saves unchanged.
    bool when_set = false;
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
    {"notifications_enable", nullptr, &tvconfig::notifications_enable, BOUND_SWITCH, 0, 1, 1, true},
    {"notify_channels", &tvconfig::notify_channels, nullptr, BOUND_NONE, 0, 0, 0, true},
    {"log_sessions", nullptr, &tvconfig::log_sessions, BOUND_SWITCH, 0, 1, 0, true},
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
      log_sessions(0),
      notifications_enable(1),
      highlights_dropped(0),
      popup_list(nullptr) {
    // A new record describes the fonts in use at this moment. Before the fonts exist the
    // descriptions stay empty, and apply_one_font then changes sizes only.
    if (global_font)
        font = global_font->GetNativeFontInfoDesc();
    if (global_button_small_font) {
        button_font = global_button_small_font->GetNativeFontInfoDesc();
        button_font_size = global_button_small_font->GetPointSize();
    }
}

tvconfig::~tvconfig() { free_popup_list(); }

// next is read before the delete, since the node that holds it is gone afterwards. The loop ends
// with popup_list null, so the list can be filled or freed again.
void tvconfig::free_popup_list() {
    while (popup_list) {
        popup_data_node* next = popup_list->next;
        delete popup_list;
        popup_list = next;
    }
}

// tail walks over the links themselves, beginning with popup_list, so an empty list needs no case
// of its own: the new node goes into whichever link was null.
void tvconfig::append_popup(const popup_data& data) {
    popup_data_node** tail = &popup_list;
    while (*tail)
        tail = &(*tail)->next;
    *tail = new popup_data_node{data, nullptr};
}

// The popup list is copied in its own order, so that a record read from a
// file and saved again writes its popups in the order they were read.
tvconfig& tvconfig::operator=(const tvconfig& other) {
    // Without this test a self-assignment would empty the popup list before copying from it, and
    // the popups would be lost.
    if (this == &other)
        return *this;
    for (const field_row& row : FIELDS) {
        if (row.text)
            this->*row.text = other.*row.text;
        else
            this->*row.number = other.*row.number;
    }
    // Highlights and popups have no row in FIELDS and are copied by hand.
    highlights = other.highlights;
    highlights_dropped = other.highlights_dropped;
    // The popups get nodes of their own. Two records that shared nodes would both delete them in
    // their destructors.
    free_popup_list();
    for (const popup_data_node* n = other.popup_list; n; n = n->next)
        append_popup(n->data);
    return *this;
}

// Description and size are taken from the same font, so they stay a matching pair. A null font
// leaves both as they were.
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

voro_port<tvconfig_screen> screen_port;

// Callers use the result without a null test, so the port has to have a screen to give even while
// no window exists. The mostly empty methods of tvconfig_screen below give such a screen nothing
// to do.
tvconfig_screen* active_screen() { return screen_port.current(); }

}  // namespace

void tvconfig_set_screen(tvconfig_screen* s) { screen_port.choose(s); }

void tvconfig_install_screen(tvconfig_screen* s) { screen_port.install(s); }

// Without a window there is nothing to show; the audio output may still run.
void tvconfig_screen::set_menu_check(int, int) {}
void tvconfig_screen::layout() {}
void tvconfig_screen::repaint() {}
void tvconfig_screen::reset_scrollbars() {}
void tvconfig_screen::global_font_resync() {}
void tvconfig_screen::button_font_resync() {}
void tvconfig_screen::show_channel_window(int) {}
void tvconfig_screen::hide_group_display() {}
void tvconfig_screen::update_status_panels() {}
void tvconfig_screen::menu_view_change_layout_helper() {}
void tvconfig_screen::global_change_theme(int) {}
// Reports success, so SetSystemAudio(1) leaves the switch on when this implementation runs; a 0
// would turn it off again.
int tvconfig_screen::start_audio() { return 1; }
void tvconfig_screen::stop_audio() {}
void tvconfig_screen::apply_automap_size(int) {}
void tvconfig_screen::enable_menu_items() {}
void tvconfig_screen::enable_automap() {}
void tvconfig_screen::mark_config_changed() {}
void tvconfig_screen::session_log_switched() {}

void tvconfig_screen::report_save_failure(const char* path, const char* reason) {
    fprintf(stderr, "Unable to save the settings to %s: %s\n", path, reason);
}

// ---------------------------------------------------------------------------
// Menu items whose check marks follow the preferences

namespace {

// Radio groups, indexed by the preference's value.
const int LAYOUT_ITEMS[] = {MENU_LAYOUT_EMBEDDED, MENU_LAYOUT_LEFT_TOP, MENU_LAYOUT_LEFT_BOTTOM};
// The lengths of these arrays stand as the limits 3, 3 and 5 in radio_item, so an added item has
// to be counted there too.
const int GROUP_ITEMS[] = {MENU_GROUP_OFF, MENU_GROUP_VERTICAL, MENU_GROUP_HORIZONTAL};
const int STYLE_ITEMS[] = {MENU_STYLE_NONE, MENU_STYLE_SOLID, MENU_STYLE_MAZE1, MENU_STYLE_MAZE2,
                           MENU_STYLE_BUBBLES};

// The colour codes of the nine colour themes, in menu order.
const int COLOR_THEME_CODES[MENU_COLOR_THEME_COUNT] = {2, 40, 0, 50, 60, 70, 1, 80, 90};

// No menu item.
const int ITEM_NONE = 0;

enum radio_group { RADIO_NONE, RADIO_LAYOUT, RADIO_GROUP, RADIO_STYLE, RADIO_BUTTON_COLOR, RADIO_BACKGROUND_COLOR };

// The item of a radio group that stands for the value, or ITEM_NONE.
int radio_item(radio_group group, int value) {
    // The range tests come before the indexing because a setter stores its value without bounding
    // it. A value without an item gives ITEM_NONE, and the menu is then left alone.
    switch (group) {
    case RADIO_LAYOUT:
        return value >= 0 && value < 3 ? LAYOUT_ITEMS[value] : ITEM_NONE;
    case RADIO_GROUP:
        return value >= 0 && value < 3 ? GROUP_ITEMS[value] : ITEM_NONE;
    case RADIO_STYLE:
        return value >= 0 && value < 5 ? STYLE_ITEMS[value] : ITEM_NONE;
    case RADIO_BUTTON_COLOR:
    case RADIO_BACKGROUND_COLOR: {
        // The colour items are found by position. Code 70 is entry 5 of COLOR_THEME_CODES, so as a
        // background it stands for MENU_BACKGROUND_RED + 5. This needs the ids of a group to be
        // consecutive and in the order of that table.
        int first = group == RADIO_BUTTON_COLOR ? MENU_BUTTONS_RED : MENU_BACKGROUND_RED;
        for (int i = 0; i < MENU_COLOR_THEME_COUNT; i++) {
            if (COLOR_THEME_CODES[i] == value)
                return first + i;
        }
        return ITEM_NONE;
    }
    case RADIO_NONE:
        break;
    }
    return ITEM_NONE;
}

// ITEM_NONE lets a caller pass a preference that has no menu item; the screen is not called then.
void check(int item, int checked) {
    if (item != ITEM_NONE)
        active_screen()->set_menu_check(item, checked);
}

// Checks the one item that stands for the value. No call here unchecks the other items of the
// group.
void check_radio(radio_group group, int value) { check(radio_item(group, value), 1); }

}  // namespace

// ---------------------------------------------------------------------------
// The singleton and its list

TvConfig::TvConfig()
    : config_list(nullptr),
      current(nullptr),
      system_audio_enable(1),
      config_tail(&config_list),
      config_count(0) {}

// Created on first use. Nothing here deletes it or its records, so a pointer from get() stays
// usable after other records are added.
TvConfig* TvConfig::Instance() {
    if (!instance)
        instance = new TvConfig;
    return instance;
}

// Rebuilds what is derived from the list: the name index, the count and the tail link. It has to
// run after a record is renamed, because the index still holds the former name. The loop stops
// with config_tail on the null link behind the last node, where add() puts the next one.
void TvConfig::reindex() {
    config_index.clear();
    config_count = 0;
    config_tail = &config_list;
    for (; *config_tail; config_tail = &(*config_tail)->next) {
        config_index.emplace((*config_tail)->config->name, (*config_tail)->config);
        config_count++;
    }
}

// Asks the index and not the list, so a record is found under the name it had when it was added or
// last reindexed. The record still belongs to the list.
tvconfig* TvConfig::get(const wxString& name) {
    TvConfig* self = Instance();
    auto found = self->config_index.find(name);
    return found == self->config_index.end() ? nullptr : found->second;
}

// Beyond RECORDS_MAX a new name gets no record: a server that sends
// endless new login names cannot fill memory and the folder with them.
void TvConfig::add(tvconfig* config) {
    if (!config)
        return;
    TvConfig* self = Instance();
    // A record of the same name is overwritten in place, so current and other pointers to it stay
    // valid and it keeps its position in the list. Passing the stored record itself changes
    // nothing.
    if (tvconfig* existing = get(config->name)) {
        if (existing != config)
            *existing = *config;
        return;
    }
    // The limit concerns new names only; known ones were updated above. There is no result, so a
    // caller that needs to know asks get() afterwards, as UseConfig does.
    if (self->config_count >= RECORDS_MAX)
        return;
    // The list owns this copy, and the caller's object may be a local variable. The node goes into
    // the link that config_tail names, and the tail then moves to the new node's own link, so
    // adding does not walk the list.
    tvconfig* copy = new tvconfig;
    *copy = *config;
    *self->config_tail = new tvconfig_node{copy, nullptr};
    self->config_tail = &(*self->config_tail)->next;
    self->config_index.emplace(copy->name, copy);
    self->config_count++;
}

namespace {

tvconfig* current_record() { return TvConfig::Instance()->current; }

// Whether two records show the same screen: every setting but the name
// (and the popup positions, which the popup windows read themselves).
int same_screen_settings(const tvconfig* a, const tvconfig* b) {
    // A missing record counts as different, so the first record to become current is shown in
    // full.
    if (!a || !b)
        return 0;
    for (const field_row& row : FIELDS) {
        if (row.text == &tvconfig::name)
            continue;
        if (row.text ? !(a->*row.text == b->*row.text) : a->*row.number != b->*row.number)
            return 0;
    }
    return 1;
}

// What a login shows of the newly current record. A record that shows the
// same as the one before changes nothing on the screen, and the text is
// laid out again only when its font or line height changed: the server may
// log in often, and a re-wrap costs time in proportion to the scrollback.
void refresh_after_switch(const tvconfig* previous, int compact_before) {
    // Both records describe the same fonts, so nothing is applied. The new record just takes over
    // the description and size of the fonts in use.
    if (same_screen_settings(previous, current_record())) {
        TvConfig::SetFont(global_font);
        TvConfig::SetButtonFont(global_button_small_font);
        return;
    }
    TvConfig::RefreshThemes();
    TvConfig::RefreshPrefs();
    // The fonts are applied before the resync calls, which would otherwise work with those of the
    // previous record. The result says whether a font was rebuilt; compact mode can change without
    // that and is therefore compared on its own below.
    int fonts_changed = TvConfig::apply_font();
    active_screen()->menu_view_change_layout_helper();
    if (fonts_changed || TvConfig::GetCompactMode() != compact_before)
        active_screen()->global_font_resync();
    else
        TvConfig::SetFont(global_font);  // the record keeps the font in use
    active_screen()->button_font_resync();
}

int read_character_file(const wxString& name);

}  // namespace

// Looks for the record in the list, then in the character's own file, and failing both makes one
// from the settings in use. loaded_config_name is set first and goes back to the previous name
// only if the list has no room. After reading a file get() is asked again, since the file may have
// held another name or no record.
void TvConfig::UseConfig(const wxString& name) {
    TvConfig* self = Instance();
    loaded_config_name = name;
    tvconfig* record = get(name);
    if (!record && read_character_file(name))
        record = get(name);
    if (record) {
        // Read while the old record is still current; after the switch GetCompactMode answers for
        // the new one.
        int compact_before = GetCompactMode();
        tvconfig* previous = self->current;
        self->current = record;
        refresh_after_switch(previous, compact_before);
        return;
    }
    // No record of that name anywhere (a file that held none counts as no
    // file): the new character starts from the settings played before.
    tvconfig* previous = self->current;
    // Before there is a first record nothing can be copied, and only loaded_config_name remembers
    // the name.
    if (!previous)
        return;
    // The nameless record of a fresh installation becomes this character's record instead of being
    // copied, so no nameless one stays behind. The index is keyed by name and has to be rebuilt
    // with it.
    if (previous->name.empty()) {
        previous->name = name;
        self->reindex();
        return;
    }
    // The new character gets a copy, so later changes do not reach the previous character's
    // record. No refresh follows, because the screen already shows the settings that were copied.
    tvconfig fresh;
    fresh = *previous;
    fresh.name = name;
    add(&fresh);
    if (tvconfig* added = get(name))
        self->current = added;
    else
        loaded_config_name = previous->name;  // no room for another record
}

void TvConfig::UseDefaultPrefs() {
    tvconfig* c = current_record();
    if (!c)
        return;
    // These fields are taken from a newly built record, so their defaults are the constructor's.
    // Fonts, colours, the name, popups and highlights are not listed and stay as the player has
    // them.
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
    // These go through their setters, which also mark menu items that RefreshPrefs leaves out,
    // such as MENU_LOCAL_ECHO. The fields above are written directly, so one refresh and one
    // layout change show them together instead of a layout for each.
    SetCommandPushthrough(0);
    SetLocalEcho(1);
    SetCommandSeparator(1);
    SetKeypadWalking(1);
    SetLockingScrollback(0);
    SetUrlHotlinking(1);
    SetChannelDupe(1);
    SetColorFlash(1);
    RefreshPrefs();
    active_screen()->menu_view_change_layout_helper();
    active_screen()->mark_config_changed();
}

// Pushes the record to the menus and panels without the setters, many of which return at once for
// a value that is already stored. It changes no preference, so current has to be the record to
// show before the call.
void TvConfig::RefreshPrefs() {
    tvconfig* c = current_record();
    if (!c)
        return;
    check_radio(RADIO_LAYOUT, c->current_layout);
    check_radio(RADIO_GROUP, c->group_status_display);
    check(MENU_STATUS_BAR, c->status_bar);
    check(MENU_SKY_BAR, c->sky_bar);
    check(MENU_HP_BAR, c->hpbar_enable);
    check(MENU_ENEMY_HP_BAR, c->enemy_hpbar_enable);
    check(MENU_EXP_BAR, c->exp_display);
    select_ansi_palette(c->font_colors_setting);
    active_screen()->update_status_panels();
    check(MENU_COLOR_FLASH, c->colorflash_enable);
    check(MENU_LOG_SESSIONS, c->log_sessions);
    check(MENU_CHANNEL_WINDOW, c->channel_window_enable);
    check(MENU_CHANNEL_DUPE, c->channel_window_dupe);
    active_screen()->show_channel_window(c->channel_window_enable);
    check(MENU_POPUP_BUTTONS, c->popup_display);
    check(MENU_FKEY_BUTTONS, c->fkey_button_display);
    check(MENU_DIRECTION_BUTTONS, c->direction_button_enable);
    check(MENU_HINT_BUTTONS, c->hint_button_enable);
    check(MENU_MAIN_SCROLLBAR, c->mw_scrollbar_enable);
    check(MENU_COMPACT_FONT, c->compact_mode);
    check(MENU_AUTOMAP, c->automap_display);
    check(MENU_DOCKED_MAP, c->automap_docked);
    active_screen()->apply_automap_size(c->automap_size);
    active_screen()->enable_menu_items();
    active_screen()->enable_automap();
    active_screen()->reset_scrollbars();
    active_screen()->mark_config_changed();
    check(MENU_NOTIFICATIONS, c->notifications_enable);
}

void TvConfig::RefreshThemes() {
    tvconfig* c = current_record();
    if (!c)
        return;
    check_radio(RADIO_BUTTON_COLOR, c->current_theme);
    check_radio(RADIO_BACKGROUND_COLOR, c->current_background_theme);
    check_radio(RADIO_STYLE, c->theme_bg_setting);
    // One call with 0 serves all three theme values here. The setters pass 1 for a background
    // change and 0 for the buttons.
    active_screen()->global_change_theme(0);
    active_screen()->mark_config_changed();
}

namespace {

// What was last applied to one of the three fonts: the same description
// and size again, with the font not rebuilt since, change nothing, and
// parsing the description is not free.
struct applied_font {
    // Null marks a free slot.
    const voro_font* target = nullptr;
    wxString description;
    int size = 0;
    // The font's glyph_generation() right after it was applied. If the font reports another number
    // now, it was rebuilt in between and the remembered description and size no longer tell what
    // it holds.
    unsigned long generation = 0;
};
applied_font applied_fonts[3];

// Finds the slot by the font's address, or takes a free one. Three slots cover the three fonts of
// apply_font; if other addresses have filled them, slot 0 is cleared and used again. The price of
// a cleared slot is that its font is applied once more.
applied_font& applied_slot(const voro_font* target) {
    for (applied_font& a : applied_fonts) {
        if (a.target == target)
            return a;
    }
    for (applied_font& a : applied_fonts) {
        if (!a.target) {
            a.target = target;
            return a;
        }
    }
    applied_fonts[0] = applied_font();
    applied_fonts[0].target = target;
    return applied_fonts[0];
}

// A font description the toolkit accepts takes over the font at the size;
// otherwise the font only changes its size. 1 when the font changed.
int apply_one_font(voro_font* target, const wxString& description, int size) {
    if (!target)
        return 0;
    // Taken before anything changes. The result compares rebuild counts, so a call that applies a
    // description or size without a rebuild still returns 0.
    int rebuilds = target->rebuild_count();
    applied_font& last = applied_slot(target);
    if (last.generation == target->glyph_generation() && last.size == size && last.description == description)
        return 0;
    wxFont chosen;
    if (!description.empty() && chosen.SetNativeFontInfo(description) && chosen.IsOk()) {
        // The description carries a point size of its own, which the record's separate size
        // replaces.
        chosen.SetPointSize(size);
        target->bulk_change_font(chosen);
    } else {
        target->change_point_size(size);
    }
    // Remembered even when the toolkit refused the description, so a bad one is not parsed again
    // on each call. The generation is read after the change, because the change itself may have
    // moved it.
    last.description = description;
    last.size = size;
    last.generation = target->glyph_generation();
    return target->rebuild_count() != rebuilds;
}

}  // namespace

int TvConfig::apply_font() {
    tvconfig* c = current_record();
    if (!c)
        return 0;
    global_font_size = c->font_size;
    // Each call runs whatever the one before returned, since |= does not stop early as || would.
    // The large button font has no setting of its own: a button_font_size of 10 makes it 12.
    int changed = apply_one_font(global_font, c->font, global_font_size);
    changed |= apply_one_font(global_button_small_font, c->button_font, c->button_font_size);
    changed |= apply_one_font(global_button_large_font, c->button_font, c->button_font_size + 2);
    return changed;
}

// ---------------------------------------------------------------------------
// Getters

namespace {

// Without a current record a numeric preference reads as 0, which for a switch means off even
// where the constructor's default is 1.
int get_number(int tvconfig::*field) {
    tvconfig* c = current_record();
    return c ? c->*field : 0;
}

// Without a current record the text is "junk", not an empty one.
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
int TvConfig::GetLogSessions() { return get_number(&tvconfig::log_sessions); }
// One switch for all characters: it lives in the singleton and the system file, not in a record.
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
    EFFECT_SESSION_LOG,     // session_log_switched()
};

// A row says what follows when one field is set. set_number stores nothing for a field without a
// row, so a new setter needs a row here as well as its wrapper.
struct setter_row {
    int tvconfig::*field;
    bool compare;  // an unchanged value returns at once
    // A row with a radio group ignores item. A row with neither leaves the menu unmarked, as for
    // channel_window_height.
    int item;
    radio_group radio;
    setter_effect effect;
    bool flag;  // the settings are reported to the server
};

const setter_row SETTERS[] = {
    {&tvconfig::colorflash_enable, false, MENU_COLOR_FLASH, RADIO_NONE, EFFECT_NONE, true},
    {&tvconfig::notifications_enable, false, MENU_NOTIFICATIONS, RADIO_NONE, EFFECT_NONE, false},
    {&tvconfig::channel_window_dupe, false, ITEM_NONE, RADIO_NONE, EFFECT_NONE, true},
    {&tvconfig::channel_window_height, false, ITEM_NONE, RADIO_NONE, EFFECT_NONE, false},
    {&tvconfig::input_height, false, ITEM_NONE, RADIO_NONE, EFFECT_NONE, false},
    {&tvconfig::automap_size, false, ITEM_NONE, RADIO_NONE, EFFECT_NONE, false},
    {&tvconfig::locking_scrollback_enable, false, MENU_LOCKING_SCROLLBACK, RADIO_NONE, EFFECT_NONE, false},
    {&tvconfig::mw_scrollbar_enable, true, MENU_MAIN_SCROLLBAR, RADIO_NONE, EFFECT_SCROLLBARS, false},
    {&tvconfig::button_tooltips, false, ITEM_NONE, RADIO_NONE, EFFECT_NONE, false},
    {&tvconfig::cmd_separator, false, MENU_COMMAND_SEPARATOR, RADIO_NONE, EFFECT_NONE, true},
    {&tvconfig::local_echo, false, MENU_LOCAL_ECHO, RADIO_NONE, EFFECT_NONE, false},
    {&tvconfig::cmd_pushthrough, false, MENU_PUSHTHROUGH, RADIO_NONE, EFFECT_NONE, false},
    {&tvconfig::compact_mode, false, MENU_COMPACT_FONT, RADIO_NONE, EFFECT_FONT, false},
    {&tvconfig::url_hotlinking, false, MENU_URL_LINKING, RADIO_NONE, EFFECT_NONE, false},
    {&tvconfig::keypad_walking, false, MENU_KEYPAD_WALKING, RADIO_NONE, EFFECT_NONE, false},
    {&tvconfig::hint_button_enable, true, MENU_HINT_BUTTONS, RADIO_NONE, EFFECT_LAYOUT, true},
    {&tvconfig::direction_button_enable, true, MENU_DIRECTION_BUTTONS, RADIO_NONE, EFFECT_LAYOUT, true},
    {&tvconfig::fkey_button_display, true, MENU_FKEY_BUTTONS, RADIO_NONE, EFFECT_LAYOUT, true},
    {&tvconfig::popup_display, true, MENU_POPUP_BUTTONS, RADIO_NONE, EFFECT_LAYOUT, true},
    {&tvconfig::channel_window_enable, true, ITEM_NONE, RADIO_NONE, EFFECT_CHANNEL_WINDOW, true},
    {&tvconfig::group_status_display, true, ITEM_NONE, RADIO_GROUP, EFFECT_GROUP_DISPLAY, true},
    {&tvconfig::current_layout, true, ITEM_NONE, RADIO_LAYOUT, EFFECT_WINDOW_LAYOUT, true},
    {&tvconfig::status_bar, true, MENU_STATUS_BAR, RADIO_NONE, EFFECT_STATUS_PANELS, true},
    {&tvconfig::sky_bar, true, MENU_SKY_BAR, RADIO_NONE, EFFECT_STATUS_PANELS, true},
    {&tvconfig::exp_display, true, MENU_EXP_BAR, RADIO_NONE, EFFECT_STATUS_PANELS, true},
    {&tvconfig::hpbar_enable, true, MENU_HP_BAR, RADIO_NONE, EFFECT_STATUS_PANELS, true},
    {&tvconfig::enemy_hpbar_enable, true, MENU_ENEMY_HP_BAR, RADIO_NONE, EFFECT_STATUS_PANELS, true},
    {&tvconfig::automap_display, false, ITEM_NONE, RADIO_NONE, EFFECT_NONE, true},
    {&tvconfig::automap_docked, false, ITEM_NONE, RADIO_NONE, EFFECT_NONE, true},
    {&tvconfig::font_colors_setting, false, ITEM_NONE, RADIO_NONE, EFFECT_PALETTE, true},
    {&tvconfig::theme_bg_setting, true, ITEM_NONE, RADIO_STYLE, EFFECT_BACKGROUND, true},
    {&tvconfig::current_background_theme, true, ITEM_NONE, RADIO_BACKGROUND_COLOR, EFFECT_BACKGROUND, true},
    {&tvconfig::current_theme, true, ITEM_NONE, RADIO_BUTTON_COLOR, EFFECT_BUTTONS, true},
    {&tvconfig::log_sessions, true, MENU_LOG_SESSIONS, RADIO_NONE, EFFECT_SESSION_LOG, false},
};

// Runs after the value is stored, so the screen methods called here can read it through the
// getters. The value itself is used for the channel window, the group display and the palette; the
// other effects need no more than the call.
void run_effect(setter_effect effect, int value) {
    switch (effect) {
    case EFFECT_NONE:
        break;
    case EFFECT_SCROLLBARS:
        active_screen()->reset_scrollbars();
        active_screen()->repaint();
        break;
    case EFFECT_FONT:
        active_screen()->global_font_resync();
        break;
    case EFFECT_LAYOUT:
        active_screen()->layout();
        break;
    case EFFECT_CHANNEL_WINDOW:
        // The window is shown or hidden before the layout, so the space is divided among the
        // panels that remain.
        active_screen()->show_channel_window(value);
        active_screen()->layout();
        break;
    case EFFECT_GROUP_DISPLAY:
        // Only 0 hides the group display here; for the other values the layout alone follows.
        if (value == 0)
            active_screen()->hide_group_display();
        active_screen()->layout();
        break;
    case EFFECT_WINDOW_LAYOUT:
        active_screen()->menu_view_change_layout_helper();
        break;
    case EFFECT_STATUS_PANELS:
        active_screen()->update_status_panels();
        active_screen()->layout();
        break;
    case EFFECT_BACKGROUND:
        active_screen()->global_change_theme(1);
        break;
    case EFFECT_BUTTONS:
        active_screen()->global_change_theme(0);
        break;
    case EFFECT_PALETTE:
        select_ansi_palette(value);
        break;
    case EFFECT_SESSION_LOG:
        active_screen()->session_log_switched();
        break;
    }
}

// SetStatusBar(0) on a record that holds 1 finds the status_bar row, stores 0, unchecks
// MENU_STATUS_BAR, updates panels and layout and marks the settings as changed. A second
// SetStatusBar(0) ends at the comparison. The bounds in FIELDS are applied on loading, not here.
void set_number(int tvconfig::*field, int value) {
    tvconfig* c = current_record();
    if (!c)
        return;
    for (const setter_row& row : SETTERS) {
        if (row.field != field)
            continue;
        // Rows without compare go on even for an equal value. UseDefaultPrefs depends on this to
        // set the menu marks of such preferences again in any case.
        if (row.compare && c->*field == value)
            return;
        c->*field = value;
        if (row.radio != RADIO_NONE)
            check_radio(row.radio, value);
        else
            check(row.item, value);
        run_effect(row.effect, value);
        if (row.flag)
            active_screen()->mark_config_changed();
        return;
    }
}

}  // namespace

// Renames the record in place. Without the reindex get() would go on finding it under the old
// name. loaded_config_name is not touched, so a caller that wants both changed has to set it too.
void TvConfig::SetName(const wxString& name) {
    if (!current_record())
        return;
    current_record()->name = name;
    Instance()->reindex();
}

// Records what the font is and does not apply anything; apply_font goes the other way, from the
// record to the font.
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
void TvConfig::SetLogSessions(int v) { set_number(&tvconfig::log_sessions, v); }

// The machine-wide switch: a device that does not start turns it off again.
void TvConfig::SetSystemAudio(int v) {
    TvConfig* self = Instance();
    if (self->system_audio_enable == v)
        return;
    // Stored before the device is touched. If start_audio fails, the inner call stores 0, stops
    // the audio and unchecks the item; it ends there, because the value 0 does not start anything.
    self->system_audio_enable = v;
    if (v == 0)
        active_screen()->stop_audio();
    else if (v == 1 && !active_screen()->start_audio())
        SetSystemAudio(0);
    // Uses the member and not v: after a failed start v is still 1 while the switch is back at 0.
    check(MENU_SOUNDS, self->system_audio_enable);
    active_screen()->mark_config_changed();
}

// ---------------------------------------------------------------------------
// Notifications and highlights

int TvConfig::GetNotifications() { return get_number(&tvconfig::notifications_enable); }
void TvConfig::SetNotifications(int v) { set_number(&tvconfig::notifications_enable, v); }

// Does not go through get_text, whose "junk" would be taken for the name of a channel when there
// is no record.
wxString TvConfig::GetNotifyChannels() {
    return current_record() ? current_record()->notify_channels : wxString();
}

// The list is kept as it was given, up to NOTIFY_CHANNELS_MAX characters. Splitting and trimming
// happen in NotifiesChannel on each question.
void TvConfig::SetNotifyChannels(const wxString& names) {
    if (current_record())
        current_record()->notify_channels = names.Left(NOTIFY_CHANNELS_MAX);
}

// Splits the list at commas and compares each piece without surrounding blanks and without regard
// to case. In "chat, Trade" the comma is at 4, so the second piece starts at 5, is trimmed to
// "Trade" and matches the channel "trade". A part of a name is no match.
int TvConfig::NotifiesChannel(const wxString& channel) {
    if (!current_record() || channel.empty())
        return 0;
    wxString names = current_record()->notify_channels;
    size_t from = 0;
    // With <= the loop also runs for an empty list and for the empty piece after a trailing comma.
    // Such a piece matches nothing, because an empty channel was refused above.
    while (from <= names.length()) {
        size_t comma = names.find(',', from);
        wxString name = names.Mid(from, comma == wxString::npos ? wxString::npos : comma - from);
        if (name.Trim(true).Trim(false).IsSameAs(channel, false))
            return 1;
        if (comma == wxString::npos)
            break;
        from = comma + 1;
    }
    return 0;
}

// Points into the current record, so it has to be asked for again after UseConfig; it is null
// without a record.
const voro_highlights* TvConfig::GetHighlights() {
    return current_record() ? &current_record()->highlights : nullptr;
}

void TvConfig::SetHighlights(const voro_highlights& rules) {
    if (current_record())
        current_record()->highlights = rules;
}

// Hands the count out once and clears it, so the same losses are not told twice. The count belongs
// to the record and is not written to its file.
int TvConfig::TakeHighlightsDropped() {
    tvconfig* c = current_record();
    if (!c)
        return 0;
    int n = c->highlights_dropped;
    c->highlights_dropped = 0;
    return n;
}

// ---------------------------------------------------------------------------
// Popup positions

popup_data TvConfig::GetPopupData(const char* name) {
    // The name is first cut to NAME_SIZE, and the cut form is what gets compared, since stored
    // names have the same limit. If nothing is saved for it, the result carries the name with
    // position and size 0.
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
    // strcmp below reads up to a zero byte, so the name has to end inside its array. data is a
    // copy, and the caller's own is not changed.
    data.name[popup_data::NAME_SIZE - 1] = 0;
    for (popup_data_node* n = c->popup_list; n; n = n->next) {
        if (strcmp(n->data.name, data.name) == 0) {
            n->data = data;
            return;
        }
    }
    // A new entry goes to the front, whereas loading appends at the end. An entry that is already
    // known is replaced where it stands.
    c->popup_list = new popup_data_node{data, c->popup_list};
}

// ---------------------------------------------------------------------------
// Client identifier

void create_default_uuid() {
    static const char HEX[] = "0123456789abcdef";
    // From the system's random source, not the time-stirred generator: two
    // clients started in the same second must not get the same identifier.
    unsigned char bytes[28];
    // Each byte gives one digit from its low four bits: 0xA7 gives 7 and 0x3C gives c. As 256 is a
    // multiple of 16, no digit is favoured. The 28 digits after the four letters make 32
    // characters, and the terminator takes the last place.
    unpredictable_bytes(bytes, int(sizeof bytes));
    memcpy(global_uuid, "DFLT", 4);
    for (int i = 4; i < 32; i++)
        global_uuid[i] = HEX[bytes[i - 4] & 15];
    global_uuid[32] = 0;
}

namespace {

// Seconds between two saves caused by identifier tags, and when the last
// one was (0: none since the preferences were loaded).
const int UUID_SAVE_INTERVAL = 60;
int uuid_last_save = 0;

}  // namespace

void set_uuid(const char* text) {
    // Null or empty text brings a random identifier. This way out neither saves nor touches the
    // times below.
    if (!text || !*text) {
        create_default_uuid();
        return;
    }
    char before[sizeof global_uuid];
    // Kept to see whether the identifier changes. The comparison below is made after the copy, so
    // it looks at the text in the form in which it is stored.
    memcpy(before, global_uuid, sizeof before);
    safe_strcpy(global_uuid, text, sizeof global_uuid);
    int now = int(time(nullptr));
    // The creation time and the two vote times are set even when the tag repeats the identifier
    // already in use; only the save depends on a change.
    global_uuid_create_time = now;
    global_last_voting_reminder_time = now;
    global_last_voting_time = now;
    // A new identifier is saved at once, but at most once in a while: the
    // server may send the tag endlessly, and each save rewrites every
    // character's file. Otherwise the next regular save writes it.
    if (strcmp(before, global_uuid) != 0 &&
        (uuid_last_save == 0 || now - uuid_last_save >= UUID_SAVE_INTERVAL)) {
        // After a save at second 1000, a new identifier at 1030 waits for the regular save, while
        // one at 1060 is written at once. The time is noted before the save and whatever its
        // outcome, so failing saves are spaced out too.
        uuid_last_save = now;
        save_system_config();
    }
}

// ---------------------------------------------------------------------------
// Files: names and paths

namespace {

// Longest path the client opens; a longer one is never cut into another.
const int PATH_LIMIT = 4095;
const int FIRST_LINE_MAX = 10000;
const char* const XML_DECLARATION = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
const char* const TEMP_SUFFIX = ".tmp";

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
    // The length of path is compared with the sum of its parts. A path that did not go in whole is
    // refused, since a cut one could name another file.
    size_t wanted = strlen(global_config_directory_path) + strlen(file);
    return wanted <= size_t(PATH_LIMIT) && size_t(path.length()) == wanted;
}

// A name that may name a file in the directory: not empty, not "." or
// "..", without '/' or NUL, and not the system file's own name.
int character_file_path(const wxString& name, Buffer& path) {
    // The file name is the character name in Latin-1, one byte per character. A name that yields
    // no bytes in that encoding gets no file.
    wxScopedCharBuffer bytes = name.mb_str(wxConvISO8859_1);
    if (!bytes.data() || bytes.length() == 0 || name.empty())
        return 0;
    const char* text = bytes.data();
    size_t length = bytes.length();
    // A '/' would lead into another folder. A NUL would end the C string early, so that two
    // different names could meet in one file.
    if (memchr(text, 0, length) || memchr(text, '/', length))
        return 0;
    if (strcmp(text, ".") == 0 || strcmp(text, "..") == 0)
        return 0;
    Buffer file;
    file.append('/');
    file.append(text);
    file.append(settings::CHARACTER_FILE_SUFFIX);
    // Without this test a character with the matching name would have its record written over the
    // system file.
    if (strcmp(file.c_str(), settings::SYSTEM_CONFIG_FILE) == 0)
        return 0;
    // For a name of three letters the file part is 1 + 3 + 4 = 8 characters. Any other length
    // means that the name was not taken whole.
    if (size_t(file.length()) != 1 + length + strlen(settings::CHARACTER_FILE_SUFFIX))
        return 0;
    return config_path(path, file.c_str());
}

// ---------------------------------------------------------------------------
// Files: replacing a file safely

// Files are written under a temporary name and renamed over the old one,
// so a failed write (a full disk, say) leaves the old file intact. `error`
// keeps the system's reason of the first failure.
struct replacement_file {
    Buffer path;
    Buffer temp;
    FILE* file = nullptr;
    int error = 0;

    // Returns 1 with file open for writing, and commit() has to follow. On 0 nothing is open and
    // error holds the reason; the target itself has not been touched in either case.
    int open(const char* target) {
        path.clear();
        path.append(target);
        temp.clear();
        temp.append(target);
        temp.append(TEMP_SUFFIX);
        // Set in advance for the length test, which leaves no errno of its own.
        error = ENAMETOOLONG;
        if (size_t(temp.length()) != strlen(target) + strlen(TEMP_SUFFIX))
            return 0;
        // O_TRUNC discards what an interrupted save left under the temporary name. O_NOFOLLOW
        // makes the open fail if that name is a symbolic link, so the text does not land in the
        // file it points to. With mode 0600 a new file is open to its owner alone.
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
        error = errno;
        if (fd < 0)
            return 0;
        file = fdopen(fd, "wb");
        if (!file) {
            // Saved before close and unlink, either of which may change errno.
            error = errno;
            ::close(fd);
            unlink(temp.c_str());
            return 0;
        }
        error = 0;
        return 1;
    }

    // Needs a successful open() and ends the use of file, on failure too. The text goes from the
    // stream to the disk before the rename, so that after a crash the final name does not stand
    // for a file whose content was never stored. If a step fails the temporary file is removed and
    // the target keeps its old content.
    int commit() {
        errno = EIO;  // a stream error that set no errno of its own
        int ok = !ferror(file) && fflush(file) == 0 && fsync(fileno(file)) == 0;
        if (!ok)
            error = errno;
        // The stream is closed whatever happened before. A failing close counts only if all was
        // well until then, so error keeps the first reason.
        if (fclose(file) != 0 && ok) {
            ok = 0;
            error = errno;
        }
        file = nullptr;
        if (ok && rename(temp.c_str(), path.c_str()) == 0)
            return 1;
        // ok is still set here only when the rename was the step that failed.
        if (ok)
            error = errno;
        unlink(temp.c_str());
        return 0;
    }
};

// The player hears of the first failure after a good save, not of every
// retry of the save timer.
int save_failing = 0;

// Returns ok unchanged. For the results 0, 0, 1, 0 the first and the last are reported: the first
// failure sets the flag, the second finds it set, and the success clears it.
int save_outcome(const replacement_file& file, int ok) {
    if (!ok && !save_failing)
        active_screen()->report_save_failure(file.path.c_str(), strerror(file.error));
    save_failing = !ok;
    return ok;
}

// ---------------------------------------------------------------------------
// Files: the fields of a character record

// Older keys, still read: a value sets the field to on_value when it is not
// 0, else to off_value (-1: the field keeps its value).
const struct {
    const char* key;
    int tvconfig::*number;
    // With -1 a bright_color_display of 0 leaves font_colors_setting alone, whereas a
    // use_new_layout of 0 sets current_layout to 0. If a file holds several elements for one
    // field, the last one that sets it counts.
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

// A font_size of 200 lies outside 2 to 150 and becomes the fallback 10. A current_layout of 5 is
// clamped to 2. A switch of 3 becomes 1 and one of 2 becomes 0, since only the lowest bit counts.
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

// x and y are judged as a pair, and so are width and height: a position of 200000, 50 becomes 0, 0
// and not 0, 50. Negative positions within the limit are kept, negative sizes are not.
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
    // numbers and number_keys belong together by index, so both need the same order and the loop
    // below the same count. A number missing from the file stays 0 from the initialisation above.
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
        // An unknown element has to be passed over with its content, or the next read_tag would
        // start inside it.
        if (!known)
            reader->skip_data();
    }
    // Checked before it is stored, so a list filled from a file holds only geometry within the
    // limits.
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

// One highlight element; a rule the list cannot keep counts as dropped.
void read_highlight(voro_xml_reader* reader, tvconfig* record) {
    // The rule starts with its own defaults and each element replaces one part of it, so the
    // elements may come in any order or be missing.
    voro_highlight_rule rule;
    char tag[100];
    char text[voro_highlight_rule::TEXT_MAX + 1];
    while (reader->read_tag(tag, sizeof tag)) {
        uint32_t rgb;
        int number = 0;
        if (wordcmp(tag, "text")) {
            reader->read_data(text, sizeof text);
            rule.text = text;
        } else if (wordcmp(tag, "sound")) {
            reader->read_data(text, sizeof text);
            rule.sound = text;
        } else if (wordcmp(tag, "foreground") || wordcmp(tag, "background")) {
            int fg = wordcmp(tag, "foreground");
            reader->read_data(text, sizeof text);
            // A colour that cannot be parsed leaves the rule's default. has_background is set
            // together with a background that was understood, not by the mere presence of the
            // element.
            if (voro_highlights::parse_colour(text, &rgb)) {
                (fg ? rule.foreground : rule.background) = rgb;
                if (!fg)
                    rule.has_background = 1;
            }
        } else if (wordcmp(tag, "whole_words")) {
            reader->read_data(&number);
            rule.whole_words = number != 0;
        } else if (wordcmp(tag, "whole_line")) {
            reader->read_data(&number);
            rule.whole_line = number != 0;
        } else if (wordcmp(tag, "notify")) {
            reader->read_data(&number);
            rule.notify = number != 0;
        } else {
            reader->skip_data();
        }
    }
    // The tests run from left to right, so add() is reached only with room in the list and no rule
    // of the same text. The first rule of a text wins; later ones add to the count that
    // TakeHighlightsDropped hands out.
    if (record->highlights.count() >= voro_highlights::RULES_MAX ||
        record->highlights.find(rule.text) >= 0 || record->highlights.add(rule) < 0)
        record->highlights_dropped++;
}

void read_highlight_list(voro_xml_reader* reader, tvconfig* record) {
    char tag[100];
    while (reader->read_tag(tag, sizeof tag)) {
        if (wordcmp(tag, "highlight"))
            read_highlight(reader, record);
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
    // Tries the current keys, then the old ones, then the two lists. On 0 nothing after the tag
    // has been read, and the caller has to skip the element. Numbers are stored as read;
    // load_xml_single_system_config bounds them when the record is complete.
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
        // The number goes into a local first, because it selects on_value or off_value and is not
        // stored itself. If no number can be read the field keeps its value.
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
    if (wordcmp(tag, "highlight_list")) {
        read_highlight_list(reader, record);
        return 1;
    }
    return 0;
}

// Reads the top-level single_config elements of an open file.
void read_records(FILE* f) {
    // A character file begins directly with its single_config element. It has no declaration line
    // like the system file, so no line is taken off before the reader starts.
    voro_xml_reader reader(f);
    char tag[100];
    while (reader.read_tag(tag, sizeof tag)) {
        if (wordcmp(tag, "single_config"))
            TvConfig::Instance()->load_xml_single_system_config(&reader);
        else
            reader.skip_data();
    }
}

// A result of 1 says only that the file could be opened. Its records went into the list under the
// names they carry, so the caller still has to look up the one it wanted.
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
    // Kept even when the value is refused: a server_port of 99999 leaves connect_port alone and
    // still goes back into the file as it was.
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
    // size counts the terminator, so 255 characters fit into 256 bytes. A longer text is refused
    // and not cut, because a cut host name would be a different host.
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
        // Plain range tests give the same answer in each locale.
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                  c == '-' || c == ':';
        if (!ok)
            return 0;
    }
    return 1;
}

// At most five digits keep value at or below 99999, so it cannot overflow. Leading zeros are
// accepted, and "00080" gives 80. port is written only on success, so a refused text leaves the
// caller's number in effect.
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
    // The global set below points into this static row, so the checked host has to be copied out
    // of the local array. A text that was refused above leaves the previous host in effect.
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
        // Marks the element for write_server_settings even if its value turns out to be unusable.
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
    // The globals may point into the rows just cleared, so they go back to the defaults in the
    // same step; otherwise they would be left with an empty host.
    connect_address = settings::DEFAULT_GAME_HOST;
    connect_port = settings::DEFAULT_GAME_PORT;
    web_host = settings::DEFAULT_WEB_HOST;
    info_host = settings::DEFAULT_INFO_HOST;
}

// ---------------------------------------------------------------------------
// Files: the vote menu entries of the system file

// The entry and whether the key names its URL; 0 for another key.
int vote_menu_key(const char* tag, int* entry, int* is_url) {
    // Builds the same key names that save_xml_system_config writes and compares them one by one,
    // so a number beyond the table matches nothing. "vote_menu0_url" gives entry 0 and is_url 1.
    // Both outputs are set only when the result is 1.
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

}  // namespace

// ---------------------------------------------------------------------------
// Loading

void sanity_check_system_config(tvconfig* config) {
    if (!config)
        return;
    for (const field_row& row : FIELDS) {
        // Text rows have no number and pass unchanged, whatever their length.
        if (row.number)
            config->*row.number = bounded(row, config->*row.number);
    }
}

// The record starts with the constructor's defaults, and settings missing from the file keep them.
// It is bounded as a whole before add() copies it into the list, where it replaces the content of
// a record with the same name.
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
            // The copy limits the identifier to the 32 characters that global_uuid can hold.
            safe_strcpy(global_uuid, text, sizeof global_uuid);
        } else if (wordcmp(tag, "uuid_create_time")) {
            reader->read_data(&global_uuid_create_time);
        } else if (wordcmp(tag, "curr_config")) {
            char text[1000];
            reader->read_data(text, sizeof text);
            // This replaces "NO_NAME" and so tells load_system_config_file that the file named a
            // character.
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
            // Name and URL are elements of their own and meet in the same entry by their number,
            // in whichever order they come.
            voting_url& v = voting_urls[entry];
            replace_string(is_url ? &v.url : &v.name, text.c_str());
        } else if (wordcmp(tag, "single_config")) {
            // Records may also stand inside the system file, although saving puts them into
            // character files. Here they enter the list like others, so the next save gives them a
            // file of their own if their name allows one.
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
    // The first line is the declaration that save_system_config writes. It is taken off before the
    // reader starts, so the first tag read is system_config_list.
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
    // Takes the record's own name, so that get(loaded_config_name) finds the record straight
    // after.
    loaded_config_name = record.name;
    TvConfig::add(&record);
}

}  // namespace

void TvConfig::load_system_config_file() {
    // The servers are the ones the loaded file names, or the defaults.
    reset_server_settings();
    uuid_last_save = 0;
    // Without a folder nothing is read and current stays as it was; on a first start that means
    // null, and the getters answer without a record.
    if (!global_config_directory_path)
        return;
    read_system_file(this);
    // Done only when the file gave none, so an identifier that was saved stays the same from start
    // to start.
    if (!global_uuid[0])
        create_default_uuid();
    if (loaded_config_name == "NO_NAME")
        add_default_record();
    // The character played last is sought in the list, then in a file of its own. Failing both,
    // the first record of the list is taken, and with an empty list a default one is added.
    current = get(loaded_config_name);
    if (!current && read_character_file(loaded_config_name))
        current = get(loaded_config_name);
    if (!current) {
        if (config_list) {
            current = config_list->config;
            // The name has to follow the record that was really chosen, since it is saved as
            // curr_config.
            loaded_config_name = current->name;
        } else {
            add_default_record();
            current = get(loaded_config_name);
        }
    }
    // Needs current to be chosen. Only the fonts are applied here; menus and panels wait for the
    // refresh methods.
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
    // Both lengths are checked, so neither a shortened path nor one beyond PATH_LIMIT is used.
    if (size_t(path.length()) != strlen(home) + strlen(settings::CONFIG_DIRECTORY) ||
        path.length() > PATH_LIMIT)
        return nullptr;
    // Each level below HOME in turn; existing ones just fail.
    Buffer level;
    level.append(home);
    // level grows by one character at a time and is created at each '/' after the first. At the
    // first one level is still HOME itself, which is not created; at the second it is HOME +
    // "/.config". The last level has no '/' behind it and is made after the loop.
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
    // Worked out once and then kept, so a later load uses the same folder. If HOME was not usable
    // the pointer is still null and the next call tries again.
    if (!global_config_directory_path)
        global_config_directory_path = make_config_directory();
    TvConfig::Instance()->load_system_config_file();
}

// ---------------------------------------------------------------------------
// Saving

void tvconfig::save_xml_single_system_config(voro_xml_writer* writer) {
    writer->start_tag("single_config", 1);
    for (const field_row& row : FIELDS) {
        // notifications_enable has the fallback 1 and is written only when it is 0, because a file
        // without the element loads as 1. log_sessions is the reverse and is written only when it
        // is not 0.
        if (row.when_set && (row.text ? (this->*row.text).empty() : this->*row.number == row.fallback))
            continue;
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
    save_highlights(writer);
    writer->end_tag(1);
}

namespace {

std::string colour_text(uint32_t rgb) {
    char text[8];
    // '#', six digits and the terminator fill the 8 bytes exactly. The mask keeps higher bits from
    // adding digits: 0x1FF gives "#0001ff".
    snprintf(text, sizeof text, "#%06x", unsigned(rgb & 0xFFFFFF));
    return text;
}

}  // namespace

void tvconfig::save_highlights(voro_xml_writer* writer) {
    // Without rules the whole element is left out, and loading such a file gives an empty list
    // again.
    if (highlights.empty())
        return;
    writer->start_tag("highlight_list", 1);
    for (int i = 0; i < highlights.count(); i++) {
        const voro_highlight_rule& r = highlights.rule(i);
        writer->start_tag("highlight", 1);
        writer->write_single_field("text", from_file_text(r.text.c_str()));
        writer->write_single_field("foreground", from_file_text(colour_text(r.foreground).c_str()));
        // A missing element is how the file says "no background", since read_highlight sets
        // has_background only when it reads a colour there. Black needs no special meaning this
        // way.
        if (r.has_background)
            writer->write_single_field("background", from_file_text(colour_text(r.background).c_str()));
        writer->write_single_field("whole_words", r.whole_words);
        writer->write_single_field("whole_line", r.whole_line);
        writer->write_single_field("notify", r.notify);
        if (!r.sound.empty())
            writer->write_single_field("sound", from_file_text(r.sound.c_str()));
        writer->end_tag(1);
    }
    writer->end_tag(1);
}

void TvConfig::save_xml_system_config(voro_xml_writer* writer) {
    writer->write_single_field("uuid", from_file_text(global_uuid));
    writer->write_single_field("uuid_create_time", global_uuid_create_time);
    // An empty name is left out, so the next start still finds "NO_NAME" and makes a default
    // record.
    if (!loaded_config_name.empty())
        writer->write_single_field("curr_config", loaded_config_name);
    writer->write_single_field("system_audio_enable", system_audio_enable);
    writer->write_single_field("last_voting_time", global_last_voting_time);
    writer->write_single_field("last_voting_reminder_time", global_last_voting_reminder_time);
    writer->write_single_field("voting_reminders", global_voting_reminder_enable);
    char key[32];
    for (int i = 0; i < VOTING_URL_COUNT; i++) {
        const voting_url& v = voting_urls[i];
        // An entry without a name is left out together with its URL. The others keep their number,
        // so a gap in the table is still a gap after loading.
        if (!v.name)
            continue;
        snprintf(key, sizeof key, "vote_menu%d_name", i);
        writer->write_single_field(key, from_file_text(v.name));
        snprintf(key, sizeof key, "vote_menu%d_url", i);
        writer->write_single_field(key, from_file_text(v.url ? v.url : ""));
    }
    // Writes only the servers that the loaded file named. The defaults do not get into the file,
    // and a changed default therefore takes effect for players who never set one.
    write_server_settings(writer);
}

namespace {

// One character's file; a file that cannot be written keeps its old
// content. `failed` receives the first failure.
int save_character_file(tvconfig* record, replacement_file& failed) {
    Buffer path;
    // A name that cannot name a file, such as the empty one of a fresh installation, counts as
    // saved: there is nothing to write and no failure to report.
    if (!character_file_path(record->name, path))
        return 1;
    replacement_file out;
    int ok = out.open(path.c_str());
    if (ok) {
        voro_xml_writer writer(out.file);
        record->save_xml_single_system_config(&writer);
        ok = out.commit();
    }
    // failed is not opened as a file; it just carries a path and a reason to save_outcome. Its
    // error is 0 until the first failure, and later failures leave it alone.
    if (!ok && !failed.error) {
        failed.path.append(out.path.c_str());
        failed.error = out.error;
    }
    return ok;
}

}  // namespace

// A character file that cannot be written does not keep the other
// characters' files or the system file from being saved.
int save_system_config() {
    Buffer path;
    // Without a folder there is nowhere to save. The result is success, and no failure is
    // reported.
    if (!config_path(path, settings::SYSTEM_CONFIG_FILE))
        return 1;
    replacement_file out;
    // If the system file's temporary file cannot be opened the save ends here, before any
    // character file is written.
    if (!out.open(path.c_str()))
        return save_outcome(out, 0);
    fputs(XML_DECLARATION, out.file);
    fputs("\n\n", out.file);
    voro_xml_writer writer(out.file);
    writer.start_tag("system_config_list", 1);
    TvConfig* self = TvConfig::Instance();
    self->save_xml_system_config(&writer);
    replacement_file failed;
    // Stays 1 only if each character file was saved. The call stands on the right of &=, so it
    // runs for each record, where && would stop after the first failure.
    int characters_ok = 1;
    for (tvconfig_node* n = self->config_list; n; n = n->next)
        characters_ok &= save_character_file(n->config, failed);
    writer.end_tag(1);
    writer.print_blank_line();
    // The system file takes its final name after the character files, so the character that
    // curr_config names has had its file written first, unless that write failed.
    int system_ok = out.commit();
    if (!system_ok && !failed.error) {
        failed.path.append(out.path.c_str());
        failed.error = out.error;
    }
    return save_outcome(failed, characters_ok && system_ok);
}
