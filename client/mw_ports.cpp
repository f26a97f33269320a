/*
 * Carries requests from the preferences, the panels and the command line to the main window.
 * install() registers one object in seven slots and remove() empties them again. In between, a
 * call on one of those interfaces arrives here and usually goes straight on to a matching method
 * of mw, whose result comes back unchanged. A few methods do more: they combine window calls, fix
 * an argument or cope with a missing menu item.
 */
#include "mw_ports.h"

#include <cstdio>

#include "main.h"
#include "screen.h"

// Each slot receives a pointer to this same object, converted to the base class it expects. The
// host calls name their class because a bare install(this) would find this member, which takes no
// argument, and fail to compile. The object must stay alive until remove() has run.
void voro_mw_ports::install() {
    tvconfig_install_screen(this);
    voro_line_edit_host::install(this);
    voro_automap_host::install(this);
    install_button_actions(this);
    voro_display_host::install(this);
    voro_popup_menu_host::install(this);
    voro_find_host::install(this);
}

// Empties the seven slots that install() fills. A port added there needs its line here too, or its
// slot would still point at this object after the window has gone.
void voro_mw_ports::remove() {
    tvconfig_install_screen(nullptr);
    voro_line_edit_host::install(nullptr);
    voro_automap_host::install(nullptr);
    install_button_actions(nullptr);
    voro_display_host::install(nullptr);
    voro_popup_menu_host::install(nullptr);
    voro_find_host::install(nullptr);
}

int voro_mw_ports::logged_in() { return mw.logged_in; }

// ---------------------------------------------------------------------------
// The preferences

// By id: the colour labels stand in two radio groups, and submenu items are
// found by id only.
void voro_mw_ports::set_menu_check(int id, int checked) {
    // Without a menu bar, or for an id it does not hold, item is null and the call does nothing.
    wxMenuItem* item = mw.menu_bar ? mw.menu_bar->FindItem(id) : nullptr;
    // wxWidgets asserts when Check() is called on an item that is not checkable, so plain items
    // are skipped.
    if (item && item->IsCheckable())
        item->Check(checked != 0);
}

// The resize comes first so that the repaint draws the new arrangement, not the old one.
void voro_mw_ports::layout() {
    mw.resize();
    mw.full_repaint();
}

// Many forwarders from here on share their name with the window's method. The mw. prefix keeps
// them from calling themselves without end.
void voro_mw_ports::repaint() { mw.full_repaint(); }
void voro_mw_ports::reset_scrollbars() { mw.reset_scrollbars(); }
void voro_mw_ports::global_font_resync() { mw.global_font_resync(); }
void voro_mw_ports::button_font_resync() { mw.button_font_resync(); }
void voro_mw_ports::show_channel_window(int shown) { mw.show_channel_window(shown); }
void voro_mw_ports::hide_group_display() { mw.hide_group_display(); }
void voro_mw_ports::update_status_panels() { mw.update_status_panels(); }
void voro_mw_ports::menu_view_change_layout_helper() { mw.menu_view_change_layout_helper(); }
void voro_mw_ports::global_change_theme(int redraw) { mw.global_change_theme(redraw); }
int voro_mw_ports::start_audio() { return mw.start_audio(); }
void voro_mw_ports::stop_audio() { mw.stop_audio(); }
void voro_mw_ports::apply_automap_size(int size) { mw.apply_automap_size(size); }
void voro_mw_ports::enable_menu_items() { mw.enable_menu_items(); }
void voro_mw_ports::enable_automap() { mw.enable_automap(); }
// Only raises the flag, so repeated calls have the same effect as one; nothing in this class
// lowers it.
void voro_mw_ports::mark_config_changed() { mw.config_changed = 1; }

void voro_mw_ports::session_log_switched() { mw.update_session_log(); }

// Through the delayed text: a save may run inside the tag dispatcher (a
// new identifier), where a message of our own would cut the tag short.
void voro_mw_ports::report_save_failure(const char* path, const char* reason) {
    // The class name selects the base version; without it this override would call itself forever.
    // The path goes only there, as the message below shows just the reason.
    tvconfig_screen::report_save_failure(path, reason);
    // The pieces join in call order: with the reason "disk full" the player reads "could not be
    // saved (disk full): the files saved before are kept.", with line breaks around it.
    mw.delayed_write("\n");
    mw.delayed_write("Sorry, but your settings could not be saved (");
    mw.delayed_write(reason);
    mw.delayed_write("): the files saved before are kept.\n");
    mw.delayed_write("\n");
}

// ---------------------------------------------------------------------------
// The command line

void voro_mw_ports::handle_async_control_command(const char* line, int echo) {
    mw.handle_async_control_command(line, echo);
}
void voro_mw_ports::handle_async_control_break() { mw.handle_async_control_break(); }
void voro_mw_ports::handle_async_control_abort() { mw.handle_async_control_abort(); }
void voro_mw_ports::handle_async_tty_start() { mw.handle_async_tty_start(); }
void voro_mw_ports::handle_async_tty_stop() { mw.handle_async_tty_stop(); }
int voro_mw_ports::scrolling_enabled() { return mw.scrolling_enabled(); }
void voro_mw_ports::enable_scrolling() { mw.enable_scrolling(); }
void voro_mw_ports::scroll_up() { mw.scroll_up(); }
void voro_mw_ports::scroll_down() { mw.scroll_down(); }
void voro_mw_ports::scroll_up(int rows) { mw.scroll_up(rows); }
void voro_mw_ports::scroll_down(int rows) { mw.scroll_down(rows); }
int voro_mw_ports::has_mouse_selection() { return mw.has_mouse_selection(); }
void voro_mw_ports::clear_mouse_selection() { mw.clear_mouse_selection(); }
int voro_mw_ports::channel_window_scrolling_enabled() { return mw.channel_window_scrolling_enabled(); }
void voro_mw_ports::set_channel_window_scrolling(int on) { mw.set_channel_window_scrolling(on); }
void voro_mw_ports::clear_channel_window_selection() { mw.clear_channel_window_selection(); }
void voro_mw_ports::toggle_popup_window(int n) { mw.toggle_popup_window(n); }
void voro_mw_ports::toggle_automap_display() { mw.toggle_automap_display(); }
void voro_mw_ports::incr_automap_size() { mw.incr_automap_size(); }
void voro_mw_ports::decr_automap_size() { mw.decr_automap_size(); }
void voro_mw_ports::zoom_in() { mw.zoom_in(); }
void voro_mw_ports::zoom_out() { mw.zoom_out(); }
void voro_mw_ports::incr_chan_window_size() { mw.incr_chan_window_size(); }
void voro_mw_ports::decr_chan_window_size() { mw.decr_chan_window_size(); }
void voro_mw_ports::incr_input_window_size() { mw.incr_input_window_size(); }
void voro_mw_ports::decr_input_window_size() { mw.decr_input_window_size(); }
void voro_mw_ports::display_set_default_colors() { mw.display_set_default_colors(); }
void voro_mw_ports::display_write(const char* text) { mw.display_write(text); }

// ---------------------------------------------------------------------------
// The automap and the buttons

void voro_mw_ports::send_command(const char* command) { mw.handle_async_control_command(command, 1); }
// Passes a fixed 0 instead of toggling, so a second notice cannot switch the display back on.
void voro_mw_ports::automap_closed() { mw.set_automap_display_enable(0); }

// The caller chooses the echo here, while send_command() always passes 1.
void voro_mw_ports::run_command(const char* command, int echo) { mw.handle_async_control_command(command, echo); }

void voro_mw_ports::return_focus(wxWindow* button) {
    // The result is ignored: scrolling is enabled even when the focus stays put, as for a button
    // in a floating frame or a null button.
    transfer_focus_main(button);
    mw.enable_scrolling();
}

// ---------------------------------------------------------------------------
// The displays and the popup windows

void voro_mw_ports::open_url(const char* url) { mw.open_url(url); }
void voro_mw_ports::scroll_lock_changed() { mw.repaint_status_bar(); }

void voro_mw_ports::add_popup_menu_item(voro_popup_button* button) { mw.add_popup_menu_item(button); }
void voro_mw_ports::check_popup_menu_item(const char* name, int on) { mw.check_popup_menu_item(name, on); }
void voro_mw_ports::clear_popup_menu() { mw.clear_popup_menu(); }

// ---------------------------------------------------------------------------
// The find bar

void voro_mw_ports::open_find() { mw.open_find(); }
void voro_mw_ports::find_closed() { mw.find_closed(); }
// Picks the window's overload that takes a display, where open_find() names none.
void voro_mw_ports::open_find_in(voro_ansi_display* display) { mw.open_find(display); }
void voro_mw_ports::highlight_matched(voro_ansi_display* display, const voro_highlight_rule& rule,
                                      const char* line, size_t length) {
    mw.highlight_matched(display, rule, line, length);
}
