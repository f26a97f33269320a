// The tabbed window that server text diverted to chat channels goes to: one
// tab per channel name plus "(all)", on two pages that a button flips.
#ifndef TOVIC_VORO_CHANNEL_WINDOW_H
#define TOVIC_VORO_CHANNEL_WINDOW_H

#include <memory>

#include "voro_ansi_display.h"
#include "voro_button.h"
#include "voro_transparent_window.h"

class voro_channel_window;
class voro_channel_button;
struct channel_entry;

// The window's page button (no channel) or a tab's mover (its channel).
class voro_channel_paging_button : public voro_button {
public:
    voro_channel_paging_button(wxWindow* parent, voro_channel_window* owner);

    channel_entry* channel = nullptr;  // not owned
    voro_channel_window* window;       // not owned

    void redraw_bitmaps() override;

private:
    void press_handler(wxMouseEvent& event);
};

class voro_channel_button : public voro_button {
public:
    voro_channel_button(wxWindow* parent, voro_channel_window* owner);

    voro_channel_window* window;  // not owned
    voro_channel_paging_button mover;
    int notify = 0;
    int active = 0;

    void set_active(int a);
    void set_notify(int n);
    void redraw_bitmaps() override;
    // Both place the mover at the tab's right end.
    void SetSize(int x, int y, int width, int height) override;
    void SetSize(int width, int height) override;

private:
    void apply_state();
    void place_mover(int width, int height, int side);
    void press_handler(wxMouseEvent& event);
};

class voro_channel_display : public voro_ansi_display {
public:
    voro_channel_display(wxWindow* parent, const wxString& title);

    voro_channel_button* button = nullptr;  // its tab; not owned

    // The frame, its top edges open under the tab.
    void repaint_dc(voro_bitmap& canvas) override;
};

struct channel_entry {
    static constexpr int CHANNEL_NAME_MAX = 39;  // longer names are cut

    char name[CHANNEL_NAME_MAX + 1];
    std::unique_ptr<voro_channel_button> button;
    std::unique_ptr<voro_channel_display> display;
    channel_entry* next = nullptr;
    int page = 0;
};

// The group must go before its parent window: the tabs and displays are
// that window's children.
class voro_channel_window : public voro_transparent_window {
public:
    // Records at most, "(all)" included. Every tab holds two canvases of
    // the window's size (about 2 MB in a large window) and four toolkit
    // windows; far fewer tabs already fill the row. A divert to a new name
    // past this goes to "(all)".
    static constexpr int CHANNEL_COUNT_MAX = 64;

    explicit voro_channel_window(wxWindow* parent);
    ~voro_channel_window() override;

    channel_entry* channels = nullptr;  // sorted by name (strcmp)
    channel_entry* current = nullptr;
    std::unique_ptr<voro_channel_button> placeholder;
    std::unique_ptr<voro_ansi_display> blank_display;
    channel_entry* divert_channel = nullptr;
    channel_entry* all_channel = nullptr;
    channel_entry* other_page_current = nullptr;
    int page = 0;
    std::unique_ptr<voro_channel_paging_button> paging_button;

    channel_entry* set_divert_channel(const char* name);
    void clear_divert_channel();
    void display_socket_data(const char* data, int length);
    channel_entry* find_or_create_channel(const char* name, int is_all);
    channel_entry* find_channel(const char* name);
    void switch_tab(const char* name);
    void do_page_flip();
    // A tab's mover was pressed: the tab goes to the other page.
    void move_to_other_page(channel_entry* channel);
    void clear();
    void change_font(voro_font* font);
    void change_button_font();
    void set_current_channel_scrolling(int on);
    int current_channel_scrolling_enabled();
    void clear_mouse_selection();
    void update_all_displays_changed_flag();
    void clear_all_displays_changed_flag();
    int channel_count() const { return count; }

    void show_handler(int on) override;
    void resize() override;
    void change_theme() override;

private:
    channel_entry* create_channel(const char* name, int is_all);
    channel_entry* first_on_page(int p);
    voro_ansi_display* current_display();
    int count = 0;
};

#endif
