// The self-drawn scrollback text surface under every text display: keeps
// all text until cleared, wraps it to its width, draws it with one colour per
// run, selects with the mouse, opens URLs and plays colour flashes.
//
// Storage is built for millions of rows: the text lives once in an
// append-only arena, colour runs and display rows are 8-byte records that
// point into it, and re-wrapping walks the arena with the width table.
#ifndef TOVIC_VORO_TEXTCTRL_H
#define TOVIC_VORO_TEXTCTRL_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <wx/thread.h>

#include "voro_color.h"
#include "voro_embedded_window.h"

class voro_ansi_display;
class voro_font;

// Append-only byte store in fixed blocks: appending never moves old text,
// and a position is a plain 64-bit offset.
class voro_text_arena {
public:
    static constexpr int BLOCK_SHIFT = 20;
    static const uint64_t BLOCK_SIZE = uint64_t(1) << BLOCK_SHIFT;
    static const uint64_t BLOCK_MASK = BLOCK_SIZE - 1;

    uint64_t size() const { return used; }
    void append(const char* text, size_t length);
    char at(uint64_t pos) const { return blocks[pos >> BLOCK_SHIFT][pos & BLOCK_MASK]; }
    // The contiguous part of [pos, pos + length) that starts at pos; *got is
    // its length (a range may cross a block boundary).
    const char* span(uint64_t pos, uint64_t length, size_t* got) const {
        uint64_t room = BLOCK_SIZE - (pos & BLOCK_MASK);
        *got = size_t(length < room ? length : room);
        return blocks[pos >> BLOCK_SHIFT].get() + (pos & BLOCK_MASK);
    }
    // Copies [pos, pos + length) to out (which has room for length bytes).
    void copy_out(uint64_t pos, uint64_t length, char* out) const;
    // Empties the arena; the first block stays for reuse.
    void clear();
    size_t block_count() const { return blocks.size(); }

private:
    std::vector<std::unique_ptr<char[]>> blocks;
    uint64_t used = 0;
};

// A growable table of plain records in segments of 65,536 entries: growing
// never copies, and an index is found with a shift and a mask.
template <typename T>
class voro_record_table {
public:
    static constexpr int SEGMENT_SHIFT = 16;
    static const size_t SEGMENT_SIZE = size_t(1) << SEGMENT_SHIFT;
    static const size_t SEGMENT_MASK = SEGMENT_SIZE - 1;

    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    T& operator[](size_t i) { return segments[i >> SEGMENT_SHIFT][i & SEGMENT_MASK]; }
    const T& operator[](size_t i) const { return segments[i >> SEGMENT_SHIFT][i & SEGMENT_MASK]; }
    T& back() { return (*this)[count - 1]; }
    const T& back() const { return (*this)[count - 1]; }

    void push_back(const T& value) {
        if ((count >> SEGMENT_SHIFT) >= segments.size())
            segments.emplace_back(new T[SEGMENT_SIZE]);
        (*this)[count] = value;
        count++;
    }
    // Keeps the segments for the refill that follows (re-wrapping).
    void reset() { count = 0; }
    // Empties the table and gives back all segments but the first.
    void release() {
        count = 0;
        if (segments.size() > 1)
            segments.resize(1);
    }

private:
    std::vector<std::unique_ptr<T[]>> segments;
    size_t count = 0;
};

// One run of text in one colour: the arena offset where the run starts and
// its colour. A run lasts until the next run starts.
struct voro_textctrl_chunk {
    static constexpr int OFFSET_BITS = 40;
    uint64_t bits;

    static voro_textctrl_chunk make(uint64_t offset, uint32_t rgb) {
        return voro_textctrl_chunk{(offset << 24) | (rgb & 0xFFFFFF)};
    }
    uint64_t offset() const { return bits >> 24; }
    uint32_t rgb() const { return uint32_t(bits & 0xFFFFFF); }
};

// One display row: where its text starts in the arena and whether a newline
// of the source text ended it. Its text runs to the next row's start (less
// that newline), the open last row to the end of the arena.
struct voro_textctrl_line {
    uint64_t bits;

    static voro_textctrl_line make(uint64_t start) { return voro_textctrl_line{start << 1}; }
    uint64_t start() const { return bits >> 1; }
    int ends_with_newline() const { return int(bits & 1); }
    void set_newline() { bits |= 1; }
};

// The text, colour runs and rows of one text control, and the wrapping of
// the open row. It knows nothing of windows or locks.
class voro_scrollback {
public:
    voro_scrollback();

    // The advance of every byte value; taken as a copy.
    void set_char_widths(const int* char_width);
    // Appends text that is already expanded (no bytes above 0x7F, no TAB) in
    // colour rgb and lays it out for a control `width` pixels wide.
    void append(const char* text, size_t length, uint32_t rgb, int64_t width, int wrap_enabled);
    // Rebuilds all rows from the arena.
    void relayout(int64_t width, int wrap_enabled);
    void clear();

    int last_line() const { return int(rows.size() - 1); }
    uint64_t line_start(int line) const { return rows[size_t(line)].start(); }
    int line_ends_with_newline(int line) const { return rows[size_t(line)].ends_with_newline(); }
    uint64_t line_length(int line) const;
    // Index of the colour run that holds arena position pos.
    size_t run_at(uint64_t pos) const;
    size_t run_count() const { return runs.size(); }
    uint64_t run_start(size_t i) const { return runs[i].offset(); }
    uint64_t run_end(size_t i) const {
        return i + 1 < runs.size() ? runs[i + 1].offset() : arena.size();
    }
    uint32_t run_rgb(size_t i) const { return runs[i].rgb(); }
    uint64_t text_size() const { return arena.size(); }
    const voro_text_arena& text() const { return arena; }

private:
    // Wrapping state of the open row.
    struct open_row {
        uint64_t start;
        int64_t width;          // summed advance of the row so far
        uint64_t space_end;     // position after the latest space, if any
        int64_t width_at_space; // row width up to and including that space
        int has_space;
        // The row's first character alone reaches the width: it can never
        // break again before its newline.
        int unbreakable;
    };

    void start_row(uint64_t start);
    void layout(uint64_t pos, const char* text, size_t length, int64_t width, int wrap_enabled);
    void layout_breaking(uint64_t pos, const unsigned char* text, size_t length, int64_t width);
    void break_row(uint64_t pos, int char_advance, int64_t width);

    voro_text_arena arena;
    voro_record_table<voro_textctrl_chunk> runs;
    voro_record_table<voro_textctrl_line> rows;
    open_row open;
    int advance[256];
    int widest;  // largest entry of advance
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
    static constexpr int APPEND_MAX = 7999;
    // A URL click examines at most this many characters of the row.
    static constexpr int URL_ROW_MAX = 7999;
    // Bounds on what a server flash may ask for, so that every flash ends.
    static constexpr int FLASH_STEPS_MAX = 1500;
    static constexpr int FLASH_SEGMENTS_MAX = 64;
    static constexpr int FLASHES_MAX = 64;

    voro_textctrl(wxWindow* parent, int id, const wxString& title, const wxPoint& pos,
                  const wxSize& size, long style);
    ~voro_textctrl() override;

    wxMutex mutex;
    int last_width;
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
    int column;
    int at_start;
    int wrap_enabled;

    // --- text ---
    void AppendRawText(const char* text);
    // The same for a text of known length (cut at the first NUL).
    void append_raw_text(const char* text, size_t length);
    // The same for a caller that holds the mutex (the display holds it over a
    // whole piece of server data; the mutex is recursive).
    void append_raw_text_held(const char* text, size_t length);
    // Appends a text of any length without the 7,999-byte cut (used to
    // replay stored text, which may be far longer than one append).
    void append_long_text(const char* text, size_t length);
    void SetTextColor(const voro_color& fg, const voro_color& bg);
    void Clear();
    void set_display_font(voro_font* f);
    void recalc_font_sizes();
    void recalc_line_sizes();

    // --- voro_embedded_window ---
    void resize(int size_changed) override;
    int animation_callback(int ms) override;
    void repaint_dc(voro_bitmap& canvas) override;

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
    const voro_scrollback& storage() const { return store; }

    // --- events ---
    void OnFocusGot(wxFocusEvent& event);
    void mouse_event_handler(wxMouseEvent& event);
    void mouse_capture_lost_handler(wxMouseCaptureLostEvent& event);

private:
    // Index of the first byte to keep: leading newlines go while at_start.
    size_t start_of_text(const char* text, size_t length);
    // Appends at most APPEND_MAX expanded bytes; the caller holds the mutex.
    void append_piece(const char* text, size_t length);
    void expand_piece(const char* text, size_t length);
    void sync_last_line();
    int control_width();
    int control_height();
    void render_line(voro_bitmap& canvas, int line, int y);
    int row_exists(int line) const { return line >= 0 && line <= last_line; }
    // Selected offsets [*from, *to] of a row; 0 when the row has none.
    int selection_in_row(int line, int* from, int* to) const;
    void start_autoscroll_animation();
    void free_flashes();

    // Width the rows were wrapped to (the client width at the last re-wrap).
    int wrap_width;
    voro_scrollback store;
};

#endif
