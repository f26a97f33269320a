/*
 * Starts the client, builds its main window and ties the server connection, the panels and the
 * player's commands together. A 20 ms poll tick drives much of the work: it reads the socket and
 * feeds the decoder, which hands back text and tags. Text goes to the display that output_display
 * and channel_diverted select; tags go through TAG_TABLE to their receivers. TvConfig holds the
 * preferences, from which compute_layout works out plain rectangles that resize applies to the
 * panels. Work that should not happen inside a tag is noted and done on a later tick.
 */
#include "main.h"

#include <glib.h>
#include <wx/display.h>
#include <wx/socket.h>
#include <wx/time.h>
#include <wx/utils.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "audio_driver_pa.h"
#include "desktop.h"
#include "dialogs.h"
#include "images.h"
#include "mw_ports.h"
#include "random.h"
#include "settings.h"
#include "socket.h"
#include "tvconfig.h"
#include "voro_ansi_display.h"
#include "voro_automap.h"
#include "voro_channel_window.h"
#include "voro_direction_buttons.h"
#include "voro_download.h"
#include "voro_embedded_window.h"
#include "voro_find_bar.h"
#include "voro_find_host.h"
#include "voro_fkey_manager.h"
#include "voro_font.h"
#include "voro_group_display.h"
#include "voro_hint_buttons.h"
#include "voro_lineedit.h"
#include "voro_main_window.h"
#include "voro_popup_manager.h"
#include "voro_sky_bar.h"
#include "voro_soundpack.h"
#include "voro_status_bar.h"
#include "voro_status_display.h"
#include "voro_theme.h"
#include "vote.h"

voro_mw* main_window = nullptr;
// Keeps the poll tick, size events and show_channel_window from acting on a half-built window; the
// destructor clears it again.
int mw_constructor_finished = 0;
// 0 while the program runs. A positive value counts poll ticks down to the shutdown, which takes
// place when it reaches 1; at 1 OnClose no longer asks the player.
int global_shutdown_flag = 0;
voro_automap_frame* global_automap_frame = nullptr;
voro_automap_display* global_automap_display = nullptr;
// open_url fills these and the next tick opens the address. A second request before that tick
// replaces the first.
int delayed_url_available = 0;
char delayed_url[1024] = {0};
const char* url_opener = settings::URL_OPENER;

// ---------------------------------------------------------------------------
// Tag names and payload helpers

namespace {

// A decimal number at the start of text, without overflow; 0 for none.
int leading_number(const char* text) {
    // The limit is tested after each digit, so the value stays far below overflow: 1234567 comes
    // back as 1000000. Text without a leading digit gives 0, which find_tag takes as no button
    // number.
    long value = 0;
    for (; *text >= '0' && *text <= '9'; text++) {
        value = value * 10 + (*text - '0');
        if (value > 1000000)
            return 1000000;
    }
    return static_cast<int>(value);
}

// Sound effects are asked for only while the sound switch is on.
void tag_sound(const char* data) {
    if (TvConfig::GetSystemAudio())
        voro_soundpack::Instance()->parse_audio_tag(data);
}

}  // namespace

// One row per tag: its name, its kind and the main window's receiver. Names
// are tested in this order and the first match wins; a row without a
// receiver names a tag whose panel is not built yet.
const voro_tag_entry TAG_TABLE[] = {
    {"login", TAG_LOGIN, [](voro_mw& w, const voro_tag& t) { w.tag_login(t.data); }},
    {"map", TAG_MAP, [](voro_mw& w, const voro_tag& t) { w.automap_display->map_data(t.data, t.length); }},
    {"walkfail", TAG_WALKFAIL, [](voro_mw& w, const voro_tag& t) { w.automap_display->walk_fail(t.data); }},
    {"dirs", TAG_DIRS, [](voro_mw& w, const voro_tag& t) { w.tag_dirs(t.data); }},
    {"areaname", TAG_AREANAME, [](voro_mw& w, const voro_tag& t) { w.automap_display->set_area_name(t.data); }},
    {"combat", TAG_COMBAT, [](voro_mw& w, const voro_tag& t) { w.automap_display->set_combat_mode(t.data); }},
    {"ncombat", TAG_NCOMBAT,
     [](voro_mw& w, const voro_tag& t) {
         // The end of a fight concerns two panels: the map leaves its combat mode, and the empty
         // text goes to the enemy's health display.
         w.automap_display->clear_combat_mode(t.data);
         w.display_enemy_hp("");
     }},
    {"uuid", TAG_UUID, [](voro_mw&, const voro_tag& t) { set_uuid(t.data); }},
    {"enemyhp", TAG_ENEMYHP, [](voro_mw& w, const voro_tag& t) { w.display_enemy_hp(t.data); }},
    {"group", TAG_GROUP, [](voro_mw& w, const voro_tag& t) { w.display_group(t.data); }},
    {"xpp", TAG_XPP, [](voro_mw& w, const voro_tag& t) { w.display_xp_percentages(t.data); }},
    {"event", TAG_EVENT, [](voro_mw& w, const voro_tag& t) { w.tag_event(t.data); }},
    {"hp", TAG_HP, [](voro_mw& w, const voro_tag& t) { w.display_hp(t.data); }},
    {"sound", TAG_SOUND, [](voro_mw&, const voro_tag& t) { tag_sound(t.data); }},
    {"bclear", TAG_BCLEAR, [](voro_mw& w, const voro_tag&) { w.hint_buttons->clear(); }},
    {"window_create", TAG_WINDOW_CREATE,
     [](voro_mw& w, const voro_tag& t) { w.popup_manager->create_window(t.data); }},
    {"append", TAG_APPEND, [](voro_mw& w, const voro_tag& t) { w.tv_append(t.data); }},
    {"unappend", TAG_UNAPPEND, [](voro_mw& w, const voro_tag&) { w.tv_unappend(); }},
    {"chdiv", TAG_CHDIV, [](voro_mw& w, const voro_tag& t) { w.channel_divert(t.data); }},
    {"chudiv", TAG_CHUDIV, [](voro_mw& w, const voro_tag&) { w.channel_undivert(); }},
    {"divert", TAG_DIVERT, [](voro_mw& w, const voro_tag& t) { w.tv_divert(t.data); }},
    {"undivert", TAG_UNDIVERT, [](voro_mw& w, const voro_tag&) { w.tv_undivert(); }},
    {"config", TAG_CONFIG, [](voro_mw& w, const voro_tag& t) { w.config_cmd_process(t.data); }},
    {"skystate", TAG_SKYSTATE,
     [](voro_mw& w, const voro_tag& t) { w.status_bar->update_sky_display(t.data); }},
    {"icons", TAG_ICONS,
     [](voro_mw& w, const voro_tag& t) { w.status_bar->update_icon_display(t.data); }},
    // Matched by prefix: every name that begins with "votemenu".
    {"votemenu", TAG_VOTEMENU,
     [](voro_mw& w, const voro_tag& t) {
         // Adding 8 skips the word votemenu, so a tag named votemenu3 hands over "3". The menu is
         // rebuilt afterwards to show the new content.
         setup_vote_menu(t.name + 8, t.data);
         w.rebuild_vote_menu();
     }},
    // Not matched by name: 'b' and "bf" followed by a positive number.
    {"b", TAG_HINT_BUTTON,
     [](voro_mw& w, const voro_tag& t) { w.hint_buttons->setup_button(t.name, t.data); }},
    {"bf", TAG_FKEY_BUTTON,
     [](voro_mw& w, const voro_tag& t) { w.fkey_manager->setup_button(t.name, t.data); }},
};

namespace {

// For the rows that are found by a pattern: find_tag settles the kind first and fetches the row
// here.
const voro_tag_entry* entry_of_kind(voro_tag_kind kind) {
    for (const voro_tag_entry& entry : TAG_TABLE) {
        if (entry.kind == kind)
            return &entry;
    }
    return nullptr;
}

}  // namespace

// Tries exact names first, then the votemenu prefix, then the numbered buttons. The order lets
// bclear be found as a name of its own before a leading 'b' is read as a button.
const voro_tag_entry* find_tag(const char* name, int* button) {
    if (!name)
        return nullptr;
    for (const voro_tag_entry& entry : TAG_TABLE) {
        // The names in these three rows stand for patterns. Without the skip a bare "b" or "bf"
        // would match as a button that has no number.
        if (entry.kind == TAG_VOTEMENU || entry.kind == TAG_HINT_BUTTON ||
            entry.kind == TAG_FKEY_BUTTON)
            continue;
        if (strcmp(name, entry.name) == 0)
            return &entry;
    }
    if (strncmp(name, "votemenu", 8) == 0)
        return entry_of_kind(TAG_VOTEMENU);
    if (name[0] != 'b')
        return nullptr;
    int number = 0;
    voro_tag_kind kind = TAG_IGNORED;
    // "bf3" is function key button 3 and "b12" is hint button 12. "b", "bf" and "b0" give no
    // positive number and are no tags at all.
    if (name[1] == 'f' && (number = leading_number(name + 2)) > 0)
        kind = TAG_FKEY_BUTTON;
    else if ((number = leading_number(name + 1)) > 0)
        kind = TAG_HINT_BUTTON;
    if (kind == TAG_IGNORED)
        return nullptr;
    // Written only for numbered buttons; for other tags the caller's variable keeps its value.
    if (button)
        *button = number;
    return entry_of_kind(kind);
}

voro_tag_kind classify_tag(const char* name, int* button) {
    const voro_tag_entry* entry = find_tag(name, button);
    return entry ? entry->kind : TAG_IGNORED;
}

// Turns two letters into a mask of ten bits, 0 to 1023, or gives -1 when there are fewer than two.
// For "BC" the high part is 1 and the low part 2, so the result is 1 * 32 + 2 = 34.
int decode_exit_mask(const char* word) {
    if (!word || !word[0] || word[1] == 0 || word[1] == ' ' || word[1] == '\t' ||
        word[1] == '\n')
        return -1;
    // Each letter carries five bits; anything outside 'A'..'A'+31 is cut to
    // those five bits instead of spilling into the others.
    unsigned high = static_cast<unsigned>(static_cast<unsigned char>(word[0]) - 'A') & 31u;
    unsigned low = static_cast<unsigned>(static_cast<unsigned char>(word[1]) - 'A') & 31u;
    return static_cast<int>((high << 5) | low);
}

// Writes the preferences as one command: the word tvlstatus, twenty characters and three numbers.
// The characters are told apart by their place alone, so inserting or moving one shifts the
// meaning of those behind it.
void build_settings_report(Buffer& line) {
    auto flag = [](int on) { return on ? '1' : '0'; };
    // A value outside 1 to max is reported as '0': with a max of 2, a 3 reads the same as switched
    // off.
    auto choice = [](int value, int max) { return (value >= 1 && value <= max) ? char('0' + value) : '0'; };
    int colors = TvConfig::GetFontColors();
    const char fields[] = {
        flag(TvConfig::GetSystemAudio()),
        flag(TvConfig::GetCommandSeparator()),
        flag(TvConfig::GetDirectionButton()),
        flag(TvConfig::GetHintButton()),
        flag(TvConfig::GetFkeyButton()),
        flag(TvConfig::GetStatusBar()),
        flag(TvConfig::GetSkyBar()),
        flag(TvConfig::GetExpDisplay()),
        flag(TvConfig::GetHpbarEnable()),
        flag(TvConfig::GetEnemyHpbarEnable()),
        flag(TvConfig::GetPopupDisplay()),
        choice(TvConfig::GetGroupStatus(), 2),
        choice(TvConfig::GetLayout(), 2),
        flag(TvConfig::GetAutomapEnable()),
        flag(TvConfig::GetAutomapDocked()),
        flag(TvConfig::GetChannelWindow()),
        flag(TvConfig::GetChannelDupe()),
        flag(TvConfig::GetColorFlash()),
        (colors >= 0 && colors <= 3) ? char('0' + colors) : '9',
        flag(global_voting_reminder_enable),
        0,
    };
    char numbers[48];
    snprintf(numbers, sizeof(numbers), " %2d %2d %2d", TvConfig::GetButtonTheme(),
             TvConfig::GetBackgroundColor(), TvConfig::GetBackgroundStyle());
    line.clear();
    line.append("tvlstatus ");
    // The 0 that closes the array ends the string for this append.
    line.append(fields);
    line.append(numbers);
}

// ---------------------------------------------------------------------------
// Application start-up

bool voro_app::OnInit() {
    // No window here handles idle or update-UI events: sent to every panel
    // and button after each tick, they were most of an idle client's CPU.
    wxIdleEvent::SetMode(wxIDLE_PROCESS_SPECIFIED);
    wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_SPECIFIED);
    // The order of these steps matters. The pictures need the PNG handler, and the window's
    // constructor reads the global font and the preferences, so the fonts and the configuration
    // come before it.
    xrand_initialize();
    wxSocketBase::Initialize();
    initialize_themes();
    wxImage::AddHandler(new wxPNGHandler);
    use_application_icon();
    construct_all_images();
    create_global_fonts();
    load_system_config();
    reset_theme();

    voro_mw* frame = new voro_mw("Morvane", wxDefaultPosition, wxSize(984, 728));
    frame->Show(true);
    SetTopWindow(frame);

    // A window that lies on no display is measured against the first one, and an area without a
    // size counts as 640 by 480.
    int display = wxDisplay::GetFromWindow(frame);
    wxRect area = wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
    global_display_xsize = area.GetWidth() > 0 ? area.GetWidth() : 640;
    global_display_ysize = area.GetHeight() > 0 ? area.GetHeight() : 480;
    return true;
}

int voro_app::OnExit() {
    // The event loop has ended: no opener's end can be reported any more.
    url_opener_process::release_all();
    return wxApp::OnExit();
}

// ---------------------------------------------------------------------------
// Main window construction

enum { PING_TIMER_ID = 12465, SAVE_TIMER_ID = 12466 };
// Twenty milliseconds make fifty ticks a second. The tick counts below depend on it: changing it
// changes the pace of the shutdown, the triggers and the voting reminder.
const int POLL_INTERVAL_MS = 20;
const int PING_INTERVAL_MS = 15000;
// Five minutes between two automatic saves of the settings.
const int SAVE_INTERVAL_MS = 300000;
// How long the closing window waits for running downloads to give up.
const int DOWNLOAD_SHUTDOWN_MS = 2000;

wxBEGIN_EVENT_TABLE(voro_mw, voro_frame)
    EVT_TIMER(PING_TIMER_ID, voro_mw::PingTimer)
    EVT_TIMER(SAVE_TIMER_ID, voro_mw::SaveTimer)
    EVT_SIZE(voro_mw::OnResize)
    EVT_SET_FOCUS(voro_mw::OnFocusGot)
    EVT_CLOSE(voro_mw::OnClose)
    EVT_PAINT(voro_mw::repaint_handler)
    EVT_ERASE_BACKGROUND(voro_mw::discard_erase_event_handler)
    EVT_MOUSE_EVENTS(voro_mw::mouse_event_handler)
wxEND_EVENT_TABLE()

voro_mw::voro_mw(const wxString& title, const wxPoint& pos, const wxSize& size)
    : voro_frame(nullptr, wxID_ANY, title, pos, size, wxDEFAULT_FRAME_STYLE | wxCLIP_CHILDREN),
      poll_timer(*this),
      ping_timer(this, PING_TIMER_ID),
      save_timer(this, SAVE_TIMER_ID) {
    ping_watch.Start();
    main_window = this;
    // Installed before the first panel is built: the command line and the map keep the host they
    // find at their construction.
    ports = std::make_unique<voro_mw_ports>(*this);
    ports->install();

    input_window = new voro_input_window(this, wxID_ANY, "main input window");
    set_command_line(this, input_window);
    main_display = new voro_main_window(this, wxID_ANY, "");
    // Points at the main display whenever no popup receives the text, so server text has a place
    // to go from the start.
    output_display = main_display;
    create_menu_bar();
    direction_buttons = new voro_direction_buttons(this);
    hint_buttons = new voro_hint_buttons(this);
    fkey_manager = new voro_fkey_manager(this);
    popup_manager = new voro_popup_manager(this);
    bind_popup_menu();
    channel_window = new voro_channel_window(this);
    group_display = new voro_group_display(this, wxID_ANY, "group display");
    status_display = new voro_status_display(this, wxID_ANY, "status display");
    status_bar = new voro_status_bar(this, wxID_ANY, "status bar");
    main_display->docked_group = group_display;
    status_bar->set_scroll_source(main_display);
    find_bar = new voro_find_bar(this, wxID_ANY, "find bar");
    global_automap_frame = new voro_automap_frame(this, wxID_ANY, "Morvane Map");
    automap_display = new voro_automap_display(this, wxID_ANY, "main automap");
    // The global pointer mirrors the member; the destructor clears it only if it still points at
    // this window's map.
    global_automap_display = automap_display;
    automap_display->Hide();
    main_display->docked_automap = automap_display;
    quit_warning = new quit_dialog(this, wxID_ANY, "Logoff Warning");
    disconnect_warning = new disconnect_dialog(this, wxID_ANY, "Disconnect Warning");

    bind_vote_menu_handlers(*this);
    set_initial_menu_checks();

    SetBackgroundColour(*wxBLACK);
    input_window->line_edit.set_initial_font(global_font);
    main_display->set_initial_font(global_font);
    input_window->SetFocus();

    // Docking chooses the parents of the map and the group display. It comes before resize because
    // positions count from the parent's corner.
    set_automap_dock_state();
    set_group_display_dock_state();
    enable_automap();
    direction_buttons->initial_setup();
    enable_menu_items();
    resize();
    full_repaint();

    // From here on the tick and the size events do their work. The timers start after it, when the
    // panels they use exist.
    mw_constructor_finished = 1;
    poll_timer.Start(POLL_INTERVAL_MS);
    ping_timer.Start(PING_INTERVAL_MS);
    save_timer.Start(SAVE_INTERVAL_MS);

    // A sound output that does not start turns the switch and its menu check off, and the client
    // goes on without sound.
    if (TvConfig::GetSystemAudio() && !start_audio()) {
        TvConfig::SetSystemAudio(0);
        set_menu_check("Enable Sounds", 0);
    }
}

voro_mw::~voro_mw() {
    // The bar lets go of its display while every display is still whole.
    voro_find_host::install(nullptr);
    if (find_bar)
        find_bar->close();
    // The timers stop before the panels are deleted, so that no tick reaches a deleted one.
    save_timer.Stop();
    ping_timer.Stop();
    poll_timer.Stop();
    // The button groups, the popup manager and the channel window are no
    // windows: their child windows go with this one, the groups go here.
    delete direction_buttons;
    delete hint_buttons;
    delete fkey_manager;
    delete popup_manager;
    delete channel_window;
    direction_buttons = nullptr;
    hint_buttons = nullptr;
    fkey_manager = nullptr;
    popup_manager = nullptr;
    channel_window = nullptr;
    // The automap and its frame go with this window's children.
    if (global_automap_display == automap_display) {
        global_automap_display = nullptr;
        global_automap_frame = nullptr;
    }
    // Size events that still arrive during the teardown return at once.
    mw_constructor_finished = 0;
    // The display outlives this body: it must not hand text to a log that
    // is gone.
    main_display->tap = nullptr;
    session_log.close(time(nullptr));
    // The output stops with the window; the sound switch keeps its value.
    // Downloads give up, so that no thread outlives the program's exit.
    ::stop_audio();
    voro_download::shutdown(DOWNLOAD_SHUTDOWN_MS);
    // The global pointer and the command line are released only if they still belong to this
    // window; another main window may have taken them over.
    if (main_window == this) {
        ports->remove();
        set_command_line(nullptr, nullptr);
        main_window = nullptr;
    }
    // The command line and the map keep the host they were built with, and
    // outlive this body: they go on with the windowless one.
    input_window->line_edit.host = voro_line_edit_host::main_window_host();
    automap_display->renderer.host = voro_automap_host::main_window_host();
}

// ---------------------------------------------------------------------------
// The poll tick, timers and shutdown

void voro_mw::poll_tick_timer::Start(int milliseconds) {
    // A second Start replaces the running source; without the Stop both would go on firing.
    Stop();
    interval = milliseconds;
    // The pointer to this object goes to GLib and comes back as fire's argument, so the source has
    // to be removed before the object goes.
    source = g_timeout_add(guint(milliseconds), GSourceFunc(fire), this);
}

void voro_mw::poll_tick_timer::Stop() {
    // This can run inside the tick itself, by way of shutdown_now. GLib then ignores the value
    // that fire returns for the removed source. Clearing the number makes a second Stop do
    // nothing.
    if (source)
        g_source_remove(source);
    source = 0;
}

int voro_mw::poll_tick_timer::fire(void* self) {
    // A quiet tick changed no window: no idle pass is owed for it.
    if (static_cast<poll_tick_timer*>(self)->window.OnTimer() && wxTheApp)
        wxTheApp->WakeUpIdle();
    return G_SOURCE_CONTINUE;
}

// Runs one round of the client's regular work. The result tells fire whether something was done; 0
// leaves the idle client asleep until the next tick.
int voro_mw::OnTimer() {
    if (!mw_constructor_finished)
        return 0;
    int busy = socket_handler();
    // Kept apart from busy, which the steps below raise for other reasons: the session log wants
    // to know whether the socket step was quiet.
    int read_socket = busy;
    if (global_shutdown_flag == 1)
        return 1;  // the window is being destroyed
    if (voro_embedded_window::animation_list) {
        voro_embedded_window::animation_update(POLL_INTERVAL_MS);
        busy = 1;
    }
    // A login sets config_changed while its tag is still being handled; the report goes out here,
    // outside the tag.
    if (logged_in && config_changed) {
        send_config_update_to_server();
        busy = 1;
    }
    // Shows what delayed_write gathered since the last tick, in one piece.
    if (delayed_text_pending) {
        display_set_default_colors();
        main_display->write(delayed_text.c_str());
        main_display->refresh();
        delayed_text_pending = 0;
        delayed_text.clear();
        busy = 1;
    }
    if (delayed_url_available) {
        // Cleared before the attempt, so a failure is not tried again on each tick. Its message
        // goes through delayed_write, whose step above has already run, and so appears on the next
        // tick.
        delayed_url_available = 0;
        http_fork(delayed_url);
        busy = 1;
    }
    if (main_display->trigger_pending()) {
        // A line that stays pending is given two ticks to finish and is forced on the third, about
        // 60 ms after it began to wait.
        if (++force_trigger_counter > 2) {
            main_display->force_trigger_line();
            force_trigger_counter = 0;
        }
        busy = 1;
    } else {
        // The ticks have to follow one another: one tick with nothing pending starts the count
        // again.
        force_trigger_counter = 0;
    }
    if (find_bar && find_bar->is_open())
        busy |= find_bar->step();
    // True on the 101st tick, about every two seconds.
    if (++counter > 100) {
        counter = 0;
        try_voting_reminder();
        busy = 1;
    }
    // Comes last, so that text written by the steps above can be part of this flush.
    busy |= tick_session_log(!read_socket);
    return busy;
}

int voro_mw::socket_handler() {
    int busy = 0;
    // The first tick opens the connection, not the constructor, so the window exists and the event
    // loop runs by then.
    if (!started) {
        started = 1;
        socket_startup();
        socket_connect(nullptr);
        busy = 1;
    }
    if (global_socket_fd != -1) {
        // A message means that the connection has ended; null means that it can be read.
        const char* message = poll_socket(global_socket_fd);
        if (message) {
            socket_disconnect(message);
            busy = 1;
        } else {
            busy |= drain_socket();
        }
    }
    if (global_shutdown_flag > 0) {
        global_shutdown_flag--;
        if (global_shutdown_flag == 1)
            shutdown_now();
        busy = 1;
    }
    return busy;
}

// Reads until nothing waits, so one tick handles a burst that is longer than a piece. The global
// descriptor is looked up anew each time round, because handling a piece can close the connection.
int voro_mw::drain_socket() {
    char piece[SOCKET_PIECE_MAX];
    int length, read_any = 0;
    while ((length = socket_read_data(global_socket_fd, piece, SOCKET_PIECE_MAX)) > 0) {
        process_socket_data(piece, length);
        read_any = 1;
    }
    return read_any;
}

// Starts the countdown 5, 4, 3, 2, 1: the fourth socket step from now closes the window, so the
// caller returns long before its window goes.
void voro_mw::system_shutdown_handler() { global_shutdown_flag = 5; }

void voro_mw::shutdown_now() {
    // Ticks stop first, then the log is closed and the settings are saved while the panels still
    // exist. Destroy comes last.
    poll_timer.Stop();
    stop_session_log();
    save_settings_at_exit();
    Destroy();
}

void voro_mw::save_all_settings() {
    // The popup positions are handed over before the file is written, so that the file contains
    // them.
    if (popup_manager)
        popup_manager->save_positions();
    save_system_config();
    voro_soundpack::save_version_info();
}

void voro_mw::save_settings_at_exit() {
    if (popup_manager) {
        // output_display may point into a popup, so it goes back to the main display before the
        // popups are cleared.
        forget_popup_output();
        popup_manager->clear();
    }
    save_all_settings();
}

void voro_mw::OnClose(wxCloseEvent& event) {
    // An ordinary close is refused here and turned into a question to the player. A close that
    // cannot be refused, or one during the final shutdown step, goes straight through.
    if (global_shutdown_flag != 1 && event.CanVeto()) {
        event.Veto();
        verify_program_exit();
        return;
    }
    poll_timer.Stop();
    stop_session_log();
    save_settings_at_exit();
    Destroy();
}

void voro_mw::PingTimer(wxTimerEvent&) { send_ping(); }

// Starts the watch that tag_event reads when the answer arrives. A second ping before the answer
// starts it afresh, so the time shown counts from the latest ping.
void voro_mw::send_ping() {
    if (!logged_in)
        return;
    socket_send_command(global_socket_fd, "tvping");
    ping_watch.Start(0);
}

void voro_mw::SaveTimer(wxTimerEvent&) { save_all_settings(); }

// ---------------------------------------------------------------------------
// Connecting and disconnecting

int voro_mw::socket_connect(const char* port) {
    display_set_default_colors();
    main_display->write("\n");
    main_display->write("Connecting...\n");
    hint_buttons->disable_cmd_buttons();
    // Without a port the configured one is used. A given number is cut to 16 bits: 70000 becomes
    // 4464.
    int number = port ? (atoi(port) & 0xFFFF) : connect_port;
    global_socket_fd = socket_open(connect_address, number);
    // A failed attempt takes the same path as a lost connection, so the panels and the prompt end
    // up in the same state.
    if (global_socket_fd == -1)
        socket_disconnect("Unable to connect to server.");
    main_display->refresh();
    input_window->line_edit.swap_history(1);
    return global_socket_fd != -1;
}

// Brings the whole window back to its disconnected state, after a lost connection, a failed
// attempt or the player's own command. A null message is written as an empty line.
void voro_mw::socket_disconnect(const char* message) {
    socket_close(global_socket_fd);
    socket_clear_all_queues();
    // Marked as closed at once, so the next tick does not poll the old descriptor.
    global_socket_fd = -1;
    input_window->line_edit.swap_history(0);
    // Cleared before the layout at the end, which gives the channel window room only while logged
    // in.
    logged_in = 0;
    SetTitle("Morvane");
    enable_automap();
    fkey_manager->enable_buttons(false);
    status_bar->reset();
    status_display->reset();
    status_display->repaint();
    group_display->reset();

    voro_main_window* d = main_display;
    d->set_color(0, 0x37);
    d->write("\n");
    d->write("\n");
    d->write(message ? message : "");
    d->write("\n");
    d->write("\n");
    d->write("To open another session, type '");
    d->set_color(1, 0x33);
    d->write("connect");
    d->set_color(0, 0x37);
    d->write("'.\n");
    d->write("To exit this program, type 'exit' or 'quit'.\n");
    d->write("\n");
    d->refresh();

    direction_buttons->disable();
    hint_buttons->disable_cmd_buttons();
    hint_buttons->enable_disconnected_buttons();
    automap_display->full_clear();
    // The output returns to the main display before the popups are cleared, or later text would go
    // to a display that is gone.
    forget_popup_output();
    popup_manager->clear();
    // A divert cut by the disconnect would send the next session's text
    // to a tab.
    channel_undivert();
    // The log ends with the message of the disconnect; the next login
    // starts another.
    session_character.clear();
    stop_session_log();

    resize();
    full_repaint();
}

// ---------------------------------------------------------------------------
// Server data

void voro_mw::process_socket_data(const char* data, int length) {
    // The changed marks are cleared, the whole piece is decoded, and then the marked displays are
    // redrawn. Many lines in one piece cost one redraw, not one for each line. The decoder calls
    // back into this window with the text and tags it finds.
    clear_all_displays_changed_flag();
    decoder.decode(data, length, *this);
    update_all_displays_changed_flag();
}

// Receives the decoded text. Outside a channel divert it goes to the current output, which is a
// popup between an append or divert and its end.
void voro_mw::display_socket_data(const char* text, int length) {
    if (!channel_diverted) {
        output_display->display_socket_data(text, length);
        return;
    }
    channel_window->display_socket_data(text, length);
    note_channel_text(text, length);
    // The main display shows channel text as well when the channel window is switched off, so that
    // it is not lost from view, or when the player wants it in both places.
    if (!TvConfig::GetChannelWindow() || TvConfig::GetChannelDupe())
        main_display->display_socket_data(text, length);
}

void voro_mw::clear_all_displays_changed_flag() {
    main_display->changed = 0;
    channel_window->clear_all_displays_changed_flag();
}

void voro_mw::update_all_displays_changed_flag() {
    if (main_display->changed)
        main_display->refresh_text();
    channel_window->update_all_displays_changed_flag();
}

void voro_mw::ring_bell() { wxBell(); }

void voro_mw::enable_local_echo() { input_window->line_edit.enable_echo(); }

void voro_mw::disable_local_echo() {
    // After a login the server cannot switch the echo off.
    if (!logged_in)
        input_window->line_edit.disable_echo();
}

// ---------------------------------------------------------------------------
// Client text

int voro_mw::delayed_write(const char* text) {
    delayed_text.append(text ? text : "(null)");
    delayed_text_pending = 1;
    return 1;
}

void voro_mw::display_write(const char* text) { main_display->write(text); }

// Prepares the main display for a message of the client: following again, default colours, a fresh
// line. It also resets the decoder, which is why update_session_log leaves its failure message to
// a later tick.
void voro_mw::display_set_default_colors() {
    main_display->enable_scrolling();
    main_display->reset_colors();
    main_display->write("\n");
    decoder.reset();
}

// ---------------------------------------------------------------------------
// Session log

namespace {

const char* const LOGS_FOLDER = "/logs";

// The log compares and names characters by these bytes, so each use of session_character goes
// through the same conversion.
std::string latin1_bytes(const wxString& text) {
    Buffer bytes;
    append_latin1(bytes, text);
    return bytes.c_str();
}

}  // namespace

std::string voro_mw::session_logs_folder() {
    // Without a configuration folder the result is empty; open_log_folder tells the player so.
    if (!global_config_directory_path)
        return std::string();
    return std::string(global_config_directory_path) + LOGS_FOLDER;
}

// Brings the log in line with the login, the character and the switch, so it can be called after a
// change to one of them. A log that is no longer wanted or belongs to another character is closed
// first; one that already fits is left open.
void voro_mw::update_session_log() {
    bool wanted = logged_in && !session_character.empty() && TvConfig::GetLogSessions();
    std::string character = latin1_bytes(session_character);
    if (session_log.is_open() && (!wanted || session_log.character() != character))
        stop_session_log();
    // A failure not told yet turns the switch off on the next tick.
    if (!wanted || session_log.is_open() || session_log.failed())
        return;
    // A failure is told on the next tick: a login runs inside the tag
    // dispatcher, where a message of our own would cut the tag short.
    if (session_log.open(session_logs_folder(), character, time(nullptr)))
        main_display->tap = &session_log;
}

void voro_mw::stop_session_log() {
    // The display lets go of the log before it is closed, so no text is handed to a closed one.
    main_display->tap = nullptr;
    session_log.close(time(nullptr));
}

// During a flood every tick reads: the log is written when enough waits or
// a second went by, not on each of the fifty ticks of a second.
int voro_mw::tick_session_log(int quiet) {
    int busy = 0;
    // The quiet flag lets waiting text be written as soon as the socket pauses.
    if (session_log.due(time(nullptr), quiet)) {
        session_log.flush(time(nullptr));
        busy = 1;
    }
    // Tested after the flush, so a write that fails there is reported on the same tick.
    if (session_log.failed()) {
        report_session_log_failure();
        busy = 1;
    }
    return busy;
}

// Once per failure: the log closed itself, and the switch goes off so
// that the next tick does not try again.
void voro_mw::report_session_log_failure() {
    if (!session_log.failed())
        return;
    // Path and error number are read before clear_failure resets the state they come from.
    std::string path = session_log.error_path();
    int number = session_log.error_number();
    session_log.clear_failure();
    main_display->tap = nullptr;
    display_set_default_colors();
    main_display->write("\nSession log could not be written to '");
    main_display->write(path.c_str());
    main_display->write("': ");
    main_display->write(strerror(number));
    main_display->write(".\nSession logging is off.\n");
    main_display->refresh();
    TvConfig::SetLogSessions(0);
}

// The character's own folder once a name is known, otherwise the folder that holds them all. Empty
// when there is no place for logs.
std::string voro_mw::log_folder_to_open() {
    std::string folder = session_logs_folder();
    if (folder.empty() || session_character.empty())
        return folder;
    return folder + "/" + voro_session_log::folder_name(latin1_bytes(session_character));
}

void voro_mw::open_log_folder() {
    std::string folder = log_folder_to_open();
    display_set_default_colors();
    if (folder.empty()) {
        main_display->write("\nThere is no folder for session logs: HOME is not set.\n");
    } else if (!voro_session_log::make_folders(folder)) {
        // Copied at once: the writes below could change errno before it is turned into words.
        int number = errno;
        main_display->write("\nThe log folder '");
        main_display->write(folder.c_str());
        main_display->write("' could not be made: ");
        main_display->write(strerror(number));
        main_display->write(".\n");
    } else {
        main_display->write("\nOpening the log folder '");
        main_display->write(folder.c_str());
        main_display->write("'...\n");
        // The opener used for web addresses gets the folder's path as its argument.
        http_fork(folder.c_str());
    }
    main_display->refresh();
}

// ---------------------------------------------------------------------------
// Forwarding helpers

int voro_mw::scrolling_enabled() { return main_display->following; }
void voro_mw::enable_scrolling() { main_display->enable_scrolling(); }
void voro_mw::disable_scrolling() { main_display->disable_scrolling(); }

// Following is switched off before the move; otherwise the next line to arrive would pull the view
// back to the newest text. The three functions below do the same.
void voro_mw::scroll_up() {
    main_display->disable_scrolling();
    main_display->scroll_up();
}

void voro_mw::scroll_down() {
    main_display->disable_scrolling();
    main_display->scroll_down();
}

void voro_mw::scroll_up(int n) {
    main_display->disable_scrolling();
    main_display->scroll_up(n);
}

void voro_mw::scroll_down(int n) {
    main_display->disable_scrolling();
    main_display->scroll_down(n);
}

int voro_mw::has_mouse_selection() { return main_display->textctrl.has_mouse_selection(); }
void voro_mw::clear_mouse_selection() { main_display->textctrl.clear_mouse_selection(); }

int voro_mw::channel_window_scrolling_enabled() {
    return channel_window->current_channel_scrolling_enabled();
}

void voro_mw::set_channel_window_scrolling(int on) {
    channel_window->set_current_channel_scrolling(on);
}

void voro_mw::clear_channel_window_selection() { channel_window->clear_mouse_selection(); }

void voro_mw::repaint_status_bar() {
    if (status_bar)
        status_bar->repaint();
}

void voro_mw::history_display() { input_window->line_edit.history_display(); }

void voro_mw::toggle_popup_window(int n) {
    // Popups belong to a session, so the request is ignored before a login.
    if (logged_in && popup_manager)
        popup_manager->toggle_window(n);
}

// ---------------------------------------------------------------------------
// Tag dispatcher

void voro_mw::process_tagged_data(const char* name, const char* data, int length) {
    // The number is not asked for here: the button receivers get the tag's whole name. A tag that
    // is not known is dropped without a message.
    const voro_tag_entry* entry = find_tag(name, nullptr);
    if (!entry || !entry->receive)
        return;
    // The client's own test commands may pass no payload at all.
    voro_tag tag = {name, data ? data : "", length};
    entry->receive(*this, tag);
}

// Turns a connection into a session. The order matters: the character's settings are chosen first,
// because the panels and the layout below read them. An empty payload logs in with the settings
// already in use.
void voro_mw::tag_login(const char* payload) {
    if (payload[0]) {
        Buffer name;
        name.copy_line(payload);
        SetTitle(wxString("Morvane - Player ") + from_latin1(name.c_str()));
        TvConfig::UseConfig(from_latin1(name.c_str()));
        session_character = from_latin1(name.c_str());
        report_dropped_highlights();
    }
    login_time = static_cast<int>(time(nullptr));
    // Set before update_status_panels, which does nothing without it, and before resize, which
    // needs it to show the channel window.
    logged_in = 1;
    input_window->line_edit.swap_history(2);
    enable_automap();
    fkey_manager->enable_buttons(true);
    update_status_panels();
    input_window->line_edit.enable_echo();
    resize();
    full_repaint();
    // Makes the next poll tick send the settings to the server.
    config_changed = 1;
    // Comes last, because a log is opened only with a login and a character's name in place.
    update_session_log();
}

void voro_mw::tag_dirs(const char* payload) {
    if (wordcmp(payload, "on"))
        direction_buttons->enable();
    else if (wordcmp(payload, "off"))
        direction_buttons->disable();
    // The word after the switch holds the exits as two letters. Without it the mask is -1, and the
    // exits shown so far stay.
    int mask = decode_exit_mask(next_arg(payload));
    if (mask < 0)
        return;
    last_exit_mask = mask;
    direction_buttons->enable(mask);
    automap_display->set_exits(mask);
}

void voro_mw::tag_event(const char* payload) {
    // The tag is used up here even while colour flashes are switched off; only its effect is
    // skipped.
    if (wordcmp(payload, "colorflash")) {
        if (TvConfig::GetColorFlash()) {
            const char* rest = next_arg(payload);
            output_display->textctrl.parse_colorflash(rest ? rest : "");
        }
        return;
    }
    if (strcmp(payload, "tvpong") == 0) {
        // The time since send_ping started the watch is the round trip to the server and back.
        last_ping_ms = static_cast<int>(ping_watch.Time());
        status_bar->record_ping_time(last_ping_ms);
        repaint_status_bar();
    }
}

void voro_mw::display_hp(const char* data) { status_display->display_hp(data); }
void voro_mw::display_enemy_hp(const char* data) { status_display->display_enemy_hp(data); }
void voro_mw::display_xp_percentages(const char* data) { status_display->display_xp_percentages(data); }
void voro_mw::display_group(const char* data) { group_display->update(data); }

void voro_mw::write_no_popup_message() {
    // The text that follows an unknown popup's name is then shown in the main window and not in
    // the popup used before.
    output_display = main_display;
    main_display->reset_colors();
    main_display->write("\n");
    main_display->write("Sorry, no popup window by that name has been defined.\n");
    main_display->write("\n");
    main_display->refresh();
}

voro_ansi_display* voro_mw::find_popup_display(const char* name) {
    return popup_manager ? popup_manager->find_display(name) : nullptr;
}

// To be called before popups are cleared, because output_display may point at a popup's display.
void voro_mw::forget_popup_output() { output_display = main_display; }

// Sends the text that follows to a popup, behind what it already shows, until tv_unappend.
void voro_mw::tv_append(const char* name) {
    voro_ansi_display* display = find_popup_display(name);
    if (!display) {
        write_no_popup_message();
        return;
    }
    output_display = display;
}

// Without a popup chosen before, output_display is the main display, so a stray end tag merely
// refreshes and scrolls that one.
void voro_mw::tv_unappend() {
    output_display->refresh();
    output_display->scroll_to_bottom();
    output_display = main_display;
}

void voro_mw::tv_divert(const char* name) {
    voro_ansi_display* display = find_popup_display(name);
    if (!display) {
        write_no_popup_message();
        return;
    }
    output_display = display;
    // The popup's old text is replaced: its drawing is suspended while the new text comes in, and
    // tv_undivert shows the result in one step.
    display->suspend_updates();
    display->clear_scrollback();
}

void voro_mw::tv_undivert() {
    output_display->refresh();
    // Read after the refresh and set again after drawing resumes, so that the popup keeps its
    // place and does not jump.
    saved_scroll_position = output_display->get_scroll_position();
    output_display->resume_updates();
    output_display->disable_and_set_scroll_position(saved_scroll_position);
    output_display = main_display;
}

void voro_mw::channel_divert(const char* name) {
    // Ends the notification of a channel that was not closed by its own tag. This has to come
    // before channel_name changes, because the notification bears that name.
    end_channel_notification();
    channel_window->set_divert_channel(name);
    channel_diverted = 1;
    channel_name = from_latin1(name ? name : "");
    // Decided once at the start of the divert; note_channel_text and end_channel_notification rely
    // on it until the end.
    channel_notifies = TvConfig::NotifiesChannel(channel_name);
}

void voro_mw::channel_undivert() {
    end_channel_notification();
    channel_window->clear_divert_channel();
    channel_diverted = 0;
}

// The divert ends together with the clearing, so that the next text is not sent to a tab that has
// just been removed.
void voro_mw::clear_channels() {
    channel_window->clear();
    channel_undivert();
}

// ---------------------------------------------------------------------------
// Client commands

namespace {

const char* const CONTROL_C = "\x03";
const char* const CONTROL_AB = "\x1a";
const char* const BROWSER_FAILURE = "Sorry, but I can't seem open your browser.\n";

// Lines of the command list, each after a newline.
const char* const COMMAND_HELP[] = {
    "\nTovic Control Commands -------------------------------",
    "\n//commands               - this help screen",
    "\n//help                   - show keyboard shortcuts",
    "\n//echo                   - echo the given string",
    "\n//break                  - send TTY *break*",
    "\n//history                - show recent client history",
    "\n//clear                  - quick clear of all backscroll",
    "\n//quit                   - quick program exit",
    "\n//disconnect             - quick disconnect",
    "\n",
    "\nCommands Used While Disconnected -----------------------",
    "\nconnect <port>           - connect on a specified port",
    "\nquit                     - quick program exit",
    "\n",
    "\nHighlight Commands -------------------------------------",
    "\n//highlight TEXT [COLOR] - color TEXT wherever it arrives",
    "\n//unhighlight TEXT       - stop coloring TEXT",
    "\n//highlights             - list the highlights",
    "\n",
};

}  // namespace

void voro_mw::echo_command(const char* line) {
    voro_main_window* d = main_display;
    // An empty line gets no separator, even when separators are switched on.
    int separated = TvConfig::GetCommandSeparator() && line[0];
    d->reset_colors();
    d->write("\n");
    if (separated)
        d->write("\n");
    d->set_color(1, 0x33);
    d->write(">");
    d->reset_colors();
    d->write(line);
    d->set_color(1, 0x33);
    d->write("<");
    if (separated) {
        d->set_color(1, 0x37);
        d->write("\n-------------------------------------------------------------------------");
    }
    d->reset_colors();
    d->refresh();
}

// Runs a "//" command; returns 0 when the line is none of them.
int voro_mw::run_client_command(const char* line) {
    // The tests run from the top and the first one that accepts the line wins. A new command
    // therefore must not have a spelling that an earlier abbreviation already takes.
    const char* rest = next_arg(line);
    if (is_abbrev(line, "//commands", 3)) {
        send_command_help();
    } else if (is_abbrev(line, "//help", 3)) {
        menu_help_kb_shortcuts();
    } else if (is_abbrev(line, "//echo", 3)) {
        main_display->write("\n");
        main_display->write(rest ? rest : "");
        main_display->refresh();
    } else if (is_abbrev(line, "//break", 3)) {
        handle_async_control_break();
    } else if (is_abbrev(line, "//history", 3)) {
        history_display();
    } else if (is_abbrev(line, "//quit", 6) || is_abbrev(line, "//exit", 6)) {
        system_shutdown_handler();
    } else if (is_abbrev(line, "//disconnect", 6)) {
        socket_disconnect("Disconnecting.");
    } else if (is_abbrev(line, "//clear", 4)) {
        main_display->clear_scrollback();
        main_display->refresh();
    } else if (wordcmp(line, "//debugfill")) {
        main_display->generate_debug_fill_data();
        main_display->refresh();
    } else if (wordcmp(line, "//icons")) {
        // Goes through the tag dispatcher, as a tag from the server would. The receivers of these
        // two test tags do not look at the length, so 1 serves.
        process_tagged_data("icons", rest, 1);
        main_display->refresh();
    } else if (wordcmp(line, "//soundtest")) {
        process_tagged_data("sound", rest, 1);
        main_display->refresh();
    } else if (wordcmp(line, "//chanclear")) {
        clear_channels();
        main_display->refresh();
    } else if (run_highlight_command(line)) {
    } else {
        return 0;
    }
    return 1;
}

// The order decides who gets a line. Client commands come first, so they work without a connection
// and are not sent. An open connection takes the rest, so "quit" goes to the server then; connect,
// quit and their variants are tried only while disconnected.
void voro_mw::handle_async_control_command(const char* line, int echo) {
    if (!line)
        line = "";
    last_command_time = static_cast<int>(time(nullptr));
    if (logged_in && TvConfig::GetLocalEcho() && echo == 1)
        echo_command(line);
    if (run_client_command(line))
        return;
    // A ping typed by hand starts the watch as well, so its answer is timed correctly.
    if (logged_in && wordcmp(line, "tvping")) {
        send_ping();
    } else if (global_socket_fd != -1) {
        socket_send_command(global_socket_fd, line);
    } else if (is_abbrev(line, "connect", 1) || is_abbrev(line, "restart", 2) ||
               is_abbrev(line, "start", 2) || is_abbrev(line, "login", 4)) {
        socket_connect(next_arg(line));
    } else if (is_abbrev(line, "quit", 3) || is_abbrev(line, "exit", 2)) {
        system_shutdown_handler();
    }
}

void voro_mw::send_command_help() {
    main_display->reset_colors();
    main_display->write("\n");
    for (const char* text : COMMAND_HELP)
        main_display->write(text);
    main_display->refresh();
}

void voro_mw::break_or_abort(const char* control) {
    // Commands still waiting are dropped first, so the control character does not have to queue
    // behind them.
    socket_clear_all_queues();
    socket_send_command(global_socket_fd, control);
    display_set_default_colors();
    main_display->enable_scrolling();
}

void voro_mw::handle_async_control_break() { break_or_abort(CONTROL_C); }
void voro_mw::handle_async_control_abort() { break_or_abort(CONTROL_AB); }
void voro_mw::handle_async_tty_start() { main_display->enable_scrolling(); }
void voro_mw::handle_async_tty_stop() { main_display->disable_scrolling(); }

void voro_mw::send_config_update_to_server() {
    // Cleared before sending, so a change made from now on asks for another report.
    config_changed = 0;
    Buffer line;
    build_settings_report(line);
    // Passes 0 for the echo, so the report does not appear among the player's own commands.
    handle_async_control_command(line.c_str(), 0);
}

void voro_mw::open_url(const char* url) {
    // The text is copied, so the caller's buffer need not last until the tick that opens it.
    safe_strcpy(delayed_url, url, sizeof(delayed_url));
    delayed_url_available = 1;
}

int voro_mw::http_fork(const char* url) {
    if (!url)
        url = "";
    // The URL comes from the server's text: it is passed as one argument
    // without a shell, and one that starts with '-' (which the opener would
    // read as an option) is refused.
    if (url[0] && url[0] != '-') {
        const char* argv[] = {url_opener, url, nullptr};
        url_opener_process* process = new url_opener_process(url);
        // wxExecute gives a process number above 0 when the opener has started. The process object
        // then deletes itself in OnTerminate; if the start failed, it is still ours to delete.
        if (wxExecute(const_cast<char**>(argv), wxEXEC_ASYNC, process) > 0)
            return 1;
        delete process;
    }
    report_browser_failure(url);
    return 0;
}

// Uses delayed text because it is called from the tick and from the end of a process; the next
// tick shows it, together with the address so that the player can copy it.
void voro_mw::report_browser_failure(const char* url) {
    delayed_write("\n");
    delayed_write("\n");
    delayed_write(BROWSER_FAILURE);
    delayed_write("\n");
    delayed_write(url);
    delayed_write("\n");
    delayed_write("\n");
}

url_opener_process* url_opener_process::running = nullptr;

// Puts itself at the head of the running list, where release_all finds the openers that are still
// open when the program ends.
url_opener_process::url_opener_process(const char* url)
    : url(from_latin1(url)), next(running) {
    running = this;
}

url_opener_process::~url_opener_process() {
    // The loop walks the links themselves, not the objects, so removing the first entry needs no
    // case of its own.
    for (url_opener_process** p = &running; *p; p = &(*p)->next) {
        if (*p == this) {
            *p = next;
            break;
        }
    }
}

// The window may have been closed while the opener ran, hence the test of main_window. The object
// owns itself and goes at the end, after url was last used.
void url_opener_process::OnTerminate(int, int status) {
    // A failure status of the opener is reported like a failed start.
    if (status != 0 && main_window) {
        Buffer bytes;
        append_latin1(bytes, url);
        main_window->report_browser_failure(bytes.c_str());
    }
    delete this;
}

int url_opener_process::running_count() {
    int n = 0;
    for (const url_opener_process* p = running; p; p = p->next)
        n++;
    return n;
}

void url_opener_process::release_all() {
    // Each destructor takes its object off the list, which moves running on to the next one and
    // ends the loop.
    while (running)
        delete running;
}

// ---------------------------------------------------------------------------
// Layout

namespace {

const int DEFAULT_INPUT_HEIGHT = 48;
const int MIN_INPUT_HEIGHT = 24;
const int INPUT_HEIGHT_STEP = 12;
// The channel window's height is a percentage, not pixels: the layout divides it by 100.
const int CHANNEL_HEIGHT_STEP = 5;
const int MIN_CHANNEL_HEIGHT = 10;
const int MAX_CHANNEL_HEIGHT = 80;
const int BOTTOM_BAR_HEIGHT = 46;
const int STATUS_BAR_HEIGHT = 21;
const int STATUS_ROW_HEIGHT = 21;
const int GROUP_COLUMN_WIDTH = 160;
const int BORDER_ALL_SIDES = 15;

// Sums are done in long long and cut to a thousand million either way, so extreme sizes do not
// overflow an int. A width or height below 1 becomes 1, so a crowded layout gives tiny panels and
// not negative ones.
layout_rect make_rect(long long x, long long y, long long width, long long height) {
    auto to_int = [](long long v) {
        return static_cast<int>(v < -1000000000 ? -1000000000 : v > 1000000000 ? 1000000000 : v);
    };
    layout_rect r;
    r.x = to_int(x);
    r.y = to_int(y);
    r.width = width < 1 ? 1 : to_int(width);
    r.height = height < 1 ? 1 : to_int(height);
    return r;
}

// Right column: the keypad at the top, the hint buttons below it.
long long place_right_column(const layout_input& in, layout_result& out) {
    const long long W = in.width, H = in.height;
    if (!in.direction_buttons && !in.hint_buttons)
        return W;
    const long long c = in.column_width, d = in.direction_height;
    long long y = 2;
    if (in.direction_buttons) {
        out.direction = make_rect(W - c - 2, 2, c, d);
        y = d + 4;
    }
    if (in.hint_buttons)
        out.hint = make_rect(W - c - 2, y, c, H - y);
    // The right edge left for the middle. With W = 984 and c = 100 the column covers 882 to 981,
    // and the middle ends at 880, leaving a gap of 2.
    return W - c - 4;
}

// Left column of layouts 1 and 2: the docked automap and the group display,
// the map at the top (1) or at the bottom (2). Returns the left margin.
long long place_left_column(const layout_input& in, layout_result& out) {
    if (in.layout != 1 && in.layout != 2)
        return 0;
    const long long H = in.height;
    const long long ax = in.automap_width, ay = in.automap_height;
    long long column = GROUP_COLUMN_WIDTH, group_y;
    // At the top the group display starts 10 below the map: a map of height 150 covers 2 to 151,
    // and the group begins at 162.
    if (in.layout == 1) {
        group_y = 2;
        if (in.automap_docked) {
            out.automap = make_rect(2, 2, ax, ay);
            column = ax;
            group_y = ay + 12;
        }
    } else {
        // Here the group is placed by its lower edge. With H = 728 and a bottom bar that edge is
        // 728 - 46 - 2 = 680, so a group of height 100 starts at 580. A docked map takes the
        // corner, and the group then ends 10 above it.
        long long bottom = (in.fkey_bar || in.popup_bar) ? H - BOTTOM_BAR_HEIGHT - 2 : H - 2;
        if (in.automap_docked) {
            out.automap = make_rect(2, H - ay - 2, ax, ay);
            column = ax;
            bottom = H - ay - 12;
        }
        group_y = bottom - in.group_height;
    }
    if (in.group)
        out.group = make_rect(2, group_y, column, in.group_height);
    // A docked map sets the column's width for both panels; without it the group alone takes 160
    // plus a gap of 4.
    if (in.automap_docked)
        return ax + 4;
    return in.group ? GROUP_COLUMN_WIDTH + 4 : 0;
}

}  // namespace

// Works on plain numbers and touches no window. The side columns come first, then the bars are
// stacked from the bottom up, and the main display gets what is left. Example with layout 0, H =
// 728, the function key bar, the status bar, an input of 48 and two status rows: 682, 661, 613,
// 571. A channel height of 20 percent then takes 114 and leaves 457 for the main display.
void compute_layout(const layout_input& in, layout_result& out) {
    out = layout_result();
    const long long W = in.width;
    long long h = in.height;
    long long w = place_right_column(in, out);
    const long long L = place_left_column(in, out);
    out.left_margin = static_cast<int>(L);
    // In a very narrow window the columns can meet; one pixel is kept for the middle.
    if (w <= L)
        w = L + 1;

    if (in.fkey_bar || in.popup_bar)
        h -= BOTTOM_BAR_HEIGHT;
    // The popup bar begins where the function key bar ends, or at the left margin when there is
    // none.
    long long x = L;
    if (in.fkey_bar) {
        out.fkey = make_rect(L, h, in.fkey_width, BOTTOM_BAR_HEIGHT);
        x = L + in.fkey_width;
    }
    if (in.popup_bar)
        out.popup = make_rect(x, h, W - x, BOTTOM_BAR_HEIGHT);

    if (in.status_bar) {
        h -= STATUS_BAR_HEIGHT;
        out.status_bar = make_rect(L, h, w - L, STATUS_BAR_HEIGHT);
    }

    const long long g = w - L;
    const long long input_height = in.input_height;
    out.input = make_rect(L, h - input_height, g, input_height);
    long long y = h - input_height;

    if (in.status_display) {
        // The player's and the enemy's health need a row each; experience does not add one to
        // them, but alone it takes one. With all three switched off the panel gets no room.
        int rows = (in.enemy_bar && in.hp_bar) ? 2 : (in.enemy_bar || in.hp_bar || in.exp_bar) ? 1 : 0;
        out.status_display_height = rows * STATUS_ROW_HEIGHT;
        if (rows) {
            y -= out.status_display_height;
            out.status_display = make_rect(L, y, g, out.status_display_height);
        }
    }

    if (in.find_bar) {
        y -= in.find_height;
        out.find = make_rect(L, y, g, in.find_height);
        out.find_shown = 1;
    }

    long long ch = 0;
    // Without a login no room is set aside. The percentage is taken of the height above the panels
    // stacked so far, not of the whole window.
    if (in.logged_in && in.channel_window) {
        ch = in.channel_height * y / 100;
        if (ch < 1)
            ch = 1;
        out.channel = make_rect(L, 0, g, ch);
        out.channel_shown = 1;
    }
    out.main = make_rect(L, ch, g, y - ch);
}

// The layout's view of the preferences and of the panels' sizes. Room is
// kept by preference, also for a panel that is hidden for now; only a
// docked automap needs the display itself to measure.
layout_input voro_mw::gather_layout_input(int width, int height) {
    layout_input in;
    in.width = width;
    in.height = height;
    in.layout = TvConfig::GetLayout();
    in.logged_in = logged_in;
    in.direction_buttons = TvConfig::GetDirectionButton();
    in.hint_buttons = TvConfig::GetHintButton();
    in.column_width = voro_direction_buttons::get_min_xsize();
    in.direction_height = voro_direction_buttons::get_min_ysize();
    // A map that is docked but switched off takes no room.
    in.automap_docked = automap_display && TvConfig::GetAutomapDocked() &&
                        TvConfig::GetAutomapEnable();
    if (automap_display) {
        in.automap_width = automap_display->get_x_size();
        in.automap_height = automap_display->get_y_size();
    }
    in.group = TvConfig::GetGroupStatus() != 0;
    in.group_height = group_display ? group_display->get_ysize() : 1;
    in.fkey_bar = TvConfig::GetFkeyButton();
    in.fkey_width = voro_fkey_manager::calc_min_xsize(BOTTOM_BAR_HEIGHT);
    in.popup_bar = TvConfig::GetPopupDisplay();
    in.status_bar = TvConfig::GetStatusBar();
    in.status_display = 1;
    in.hp_bar = TvConfig::GetHpbarEnable();
    in.exp_bar = TvConfig::GetExpDisplay();
    in.enemy_bar = TvConfig::GetEnemyHpbarEnable();
    in.channel_window = TvConfig::GetChannelWindow();
    in.channel_height = TvConfig::GetChannelHeight();
    in.input_height = TvConfig::GetInputHeight();
    // Without a current record the preferences read 0.
    if (in.input_height < MIN_INPUT_HEIGHT)
        in.input_height = DEFAULT_INPUT_HEIGHT;
    // Follows whether the bar is open at the moment, not a preference; open_find and find_closed
    // therefore lay out again.
    in.find_bar = find_bar && find_bar->is_open();
    in.find_height = voro_find_bar::HEIGHT;
    return in;
}

namespace {

void place(voro_transparent_window* group, const layout_rect& r) {
    group->SetSize(r.x, r.y, r.width, r.height);
}

void place(voro_embedded_window* panel, const layout_rect& r) {
    panel->SetSize(r.x, r.y, r.width, r.height);
}

}  // namespace

// Applies the computed layout to the panels. It reads the preferences afresh, so callers change
// them first and then call this. The group tests allow for panels that do not exist.
void voro_mw::resize() {
    wxSize client = GetClientSize();
    int W = client.GetWidth(), H = client.GetHeight();
    // A client area without a size, as a minimised window can report, is replaced by the last real
    // one, so the panels keep their places.
    if (W == 0 || H == 0) {
        W = last_client_width;
        H = last_client_height;
    }
    if (W <= 0 || H <= 0)
        return;
    redraw_background(0);
    place_floating_automap();

    layout_input in = gather_layout_input(W, H);
    layout_result r;
    compute_layout(in, r);
    if (direction_buttons) {
        direction_buttons->Show(in.direction_buttons);
        if (in.direction_buttons)
            place(direction_buttons, r.direction);
    }
    if (hint_buttons) {
        hint_buttons->Show(in.hint_buttons);
        if (in.hint_buttons)
            place(hint_buttons, r.hint);
    }
    // In layout 0 the map and the group display sit inside the output text, so the window does not
    // place them here.
    if (in.automap_docked && (in.layout == 1 || in.layout == 2))
        place(automap_display, r.automap);
    if (in.group && group_display && (in.layout == 1 || in.layout == 2)) {
        place(group_display, r.group);
        group_display->repaint();
    }
    if (fkey_manager) {
        fkey_manager->Show(in.fkey_bar);
        if (in.fkey_bar)
            place(fkey_manager, r.fkey);
    }
    if (popup_manager) {
        popup_manager->Show(in.popup_bar);
        if (in.popup_bar)
            place(popup_manager, r.popup);
    }
    if (in.status_bar && status_bar)
        place(status_bar, r.status_bar);
    input_window->SetSize(r.input.x, r.input.y, r.input.width, r.input.height);
    if (status_display) {
        // Laid out again on every login: drawn again only when its looks or
        // its place change (a new size draws through its own resize).
        const int looks_changed =
            status_display->set_looks(BORDER_ALL_SIDES, in.hp_bar, in.exp_bar, in.enemy_bar);
        if (r.status_display_height) {
            const layout_rect& d = r.status_display;
            const bool moved = status_display->GetRect() != wxRect(d.x, d.y, d.width, d.height);
            place(status_display, d);
            if (looks_changed || moved)
                status_display->repaint();
        }
    }
    if (channel_window) {
        if (r.channel_shown)
            place(channel_window, r.channel);
        channel_window->Show(r.channel_shown);
    }
    place(main_display, r.main);
    if (r.find_shown)
        place(find_bar, r.find);
    // A find keeps its match in view (a relayout returns to the newest text).
    if (!find_bar || find_bar->display() != main_display)
        main_display->enable_scrolling();
    if (find_bar && find_bar->is_open())
        find_bar->reveal();
}

// ---------------------------------------------------------------------------
// The find bar

// The display that holds `focused` (a popup keeps the keyboard), else the
// channel tab the player last clicked (it gave the keyboard back to the
// command line), else the main output.
voro_ansi_display* voro_mw::find_target(wxWindow* focused) {
    for (wxWindow* w = focused; w; w = w->GetParent()) {
        // With the keyboard in the bar itself, the display it already searches stays the target.
        if (w == find_bar)
            return find_bar->display();
        if (auto* display = dynamic_cast<voro_ansi_display*>(w))
            return display;
    }
    voro_ansi_display* channel = channel_window && channel_window->current
                                     ? channel_window->current->display.get()
                                     : nullptr;
    // The click may have landed on the display, its text or its scrollbar, so the three are
    // compared.
    const wxWindow* clicked = last_focus_handed_back();
    if (channel && (clicked == channel || clicked == &channel->textctrl || clicked == &channel->scrollbar))
        return channel;
    return main_display;
}

void voro_mw::open_find() { open_find(find_target(wxWindow::FindFocus())); }

// Laid out every time: opening on another display closed the bar first.
void voro_mw::open_find(voro_ansi_display* target) {
    // A null target means the main display.
    find_bar->open(target ? target : main_display);
    resize();
    full_repaint();
}

void voro_mw::find_closed() {
    // The bar no longer counts in the layout, so the displays take its room back before the
    // command line gets the keyboard.
    resize();
    full_repaint();
    input_window->SetFocus();
}

// A floating automap's frame is kept just large enough for the display.
void voro_mw::place_floating_automap() {
    if (!automap_display || !global_automap_frame || TvConfig::GetAutomapDocked())
        return;
    int width = automap_display->get_x_size(), height = automap_display->get_y_size();
    // The frame takes the map's size, not the other way round, and the map fills it from the
    // corner.
    global_automap_frame->SetClientSize(width, height);
    automap_display->SetSize(0, 0, width, height);
}

void voro_mw::full_repaint() { Refresh(); }

void voro_mw::OnResize(wxSizeEvent&) {
    if (!mw_constructor_finished)
        return;
    wxSize client = GetClientSize();
    // An event that brings no new size is dropped, which spares a full layout and repaint.
    if (client.GetWidth() == last_client_width && client.GetHeight() == last_client_height)
        return;
    // A size of zero is not remembered, because resize falls back on these values for a window
    // without an area.
    if (client.GetWidth() != 0 && client.GetHeight() != 0) {
        last_client_width = client.GetWidth();
        last_client_height = client.GetHeight();
    }
    resize();
    full_repaint();
}

// The frame itself takes no typing, so the keyboard goes on to the command line.
void voro_mw::OnFocusGot(wxFocusEvent&) { input_window->SetFocus(); }

// Left empty so that the toolkit does not clear the window before a paint, which would flicker.
void voro_mw::discard_erase_event_handler(wxEraseEvent&) {}

// Docked, the automap lives in the left column (layouts 1 and 2) or inside
// the output text (layout 0); floating, in its own frame.
void voro_mw::set_automap_dock_state() {
    if (!automap_display)
        return;
    int on = TvConfig::GetAutomapEnable() != 0;
    if (TvConfig::GetAutomapDocked() || !global_automap_frame) {
        // The parent depends on the layout, so this has to run again after a change of layout.
        // Reparenting is skipped when the parent is already right.
        wxWindow* parent = TvConfig::GetLayout() == 0 ? static_cast<wxWindow*>(&main_display->textctrl)
                                                      : static_cast<wxWindow*>(this);
        if (automap_display->GetParent() != parent)
            automap_display->Reparent(parent);
        automap_display->Show(on);
        if (global_automap_frame)
            global_automap_frame->Hide();
        return;
    }
    // The map moves into the frame before the frame is shown, so the frame does not come up empty.
    if (automap_display->GetParent() != global_automap_frame)
        automap_display->Reparent(global_automap_frame);
    automap_display->SetSize(0, 0, automap_display->get_x_size(), automap_display->get_y_size());
    automap_display->Show(on);
    global_automap_frame->Show(on);
    global_automap_frame->Refresh();
}

void voro_mw::set_group_display_dock_state() {
    if (!group_display)
        return;
    int embedded = TvConfig::GetLayout() == 0;
    wxWindow* parent = embedded ? static_cast<wxWindow*>(&main_display->textctrl)
                                : static_cast<wxWindow*>(this);
    if (group_display->GetParent() != parent)
        group_display->Reparent(parent);
    // Mode 2 stands for the place inside the output text, mode 1 for the window's own column.
    group_display->set_dock_mode(embedded ? 2 : 1);
}

void voro_mw::enable_automap() {
    if (!automap_display)
        return;
    int on = TvConfig::GetAutomapEnable() != 0;
    // The frame is shown only for a floating map; a docked one has another parent.
    if (global_automap_frame)
        global_automap_frame->Show(on && !TvConfig::GetAutomapDocked());
    automap_display->Show(on);
}

void voro_mw::set_automap_display_enable(int on) {
    // Stored first, because the menu, the map and the layout called below read the preference
    // back.
    TvConfig::SetAutomapEnable(on);
    set_menu_check("&Automap", TvConfig::GetAutomapEnable());
    enable_menu_items();
    enable_automap();
    resize();
}

void voro_mw::toggle_automap_display() { set_automap_display_enable(!TvConfig::GetAutomapEnable()); }

void voro_mw::incr_input_window_size() {
    TvConfig::SetInputHeight(TvConfig::GetInputHeight() + INPUT_HEIGHT_STEP);
    resize();
    full_repaint();
}

void voro_mw::decr_input_window_size() {
    // A height of 30 would fall to 18 and is held at the minimum of 24.
    int height = TvConfig::GetInputHeight() - INPUT_HEIGHT_STEP;
    TvConfig::SetInputHeight(height < MIN_INPUT_HEIGHT ? MIN_INPUT_HEIGHT : height);
    resize();
    full_repaint();
}

void voro_mw::incr_chan_window_size() {
    // Moves in steps of five percent; here 80 is the upper limit, and shrinking stops at 10.
    int height = TvConfig::GetChannelHeight() + CHANNEL_HEIGHT_STEP;
    TvConfig::SetChannelHeight(height > MAX_CHANNEL_HEIGHT ? MAX_CHANNEL_HEIGHT : height);
    resize();
}

void voro_mw::decr_chan_window_size() {
    int height = TvConfig::GetChannelHeight() - CHANNEL_HEIGHT_STEP;
    TvConfig::SetChannelHeight(height < MIN_CHANNEL_HEIGHT ? MIN_CHANNEL_HEIGHT : height);
    resize();
}

void voro_mw::reset_scrollbars() {
    main_display->set_scrollbar_enable(TvConfig::GetMwScrollbar());
    main_display->enable_scrolling();
    main_display->ResetSize();
}

// To be called once global_font holds the new font: the displays and the stored preference take it
// from there.
void voro_mw::global_font_resync() {
    main_display->change_font(global_font);
    input_window->line_edit.change_font(global_font);
    channel_window->change_font(global_font);
    if (popup_manager)
        popup_manager->change_font(global_font);
    TvConfig::SetFont(global_font);
    automap_display->change_font();
}

// Expects global_button_small_font to hold the new font. The hint buttons have no font call of
// their own here and are refreshed through their theme.
void voro_mw::button_font_resync() {
    TvConfig::SetButtonFont(global_button_small_font);
    status_display->change_button_font();
    status_bar->change_button_font();
    group_display->change_button_font();
    automap_display->change_button_font();
    channel_window->change_button_font();
    if (popup_manager)
        popup_manager->change_button_font();
    if (hint_buttons)
        hint_buttons->change_theme();
    if (fkey_manager)
        fkey_manager->change_button_font();
}

void voro_mw::global_change_theme(int redraw) {
    // Reset first, so that the panels told of the change below pick up the new theme.
    reset_theme();
    if (redraw)
        redraw_background(1);
    // A null member stays null through the cast, so the test in the loop covers a group that does
    // not exist.
    for (voro_transparent_window* group : {static_cast<voro_transparent_window*>(hint_buttons),
                                           static_cast<voro_transparent_window*>(direction_buttons),
                                           static_cast<voro_transparent_window*>(fkey_manager),
                                           static_cast<voro_transparent_window*>(popup_manager)}) {
        if (group)
            group->change_theme();
    }
    status_display->change_theme();
    automap_display->change_theme();
    channel_window->change_theme();
    resize();
    full_repaint();
}

void voro_mw::menu_view_change_layout_helper() {
    // The new layout may call for other parents, so the panels are docked again before resize
    // places them.
    set_automap_dock_state();
    set_group_display_dock_state();
    redraw_background(0);
    resize();
    full_repaint();
}

// The layout shows it only while logged in, and places it before it shows:
// a window switched on before its first placement would draw its tabs in a
// corner.
void voro_mw::show_channel_window(int) {
    if (channel_window && mw_constructor_finished)
        resize();
}

void voro_mw::hide_group_display() {
    if (group_display)
        group_display->Hide();
}

void voro_mw::update_status_panels() {
    // The panels show a character's state; tag_login calls this after it has set logged_in.
    if (!logged_in)
        return;
    int hp = TvConfig::GetHpbarEnable(), exp = TvConfig::GetExpDisplay();
    int enemy = TvConfig::GetEnemyHpbarEnable();
    if (status_bar) {
        status_bar->Show(TvConfig::GetStatusBar() != 0);
        status_bar->sky_bar()->Show(TvConfig::GetSkyBar() != 0);
    }
    if (status_display) {
        // Hidden as a whole when its three parts are switched off.
        status_display->Show(hp || exp || enemy);
        status_display->set_switches(hp, exp, enemy);
    }
}

void voro_mw::apply_automap_size(int size) {
    // The same size again would cost a full layout for nothing.
    if (size == automap_display->get_unit_size())
        return;
    automap_display->set_size(size);
    resize();
}

void voro_mw::incr_automap_size() {
    automap_display->incr_size();
    resize();
    full_repaint();
}

void voro_mw::decr_automap_size() {
    automap_display->decr_size();
    resize();
    full_repaint();
}

// The leading :: selects the global functions; without it these two members would call themselves
// without end.
int voro_mw::start_audio() { return ::start_audio(); }
void voro_mw::stop_audio() { ::stop_audio(); }

// ---------------------------------------------------------------------------
// Focus

// Without raising the main window: a popup just opened stays in sight.
