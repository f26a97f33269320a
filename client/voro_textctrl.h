// The self-drawn scrollback text surface under every text display: keeps
// all text until cleared, wraps it to its width, draws it with one colour per
// run, selects with the mouse, opens URLs and plays colour flashes.
//
// Storage is built for millions of rows and for many small displays: the
// text lives once, in chunks of at most 32 KiB that grow from a few hundred
// bytes, with 4-byte colour runs and 2-byte row starts beside it. The replay
// list of the owning display (rerender and the log files) is read from the
// same bytes. Re-wrapping goes chunk by chunk, the visible rows first and the
// rest in slices on later ticks, and painting redraws only the rows that
// changed.
//
// Threads: every operation runs on the GUI thread. The mutex named by the
// design is taken where text is appended, laid out, cleared and drawn; those
// places assert that they run on the GUI thread, so a call from a download
// or audio thread fails loudly instead of racing.
#ifndef TOVIC_VORO_TEXTCTRL_H
#define TOVIC_VORO_TEXTCTRL_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <wx/thread.h>
#include <wx/debug.h>

#include "voro_color.h"
#include "voro_embedded_window.h"

class voro_ansi_display;
class voro_font;

// The colour of a run of stored text: what it is drawn in and, for text of
// the owning display's replay list, the attributes and colour code it was
// written with.
struct voro_run_colour {
    uint32_t rgb;        // 0xRRGGBB
    uint8_t attributes;  // 0, 2, 4, 8 or 16
    uint8_t code;        // 0 or 0x31..0x37
    uint8_t replayed;    // 1: part of the replay list; 0: written straight in
    uint8_t spare;       // always 0

    static voro_run_colour direct(uint32_t rgb) { return voro_run_colour{rgb & 0xFFFFFF, 0, 0, 0, 0}; }
    static voro_run_colour replay(uint32_t rgb, int attributes, int code) {
        return voro_run_colour{rgb & 0xFFFFFF, uint8_t(attributes), uint8_t(code), 1, 0};
    }
    // Compared as one 8-byte number, which holds because spare stays 0.
    bool operator==(const voro_run_colour& o) const { return memcmp(this, &o, sizeof o) == 0; }
    bool operator!=(const voro_run_colour& o) const { return !(*this == o); }
};
static_assert(sizeof(voro_run_colour) == 8, "a run colour compares as 8 bytes");

// A run of text in one colour inside a chunk: where it starts and which
// entry of the chunk's colour table it uses. It lasts until the next run.
struct voro_text_run {
    // Set on the first run of a replay node (text written after a colour
    // change or a flush); a replayed run without it continues the node.
    static constexpr uint16_t NEW_NODE = 0x8000;
    uint16_t start;
    uint16_t colour;

    int colour_index() const { return colour & 0x7FFF; }
    int new_node() const { return (colour & NEW_NODE) != 0; }
};

// One display row: where it starts in its chunk. Its text runs to the next
// row's start; a row ends with a newline exactly when the byte before the
// next row is one (a wrapped row never ends right after a newline).
struct voro_textctrl_line {
    uint16_t start;
};

// Where the bytes of the replay list differ from the stored (drawn) text:
// a TAB stored as spaces, a byte above 0x7F stored as its look-alike, and
// the rest of an append that was cut at the length limit.
struct voro_text_exception {
    enum : uint8_t { TAB = 1, TAB_REST = 2, HIGH = 3, CUT = 4 };
    uint16_t offset;  // in the chunk; a CUT follows the byte before it
    uint8_t kind;
    uint8_t value;    // spaces of a TAB, or the original byte
};

// Wrapping state of the row that is being laid out.
struct voro_open_row {
    uint64_t start;
    int64_t width;           // summed advance of the row so far
    uint64_t space_end;      // position after the latest space, if any
    int64_t width_at_space;  // row width up to and including that space
    int has_space;
    // The row's first character alone reaches the width: it can never break
    // again before its newline.
    int unbreakable;
};

// Receives the replay list: a node's colour when a node starts, then its
// text in pieces.
class voro_replay_sink {
public:
    virtual ~voro_replay_sink() {}
    virtual void node(const voro_run_colour& colour) = 0;
    virtual void text(const char* text, size_t length) = 0;
    // After each chunk of stored text: the stored bytes gone through so far
    // and in all. Returning 0 stops the replay there (a log save that the
    // player cancelled, or whose file stopped taking bytes).
    virtual int chunk_done(uint64_t /*done*/, uint64_t /*total*/) { return 1; }
};

// The text, colour runs and rows of one text control, the wrapping of its
// open row and the sliced re-wrapping of the rest. It knows nothing of
// windows or locks.
class voro_scrollback {
public:
    // Bytes of one chunk; offsets within a chunk fit 15 bits.
    static constexpr size_t CHUNK_TEXT_MAX = 32767;
    // A chunk past this size starts a new one at the next line start.
    static constexpr size_t CHUNK_TEXT_SOFT = 24576;
    // First text block of an empty store; blocks double up to the maximum.
    static constexpr size_t CHUNK_TEXT_FIRST = 256;
    // An appended piece is cut to this many bytes after tab expansion.
    static constexpr size_t APPEND_MAX = 7999;

    // How an append treats its text.
    enum {
        REPLAYED = 1,    // part of the replay list: keep what the drawn text loses
        NEW_NODE = 2,    // starts a replay node
        REBUILDING = 4,  // replaying the list: no cut, and leading newlines are
                         // dropped across the whole first node
        WHOLE = 8,       // no cut
        PRINTABLE = 16,  // bytes 32..126 only, and at most a newline last
    };

    voro_scrollback();
    voro_scrollback(const voro_scrollback&) = delete;
    voro_scrollback& operator=(const voro_scrollback&) = delete;
    ~voro_scrollback();

    // The advance of every byte value; taken as a copy.
    void set_char_widths(const int* char_width);
    // Width and wrapping that appends lay out for from now on; the rows
    // already there are re-wrapped by relayout_step.
    void set_layout(int64_t width, int wrap_enabled);
    // Appends text in a colour (expanded: look-alikes for bytes above 0x7F,
    // spaces for TAB; cut at a NUL, and at APPEND_MAX unless WHOLE or
    // REBUILDING). The second form appends whole text in rgb.
    void append(const char* text, size_t length, const voro_run_colour& colour, int flags);
    void append(const char* text, size_t length, uint32_t rgb, int64_t width, int wrap_enabled);
    // The common case of server text, without the general checks: bytes
    // 32..126 (and at most a newline last) of the replay list. Stores them
    // as append would and returns 1, or does nothing and returns 0 when they
    // need the general path.
    int append_printable(const char* text, size_t length, const voro_run_colour& colour,
                         int new_node, int64_t width, int wrap_enabled);
    void clear();

    // --- re-wrapping ---
    // Re-wraps every row now.
    void relayout(int64_t width, int wrap_enabled);
    // Marks every row for re-wrapping at the current layout.
    void begin_relayout();
    // Re-wraps rows until about max_bytes of text were walked; the rows
    // around `near_line` first. Returns 1 while rows are left to re-wrap.
    int relayout_step(size_t max_bytes, int near_line);
    int relayout_pending() const { return stale_chunks > 0; }
    // Rows past the first node's leading newlines: what a replay into an
    // empty store would show (the stored text stays for the replay list).
    void drop_first_node_newlines();
    // Whether replaying the list into an empty store would store exactly
    // this text (nothing written straight in, nothing cut).
    int replays_to_itself() const { return !has_direct && !has_cut; }

    // --- rows ---
    int last_line() const { return int(row_total - 1); }
    uint64_t line_start(int line) const;
    uint64_t line_length(int line) const;
    int line_ends_with_newline(int line) const;
    // Row that holds position pos (the last row for the end of the text).
    int line_of(uint64_t pos) const;

    // --- text ---
    uint64_t text_size() const { return end; }
    // Stored text before this position (newlines dropped after a clear)
    // belongs to the replay list only.
    uint64_t display_begin() const { return shown_from; }
    char at(uint64_t pos) const;
    // Copies [pos, pos + length) to out (which has room for length bytes).
    void copy_out(uint64_t pos, uint64_t length, char* out) const;
    // The contiguous stored text from pos: *got bytes, at most length.
    const char* span(uint64_t pos, uint64_t length, size_t* got) const;
    // Colour of the byte at pos, and where its run ends (at most limit).
    uint32_t rgb_at(uint64_t pos, uint64_t limit, uint64_t* run_end) const;
    uint32_t rgb_at(uint64_t pos) const;
    size_t run_count() const;
    size_t chunk_count() const { return chunks.size(); }

    // --- the replay list ---
    // 1 when the whole list went to the sink, 0 when its chunk_done stopped
    // it. `before` and `total` are what chunk_done counts from and up to
    // (one store of several).
    int replay(voro_replay_sink& sink) const { return replay(sink, 0, end); }
    int replay(voro_replay_sink& sink, uint64_t before, uint64_t total) const;
    int has_replayed_text() const { return replayed_bytes > 0; }

    // Bytes held for this store (text, runs, rows and bookkeeping).
    size_t memory_used() const;

    // Output column of the text so far (for tab stops) and whether leading
    // newlines of the next text are dropped.
    int column;
    int at_start;

private:
    struct chunk;
    struct chunk_ref {
        uint64_t base;    // position of the chunk's first byte
        int64_t row_end;  // rows in this chunk and all before it
        chunk* c;
    };

    chunk* last() const { return chunks.back().c; }
    size_t chunk_at(uint64_t pos) const;     // last chunk with base <= pos
    size_t owner_of(uint64_t row_start) const;
    size_t chunk_of_line(int line) const;
    void new_chunk();
    void seal(chunk* c);
    int starts_mid_line(size_t i) const;

    void append_expanded(const char* text, size_t length, const voro_run_colour& colour,
                         int flags);
    void expand_and_place(const char* text, size_t length, size_t limit,
                          const voro_run_colour& colour, int new_node);
    size_t leading_newlines(const char* text, size_t length, const voro_run_colour& colour,
                            int flags);
    // How placed text is shown: not at all (replay only), or laid out (and
    // known to hold no CR).
    enum { HIDDEN = 0, SHOWN = 1, SHOWN_NO_CR = 2 };
    void place(const char* text, size_t length, const voro_run_colour& colour, int new_node,
               int shown);
    void add_exception(uint64_t pos, uint8_t kind, uint8_t value);
    void add_cut(uint64_t pos, const char* text, size_t length);
    void track_column(const char* text, size_t length);

    void push_row(uint64_t start);
    void start_row(uint64_t start);
    void renumber(size_t from);
    void layout(uint64_t pos, const char* text, size_t length, int no_cr);
    void layout_stretch(uint64_t pos, const unsigned char* p, size_t n, int no_cr);
    void layout_breaking(uint64_t pos, const unsigned char* text, size_t length);
    void break_row(uint64_t pos, int char_advance);
    size_t relayout_chunk(size_t i);
    size_t relayout_unit_from(size_t i, size_t budget);
    void finish_numbering();
    size_t unit_start(size_t i) const;

    std::vector<chunk_ref> chunks;
    uint64_t end;
    uint64_t shown_from;
    int64_t row_total;
    uint64_t replayed_bytes;
    int has_direct;
    int has_cut;
    voro_open_row open;
    int64_t width;
    int wrap;
    uint32_t generation;  // layout that fresh chunks have
    size_t stale_chunks;
    // Re-wrapping in progress: the next chunk of a line that runs over
    // several chunks, and the state at its start.
    size_t unit_next;
    voro_open_row unit_state;
    // First chunk whose row numbers wait for the end of a re-wrap (none:
    // SIZE_MAX, and every new row is numbered at once).
    size_t renumber_from;
    int advance[256];
    int widest;     // largest entry of advance
    int uniform;    // advance of every byte 32..126 when they are all equal, else 0
};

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
    // Re-wrapping done at once, and per tick after that.
    static constexpr size_t RELAYOUT_AT_ONCE_BYTES = size_t(1) << 20;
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
        bool operator==(const slot_state& o) const {
            return start == o.start && length == o.length && sel_from == o.sel_from &&
                   sel_to == o.sel_to && drawn == o.drawn;
        }
        bool operator!=(const slot_state& o) const { return !(*this == o); }
    };
    // What the canvas holds since the last paint.
    struct paint_record {
        int valid = 0;
        const voro_bitmap* canvas = nullptr;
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
    void relayout_slice(size_t max_bytes);
    void notify_layout_changed();

    // Drawing.
    int glyph_height() const;
    int slot_count(int height) const;
    int slot_y(int slot, int height) const;
    int slot_line(int slot) const;
    void slot_region(int slot, int count, int height, int* top, int* bottom) const;
    slot_state slot_signature(int slot) const;
    int render_line(voro_bitmap& canvas, int line, int y);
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
