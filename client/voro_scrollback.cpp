#include "voro_scrollback.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// ASCII look-alikes of the bytes 0x80..0xFF, one row of 16 per line.
const char eascii_lookup_table[129] =
    "E 'f\"-tt^%S<O Z "
    " ''\"\"*--~ s>o zY"
    " !cLoY|S-Ca<!-R-"
    "ox23'uP..1o>   ?"
    "AAAAAAACEEEEIIII"
    "DNOOOOOxOUUUUYPS"
    "aaaaaaaceeeeiiii"
    "onooooo/ouuuuypy";

// Past this column tab stops mean nothing; stopping here keeps the counter
// from overflowing on an endless line.
const int COLUMN_MAX = 1 << 30;

// Spaces that a TAB at this column becomes (to the next stop of 8).
int tab_spaces(int column) { return 8 - column % 8; }

int next_column(int column, unsigned char c) {
    if (c == '\t')
        return column <= COLUMN_MAX - tab_spaces(column) ? column + tab_spaces(column) : COLUMN_MAX;
    if (c == '\n' || c == '\r')
        return 0;
    return column < COLUMN_MAX ? column + 1 : COLUMN_MAX;
}

}  // namespace

struct voro_scrollback::chunk {
    struct extras {
        std::vector<voro_text_exception> exceptions;
        std::vector<std::string> tails;  // one per CUT, in order
    };

    char* text = nullptr;
    uint32_t size = 0;
    uint32_t capacity = 0;
    uint32_t generation = 0;
    std::vector<voro_text_run> runs;
    std::vector<voro_run_colour> colours;
    static constexpr int COLOUR_SLOT_BITS = 4;
    uint16_t colour_slots[1 << COLOUR_SLOT_BITS] = {};  // index + 1 by hash; 0: none
    std::vector<voro_textctrl_line> rows;
    std::unique_ptr<extras> extra;

    chunk() = default;
    chunk(const chunk&) = delete;
    chunk& operator=(const chunk&) = delete;
    ~chunk() { free(text); }

    void reserve(size_t wanted) {
        if (wanted <= capacity)
            return;
        size_t grown = capacity ? size_t(capacity) * 2 : CHUNK_TEXT_FIRST;
        while (grown < wanted)
            grown *= 2;
        grown = std::min(grown, CHUNK_TEXT_MAX + 1);
        char* bigger = static_cast<char*>(realloc(text, grown));
        if (!bigger)
            throw std::bad_alloc();
        text = bigger;
        capacity = uint32_t(grown);
    }
    // Index of the colour in the table; recent entries are reused, and a
    // chunk holds fewer runs than 32,768, so the index always fits. Servers
    // switch between a handful of colours at random: a small table by hash
    // finds most of them without a search whose length cannot be predicted.
    int colour_index(const voro_run_colour& c) {
        unsigned h = colour_hash(c);
        unsigned known = colour_slots[h];
        if (known && colours[known - 1] == c)
            return int(known - 1);
        size_t n = colours.size();
        size_t look = n <= 32 ? n : 8;
        size_t found = n;
        for (size_t k = 0; k < look && found == n; k++) {
            if (colours[n - 1 - k] == c)
                found = n - 1 - k;
        }
        if (found == n)
            colours.push_back(c);
        colour_slots[h] = uint16_t(found + 1);
        return int(found);
    }
    static unsigned colour_hash(const voro_run_colour& c) {
        uint32_t k = c.rgb ^ (uint32_t(c.attributes) << 24) ^ (uint32_t(c.code) << 19) ^
                     (uint32_t(c.replayed) << 31) ^ (c.background * 0x85EBCA6Bu);
        return (k * 0x9E3779B1u) >> (32 - COLOUR_SLOT_BITS);
    }
    void forget_colours() {
        std::vector<voro_run_colour>().swap(colours);
        memset(colour_slots, 0, sizeof(colour_slots));
    }
    const voro_run_colour& colour_of_run(size_t r) const { return colours[size_t(runs[r].colour_index())]; }
    uint32_t run_end(size_t r) const { return r + 1 < runs.size() ? runs[r + 1].start : size; }
    // Run that holds offset off.
    size_t run_at(uint32_t off) const {
        size_t lo = 0, hi = runs.size();
        while (hi - lo > 1) {
            size_t mid = lo + (hi - lo) / 2;
            if (runs[mid].start <= off)
                lo = mid;
            else
                hi = mid;
        }
        return lo;
    }
    extras& more() {
        if (!extra)
            extra.reset(new extras);
        return *extra;
    }
    size_t memory_used() const {
        size_t n = sizeof(chunk) + capacity + runs.capacity() * sizeof(voro_text_run) +
                   colours.capacity() * sizeof(voro_run_colour) +
                   rows.capacity() * sizeof(voro_textctrl_line);
        if (extra) {
            n += sizeof(extras) + extra->exceptions.capacity() * sizeof(voro_text_exception);
            for (const std::string& t : extra->tails)
                n += sizeof(std::string) + t.capacity();
        }
        return n;
    }
};

voro_scrollback::voro_scrollback()
    : column(0),
      at_start(1),
      end(0),
      shown_from(0),
      clear_count(0),
      row_total(0),
      replayed_bytes(0),
      has_direct(0),
      has_cut(0),
      open{0, 0, 0, 0, 0, 0},
      width(1),
      wrap(1),
      generation(1),
      stale_chunks(0),
      unit_next(SIZE_MAX),
      unit_state{0, 0, 0, 0, 0, 0},
      renumber_from(SIZE_MAX),
      widest(0),
      uniform(0) {
    memset(advance, 0, sizeof(advance));
    clear();
}

voro_scrollback::~voro_scrollback() {
    for (chunk_ref& r : chunks)
        delete r.c;
}

void voro_scrollback::set_char_widths(const int* char_width) {
    widest = 0;
    for (int c = 0; c < 256; c++) {
        advance[c] = char_width[c] > 0 ? char_width[c] : 0;
        widest = std::max(widest, advance[c]);
    }
    uniform = advance[int(' ')];
    for (int c = 33; c < 127; c++) {
        if (advance[c] != uniform)
            uniform = 0;
    }
}

void voro_scrollback::set_layout(int64_t w, int wrap_enabled) {
    width = w;
    wrap = wrap_enabled ? 1 : 0;
}

char voro_scrollback::look_alike(unsigned char c) {
    return c >= 0x80 ? eascii_lookup_table[c - 0x80] : char(c);
}

void voro_scrollback::clear() {
    clear_count++;
    for (size_t i = 1; i < chunks.size(); i++)
        delete chunks[i].c;
    if (chunks.empty())
        chunks.push_back(chunk_ref{0, 0, new chunk});
    chunks.resize(1);
    chunks.shrink_to_fit();
    chunk* c = chunks[0].c;
    c->size = 0;
    if (c->capacity > CHUNK_TEXT_FIRST) {
        free(c->text);
        c->text = nullptr;
        c->capacity = 0;
    }
    std::vector<voro_text_run>().swap(c->runs);
    c->forget_colours();
    std::vector<voro_textctrl_line>().swap(c->rows);
    c->extra.reset();
    c->generation = generation;
    chunks[0].row_end = 0;
    end = 0;
    shown_from = 0;
    row_total = 0;
    replayed_bytes = 0;
    has_direct = 0;
    has_cut = 0;
    stale_chunks = 0;
    unit_next = SIZE_MAX;
    renumber_from = SIZE_MAX;
    column = 0;
    at_start = 1;
    start_row(0);
}

size_t voro_scrollback::chunk_at(uint64_t pos) const {
    if (pos >= chunks.back().base)
        return chunks.size() - 1;
    auto it = std::upper_bound(chunks.begin(), chunks.end(), pos,
                               [](uint64_t p, const chunk_ref& r) { return p < r.base; });
    return it == chunks.begin() ? 0 : size_t(it - chunks.begin()) - 1;
}

// A row that starts where a chunk ends belongs to that chunk; row 0 of an
// empty text belongs to the first.
size_t voro_scrollback::owner_of(uint64_t row_start) const {
    return row_start == 0 ? 0 : chunk_at(row_start - 1);
}

size_t voro_scrollback::chunk_of_line(int line) const {
    auto it = std::upper_bound(chunks.begin(), chunks.end(), int64_t(line),
                               [](int64_t l, const chunk_ref& r) { return l < r.row_end; });
    return it == chunks.end() ? chunks.size() - 1 : size_t(it - chunks.begin());
}

int voro_scrollback::starts_mid_line(size_t i) const {
    if (i == 0)
        return 0;
    const chunk* prev = chunks[i - 1].c;
    return prev->size && prev->text[prev->size - 1] != '\n';
}

size_t voro_scrollback::unit_start(size_t i) const {
    while (i > 0 && starts_mid_line(i))
        i--;
    return i;
}

// A full chunk keeps exactly what it holds; the next one starts as large as
// this one became, so that a flood does not grow every chunk again.
void voro_scrollback::seal(chunk* c) {
    if (c->capacity > c->size) {
        char* exact = static_cast<char*>(realloc(c->text, c->size ? c->size : 1));
        if (exact) {
            c->text = exact;
            c->capacity = c->size ? c->size : 1;
        }
    }
    c->runs.shrink_to_fit();
    c->colours.shrink_to_fit();
    c->rows.shrink_to_fit();
}

void voro_scrollback::new_chunk() {
    chunk* prev = last();
    size_t first = std::max<size_t>(prev->size, CHUNK_TEXT_FIRST);
    seal(prev);
    int mid_line = prev->size && prev->text[prev->size - 1] != '\n';
    chunk* c = new chunk;
    c->reserve(first);
    // A chunk that continues a line can only be wrapped after the one
    // before it, so it is as fresh as that one.
    c->generation = mid_line ? prev->generation : generation;
    if (c->generation != generation)
        stale_chunks++;
    chunks.push_back(chunk_ref{end, chunks.back().row_end, c});
}

// ---------------------------------------------------------------------------
// Appending

void voro_scrollback::append(const char* text, size_t length, uint32_t rgb, int64_t w,
                             int wrap_enabled) {
    set_layout(w, wrap_enabled);
    append(text, length, voro_run_colour::direct(rgb), WHOLE);
}

void voro_scrollback::append(const char* text, size_t length, const voro_run_colour& colour,
                             int flags) {
    if (!text || !length)
        return;
    voro_run_colour c = colour;
    c.replayed = (flags & REPLAYED) ? 1 : 0;
    if (!c.replayed)
        flags &= ~(NEW_NODE | REBUILDING);
    if (flags & REBUILDING)
        flags |= WHOLE;
    // A line that runs over several chunks is re-wrapped in order; text
    // may only join it once that is done.
    if (unit_next != SIZE_MAX) {
        relayout_unit_from(unit_next, SIZE_MAX);
        finish_numbering();
    }
    // Replaying: a new node ends the first node's leading newlines.
    if (at_start && (flags & REBUILDING) && (flags & NEW_NODE) && end > 0)
        at_start = 0;
    size_t skip = at_start ? leading_newlines(text, length, c, flags) : 0;
    if (skip) {
        flags &= ~NEW_NODE;
        text += skip;
        length -= skip;
    }
    if (!length)
        return;
    if (c.replayed)
        replayed_bytes += length;
    else
        has_direct = 1;
    append_expanded(text, length, c, flags);
}

// The leading-newline rule after a clear, for every kind of text: the
// newlines that open the first text are not shown. Replayed text keeps them
// (before the shown text) for the replay list. A replay drops them across
// its whole first node, any other text in its first append only.
size_t voro_scrollback::leading_newlines(const char* text, size_t length,
                                         const voro_run_colour& colour, int flags) {
    size_t n = 0;
    while (n < length && text[n] == '\n')
        n++;
    if (n < length || !(flags & REBUILDING))
        at_start = 0;
    if (!n)
        return 0;
    column = 0;
    if (colour.replayed) {
        replayed_bytes += n;
        place(text, n, colour, (flags & NEW_NODE) != 0, HIDDEN);
        // Nothing is shown yet: the only row starts after them.
        for (chunk_ref& r : chunks)
            r.c->rows.clear();
        shown_from = end;
        row_total = 0;
        renumber(0);
        start_row(shown_from);
    }
    return n;
}

// Stores text as it is shown: printable text as it is, anything else
// expanded.
void voro_scrollback::append_expanded(const char* text, size_t length,
                                      const voro_run_colour& colour, int flags) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    size_t limit = (flags & (REBUILDING | WHOLE)) ? SIZE_MAX : APPEND_MAX;
    int new_node = (flags & NEW_NODE) != 0;
    size_t i = 0;
    size_t line_break = SIZE_MAX;  // the last newline or CR
    int has_cr = 0;
    if (flags & PRINTABLE) {
        // The caller checked every byte already.
        i = length;
        if (text[length - 1] == '\n')
            line_break = length - 1;
    }
    for (; i < length; i++) {
        unsigned char c = p[i];
        if (c >= 0x20 && c < 0x7F)
            continue;
        if (c != '\n' && c != '\r')
            break;
        line_break = i;
        has_cr |= c == '\r';
    }
    if (i == length && length <= limit) {
        if (line_break != SIZE_MAX) {
            column = int(length - line_break - 1);
        } else {
            int64_t col = int64_t(column) + int64_t(length);
            column = col < COLUMN_MAX ? int(col) : COLUMN_MAX;
        }
        place(text, length, colour, new_node, has_cr ? SHOWN : SHOWN_NO_CR);
        return;
    }
    expand_and_place(text, length, limit, colour, new_node);
}

// Expands text in a small buffer that is stored whenever it fills, noting
// what the replay list needs besides, and cuts it after `limit` shown bytes.
void voro_scrollback::expand_and_place(const char* text, size_t length, size_t limit,
                                       const voro_run_colour& colour, int new_node) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    struct pending {
        uint64_t pos;
        uint8_t kind, value;
    };
    const size_t BUFFER = 1024;
    char buf[BUFFER];
    pending notes[BUFFER];
    size_t n = 0, noted = 0, shown = 0;
    auto flush = [&]() {
        if (n)
            place(buf, n, colour, new_node, SHOWN);
        new_node = 0;
        for (size_t k = 0; k < noted; k++)
            add_exception(notes[k].pos, notes[k].kind, notes[k].value);
        n = noted = 0;
    };
    int col = column;
    size_t k = 0;
    for (; k < length && shown < limit; k++) {
        if (n + 8 > BUFFER)
            flush();
        unsigned char c = p[k];
        if (c == 0) {
            // The text ends here.
            length = k;
            break;
        }
        if (c == '\t') {
            size_t spaces = std::min(size_t(tab_spaces(col)), limit - shown);
            if (colour.replayed)
                notes[noted++] = pending{end + n, voro_text_exception::TAB, uint8_t(spaces)};
            memset(buf + n, ' ', spaces);
            n += spaces;
            shown += spaces;
            col = next_column(col, c);
            continue;
        }
        if (c >= 0x80) {
            if (colour.replayed)
                notes[noted++] = pending{end + n, voro_text_exception::HIGH, c};
            buf[n++] = eascii_lookup_table[c - 0x80];
        } else {
            buf[n++] = char(c);
        }
        shown++;
        col = next_column(col, c);
    }
    flush();
    column = col;
    size_t rest = k < length ? strnlen(text + k, length - k) : 0;
    if (rest) {
        // Cut: the rest still moves the column, and the replay list keeps it.
        track_column(text + k, rest);
        if (colour.replayed)
            add_cut(end, text + k, rest);
    }
}

void voro_scrollback::track_column(const char* text, size_t length) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    int col = column;
    for (size_t i = 0; i < length; i++)
        col = next_column(col, p[i]);
    column = col;
}

// Copies shown (or, before any shown text, replay-only) bytes into the
// chunks, starts a run where the colour or the node changes, and lays the
// shown bytes out.
void voro_scrollback::place(const char* text, size_t length, const voro_run_colour& colour,
                            int new_node, int shown) {
    int no_cr = shown == SHOWN_NO_CR;
    while (length) {
        chunk* c = last();
        if (c->size >= CHUNK_TEXT_MAX ||
            (c->size >= CHUNK_TEXT_SOFT && c->text[c->size - 1] == '\n')) {
            new_chunk();
            c = last();
        }
        size_t take = std::min(length, CHUNK_TEXT_MAX - c->size);
        if (c->size + take > CHUNK_TEXT_SOFT) {
            // End the chunk at a line start past the soft size when one comes.
            size_t from = c->size < CHUNK_TEXT_SOFT ? CHUNK_TEXT_SOFT - c->size : 0;
            const void* nl = from < take ? memchr(text + from, '\n', take - from) : nullptr;
            if (nl)
                take = size_t(static_cast<const char*>(nl) - text) + 1;
        }
        c->reserve(c->size + take);
        if (c->runs.empty() || new_node || c->colour_of_run(c->runs.size() - 1) != colour) {
            int index = c->colour_index(colour);
            // Filled in place: a record built aside and copied in costs a
            // stall on this path.
            c->runs.emplace_back();
            voro_text_run& run = c->runs.back();
            run.start = uint16_t(c->size);
            run.colour = uint16_t(index | (new_node ? voro_text_run::NEW_NODE : 0));
            new_node = 0;
        }
        memcpy(c->text + c->size, text, take);
        uint64_t at = end;
        c->size += uint32_t(take);
        end += take;
        if (shown != HIDDEN)
            layout(at, text, take, no_cr);
        text += take;
        length -= take;
    }
}

// What append and place do for such text when it fits the last chunk below
// its soft size: nothing to expand, split or look through for CR.
int voro_scrollback::append_printable(const char* text, size_t length,
                                      const voro_run_colour& colour, int new_node, int64_t w,
                                      int wrap_enabled) {
    set_layout(w, wrap_enabled);
    chunk* c = last();
    if (at_start || unit_next != SIZE_MAX || !colour.replayed || length == 0 ||
        length > APPEND_MAX || c->size + length > CHUNK_TEXT_SOFT)
        return 0;
    replayed_bytes += length;
    const int newline = text[length - 1] == '\n';
    if (newline) {
        column = 0;
    } else {
        int64_t col = int64_t(column) + int64_t(length);
        column = col < COLUMN_MAX ? int(col) : COLUMN_MAX;
    }
    c->reserve(c->size + length);
    if (c->runs.empty() || new_node || c->colour_of_run(c->runs.size() - 1) != colour) {
        int index = c->colour_index(colour);
        c->runs.emplace_back();
        voro_text_run& run = c->runs.back();
        run.start = uint16_t(c->size);
        run.colour = uint16_t(index | (new_node ? voro_text_run::NEW_NODE : 0));
    }
    memcpy(c->text + c->size, text, length);
    uint64_t at = end;
    c->size += uint32_t(length);
    end += length;
    size_t body = length - size_t(newline);
    if (body)
        layout_stretch(at, reinterpret_cast<const unsigned char*>(text), body, 1);
    if (newline)
        start_row(end);
    return 1;
}

// Notes an exception at a stored position; a TAB whose spaces run into the
// next chunk continues there as TAB_REST.
void voro_scrollback::add_exception(uint64_t pos, uint8_t kind, uint8_t value) {
    size_t i = chunk_at(pos);
    while (value) {
        chunk* c = chunks[i].c;
        uint32_t off = uint32_t(pos - chunks[i].base);
        uint8_t here = value;
        if (kind != voro_text_exception::HIGH)
            here = uint8_t(std::min<uint64_t>(value, c->size - off));
        c->more().exceptions.push_back(voro_text_exception{uint16_t(off), kind, here});
        if (kind == voro_text_exception::HIGH)
            return;
        value = uint8_t(value - here);
        pos += here;
        kind = voro_text_exception::TAB_REST;
        i++;
        if (i >= chunks.size())
            return;
    }
}

void voro_scrollback::add_cut(uint64_t pos, const char* text, size_t length) {
    has_cut = 1;
    size_t i = pos ? chunk_at(pos - 1) : 0;
    chunk* c = chunks[i].c;
    chunk::extras& x = c->more();
    x.exceptions.push_back(
        voro_text_exception{uint16_t(pos - chunks[i].base), voro_text_exception::CUT, 0});
    x.tails.emplace_back(text, length);
}

// ---------------------------------------------------------------------------
// Rows and wrapping

void voro_scrollback::push_row(uint64_t start) {
    size_t i = start > chunks.back().base ? chunks.size() - 1 : owner_of(start);
    chunk* c = chunks[i].c;
    c->rows.push_back(voro_textctrl_line{uint16_t(start - chunks[i].base)});
    if (renumber_from != SIZE_MAX) {
        // Re-wrapping: numbered once the slice is done.
        renumber_from = std::min(renumber_from, i);
        return;
    }
    row_total++;
    for (size_t k = i; k < chunks.size(); k++)
        chunks[k].row_end++;
}

void voro_scrollback::start_row(uint64_t start) {
    push_row(start);
    open = voro_open_row{start, 0, 0, 0, 0, 0};
}

void voro_scrollback::renumber(size_t from) {
    int64_t rows = from ? chunks[from - 1].row_end : 0;
    for (size_t k = from; k < chunks.size(); k++) {
        rows += int64_t(chunks[k].c->rows.size());
        chunks[k].row_end = rows;
    }
    row_total = rows;
}

// Splits the text at newlines and lays out each stretch between them.
void voro_scrollback::layout(uint64_t pos, const char* text, size_t length, int no_cr) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (i < length) {
        const void* found = memchr(p + i, '\n', length - i);
        size_t stop = found ? size_t(static_cast<const unsigned char*>(found) - p) : length;
        layout_stretch(pos + i, p + i, stop - i, no_cr);
        i = stop;
        if (found) {
            start_row(pos + i + 1);
            i++;
        }
    }
}

// A stretch without newlines. One that cannot reach the width even if every
// byte were the widest only adds up its widths and notes its last space; the
// others go through the breaking walk.
inline void voro_scrollback::layout_stretch(uint64_t pos, const unsigned char* p, size_t n, int no_cr) {
    bool breaking = wrap && !open.unbreakable;
    if (breaking && open.width + int64_t(n) * widest >= width) {
        layout_breaking(pos, p, n);
        return;
    }
    int64_t sum = open.width;
    bool even = uniform && widest == uniform && (no_cr || !memchr(p, '\r', n));
    if (even) {
        sum += int64_t(n) * uniform;
    } else {
        for (size_t k = 0; k < n; k++)
            sum += advance[p[k]];
    }
    size_t after = n;
    while (breaking && after > 0 && p[after - 1] != ' ')
        after--;
    if (breaking && after > 0) {
        int64_t tail = 0;
        if (even) {
            tail = int64_t(n - after) * uniform;
        } else {
            for (size_t k = after; k < n; k++)
                tail += advance[p[k]];
        }
        open.has_space = 1;
        open.space_end = pos + after;
        open.width_at_space = sum - tail;
    }
    open.width = sum;
}

// Greedy wrapping of a stretch without newlines, one byte at a time. A row
// breaks when its width reaches the control width: after the latest space
// that fits, else before the character that overflows; a row whose first
// character already overflows never breaks. Because the latest space is
// remembered with the width up to it, no byte is ever scanned twice.
// Stored text has no TAB (appending expands it), so only spaces count.
void voro_scrollback::layout_breaking(uint64_t pos, const unsigned char* text, size_t length) {
    voro_open_row r = open;
    for (size_t i = 0; i < length; i++) {
        unsigned char c = text[i];
        uint64_t at = pos + i;
        int step = advance[c];
        r.width += step;
        if (r.width >= width && !r.unbreakable) {
            open = r;
            break_row(at, step);
            r = open;
        }
        if (c == ' ') {
            r.has_space = 1;
            r.space_end = at + 1;
            r.width_at_space = r.width;
        }
    }
    open = r;
}

// The character at pos (of the given advance) made the open row reach width.
void voro_scrollback::break_row(uint64_t pos, int char_advance) {
    if (open.has_space) {
        // Nothing after the latest space is a space, so the new row's width
        // is the rest of the sum.
        open.start = open.space_end;
        open.width -= open.width_at_space;
        open.has_space = 0;
        push_row(open.start);
        if (open.width < width)
            return;
    }
    if (pos == open.start) {
        open.unbreakable = 1;
        return;
    }
    open.start = pos;
    open.width = char_advance;
    push_row(pos);
    if (char_advance >= width)
        open.unbreakable = 1;
}

// ---------------------------------------------------------------------------
// Re-wrapping, chunk by chunk

void voro_scrollback::relayout(int64_t w, int wrap_enabled) {
    set_layout(w, wrap_enabled);
    begin_relayout();
    while (relayout_step(SIZE_MAX, last_line())) {
    }
}

void voro_scrollback::begin_relayout() {
    generation++;
    stale_chunks = chunks.size();
    unit_next = SIZE_MAX;
}

// Lays out chunk i again from the state at its start (a chunk that starts a
// line starts fresh). Row starts go to the chunk that holds them: a break
// at a space in an earlier chunk of the same line lands there, after that
// chunk's rows. Numbering is left to the caller.
size_t voro_scrollback::relayout_chunk(size_t i) {
    chunk* c = chunks[i].c;
    uint64_t base = chunks[i].base;
    uint64_t stop = base + c->size;
    renumber_from = std::min(renumber_from, i);
    size_t old_rows = c->rows.size();
    c->rows.clear();
    c->rows.reserve(old_rows);
    voro_open_row live = open;
    uint64_t from = std::max(base, shown_from);
    if (shown_from >= base && shown_from <= stop && owner_of(shown_from) == i) {
        c->rows.push_back(voro_textctrl_line{uint16_t(shown_from - base)});
        open = voro_open_row{shown_from, 0, 0, 0, 0, 0};
    } else if (!starts_mid_line(i) || from > base) {
        open = voro_open_row{from, 0, 0, 0, 0, 0};
    } else {
        open = unit_state;
    }
    if (from < stop)
        layout(from, c->text + (from - base), size_t(stop - from), 0);
    unit_state = open;
    if (i + 1 < chunks.size())
        open = live;
    if (c->generation != generation) {
        c->generation = generation;
        stale_chunks--;
    }
    if (c->rows.capacity() > c->rows.size() + 16)
        c->rows.shrink_to_fit();
    return size_t(c->size) + 1;
}

// Re-wraps the line unit that starts at chunk i (a chunk and the chunks that
// continue its last line), stopping between chunks once budget is used up.
size_t voro_scrollback::relayout_unit_from(size_t i, size_t budget) {
    size_t done = 0;
    if (renumber_from == SIZE_MAX)
        renumber_from = i;
    for (;;) {
        done += relayout_chunk(i);
        i++;
        if (i >= chunks.size() || !starts_mid_line(i)) {
            unit_next = SIZE_MAX;
            break;
        }
        if (done >= budget) {
            unit_next = i;
            break;
        }
    }
    return done;
}

void voro_scrollback::finish_numbering() {
    if (renumber_from == SIZE_MAX)
        return;
    size_t from = renumber_from;
    renumber_from = SIZE_MAX;
    renumber(from);
}

int voro_scrollback::relayout_step(size_t max_bytes, int near_line) {
    size_t done = 0;
    if (unit_next != SIZE_MAX)
        done += relayout_unit_from(unit_next, max_bytes);
    if (!stale_chunks || unit_next != SIZE_MAX) {
        finish_numbering();
        return stale_chunks > 0 || unit_next != SIZE_MAX;
    }
    // The chunks at and before the one that holds near_line first (the rows
    // above a bottom-anchored view), then those after it.
    size_t near = chunk_of_line(std::max(0, std::min(near_line, last_line())));
    size_t down = near + 1;
    size_t up = near + 1;
    while (stale_chunks && done < max_bytes && unit_next == SIZE_MAX) {
        size_t pick = SIZE_MAX;
        while (down > 0) {
            if (chunks[down - 1].c->generation != generation) {
                pick = down - 1;
                break;
            }
            down--;
        }
        if (pick == SIZE_MAX) {
            while (up < chunks.size() && chunks[up].c->generation == generation)
                up++;
            if (up == chunks.size())
                break;
            pick = up;
        }
        done += relayout_unit_from(unit_start(pick), max_bytes - std::min(done, max_bytes));
    }
    finish_numbering();
    return stale_chunks > 0 || unit_next != SIZE_MAX;
}

void voro_scrollback::drop_first_node_newlines() {
    // The first node ends where a run starts a new one.
    uint64_t node_end = end;
    bool first = true;
    for (size_t i = 0; i < chunks.size() && node_end == end; i++) {
        const chunk* c = chunks[i].c;
        for (size_t r = 0; r < c->runs.size(); r++) {
            if (c->runs[r].new_node() && !first) {
                node_end = chunks[i].base + c->runs[r].start;
                break;
            }
            first = false;
        }
    }
    uint64_t p = shown_from;
    while (p < node_end && at(p) == '\n')
        p++;
    if (p == shown_from)
        return;
    shown_from = p;
    for (chunk_ref& r : chunks)
        r.c->rows.clear();
    row_total = 0;
    renumber(0);
    start_row(shown_from);
    // Everything is laid out again from the new start.
    begin_relayout();
}

// ---------------------------------------------------------------------------
// Reading rows and text

uint64_t voro_scrollback::line_start(int line) const {
    line = std::max(0, std::min(line, last_line()));
    size_t i = chunk_of_line(line);
    const chunk* c = chunks[i].c;
    int64_t first = chunks[i].row_end - int64_t(c->rows.size());
    return chunks[i].base + c->rows[size_t(line - first)].start;
}

uint64_t voro_scrollback::line_length(int line) const {
    line = std::max(0, std::min(line, last_line()));
    uint64_t start = line_start(line);
    if (line >= last_line())
        return end - start;
    uint64_t next = line_start(line + 1);
    return next - start - (at(next - 1) == '\n' ? 1 : 0);
}

int voro_scrollback::line_ends_with_newline(int line) const {
    if (line < 0 || line >= last_line())
        return 0;
    return at(line_start(line + 1) - 1) == '\n';
}

int voro_scrollback::line_of(uint64_t pos) const {
    if (pos <= shown_from)
        return 0;
    size_t i = chunk_at(pos);
    const chunk* c = chunks[i].c;
    uint64_t off = pos - chunks[i].base;
    auto it = std::upper_bound(c->rows.begin(), c->rows.end(), off,
                               [](uint64_t o, const voro_textctrl_line& r) { return o < r.start; });
    int64_t first = chunks[i].row_end - int64_t(c->rows.size());
    int64_t line = first + int64_t(it - c->rows.begin()) - 1;
    return int(std::max<int64_t>(0, std::min<int64_t>(line, row_total - 1)));
}

char voro_scrollback::at(uint64_t pos) const {
    size_t i = chunk_at(pos);
    uint64_t off = pos - chunks[i].base;
    return off < chunks[i].c->size ? chunks[i].c->text[off] : 0;
}

const char* voro_scrollback::span(uint64_t pos, uint64_t length, size_t* got) const {
    size_t i = chunk_at(pos);
    const chunk* c = chunks[i].c;
    uint64_t off = pos - chunks[i].base;
    uint64_t room = off < c->size ? c->size - off : 0;
    *got = size_t(std::min(length, room));
    return c->text ? c->text + off : "";
}

void voro_scrollback::copy_out(uint64_t pos, uint64_t length, char* out) const {
    while (length) {
        size_t got;
        const char* p = span(pos, length, &got);
        if (!got)
            return;
        memcpy(out, p, got);
        out += got;
        pos += got;
        length -= got;
    }
}

uint32_t voro_scrollback::rgb_at(uint64_t pos, uint64_t limit, uint64_t* run_end) const {
    size_t i = chunk_at(pos);
    const chunk* c = chunks[i].c;
    if (c->runs.empty()) {
        *run_end = limit;
        return 0;
    }
    uint32_t off = uint32_t(pos - chunks[i].base);
    size_t r = c->run_at(off);
    *run_end = std::min<uint64_t>(limit, chunks[i].base + c->run_end(r));
    if (*run_end <= pos)
        *run_end = std::min<uint64_t>(limit, pos + 1);
    return c->colour_of_run(r).rgb;
}

voro_run_colour voro_scrollback::colour_at(uint64_t pos, uint64_t limit, uint64_t* run_end) const {
    size_t i = chunk_at(pos);
    const chunk* c = chunks[i].c;
    if (c->runs.empty()) {
        *run_end = limit;
        return voro_run_colour::direct(0);
    }
    uint32_t off = uint32_t(pos - chunks[i].base);
    size_t r = c->run_at(off);
    *run_end = std::min<uint64_t>(limit, chunks[i].base + c->run_end(r));
    if (*run_end <= pos)
        *run_end = std::min<uint64_t>(limit, pos + 1);
    return c->colour_of_run(r);
}

void voro_scrollback::recolour(uint64_t from, uint64_t to, const voro_run_colour& colour) {
    if (to > end)
        to = end;
    if (from >= to)
        return;
    for (size_t i = chunk_at(from); i < chunks.size() && chunks[i].base < to; i++) {
        chunk* c = chunks[i].c;
        uint64_t base = chunks[i].base;
        uint32_t a = uint32_t(std::max(from, base) - base);
        uint32_t b = uint32_t(std::min<uint64_t>(to, base + c->size) - base);
        if (a < b)
            recolour_in_chunk(c, a, b, colour);
    }
}

// Runs keep distinct starts, so a chunk never holds more runs than bytes.
void voro_scrollback::recolour_in_chunk(chunk* c, uint32_t a, uint32_t b,
                                        const voro_run_colour& colour) {
    // The table's index must stay below the node bit.
    if (c->runs.empty() || c->colours.size() >= 0x7FF0)
        return;
    size_t first = c->run_at(a);
    size_t last = c->run_at(b - 1);
    std::vector<voro_text_run> made;
    uint16_t node = colour.replayed ? voro_text_run::NEW_NODE : 0;
    made.push_back(voro_text_run{uint16_t(a), uint16_t(c->colour_index(colour) | node)});
    if (b < c->size && c->run_end(last) > b) {
        // The rest of the last run: its colour, a node of its own.
        uint16_t kept = c->runs[last].colour;
        if (c->colour_of_run(last).replayed)
            kept = uint16_t(kept | voro_text_run::NEW_NODE);
        made.push_back(voro_text_run{uint16_t(b), kept});
    }
    size_t keep_from = c->runs[first].start < a ? first + 1 : first;
    c->runs.erase(c->runs.begin() + long(keep_from), c->runs.begin() + long(last + 1));
    c->runs.insert(c->runs.begin() + long(keep_from), made.begin(), made.end());
}

uint64_t voro_scrollback::line_begin_before(uint64_t pos, uint64_t limit) const {
    if (pos > end)
        pos = end;
    uint64_t stop = pos > limit ? pos - limit : 0;
    uint64_t at = pos > 0 ? pos - 1 : 0;  // the line's own last byte
    while (at > stop) {
        uint64_t from = at - stop > 256 ? at - 256 : stop;
        char block[256];
        copy_out(from, at - from, block);
        for (uint64_t k = at - from; k > 0; k--) {
            if (block[k - 1] == '\n')
                return from + k;
        }
        at = from;
    }
    return stop;
}

uint32_t voro_scrollback::rgb_at(uint64_t pos) const {
    uint64_t stop;
    return rgb_at(pos, pos + 1, &stop);
}

size_t voro_scrollback::run_count() const {
    size_t n = 0;
    for (const chunk_ref& r : chunks)
        n += r.c->runs.size();
    return n;
}

size_t voro_scrollback::memory_used() const {
    size_t n = sizeof(*this) + chunks.capacity() * sizeof(chunk_ref);
    for (const chunk_ref& r : chunks)
        n += r.c->memory_used();
    return n;
}

// The replay list: every replayed run in order, with the exceptions put
// back; runs written straight in are left out, and a replayed run without
// the node mark continues the node before it.
int voro_scrollback::replay(voro_replay_sink& sink, uint64_t before, uint64_t total) const {
    bool started = false;
    for (size_t i = 0; i < chunks.size(); i++) {
        const chunk_ref& ref = chunks[i];
        const chunk* c = ref.c;
        static const std::vector<voro_text_exception> none;
        const std::vector<voro_text_exception>& ex = c->extra ? c->extra->exceptions : none;
        size_t x = 0, tail = 0;
        for (size_t r = 0; r < c->runs.size(); r++) {
            const voro_run_colour& colour = c->colour_of_run(r);
            uint32_t s = c->runs[r].start, e = c->run_end(r);
            if (!colour.replayed)
                continue;
            if (c->runs[r].new_node() || !started)
                sink.node(colour);
            started = true;
            uint32_t pos = s;
            for (; x < ex.size(); x++) {
                const voro_text_exception& v = ex[x];
                if (v.kind == voro_text_exception::CUT ? v.offset > e : v.offset >= e)
                    break;
                if (v.offset > pos)
                    sink.text(c->text + pos, v.offset - pos);
                pos = std::max<uint32_t>(pos, v.offset);
                switch (v.kind) {
                case voro_text_exception::TAB:
                    sink.text("\t", 1);
                    pos += v.value;
                    break;
                case voro_text_exception::TAB_REST:
                    pos += v.value;
                    break;
                case voro_text_exception::HIGH: {
                    char b = char(v.value);
                    sink.text(&b, 1);
                    pos += 1;
                    break;
                }
                default: {
                    const std::string& t = c->extra->tails[tail++];
                    if (!t.empty())
                        sink.text(t.data(), t.size());
                    break;
                }
                }
            }
            if (pos < e)
                sink.text(c->text + pos, e - pos);
        }
        uint64_t chunk_end = i + 1 < chunks.size() ? chunks[i + 1].base : end;
        if (!sink.chunk_done(before + chunk_end, total))
            return 0;
    }
    return 1;
}
