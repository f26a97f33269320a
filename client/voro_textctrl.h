// The self-drawn scrollback text surface under every text display: keeps
// all text until cleared, wraps it to its width, draws it with one colour per
// run, selects with the mouse, opens URLs and plays colour flashes.
//
// The text, its colours and rows live in a voro_scrollback (see
// voro_scrollback.h); the control re-wraps it in slices on later ticks, and
// painting redraws only the rows that changed.
//
// Threads: every operation runs on the GUI thread. The mutex named by the
// design is taken where text is appended, laid out, cleared and drawn; those
// places assert that they run on the GUI thread, so a call from a download
// or audio thread fails loudly instead of racing.
#ifndef TOVIC_VORO_TEXTCTRL_H
#define TOVIC_VORO_TEXTCTRL_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <wx/thread.h>
#include <wx/debug.h>

#include "voro_color.h"
#include "voro_embedded_window.h"
#include "voro_find.h"
#include "voro_scrollback.h"

class voro_ansi_display;
class voro_font;

// Colour flash records: a flash is a start colour and segments that each
// fade to a target colour over a number of frames.
struct colorflash_segment {
    voro_color to;
    int steps;
    int step;
    colorflash_segment* next;
};

struct colorflash_entry {
    voro_color from;
    colorflash_segment* segment;
    colorflash_entry* next;
};

class voro_textctrl : public voro_embedded_window {
public:
    // An appended piece is cut to this many bytes after tab expansion.
    static constexpr int APPEND_MAX = int(voro_scrollback::APPEND_MAX);
    // A URL click examines at most this many characters of the row.
    static constexpr int URL_ROW_MAX = 7999;
    // Bounds on what a server flash may ask for, so that every flash ends.
    static constexpr int FLASH_STEPS_MAX = 1500;
    static constexpr int FLASH_SEGMENTS_MAX = 64;
    static constexpr int FLASHES_MAX = 64;
    // Re-wrapping done at once (at least the bytes, then until the time is
    // up), and per tick after that: sized by time, so that a slower machine
    // still keeps its turns short.
    static constexpr size_t RELAYOUT_AT_ONCE_BYTES = size_t(64) << 10;
    static constexpr int RELAYOUT_AT_ONCE_MS = 6;
    static constexpr int RELAYOUT_SLICE_MS = 6;
    // While text floods in (the view is all new rows at every paint), the
    // ticks between two paints.
    static constexpr int FLOOD_PAINT_TICKS = 5;
    // ... and the flood paints between two updates of the scroll bar.
    static constexpr int FLOOD_SCROLLBAR_PAINTS = 10;

    voro_textctrl(wxWindow* parent, int id, const wxString& title, const wxPoint& pos,
                  const wxSize& size, long style);
    ~voro_textctrl() override;

    wxMutex mutex;
    int last_width;  // client width the rows were last wrapped for
    int char_width[256];
    voro_ansi_display* display;
    voro_color background;
    voro_color base_background;
    voro_color text_color;
    voro_font* font;
    int line_height;
    int top_anchored;
    int view_line;
    int frozen;
    int autoscroll;
    colorflash_entry* flashes;
    int url_click_pending;
    int dragging;
    int has_selection;
    int sel_start_line, sel_start_offset, sel_end_line, sel_end_offset;
    int anchor_line, anchor_offset, cursor_line, cursor_offset;
    int last_line;
    // Mirrors of the store's column and leading-newline state.
    int column;
    int at_start;
    int wrap_enabled;

    // --- text ---
    // Text written straight into the control (not part of a replay list).
    void AppendRawText(const char* text);
    void append_raw_text(const char* text, size_t length);
    // Text of the owning display's replay list in its colour. NEW_NODE
    // starts a node; STAGED keeps it out of view (a suspended display) until
    // rerender_replay; PRINTABLE promises bytes 32..126 and at most a final
    // newline.
    enum { NEW_NODE = 1, STAGED = 2, PRINTABLE = 4 };
    void append_replayed(const char* text, size_t length, const voro_run_colour& colour,
                         int flags) {
        // Printable server text while the display holds the lock: the
        // store's short path, without a call per layer.
        if ((flags & (PRINTABLE | STAGED)) == PRINTABLE && lock_depth > 0 && text &&
            store->append_printable(text, length, colour, flags & NEW_NODE, last_width,
                                    wrap_enabled)) {
            after_append();
            return;
        }
        append_replayed_general(text, length, colour, flags);
    }
    void SetTextColor(const voro_color& fg, const voro_color& bg) {
        text_color = fg;
        background = bg;
        base_background = bg;
    }
    void Clear();
    void set_display_font(voro_font* f);
    void recalc_font_sizes();
    void recalc_line_sizes();

    // --- the replay list ---
    // The replay list (stored text, then staged text) in order; 0 when the
    // sink stopped it.
    int replay(voro_replay_sink& sink) const;
    // The stored text leaves the replay list (a clear while suspended):
    // it stays in view, and staged text starts afresh.
    void drop_replay();
    // Shows the replay list as a clear followed by a replay of every node
    // would: staged text joins, text written straight in goes.
    void rerender_replay();

    // --- voro_embedded_window ---
    void resize(int size_changed) override;
    int animation_callback(int ms) override;
    void repaint_dc(voro_bitmap& canvas) override;
    wxRect update_canvas() override;

    // --- drawing ---
    // Asks for one repaint of what changed on the next tick.
    void request_paint();
    // A full repaint into any canvas of the control's size (nothing of the
    // control's own painting state changes).
    void draw_all(voro_bitmap& canvas);

    // --- view and scroll bar ---
    int get_visible_line_count();
    void get_scrollbar_data(int* position, int* range, int* thumb);
    void ShowPosition(int n);
    int set_scrollbar_position(int p);
    void get_character_pixel_sizes(int* max_width, int* height);

    // --- selection and clicks ---
    int has_mouse_selection() { return has_selection; }
    void clear_mouse_selection();
    void translate_xy_to_line_and_offset(int x, int y, int* line, int* offset);
    void copy_selection_to_clipboard();
    void mouse_sync_and_copy_selection();
    int url_clicked_on(int line, int offset);
    // The text copy_selection_to_clipboard puts on the clipboard; 0 when
    // nothing would be copied.
    int get_selection_text(std::string* out);

    // --- find highlights ---
    // Every match of `find` in the rows drawn gets a highlight, and the one
    // starting at `current` (when has_current) a brighter one; null clears
    // them. The find must outlive the marks.
    void set_find_marks(const voro_find* find, uint64_t current, int has_current);
    const voro_find* find_marks() const { return marks; }
    // Selects the stored text [from, to) (a find's current match).
    void select_range(uint64_t from, uint64_t to);

    // --- highlights ---
    // Where the owning display's text goes now: the staged text while the
    // display is suspended, else the stored text.
    const voro_scrollback& receiving(int suspended) const {
        return suspended && staged ? *staged : *store;
    }
    // Gives [from, to) of that text a highlight's colour and repaints.
    void recolour(uint64_t from, uint64_t to, const voro_run_colour& colour, int suspended);

    // --- colour flash ---
    void parse_colorflash(const char* payload);
    static voro_color GetColorFromHexString(const char* text);
    voro_color calc_colorflash_color();

    // --- reading the rows (tests, log and URL code) ---
    // The row's characters; empty for a row that does not exist.
    std::string get_line_text(int line) const;
    int get_line_ends_with_newline(int line) const;
    // Colour of the character at offset in the row (black if none).
    voro_color get_color_at(int line, int offset) const;
    const voro_scrollback& storage() const { return *store; }
    // Re-wrapping still to do on later ticks, and doing all of it now.
    int layout_pending() const { return store->relayout_pending(); }
    void finish_layout();
    // Re-wraps on later ticks at most this much text per tick (0: by time).
    void set_relayout_slice_bytes(size_t bytes) { slice_bytes = bytes; }

    // --- events ---
    void mouse_event_handler(wxMouseEvent& event);
    void mouse_capture_lost_handler(wxMouseCaptureLostEvent& event);

private:
    // What the canvas shows of one slot (a row position on the canvas).
    struct slot_state {
        int64_t start;
        int64_t length;
        int sel_from, sel_to;
        int drawn;
        uint64_t marks;  // the find highlights drawn, by their generation
        bool operator==(const slot_state& o) const {
            return start == o.start && length == o.length && sel_from == o.sel_from &&
                   sel_to == o.sel_to && drawn == o.drawn && marks == o.marks;
        }
        bool operator!=(const slot_state& o) const { return !(*this == o); }
    };
    // What the canvas holds since the last paint.
    struct paint_record {
        int valid = 0;
        const voro_bitmap* canvas = nullptr;
        unsigned long long generation = 0;
        int width = 0, height = 0, line_height = 0, top_anchored = 0;
        uint32_t background = 0;
        uint64_t epoch = 0;
        int extent = 0;  // columns at and right of it hold only background
        std::vector<slot_state> slots;
    };

    void append_direct(const char* text, size_t length);
    void append_replayed_general(const char* text, size_t length, const voro_run_colour& colour,
                                 int flags);
    void after_append() {
        int last = store->last_line();
        if (last != last_line) {
            last_line = last;
            if (!frozen && !top_anchored)
                view_line = last_line;
        }
        column = store->column;
        at_start = store->at_start;
    }
    void sync_state();
    int control_width();
    int control_height();
    int row_exists(int line) const { return line >= 0 && line <= last_line; }
    // Selected offsets [*from, *to] of a row; 0 when the row has none.
    int selection_in_row(int line, int* from, int* to) const;
    void start_autoscroll_animation();
    void free_flashes();
    void drop_oldest_flash();

    // Layout work: the first part now, the rest on later ticks, keeping the
    // view and the selection on the same text while rows move.
    void start_relayout();
    // By work (max_bytes), or by time when max_bytes is 0: at least
    // `at_least` bytes, then until `ms` have passed.
    void relayout_slice(size_t max_bytes, int ms = RELAYOUT_SLICE_MS, size_t at_least = 0);
    void notify_layout_changed();

    // Drawing.
    int glyph_height() const;
    int slot_count(int height) const;
    int slot_y(int slot, int height) const;
    int slot_line(int slot) const;
    void slot_region(int slot, int count, int height, int* top, int* bottom) const;
    slot_state slot_signature(int slot) const;
    int render_line(voro_bitmap& canvas, int line, int y);
    struct row_shading;
    int shade_at(const row_shading& r, uint64_t pos, uint64_t* until) const;
    class cell_row;
    int draw_text(voro_bitmap& canvas, const char* text, int length, int x, int y,
                  const voro_color& fg, const voro_color* bg, cell_row& rows);
    int draw_slots(voro_bitmap& canvas, int first, int last, int y_offset, int height,
                   int full_height);
    wxRect paint_full(voro_bitmap& canvas, int keep_extent);
    int paint_rows_and_gaps(voro_bitmap& canvas, int clear_to);
    wxRect paint_changes(voro_bitmap& canvas);
    int shift_between(const std::vector<slot_state>& now) const;
    int slot_kept(const std::vector<slot_state>& now) const;
    std::vector<char> dirty_slots(const std::vector<slot_state>& now, int shift) const;
    void move_rows(voro_bitmap& canvas, int shift);
    void redraw_band(voro_bitmap& canvas, int top, int bottom, int count);
    void record_paint(const voro_bitmap& canvas, int extent, const std::vector<slot_state>* slots);

    std::unique_ptr<voro_scrollback> store;
    // Replay text written while the display is suspended.
    std::unique_ptr<voro_scrollback> staged;
    // The stored text is no longer part of the replay list.
    int replay_dropped;
    uint64_t epoch;  // changes whenever stored positions get new text
    const voro_find* marks;
    uint64_t mark_current;
    int mark_has_current;
    uint64_t mark_generation;  // changes whenever the highlights change
    paint_record painted;
    std::unique_ptr<voro_bitmap> scratch;
    int paint_requested;
    int flooded;     // the last paint found none of the rows painted before
    int flood_wait;  // ticks until the next paint while text floods in
    int flood_bar_wait;  // flood paints until the next scroll bar update
    int bar_pending;     // 1: set the bar now; 2: once the flood is over
    size_t slice_bytes;
    int max_glyph_height;
    int lock_depth;  // nested holds of the mutex (GUI thread only)
    // While painting: the canvas holds the background wherever a glyph
    // cell is drawn (see draw_text).
    int cells_on_background;
    int even_cells;  // every glyph cell is max_glyph_height high

    friend class voro_text_lock;
};

// Holds a text control's mutex for a scope. Every hold is on the GUI
// thread (asserted, so a call from another thread fails loudly in tests),
// and a hold inside a hold costs only a counter: the display holds the
// mutex over a whole piece of server text while each run is appended.
class voro_text_lock {
public:
    explicit voro_text_lock(voro_textctrl& t) : text(t) {
        if (text.lock_depth++ == 0) {
            wxASSERT_MSG(wxIsMainThread(), "the text control is used on the GUI thread only");
            text.mutex.Lock();
        }
    }
    ~voro_text_lock() {
        if (--text.lock_depth == 0)
            text.mutex.Unlock();
    }
    voro_text_lock(const voro_text_lock&) = delete;
    voro_text_lock& operator=(const voro_text_lock&) = delete;

private:
    voro_textctrl& text;
};

#endif
