// The command line: a native rich text field with command histories,
// password mode, keypad walking, function-key aliases and Control
// shortcuts; and the bevelled panel that frames it.
#ifndef TOVIC_VORO_LINEEDIT_H
#define TOVIC_VORO_LINEEDIT_H

#include <memory>

#include <wx/textctrl.h>

#include "voro_embedded_window.h"

class voro_font;

// What the command line asks of the main window. The base does what the
// editor needs while there is no window (nothing); the main window installs
// its own host, and tests give the editor a recorder instead.
class voro_line_edit_host {
public:
    virtual ~voro_line_edit_host() {}
    virtual int logged_in();
    virtual void handle_async_control_command(const char* line, int echo);
    virtual void handle_async_control_break();
    virtual void handle_async_control_abort();
    virtual void handle_async_tty_start();
    virtual void handle_async_tty_stop();
    virtual int scrolling_enabled();
    virtual void enable_scrolling();
    virtual void scroll_up();
    virtual void scroll_down();
    virtual void scroll_up(int rows);
    virtual void scroll_down(int rows);
    virtual int has_mouse_selection();
    virtual void clear_mouse_selection();
    virtual int channel_window_scrolling_enabled();
    virtual void set_channel_window_scrolling(int on);
    virtual void clear_channel_window_selection();
    virtual void toggle_popup_window(int n);
    virtual void toggle_automap_display();
    virtual void incr_automap_size();
    virtual void decr_automap_size();
    virtual void zoom_in();
    virtual void zoom_out();
    virtual void incr_chan_window_size();
    virtual void decr_chan_window_size();
    virtual void incr_input_window_size();
    virtual void decr_input_window_size();
    virtual void display_set_default_colors();
    virtual void display_write(const char* text);
    virtual void open_find();

    // The host every editor starts with: the main window's while it exists.
    static voro_line_edit_host* main_window_host();
    // The main window installs its host when it is built; null when it goes.
    static void install(voro_line_edit_host* host);
};

class voro_line_edit : public wxTextCtrl {
public:
    static const int HISTORY_SETS = 3;
    // Slot 0 is an empty text, slot 1 the line being edited, 2..99 the
    // remembered commands (2 newest), so at most 98 are kept.
    static const int HISTORY_SLOTS = 100;
    static const int HISTORY_NEWEST = 2;
    // A sent line is cut to this many bytes (and a NUL).
    static const int SEND_LINE_MAX = 4999;

    voro_line_edit(wxWindow* parent, int id, const wxString& name);

    std::unique_ptr<wxString> history[HISTORY_SETS][HISTORY_SLOTS];
    int saved_position[HISTORY_SETS];
    int history_position;
    int history_set;
    int echo_disabled;
    int key_down;
    int last_ctrl;
    int last_key;
    // Where commands and window requests go; not owned.
    voro_line_edit_host* host;

    // --- toolkit events: each unpacks the event and calls the handler below ---
    void keyDownEvent(wxKeyEvent& event);
    void keyPressEvent(wxKeyEvent& event);
    void keyUpEvent(wxKeyEvent& event);
    void mouseWheelEvent(wxMouseEvent& event);
    void pasteEvent(wxClipboardTextEvent& event);

    // Key handling by key code and modifier state; each returns 1 when the
    // key was consumed (0: the native control gets it).
    int handle_key_down(int key, int ctrl, int shift, int alt, int meta);
    int handle_char(int key, int ctrl, int shift, int alt, int meta);
    void handle_key_up();
    void handle_mouse_wheel(int rotation);
    // Cleans the clipboard, then pastes.
    void paste_clean();

    void handle_line_input();
    void history_store(const wxString& line);
    void history_up();
    void history_down();
    void history_display();
    void swap_history(int set);

    void disable_echo();
    void enable_echo();
    void force_set_color();
    void set_initial_font(voro_font* font);
    void change_font(voro_font* font);
    int is_selection_empty();

    // Walking command of a keypad key, or null.
    const char* get_keypad_command_string(wxKeyEvent& event);
    static const char* keypad_command(int key);
    void process_keypad_key_press(const char* command);
    // Function-key alias; 1 when handled.
    int process_function_key_press(wxKeyEvent& event);
    int function_key_press(int key, int ctrl, int shift, int alt, int meta);

private:
    int whole_text_selected();
    int handle_whole_selection_key(int key, int ctrl, int shift);
    int handle_control_key(int key, int shift, int repeated);
    void run_control_action(int action, int popup);
    void control_copy_or_break();
    void show_history_slot();
    void cursor_to_previous_newline();
    void cursor_to_next_newline();
    void follow_if_scrolled_back();
    void escape_key();
};

class voro_input_window : public voro_embedded_window {
public:
    voro_input_window(wxWindow* parent, int id, const wxString& title);

    // A child window, destroyed with the panel (members go before the base
    // window deletes its remaining children).
    voro_line_edit line_edit;

    void SetFocus() override;
    void resize(int size_changed) override;
    void repaint_dc(voro_bitmap& canvas) override;
    int animation_callback(int ms) override;
};

#endif
