// The scrollback store under every text display, apart from any window:
// keeps all text until cleared, wraps it to a width, and gives back rows,
// colours and the replay list of the owning display.
//
// Storage is built for millions of rows and for many small displays: the
// text lives once, in chunks of at most 32 KiB that grow from a few hundred
// bytes, with 4-byte colour runs and 2-byte row starts beside it. The replay
// list of the owning display (rerender and the log files) is read from the
// same bytes. Re-wrapping goes chunk by chunk, the visible rows first and the
// rest in slices on later calls.
#ifndef TOVIC_VORO_SCROLLBACK_H
#define TOVIC_VORO_SCROLLBACK_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// The colour of a run of stored text: what it is drawn in and, for text of
// the owning display's replay list, the attributes and colour code it was
// written with. A highlight's colours also mark the run and may give it a
// background of its own.
struct voro_run_colour {
    uint32_t rgb;         // 0xRRGGBB
    uint8_t attributes;   // 0, 2, 4, 8 or 16
    uint8_t code;         // 0 or 0x31..0x37
    uint8_t replayed;     // 1: part of the replay list; 0: written straight in
    uint8_t highlighted;  // 1: a highlight rule's colours
    uint32_t background;  // 0: none; else BACKGROUND | 0xRRGGBB

    static constexpr uint32_t BACKGROUND = 0x1000000;

    static voro_run_colour direct(uint32_t rgb) {
        return voro_run_colour{rgb & 0xFFFFFF, 0, 0, 0, 0, 0};
    }
    static voro_run_colour replay(uint32_t rgb, int attributes, int code) {
        return voro_run_colour{rgb & 0xFFFFFF, uint8_t(attributes), uint8_t(code), 1, 0, 0};
    }
    // Replayed text in a highlight's colours; has_background 0: none.
    static voro_run_colour highlight(uint32_t rgb, int has_background, uint32_t background) {
        return voro_run_colour{rgb & 0xFFFFFF, 0, 0, 1, 1,
                               has_background ? (BACKGROUND | (background & 0xFFFFFF)) : 0};
    }
    int has_background() const { return (background & BACKGROUND) != 0; }
    // Compared as bytes, which holds because every byte is a field.
    bool operator==(const voro_run_colour& o) const { return memcmp(this, &o, sizeof o) == 0; }
    bool operator!=(const voro_run_colour& o) const { return !(*this == o); }
};
static_assert(sizeof(voro_run_colour) == 12, "a run colour has no padding to compare");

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

    // The byte shown for c above 0x7F: its ASCII look-alike.
    static char look_alike(unsigned char c);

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
    // Times the store was emptied: what was counted in it before is gone.
    uint64_t clears() const { return clear_count; }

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
    // The same with every field of the colour.
    voro_run_colour colour_at(uint64_t pos, uint64_t limit, uint64_t* run_end) const;
    size_t run_count() const;
    // Gives the stored text [from, to) one colour, as a replay node of its
    // own when the colour is replayed; the text after it keeps its colour
    // and starts a node. Text, rows and positions stay as they are.
    void recolour(uint64_t from, uint64_t to, const voro_run_colour& colour);
    // Where the line holding pos - 1 starts: the position after the newline
    // before it, looking back at most `limit` bytes (pos - limit if none).
    uint64_t line_begin_before(uint64_t pos, uint64_t limit) const;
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
    void recolour_in_chunk(chunk* c, uint32_t a, uint32_t b, const voro_run_colour& colour);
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
    uint64_t clear_count;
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


#endif
