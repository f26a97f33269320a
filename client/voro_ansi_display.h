// The display panel for server text: a scrollback text control and a scroll
// bar, what the ANSI parser hands on shown and kept, the replay list behind
// suspension, re-wrapping and log export, scroll-back mode with its frame,
// and the line trigger hook.
#ifndef TOVIC_VORO_ANSI_DISPLAY_H
#define TOVIC_VORO_ANSI_DISPLAY_H

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

#include <wx/scrolbar.h>

#include "util.h"
#include "voro_ansi_parser.h"
#include "voro_color.h"
#include "voro_embedded_window.h"
#include "voro_highlights.h"
#include "voro_text_tap.h"
#include "voro_textctrl.h"

// Set while a line trigger runs, so that text it writes is not triggered
// again.
extern int trigger_disable;

// Told how far a log file has got while it is written; returning 0 stops
// the writing there.
class voro_log_progress {
public:
    virtual ~voro_log_progress() {}
    virtual int update(uint64_t done, uint64_t total) = 0;
};

class voro_ansi_scrollbar : public wxScrollBar {
public:
    voro_ansi_scrollbar(wxWindow* parent, int id);
};

// The parser's state and calls (parse_state, attributes, process_ansi_code,
// reset_colors, ...) are the display's through its second base.
class voro_ansi_display : public voro_embedded_window, public voro_ansi_parser {
public:
    // The trigger line stops growing here until the next newline.
    static constexpr int TRIGGER_LINE_MAX = 7999;
    // Rows of the debug fill.
    static constexpr int DEBUG_FILL_ROWS = 100000;

    voro_ansi_display(wxWindow* parent, int id, const wxString& title);
    ~voro_ansi_display() override;

    voro_textctrl textctrl;
    Buffer trigger_line;
    voro_ansi_scrollbar scrollbar;
    int scrollbar_enabled;
    int changed;
    int suspended;
    int bordered;
    int following;
    int scroll_pos;
    int scroll_locked;
    int segment_attributes, segment_code, segment_rgb;
    int pending_attributes, pending_code, pending_rgb;
    // Is handed each run of the replay list as it is stored: the text the
    // plain-text log holds. Not owned; null for none.
    voro_text_tap* tap = nullptr;

    // --- text ---
    // Server text: parsed, shown and kept.
    void display_socket_data(const char* data, int length);
    void write(const char* text);
    void write(const char* text, size_t length);
    void write_direct(const char* text);
    using voro_ansi_parser::set_color;
    void set_color(int rgb, int code, int attributes);
    void set_color_direct(int rgb, int attributes);
    void set_color_direct(const voro_color& c, int attributes);

    // --- replay list ---
    void clear_scrollback();
    void suspend_updates();
    void resume_updates();
    void rerender();
    void rerender_save_color(int rgb, int code, int attributes);
    void rerender_save_string(const char* text, size_t length);
    void rerender_flush();
    // The replay list as nodes (for tests and the debug fill): the nodes
    // before the open segment, the colour and text of one, and the text
    // written since the last colour change that is not yet a node.
    size_t render_node_count() const;
    voro_run_colour render_node(size_t i) const;
    std::string render_node_text(size_t i) const;
    std::string segment_text() const;

    // --- fonts, wrapping, refresh ---
    void set_line_wrap_enable(int on);
    void set_initial_font(voro_font* font);
    void change_font(voro_font* font);
    void refresh();
    void refresh_text();

    // --- scrolling ---
    void scroll_to_bottom();
    void set_scrollbar();
    // The text control's rows moved (a re-wrap slice): the view and the bar
    // follow.
    void layout_changed();
    void disable_scrolling();
    void enable_scrolling();
    void scroll_amount(int delta);
    void scroll_up();
    void scroll_down();
    void scroll_up(int n);
    void scroll_down(int n);
    void mouseWheelEvent(wxMouseEvent& event);
    void handle_scroll_event(wxScrollEvent& event);
    void disable_and_set_scroll_position_i(int thumb);
    void disable_and_set_scroll_position(int p);
    void set_scrollbar_enable(int on);
    int get_scrollbar_width();
    int get_scroll_position();

    // --- triggers ---
    void try_trigger_line(const char* text, size_t length);
    void force_trigger_line();
    int trigger_pending();
    virtual void single_line_trigger(Buffer& line);

    // --- misc ---
    void generate_debug_fill_data();
    void render_text_to_file(FILE* f);
    void render_html_to_file(FILE* f);
    // The same with the time shown in the title given.
    void render_html_to_file(FILE* f, time_t now);
    // The same, telling `progress` after each chunk of text: 1 when the
    // whole log went out, 0 when `progress` stopped it or the file stopped
    // taking bytes (its error flag tells which).
    int render_text_to_file(FILE* f, voro_log_progress& progress);
    int render_html_to_file(FILE* f, time_t now, voro_log_progress& progress);

    // --- voro_embedded_window ---
    void resize(int size_changed) override;
    int animation_callback(int ms) override;
    void repaint_dc(voro_bitmap& canvas) override;

private:
    struct node_list;

    // --- voro_ansi_parser ---
    void ansi_text(const char* text, size_t length, int printable) override;
    void ansi_color(int rgb, int code, int attrs) override;
    void ansi_reset() override;

    void key_down(wxKeyEvent& event);
    void write_text(const char* text, size_t length, int printable);
    void save_string(const char* text, size_t length, int printable);
    void add_to_trigger_line(const char* text, size_t length);
    void fire_trigger_line();
    void highlight_line();
    void apply_highlights(const voro_highlights& rules, voro_highlight_match* found, int count,
                          uint64_t start, uint64_t stop);
    int half_page();

    // Text was written since the last colour change or flush: the replay
    // list's open segment, stored in the text control like all replay text.
    int segment_open;
    // Nothing was written since the last ESC c.
    int blank_since_reset;
    // Server text is in the line being gathered: it is matched against the
    // highlight rules when it ends.
    int server_line;
    std::string highlight_text;
    int scrollbar_width;
};

#endif
