// The application object and the main window: start-up, the 20 ms poll
// loop, the server stream decoder, the tag dispatcher, the client's own
// commands and the layout of the panels.
#ifndef TOVIC_MAIN_H
#define TOVIC_MAIN_H

#include <wx/wx.h>
#include <wx/stopwatch.h>
#include <wx/process.h>
#include <wx/timer.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "screen.h"
#include "socket.h"
#include "util.h"
#include "voro_decoder.h"
#include "voro_font.h"
#include "voro_frame.h"
#include "voro_session_log.h"

class voro_font;
class voro_bitmap;
class voro_ansi_display;
struct voro_highlight_rule;
class voro_main_window;
class voro_input_window;
class voro_group_display;
class voro_status_display;
class voro_status_bar;
class voro_popup_manager;
class voro_popup_button;
class voro_automap_display;
class voro_automap_frame;
class voro_fkey_manager;
class voro_direction_buttons;
class voro_hint_buttons;
class voro_channel_window;
class voro_find_bar;
class quit_dialog;
class disconnect_dialog;
class voro_mw;
class voro_mw_ports;

// The server's tag names, in the order they are tested.
enum voro_tag_kind {
    TAG_IGNORED,
    TAG_LOGIN,
    TAG_MAP,
    TAG_WALKFAIL,
    TAG_DIRS,
    TAG_AREANAME,
    TAG_COMBAT,
    TAG_NCOMBAT,
    TAG_UUID,
    TAG_ENEMYHP,
    TAG_GROUP,
    TAG_XPP,
    TAG_EVENT,
    TAG_HP,
    TAG_SOUND,
    TAG_BCLEAR,
    TAG_WINDOW_CREATE,
    TAG_APPEND,
    TAG_UNAPPEND,
    TAG_CHDIV,
    TAG_CHUDIV,
    TAG_DIVERT,
    TAG_UNDIVERT,
    TAG_CONFIG,
    TAG_SKYSTATE,
    TAG_ICONS,
    TAG_VOTEMENU,
    TAG_HINT_BUTTON,
    TAG_FKEY_BUTTON,
};

// One complete tag as the dispatcher hands it on: the payload is never null.
struct voro_tag {
    const char* name;
    const char* data;
    int length;
};

struct voro_tag_entry {
    const char* name;
    voro_tag_kind kind;
    void (*receive)(voro_mw& window, const voro_tag& tag);
};

// Finds the tag by its name (case-sensitive; "votemenu" by prefix; 'b' and
// "bf" followed by a positive number are button definitions, whose number
// goes to *button when given). Null for a name that is no tag.
const voro_tag_entry* find_tag(const char* name, int* button);
voro_tag_kind classify_tag(const char* name, int* button);

// The 10-bit exit mask of a "dirs" payload word (two letters, five bits
// each); -1 when the word is too short to carry one.
int decode_exit_mask(const char* word);

// The "tvlstatus" settings report built from the current preferences.
void build_settings_report(Buffer& line);

// What the window layout needs to know: the client size, the preferences
// and the size queries of the panels that exist (a flag is 1 for a panel
// that exists and is switched on).
struct layout_input {
    int width = 1, height = 1;
    int layout = 0;
    int logged_in = 0;
    int direction_buttons = 0, hint_buttons = 0;
    int column_width = 97, direction_height = 130;
    int automap_docked = 0;  // docked and shown
    int automap_width = 0, automap_height = 0;
    int group = 0, group_height = 1;
    int fkey_bar = 0, fkey_width = 0;
    int popup_bar = 0;
    int status_bar = 0;
    int status_display = 0;
    int hp_bar = 0, exp_bar = 0, enemy_bar = 0;
    int channel_window = 0, channel_height = 25;
    int input_height = 48;
    int find_bar = 0, find_height = 30;  // the find bar is open
};

// A panel's place; width and height are at least 1.
struct layout_rect {
    int x = 0, y = 0, width = 1, height = 1;
};

struct layout_result {
    layout_rect direction, hint, automap, group, fkey, popup, status_bar, input, status_display,
        channel, main, find;
    int left_margin = 0;
    int status_display_height = 0;  // 0: the strip takes no room
    int channel_shown = 0;
    int find_shown = 0;
};

// Places every panel for one client size, without touching a window.
void compute_layout(const layout_input& in, layout_result& out);

// Watches one run of the URL opener and reports a failure status. Each
// deletes itself when its opener ends; the toolkit keeps a pointer to it
// until then, so one still running is freed only at exit (release_all),
// when no event can reach it any more.
class url_opener_process : public wxProcess {
public:
    explicit url_opener_process(const char* url);
    ~url_opener_process() override;
    void OnTerminate(int pid, int status) override;

    // Openers still running.
    static int running_count();
    // At exit: frees the watchers of the openers still running; the openers
    // themselves go on (the browser stays open) and nobody waits for them.
    static void release_all();

private:
    wxString url;
    url_opener_process* next = nullptr;
    static url_opener_process* running;
};

class voro_app : public wxApp {
public:
    bool OnInit() override;
    int OnExit() override;
};

class voro_mw : public voro_frame, public voro_stream_sink {
public:
    voro_mw(const wxString& title, const wxPoint& pos, const wxSize& size);
    ~voro_mw() override;

    // --- state; the panels are child windows, destroyed with this one ---
    int config_changed = 0;
    // What the preferences and the panels reach this window through.
    std::unique_ptr<voro_mw_ports> ports;
    voro_decoder decoder;
    voro_main_window* main_display = nullptr;
    // Where server text goes now: the main display, or a popup display
    // during an append or divert.
    voro_ansi_display* output_display = nullptr;
    int saved_scroll_position = 0;
    voro_input_window* input_window = nullptr;
    // The 20 ms poll tick, on the toolkit's main loop. A toolkit timer asks
    // for an idle pass after every tick, which visits every window fifty
    // times a second; this one asks only after a tick that did something.
    class poll_tick_timer {
    public:
        explicit poll_tick_timer(voro_mw& owner) : window(owner) {}
        poll_tick_timer(const poll_tick_timer&) = delete;
        poll_tick_timer& operator=(const poll_tick_timer&) = delete;
        ~poll_tick_timer() { Stop(); }
        void Start(int milliseconds);
        void Start() { Start(interval); }
        void Stop();
        bool IsRunning() const { return source != 0; }

    private:
        static int fire(void* self);
        voro_mw& window;
        unsigned source = 0;
        int interval = 20;
    };
    poll_tick_timer poll_timer;
    wxTimer ping_timer;
    wxStopWatch ping_watch;
    wxTimer save_timer;
    voro_group_display* group_display = nullptr;
    voro_status_display* status_display = nullptr;
    voro_status_bar* status_bar = nullptr;
    voro_popup_manager* popup_manager = nullptr;
    voro_automap_display* automap_display = nullptr;
    voro_fkey_manager* fkey_manager = nullptr;
    voro_direction_buttons* direction_buttons = nullptr;
    voro_hint_buttons* hint_buttons = nullptr;
    voro_channel_window* channel_window = nullptr;
    voro_find_bar* find_bar = nullptr;
    Buffer delayed_text;
    int delayed_text_pending = 0;
    quit_dialog* quit_warning = nullptr;
    disconnect_dialog* disconnect_warning = nullptr;
    int logged_in = 0;
    int last_client_width = -1, last_client_height = -1;
    int login_time = 0;
    int last_command_time = 0;
    wxMenuBar* menu_bar = nullptr;
    // The cached window background, larger than the window (backgrounds.cpp).
    std::unique_ptr<voro_bitmap> background_canvas;
    int background_width = -1, background_height = -1;
    int logo_x = 0, logo_y = 0, logo_width = 0, logo_height = 0;
    int popup_menu_count = 0;
    int channel_diverted = 0;
    // The diverted channel is one the player asked to be told of, and what
    // it said so far.
    int channel_notifies = 0;
    wxString channel_name;
    std::string channel_text;
    std::map<std::string, std::chrono::steady_clock::time_point> last_notified;
    // Ticks in a row with a partial line waiting for its triggers.
    int force_trigger_counter = 0;
    // Ticks towards the next voting reminder check.
    int counter = 0;
    // Exit mask of the latest "dirs" tag (-1 before the first) and the
    // latest measured ping time in milliseconds (-1 before the first).
    int last_exit_mask = -1;
    int last_ping_ms = -1;
    // The first tick opens the connection.
    int started = 0;
    // The record of the main output while the session log switch is on;
    // the character it is for, known from the login on.
    voro_session_log session_log;
    wxString session_character;

    // --- timers, events, shutdown ---
    // One poll tick; 1 when it read, showed or changed anything.
    int OnTimer();
    void PingTimer(wxTimerEvent&);
    void send_ping();
    void SaveTimer(wxTimerEvent&);
    void OnClose(wxCloseEvent&);
    void OnFocusGot(wxFocusEvent&);
    void OnResize(wxSizeEvent&);
    void repaint_handler(wxPaintEvent&);
    void discard_erase_event_handler(wxEraseEvent&);
    void mouse_event_handler(wxMouseEvent&);
    int socket_handler();
    static void system_shutdown_handler();

    // --- socket ---
    int socket_connect(const char* port);
    void socket_disconnect(const char* message);

    // --- stream decoder (voro_stream_sink) ---
    void process_socket_data(const char* data, int length);
    void display_socket_data(const char* text, int length) override;
    void process_tagged_data(const char* name, const char* data, int length) override;
    void enable_local_echo() override;
    void disable_local_echo() override;
    void ring_bell() override;
    void clear_all_displays_changed_flag();
    void update_all_displays_changed_flag();

    // --- session log ---
    // Starts or stops the log to match the switch and the login.
    void update_session_log();
    // Writes what is left and closes the log.
    void stop_session_log();
    // The tick's share: waiting text written. 1 when it did anything.
    int tick_session_log(int quiet);
    void report_session_log_failure();
    // The logs folder, "" without a configuration folder; with the
    // character's folder once one is logged in.
    std::string session_logs_folder();
    std::string log_folder_to_open();
    void open_log_folder();

    // --- client text ---
    int delayed_write(const char* text);
    void display_write(const char* text);
    void display_set_default_colors();

    // --- forwarding helpers ---
    int scrolling_enabled();
    void enable_scrolling();
    void disable_scrolling();
    void scroll_up();
    void scroll_down();
    void scroll_up(int n);
    void scroll_down(int n);
    int has_mouse_selection();
    void clear_mouse_selection();
    int channel_window_scrolling_enabled();
    void set_channel_window_scrolling(int on);
    void clear_channel_window_selection();
    void repaint_status_bar();
    void history_display();
    void toggle_popup_window(int n);
    // The find bar: opened on the display the player is in, closed by the
    // bar itself.
    void open_find();
    void open_find(voro_ansi_display* display);

    // --- highlights and notifications (highlighting.cpp) ---
    void menu_highlights();
    // //highlight, //unhighlight and //highlights; 0 for any other line.
    int run_highlight_command(const char* line);
    void highlight_matched(voro_ansi_display* display, const voro_highlight_rule& rule,
                           const char* line, size_t length);
    // A desktop notification with the text and the task bar's attention,
    // only while the window is in the background and notifications are
    // on; at most one per key every NOTIFY_INTERVAL.
    void notify(const std::string& key, const wxString& title, const char* text, size_t length);
    int in_background();
    // Tells once how many rules the character file held that were dropped.
    void report_dropped_highlights();
    void note_channel_text(const char* text, int length);
    void end_channel_notification();
    static constexpr std::chrono::seconds NOTIFY_INTERVAL{10};
    // Tests: 1 or 0 says whether the window is in the background (-1: ask
    // the toolkit); a set notification_shown receives the notifications
    // instead of the desktop.
    int background_override = -1;
    std::function<void(const wxString& title, const wxString& message)> notification_shown;
    void find_closed();
    voro_ansi_display* find_target(wxWindow* focused);

    // --- tag dispatcher ---
    void tv_append(const char* name);
    void tv_unappend();
    void tv_divert(const char* name);
    void tv_undivert();
    void channel_divert(const char* name);
    void channel_undivert();
    // Empties the channel tabs; an open divert ends with them.
    void clear_channels();
    void display_hp(const char* data);
    void display_enemy_hp(const char* data);
    void display_xp_percentages(const char* data);
    void display_group(const char* data);
    void tag_login(const char* payload);
    void tag_dirs(const char* payload);
    void tag_event(const char* payload);
    void write_no_popup_message();
    voro_ansi_display* find_popup_display(const char* name);
    // Text stops going to a popup display that is about to go away.
    void forget_popup_output();
    void rebuild_vote_menu();

    // --- client commands ---
    void handle_async_control_command(const char* line, int echo);
    void echo_command(const char* line);
    int run_client_command(const char* line);
    void break_or_abort(const char* control);
    void report_browser_failure(const char* url);
    void menu_help_kb_shortcuts();
    void send_command_help();
    void handle_async_control_break();
    void handle_async_control_abort();
    void handle_async_tty_start();
    void handle_async_tty_stop();
    void send_config_update_to_server();
    void open_url(const char* url);
    int http_fork(const char* url);

    // --- layout ---
    void resize();
    layout_input gather_layout_input(int width, int height);
    void place_floating_automap();
    void full_repaint();
    void set_automap_dock_state();
    void set_group_display_dock_state();
    void enable_automap();
    void set_automap_display_enable(int on);
    void toggle_automap_display();
    void incr_input_window_size();
    void decr_input_window_size();
    void incr_chan_window_size();
    void decr_chan_window_size();
    void reset_scrollbars();
    void global_font_resync();
    void button_font_resync();
    void global_change_theme(int redraw);
    void menu_view_change_layout_helper();
    void redraw_background(int force);

    // --- window background (backgrounds.cpp): each painter fills a whole
    //     width x height canvas in the current background theme ---
    static void paint_black_background(voro_bitmap* canvas, int width, int height);
    static void paint_solid_background(voro_bitmap* canvas, int width, int height);
    static void paint_maze1_background(voro_bitmap* canvas, int width, int height);
    static void paint_maze2_background(voro_bitmap* canvas, int width, int height);
    static void paint_circles_background(voro_bitmap* canvas, int width, int height);

    // --- preference side effects on panels (each a no-op while its panel
    //     does not exist) ---
    void show_channel_window(int shown);
    void hide_group_display();
    // While logged in: status bar, sky bar and vital statistics display shown
    // or hidden by their preferences; the display's switches follow them.
    void update_status_panels();
    void apply_automap_size(int size);
    void incr_automap_size();
    void decr_automap_size();
    int start_audio();
    void stop_audio();

    // --- menus (menus.cpp) ---
    void create_menu_bar();
    void set_initial_menu_checks();
    void on_menu_command(wxCommandEvent& event);
    void menu_file_connect();
    void menu_file_disconnect();
    void menu_file_logfile_save(wxCommandEvent& event);
    void menu_file_clear_scrollback();
    void menu_theme_font_colors(int value);
    void send_ansi_palette_change_notify(const char* name);
    void menu_theme_change_font();
    void menu_theme_change_button_font();
    void menu_maps_docked();
    void menu_maps_size(int size);
    void menu_help_ingame(const char* command);
    void menu_help_web(int id);
    void menu_help_about();
    void menu_help_check_updates();
    void config_cmd_process(const char* text);
    void enable_menu_items();
    // Sets the check mark of the menu item with this label, if it exists.
    void set_menu_check(const char* label, int checked);
    void zoom_in();
    void zoom_out();

    // --- the "&Windows" menu of the popup windows (menus.cpp);
    //     each item toggles the popup it is named after ---
    void clear_popup_menu();
    void add_popup_menu_item(voro_popup_button* button);
    void check_popup_menu_item(const char* name, int on);
    void popup_menu_select(int id);
    void popup_menu_handler(wxCommandEvent& event);
    void popup_menu_reset(wxCommandEvent& event);
    void bind_popup_menu();

    // --- exit flow ---
    int verify_program_exit();
    void verify_disconnect();
    int try_voting_reminder();

private:
    void shutdown_now();
    // Positions and files, with the popups left open (the save timer).
    void save_all_settings();
    // At exit: the popups close first, keeping their positions.
    void save_settings_at_exit();
    int drain_socket();
    void run_tick_work();
    wxDECLARE_EVENT_TABLE();
};

// Globals of the main window; all touched by the GUI thread only.
extern voro_mw* main_window;
extern int mw_constructor_finished;
extern int global_shutdown_flag;
extern voro_automap_frame* global_automap_frame;
extern voro_automap_display* global_automap_display;
extern int delayed_url_available;
extern char delayed_url[1024];
// The program that opens a URL in the player's browser (found on PATH).
extern const char* url_opener;

#endif
