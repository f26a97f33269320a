// The main window's side of the ports through which the preferences and the
// panels reach it. One object answers for all of them; the window installs
// it when it is built and removes it when it goes.
#ifndef TOVIC_MW_PORTS_H
#define TOVIC_MW_PORTS_H

#include "tvconfig.h"
#include "voro_automap_renderer.h"
#include "voro_display_host.h"
#include "voro_find_host.h"
#include "voro_image_button.h"
#include "voro_lineedit.h"
#include "voro_popup_menu_host.h"

// A declaration is enough for the reference held below; the source file includes main.h for the
// full class.
class voro_mw;

// One override here answers for each base that declares the same virtual function, which is how
// logged_in() serves several ports at once. Since the methods are marked override, a signature
// changed in a base stops the build instead of silently leaving a call unanswered.
class voro_mw_ports : public tvconfig_screen,
                      public voro_line_edit_host,
                      public voro_automap_host,
                      public voro_button_actions,
                      public voro_display_host,
                      public voro_popup_menu_host,
                      public voro_find_host {
public:
    // Only binds the reference. Nothing can reach the object through the ports until install() is
    // called.
    explicit voro_mw_ports(voro_mw& window) : mw(window) {}

    // Call once the window can take requests, because the ports may be used as soon as their slots
    // are filled.
    void install();
    // Call while the window still exists, since the methods use mw without checking it.
    void remove();

    // --- shared by the command line, the automap and the displays ---
    int logged_in() override;

    // --- tvconfig_screen ---
    void set_menu_check(int id, int checked) override;
    void layout() override;
    void repaint() override;
    void reset_scrollbars() override;
    void global_font_resync() override;
    void button_font_resync() override;
    void show_channel_window(int shown) override;
    void hide_group_display() override;
    void update_status_panels() override;
    void menu_view_change_layout_helper() override;
    void global_change_theme(int redraw) override;
    // Returns the window's own result unchanged, so its meaning is set by voro_mw::start_audio().
    int start_audio() override;
    void stop_audio() override;
    void apply_automap_size(int size) override;
    void enable_menu_items() override;
    void enable_automap() override;
    void mark_config_changed() override;
    // Extends the base version instead of replacing it: that one runs first, then the player gets
    // a message through the delayed text.
    void report_save_failure(const char* path, const char* reason) override;
    void session_log_switched() override;

    // --- voro_line_edit_host ---
    void handle_async_control_command(const char* line, int echo) override;
    void handle_async_control_break() override;
    void handle_async_control_abort() override;
    void handle_async_tty_start() override;
    void handle_async_tty_stop() override;
    int scrolling_enabled() override;
    void enable_scrolling() override;
    void scroll_up() override;
    void scroll_down() override;
    // The two overloads with a row count stand beside those without one; the argument list alone
    // decides which window method runs.
    void scroll_up(int rows) override;
    void scroll_down(int rows) override;
    int has_mouse_selection() override;
    void clear_mouse_selection() override;
    int channel_window_scrolling_enabled() override;
    void set_channel_window_scrolling(int on) override;
    void clear_channel_window_selection() override;
    void toggle_popup_window(int n) override;
    void toggle_automap_display() override;
    void incr_automap_size() override;
    void decr_automap_size() override;
    void zoom_in() override;
    void zoom_out() override;
    void incr_chan_window_size() override;
    void decr_chan_window_size() override;
    void incr_input_window_size() override;
    void decr_input_window_size() override;
    void display_set_default_colors() override;
    void display_write(const char* text) override;
    void open_find() override;

    // --- voro_automap_host ---
    void send_command(const char* command) override;
    void automap_closed() override;

    // --- voro_button_actions ---
    void run_command(const char* command, int echo) override;
    // Takes the button that was pressed, because the search for the main frame starts at that
    // window and climbs through its parents.
    void return_focus(wxWindow* button) override;

    // --- voro_display_host ---
    void open_url(const char* url) override;
    void scroll_lock_changed() override;
    void open_find_in(voro_ansi_display* display) override;
    void highlight_matched(voro_ansi_display* display, const voro_highlight_rule& rule,
                           const char* line, size_t length) override;

    // --- voro_popup_menu_host ---
    void add_popup_menu_item(voro_popup_button* button) override;
    void check_popup_menu_item(const char* name, int on) override;
    void clear_popup_menu() override;

    // --- voro_find_host ---
    void find_closed() override;

private:
    // A reference cannot be rebound, so one object serves one window for its whole life, and that
    // window must outlive its use.
    voro_mw& mw;
};

#endif
