// The bar of toggle buttons for the server-defined popup windows, the
// buttons themselves and the parser of the tag that defines a window.
#ifndef TOVIC_VORO_POPUP_MANAGER_H
#define TOVIC_VORO_POPUP_MANAGER_H

#include <string>

#include "voro_button.h"
#include "voro_transparent_window.h"

class voro_font;
class voro_ansi_display;
class voro_popup_window;

// A window definition as the "window_create" tag carries it: five lines
// (name, title, size, refresh command, options).
struct popup_definition {
    // Each line is read up to this many characters.
    static constexpr int DEFINITION_LINE_MAX = 7999;

    std::string name;  // cut to the button caption's capacity
    std::string title;
    int cols = 0, rows = 0;  // as sent; the window sizes them
    std::string refresh_command;
    int noscroll = 0, nowrap = 0, menuonly = 0;
};

// 0 (nothing to create) when the payload ends before its fifth line begins
// or the name is empty.
int parse_popup_definition(const char* payload, popup_definition& out);

// The square bar button of one popup window; its name is the window's
// name. It toggles: each press opens or closes the window.
class voro_popup_button : public voro_button {
public:
    voro_popup_button(wxWindow* parent, const char* window_name);
    // Destroys its window with it.
    ~voro_popup_button() override;

    voro_popup_window* window = nullptr;  // null once the window is gone
    voro_popup_button* next = nullptr;

    void toggle_state();
    void close_window();
    void unlink_window(voro_popup_window* w);
    void clicked_handler(wxCommandEvent& event);
};

// A popup's name as the label of its "&Windows" menu item, and the text that
// item shows.
wxString popup_menu_label(const char* name);
wxString popup_menu_text(const char* name);

// Buttons are the parent window's children and must go before it.
class voro_popup_manager : public voro_transparent_window {
public:
    // Menu items are made for this many popups; later ones get a button only.
    static constexpr int MENU_ITEMS_MAX = 16;
    // Each popup is a frame of its own: definitions beyond this are ignored.
    static constexpr int POPUPS_MAX = 100;

    explicit voro_popup_manager(wxWindow* parent);
    ~voro_popup_manager() override;

    voro_popup_button* buttons = nullptr;  // in the bar, newest first
    voro_popup_button* menu_only_buttons = nullptr;  // never shown, newest first

    void create_window(const char* payload);
    voro_popup_window* find_window(const char* name);
    voro_ansi_display* find_display(const char* name);
    // The n-th button (from 1) of the bar, then of the menu-only list.
    voro_popup_button* nth_button(int n);
    int count() const;
    void toggle_window(int n);
    // The button whose window bears this menu label.
    voro_popup_button* find_button_by_label(const wxString& label);

    void show_handler(int on) override;
    void resize() override;
    void change_theme() override;
    void change_font(voro_font* font);
    void change_button_font();
    void start_newbie_demo_mode_flashing();

    void save_positions();
    void reset_positions();
    // Saves the positions, destroys every button and window and empties the
    // "&Windows" menu.
    void clear();

private:
    void destroy_list(voro_popup_button** list);
};

// The screen the popups must fit on: the main window's display, or the
// toolkit's idea of it before that is known.
void popup_screen_size(int* width, int* height);

#endif
