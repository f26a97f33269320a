#include "tvconfig.h"

#include <cstring>

#include "main.h"
#include "settings.h"
#include "voro_font.h"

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
    popup_data_node* list = popup_list;
    popup_list = nullptr;
    name = other.name;
    font = other.font;
    font_size = other.font_size;
    button_font = other.button_font;
    button_font_size = other.button_font_size;
    keypad_walking = other.keypad_walking;
    url_hotlinking = other.url_hotlinking;
    compact_mode = other.compact_mode;
    cmd_pushthrough = other.cmd_pushthrough;
    local_echo = other.local_echo;
    cmd_separator = other.cmd_separator;
    button_tooltips = other.button_tooltips;
    direction_button_enable = other.direction_button_enable;
    hint_button_enable = other.hint_button_enable;
    fkey_button_display = other.fkey_button_display;
    status_bar = other.status_bar;
    sky_bar = other.sky_bar;
    exp_display = other.exp_display;
    hp_display = other.hp_display;
    hpbar_enable = other.hpbar_enable;
    enemy_hp_display = other.enemy_hp_display;
    enemy_hpbar_enable = other.enemy_hpbar_enable;
    popup_display = other.popup_display;
    mw_scrollbar_enable = other.mw_scrollbar_enable;
    locking_scrollback_enable = other.locking_scrollback_enable;
    group_status_display = other.group_status_display;
    current_layout = other.current_layout;
    current_theme = other.current_theme;
    current_background_theme = other.current_background_theme;
    font_colors_setting = other.font_colors_setting;
    theme_bg_setting = other.theme_bg_setting;
    automap_docked = other.automap_docked;
    automap_display = other.automap_display;
    automap_size = other.automap_size;
    input_height = other.input_height;
    channel_window_enable = other.channel_window_enable;
    channel_window_height = other.channel_window_height;
    channel_window_dupe = other.channel_window_dupe;
    colorflash_enable = other.colorflash_enable;
    for (const popup_data_node* n = other.popup_list; n; n = n->next)
        append_popup(n->data);
    while (list) {
        popup_data_node* next = list->next;
        delete list;
        list = next;
    }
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

// ---------------------------------------------------------------------------
// Getters

namespace {

tvconfig* current_record() { return TvConfig::Instance()->current; }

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
// Setters

namespace {

// FIXME: check marks, layout and the config-changed flag follow.
void set_number(int tvconfig::*field, int value) {
    tvconfig* c = current_record();
    if (c)
        c->*field = value;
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

void TvConfig::SetSystemAudio(int v) { Instance()->system_audio_enable = v; }
