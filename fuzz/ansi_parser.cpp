// The ANSI parser feeding the scrollback store, without a window. The input
// gives server text in pieces, with changes of width and wrapping and slices
// of re-wrapping between them, as the text control sees them; the same text
// is parsed again, whole or cut at random points. Checked: every run the
// parser hands on stays within its caps and every colour comes from the
// palette; the cuts change nothing but where runs break; the replay list is
// exactly the text and nodes handed to the store; rows follow each other
// without gaps, hold no newline and, wrapped, are narrower than the width
// unless their first character alone fills it; and one more full re-wrap
// leaves every row where the appends and slices put it.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "voro_ansi_parser.h"
#include "voro_color.h"
#include "voro_scrollback.h"

namespace {

const int WIDTH_MAX = 1200;
const int ADVANCE_MAX = 24;
const int RESET_ROWS_MAX = 8;
const int SLICE_MAX = 8192;

// Marks in a record of calls: runs hold none of these bytes.
const char COLOUR_MARK = 1;
const char RESET_MARK = 2;

bool valid_run_byte(unsigned char c) { return c == '\t' || c == '\n' || (c >= 28 && c <= 126); }

template <typename T>
void append_raw(std::string& to, const T& value) {
    to.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Checks each call against the parser's caps and writes it down; runs
// follow each other in the record without a mark, so that two records
// differ only where the calls do, not where runs break.
class checking_parser : public voro_ansi_parser {
public:
    explicit checking_parser(std::string& record) : calls(record) { calls.clear(); }

protected:
    void ansi_text(const char* text, size_t length, int printable) override {
        FUZZ_CHECK(length >= 1 && length <= size_t(PIECE_MAX) + 1);
        for (size_t i = 0; i < length; i++) {
            unsigned char c = static_cast<unsigned char>(text[i]);
            FUZZ_CHECK(valid_run_byte(c));
            FUZZ_CHECK(c != '\n' || i == length - 1);
            FUZZ_CHECK(!printable || c == '\n' || (c >= 32 && c <= 126));
        }
        calls.append(text, length);
    }
    void ansi_color(int rgb, int code, int attrs) override {
        FUZZ_CHECK(std::find(ansi_palette, ansi_palette + 24, rgb) != ansi_palette + 24);
        FUZZ_CHECK(code == 0 || (code >= 0x31 && code <= 0x37));
        FUZZ_CHECK(attrs == ATTR_NONE || attrs == ATTR_BLINK || attrs == ATTR_BOLD ||
                   attrs == ATTR_DIM || attrs == ATTR_REVERSE);
        calls += COLOUR_MARK;
        append_raw(calls, rgb);
        append_raw(calls, code);
        append_raw(calls, attrs);
    }
    void ansi_reset() override { calls += RESET_MARK; }

private:
    std::string& calls;
};

// What the display does with the parser's output, minus the window: a new
// replay node where the colour changed, printable runs by the store's short
// path, and ESC c pushing rows of newlines unless nothing came since the
// last one. Writes down the text and nodes the store is given.
class store_parser : public checking_parser {
public:
    voro_scrollback store;
    int64_t width;
    int wrap;

    store_parser(std::string& record, std::string& text, std::string& nodes, const int* advance,
                 int64_t w, int wrap_enabled, int rows)
        : checking_parser(record), width(w), wrap(wrap_enabled), stored(text), node_starts(nodes),
          reset_rows(rows) {
        stored.clear();
        node_starts.clear();
        store.set_char_widths(advance);
        store.set_layout(width, wrap);
    }

    void new_layout(int64_t w, int wrap_enabled) {
        width = w;
        wrap = wrap_enabled;
        store.set_layout(width, wrap);
        store.begin_relayout();
    }

protected:
    void ansi_text(const char* text, size_t length, int printable) override {
        checking_parser::ansi_text(text, length, printable);
        blank = 0;
        store_text(text, length, printable);
    }
    void ansi_color(int rgb, int code, int attrs) override {
        checking_parser::ansi_color(rgb, code, attrs);
        pending = voro_run_colour::replay(uint32_t(rgb), attrs, code);
        if (!segment_open)
            segment = pending;
    }
    void ansi_reset() override {
        checking_parser::ansi_reset();
        if (blank)
            return;
        for (int i = 0; i < reset_rows; i++)
            store_text("\n", 1, 0);
        blank = 1;
    }

private:
    void store_text(const char* text, size_t length, int printable) {
        if (pending.rgb != segment.rgb || pending.attributes != segment.attributes) {
            segment_open = 0;
            segment = pending;
        }
        int new_node = !segment_open;
        if (new_node) {
            append_raw(node_starts, segment);
            append_raw(node_starts, uint64_t(stored.size()));
        }
        stored.append(text, length);
        if (!printable || !store.append_printable(text, length, segment, new_node, width, wrap)) {
            store.set_layout(width, wrap);
            store.append(text, length, segment,
                         voro_scrollback::REPLAYED | (new_node ? voro_scrollback::NEW_NODE : 0) |
                             (printable ? voro_scrollback::PRINTABLE : 0));
        }
        segment_open = 1;
    }

    std::string& stored;
    std::string& node_starts;
    int reset_rows;
    voro_run_colour pending = voro_run_colour::replay(0, 0, 0);
    voro_run_colour segment = voro_run_colour::replay(0, 0, 0);
    int segment_open = 0;
    int blank = 0;
};

// The replay list in the store parser's record form.
class replay_writer : public voro_replay_sink {
public:
    std::string nodes;
    std::string joined;
    void restart() {
        nodes.clear();
        joined.clear();
    }
    void node(const voro_run_colour& c) override {
        append_raw(nodes, c);
        append_raw(nodes, uint64_t(joined.size()));
    }
    void text(const char* t, size_t n) override { joined.append(t, n); }
};

// Every row's start, and whether a newline ends it.
void take_rows(const voro_scrollback& s, std::vector<uint64_t>& rows) {
    rows.clear();
    for (int line = 0; line <= s.last_line(); line++)
        rows.push_back(s.line_start(line) * 2 + uint64_t(s.line_ends_with_newline(line)));
}

void check_rows(const voro_scrollback& s, const int* advance, int64_t width, int wrap) {
    const uint64_t end = s.text_size();
    FUZZ_CHECK(s.display_begin() <= end);
    FUZZ_CHECK(s.last_line() >= 0 && uint64_t(s.last_line()) <= end - s.display_begin());
    FUZZ_CHECK(s.line_start(0) == s.display_begin());
    for (int line = 0; line <= s.last_line(); line++) {
        uint64_t start = s.line_start(line), length = s.line_length(line);
        int newline = s.line_ends_with_newline(line);
        if (line < s.last_line())
            FUZZ_CHECK(s.line_start(line + 1) == start + length + uint64_t(newline));
        else
            FUZZ_CHECK(start + length == end && !newline);
        int64_t sum = 0;
        for (uint64_t pos = start; pos < start + length;) {
            size_t got;
            const char* p = s.span(pos, start + length - pos, &got);
            FUZZ_CHECK(got > 0 && !memchr(p, '\n', got));
            for (size_t k = 0; k < got; k++)
                sum += advance[static_cast<unsigned char>(p[k])];
            pos += got;
        }
        if (!wrap)
            FUZZ_CHECK(newline || line == s.last_line());
        else
            FUZZ_CHECK(sum < width || advance[static_cast<unsigned char>(s.at(start))] >= width);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Records kept from input to input, so that only the store allocates.
    static std::string stream, live_calls, cut_calls, stored, node_starts;
    static std::vector<uint64_t> rows, rewrapped;
    static replay_writer replay;

    fuzz_reader in(data, size);
    unsigned seed = in.byte();
    const int flags = in.byte();
    select_ansi_palette((flags >> 2) & 3);
    const int reset_rows = 1 + in.byte() % RESET_ROWS_MAX;
    const int64_t first_width = 1 + in.number(WIDTH_MAX);
    int advance[256];
    if (flags & 2) {
        std::fill(advance, advance + 256, in.byte() % (ADVANCE_MAX + 1));
    } else {
        int classes[16];
        for (int& c : classes)
            c = in.byte() % (ADVANCE_MAX + 1);
        for (int c = 0; c < 256; c++)
            advance[c] = classes[c % 16];
    }

    store_parser live(live_calls, stored, node_starts, advance, first_width, flags & 1, reset_rows);
    live.reset_colors();
    stream.clear();
    while (!in.done()) {
        switch (in.byte() % 8) {
        case 5:
            live.new_layout(1 + in.number(WIDTH_MAX), live.wrap);
            live.store.relayout_step(size_t(1 + in.number(SLICE_MAX)), live.store.last_line());
            break;
        case 6:
            live.new_layout(live.width, in.byte() & 1);
            break;
        case 7:
            live.store.relayout_step(size_t(1 + in.number(SLICE_MAX)),
                                     in.number(live.store.last_line() + 1));
            break;
        default: {
            size_t got;
            const char* piece = in.span(size_t(in.byte()) + 1, &got);
            live.parse(piece, int(got));
            stream.append(piece, got);
            break;
        }
        }
    }

    checking_parser cut(cut_calls);
    cut.reset_colors();
    if (seed & 1)
        cut.parse(stream.data(), int(stream.size()));
    for (size_t pos = (seed & 1) ? stream.size() : 0; pos < stream.size();) {
        seed = seed * 1103515245u + 12345u;
        size_t piece = std::min<size_t>(1 + (seed >> 16) % 64u, stream.size() - pos);
        cut.parse(stream.data() + pos, int(piece));
        pos += piece;
    }
    FUZZ_CHECK(live_calls == cut_calls);

    voro_scrollback& s = live.store;
    while (s.relayout_step(SIZE_MAX, s.last_line())) {
    }
    check_rows(s, advance, live.width, live.wrap);
    replay.restart();
    s.replay(replay);
    FUZZ_CHECK(replay.joined == stored);
    FUZZ_CHECK(replay.nodes == node_starts);

    take_rows(s, rows);
    s.begin_relayout();
    while (s.relayout_step(SIZE_MAX, s.last_line())) {
    }
    take_rows(s, rewrapped);
    FUZZ_CHECK(rows == rewrapped);
    return 0;
}
