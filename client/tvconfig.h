// The preferences: one tvconfig record per character, the TvConfig singleton
// that keeps them and picks the current one, and the configuration files.
#ifndef TOVIC_TVCONFIG_H
#define TOVIC_TVCONFIG_H

#include <wx/hashmap.h>
#include <wx/string.h>

#include <unordered_map>

#include "voro_highlights.h"

class voro_font;
class voro_xml_reader;
class voro_xml_writer;

// Saved geometry of one popup window.
struct popup_data {
    static const int NAME_SIZE = 100;

    char name[NAME_SIZE];
    int x, y;
    // Size in characters asked for by the server; never saved.
    int text_width, text_height;
    // Size in pixels; 0 while none was saved.
    int width, height;
};

struct popup_data_node {
    popup_data data;
    popup_data_node* next;
};

// One character's settings. The field names are the keys of its file; the
// field table in tvconfig.cpp lists every setting for copying, loading,
// bounding and saving.
class tvconfig {
public:
    tvconfig();
    ~tvconfig();
    tvconfig(const tvconfig&) = delete;
    // Copies every setting, the name and the popup list.
    tvconfig& operator=(const tvconfig& other);

    void set_font(voro_font* f);
    void set_button_font(voro_font* f);
    void free_popup_list();
    // Appends a copy of the entry at the end of the popup list.
    void append_popup(const popup_data& data);
    void save_xml_single_system_config(voro_xml_writer* writer);
    void save_highlights(voro_xml_writer* writer);

    wxString name;
    wxString font;
    int font_size;
    wxString button_font;
    int button_font_size;
    int keypad_walking;
    int url_hotlinking;
    int compact_mode;
    int cmd_pushthrough;
    int local_echo;
    int cmd_separator;
    int button_tooltips;
    int direction_button_enable;
    int hint_button_enable;
    int fkey_button_display;
    int status_bar;
    int sky_bar;
    int exp_display;
    int hp_display;
    int hpbar_enable;
    int enemy_hp_display;
    int enemy_hpbar_enable;
    int popup_display;
    int mw_scrollbar_enable;
    int locking_scrollback_enable;
    int group_status_display;
    int current_layout;
    int current_theme;
    int current_background_theme;
    int font_colors_setting;
    int theme_bg_setting;
    int automap_docked;
    int automap_display;
    int automap_size;
    int input_height;
    int channel_window_enable;
    int channel_window_height;
    int channel_window_dupe;
    int colorflash_enable;
    int log_sessions;
    int notifications_enable;
    // Channel names, separated by commas, whose text raises a notification.
    wxString notify_channels;
    voro_highlights highlights;
    // Rules the file held that the list could not keep (over its cap,
    // empty or repeated texts); told once, when the record comes into use.
    int highlights_dropped;
    popup_data_node* popup_list;
};

// Bounds the values of a record read from a file.
void sanity_check_system_config(tvconfig* config);

struct tvconfig_node {
    tvconfig* config;
    tvconfig_node* next;
};

class TvConfig {
public:
    // Records kept in one run at most: each login name from the server
    // makes one, and each is written to a file of its own at every save.
    static constexpr int RECORDS_MAX = 256;
    // Characters kept of the list of channels that notify.
    static constexpr int NOTIFY_CHANNELS_MAX = 1000;

    static TvConfig* Instance();

    tvconfig_node* config_list;
    tvconfig* current;
    int system_audio_enable;
    // The first record of each name in config_list, so a login finds its
    // record without walking the list; and the list's end, for appending.
    std::unordered_map<wxString, tvconfig*, wxStringHash, wxStringEqual> config_index;
    tvconfig_node** config_tail;
    int config_count;

    // Rebuilds the index, the end and the count from config_list, after
    // the list or a record's name was changed directly.
    void reindex();

    // --- records ---
    static tvconfig* get(const wxString& name);
    static void add(tvconfig* config);
    static void UseConfig(const wxString& name);
    static void UseDefaultPrefs();
    static void RefreshPrefs();
    static void RefreshThemes();
    // 1 when one of the three fonts changed (and was rebuilt).
    static int apply_font();

    // --- strings and fonts ("junk" without a current record) ---
    static wxString GetName();
    static void SetName(const wxString& name);
    static wxString GetFontName();
    static int GetFontSize();
    static void SetFont(voro_font* f);
    static wxString GetButtonFontName();
    static int GetButtonFontSize();
    static void SetButtonFont(voro_font* f);

    // --- switches and numbers (0 without a current record) ---
    static int GetKeypadWalking();
    static void SetKeypadWalking(int value);
    static int GetUrlHotlinking();
    static void SetUrlHotlinking(int value);
    static int GetCompactMode();
    static void SetCompactMode(int value);
    static int GetCommandPushthrough();
    static void SetCommandPushthrough(int value);
    static int GetLocalEcho();
    static void SetLocalEcho(int value);
    static int GetCommandSeparator();
    static void SetCommandSeparator(int value);
    static int GetButtonTooltips();
    static void SetButtonTooltips(int value);
    static int GetDirectionButton();
    static void SetDirectionButton(int value);
    static int GetHintButton();
    static void SetHintButton(int value);
    static int GetFkeyButton();
    static void SetFkeyButton(int value);
    static int GetStatusBar();
    static void SetStatusBar(int value);
    static int GetSkyBar();
    static void SetSkyBar(int value);
    static int GetExpDisplay();
    static void SetExpDisplay(int value);
    static int GetHpbarEnable();
    static void SetHpbarEnable(int value);
    static int GetEnemyHpbarEnable();
    static void SetEnemyHpbarEnable(int value);
    static int GetPopupDisplay();
    static void SetPopupDisplay(int value);
    static int GetMwScrollbar();
    static void SetMwScrollbar(int value);
    static int GetLockingScrollback();
    static void SetLockingScrollback(int value);
    // 0 off, 1 vertical, 2 horizontal.
    static int GetGroupStatus();
    static void SetGroupStatus(int value);
    // 0 embedded, 1 left top, 2 left bottom.
    static int GetLayout();
    static void SetLayout(int value);
    // Colour codes: 2 red, 40 brown, 0 yellow, 50 ygreen, 60 green,
    // 70 cyan, 1 blue, 80 purple, 90 grey.
    static int GetButtonTheme();
    static void SetButtonTheme(int value);
    static int GetBackgroundColor();
    static void SetBackgroundColor(int value);
    // 0 default, 1 bright, 2 ZMud, 3 GMud.
    static int GetFontColors();
    static void SetFontColors(int value);
    // 0 none, 1 solid, 2 maze 1, 3 maze 2, 4 bubbles.
    static int GetBackgroundStyle();
    static void SetBackgroundStyle(int value);
    static int GetAutomapDocked();
    static void SetAutomapDocked(int value);
    static int GetAutomapEnable();
    static void SetAutomapEnable(int value);
    static int GetAutomapSize();
    static void SetAutomapSize(int value);
    static int GetInputHeight();
    static void SetInputHeight(int value);
    static int GetChannelWindow();
    static void SetChannelWindow(int value);
    static int GetChannelHeight();
    static void SetChannelHeight(int value);
    static int GetChannelDupe();
    static void SetChannelDupe(int value);
    static int GetColorFlash();
    static void SetColorFlash(int value);
    // The main output is written to a file of the day while logged in.
    static int GetLogSessions();
    static void SetLogSessions(int value);

    // Machine-wide sound switch, not per character.
    static int GetSystemAudio();
    static void SetSystemAudio(int value);

    // Desktop notifications for highlights and picked channels.
    static int GetNotifications();
    static void SetNotifications(int value);
    static wxString GetNotifyChannels();
    static void SetNotifyChannels(const wxString& names);
    // Whether text of this channel raises a notification.
    static int NotifiesChannel(const wxString& channel);
    // The current record's rules; null without a record.
    static const voro_highlights* GetHighlights();
    static void SetHighlights(const voro_highlights& rules);
    // The count of dropped rules of the current record, which is then 0.
    static int TakeHighlightsDropped();

    // --- popup positions of the current record ---
    static popup_data GetPopupData(const char* name);
    static void SavePopupData(popup_data data);

    // --- files ---
    void load_system_config_file();
    void load_xml_system_config(voro_xml_reader* reader);
    void load_xml_single_system_config(voro_xml_reader* reader);
    void save_xml_system_config(voro_xml_writer* writer);

private:
    TvConfig();
    static TvConfig* instance;
};

// --- globals of the preferences ---
extern wxString loaded_config_name;
extern char global_uuid[33];
extern int global_uuid_create_time;
// Heap copy of $HOME + the configuration folder; null when HOME is unset.
extern const char* global_config_directory_path;

// Host (and optional ":port") of the web site and the information server,
// as read from the system file or the defaults of settings.h.
extern const char* web_host;
extern const char* info_host;

// --- voting data kept in the system file ---
const int VOTING_URL_COUNT = 8;
struct voting_url {
    const char* name;  // heap string or null
    const char* url;   // heap string or null
};
extern voting_url voting_urls[VOTING_URL_COUNT];
extern int global_voting_reminder_enable;
extern int global_last_voting_time;
extern int global_last_voting_reminder_time;

void create_default_uuid();
void set_uuid(const char* text);
void load_system_config();
// 1 when every file was written; a file that could not be written keeps
// its old content, and the failure is reported to the player.
int save_system_config();

// What the preferences do to the screen. The base shows nothing (there is
// no window); the main window installs its own.
class tvconfig_screen {
public:
    virtual ~tvconfig_screen() {}
    // A check or radio item, by its menu id.
    virtual void set_menu_check(int id, int checked);
    // resize() and a full repaint.
    virtual void layout();
    virtual void repaint();
    virtual void reset_scrollbars();
    virtual void global_font_resync();
    virtual void button_font_resync();
    virtual void show_channel_window(int shown);
    virtual void hide_group_display();
    virtual void update_status_panels();
    virtual void menu_view_change_layout_helper();
    virtual void global_change_theme(int redraw);
    // 1 when the audio output runs (also while there is no window to ask).
    virtual int start_audio();
    virtual void stop_audio();
    virtual void apply_automap_size(int size);
    virtual void enable_menu_items();
    virtual void enable_automap();
    // The main window's config_changed flag.
    virtual void mark_config_changed();
    // The session log switch changed: the log starts or stops to match.
    virtual void session_log_switched();
    // Tells the player that saving failed (the first failure after a
    // good save), with the file and the system's reason.
    virtual void report_save_failure(const char* path, const char* reason);
};

// Replaces the screen the preferences act on; null restores the main
// window's.
void tvconfig_set_screen(tvconfig_screen* screen);
// The main window installs its screen when it is built; null when it goes.
// Without one the preferences act on a screen that shows nothing.
void tvconfig_install_screen(tvconfig_screen* screen);

#endif
