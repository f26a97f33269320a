#include "voro_textctrl.h"

#include <climits>
#include <cstring>

#include <wx/wx.h>

#include "main.h"
#include "tvconfig.h"
#include "url_extractor.h"
#include "util.h"
#include "voro_ansi_display.h"
#include "voro_font.h"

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

// Replayed text is appended in pieces small enough that tab expansion never
// reaches the cut of one append.
const size_t LONG_TEXT_PIECE = voro_textctrl::APPEND_MAX / 8;

const voro_color SELECTION_BACKGROUND(64, 64, 64);

// Frames of the autoscroll animation, and the step period of autoscroll and
// colour flashes (shorter than a 20 ms tick: one step per tick).
const int AUTOSCROLL_FRAMES = 15;
const int FRAME_PERIOD_MS = 15;

}  // namespace

// ---------------------------------------------------------------------------
// Arena

void voro_text_arena::append(const char* text, size_t length) {
    while (length) {
        size_t index = size_t(used >> BLOCK_SHIFT);
        if (index == blocks.size())
            blocks.emplace_back(new char[BLOCK_SIZE]);
        size_t offset = size_t(used & BLOCK_MASK);
        size_t n = BLOCK_SIZE - offset;
        if (n > length)
            n = length;
        memcpy(blocks[index].get() + offset, text, n);
        used += n;
        text += n;
        length -= n;
    }
}

void voro_text_arena::copy_out(uint64_t pos, uint64_t length, char* out) const {
    while (length) {
        size_t got;
        const char* p = span(pos, length, &got);
        memcpy(out, p, got);
        out += got;
        pos += got;
        length -= got;
    }
}

void voro_text_arena::clear() {
    if (blocks.size() > 1)
        blocks.resize(1);
    used = 0;
}

// ---------------------------------------------------------------------------
// Scrollback storage and wrapping

voro_scrollback::voro_scrollback() : widest(0) {
    memset(advance, 0, sizeof(advance));
    clear();
}

void voro_scrollback::set_char_widths(const int* char_width) {
    widest = 0;
    for (int c = 0; c < 256; c++) {
        advance[c] = char_width[c] > 0 ? char_width[c] : 0;
        if (advance[c] > widest)
            widest = advance[c];
    }
}

void voro_scrollback::clear() {
    arena.clear();
    runs.release();
    rows.release();
    start_row(0);
}

void voro_scrollback::start_row(uint64_t start) {
    rows.push_back(voro_textctrl_line::make(start));
    open = open_row{start, 0, 0, 0, 0, 0};
}

void voro_scrollback::append(const char* text, size_t length, uint32_t rgb, int64_t width,
                             int wrap_enabled) {
    if (!length)
        return;
    uint64_t pos = arena.size();
    rgb &= 0xFFFFFF;
    if (runs.empty() || runs.back().rgb() != rgb)
        runs.push_back(voro_textctrl_chunk::make(pos, rgb));
    arena.append(text, length);
    layout(pos, text, length, width, wrap_enabled);
}

void voro_scrollback::relayout(int64_t width, int wrap_enabled) {
    rows.reset();
    start_row(0);
    uint64_t pos = 0;
    uint64_t end = arena.size();
    while (pos < end) {
        size_t got;
        const char* p = arena.span(pos, end - pos, &got);
        layout(pos, p, got, width, wrap_enabled);
        pos += got;
    }
}

// Splits the text at newlines. A stretch that cannot reach the width even
// if every byte were the widest only adds up its widths and notes its last
// space; the others go through the breaking walk.
void voro_scrollback::layout(uint64_t pos, const char* text, size_t length, int64_t width,
                             int wrap_enabled) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (i < length) {
        const void* found = memchr(p + i, '\n', length - i);
        size_t end = found ? size_t(static_cast<const unsigned char*>(found) - p) : length;
        bool breaking = wrap_enabled && !open.unbreakable;
        if (breaking && open.width + int64_t(end - i) * widest >= width) {
            layout_breaking(pos + i, p + i, end - i, width);
        } else {
            int64_t sum = open.width;
            for (size_t k = i; k < end; k++)
                sum += advance[p[k]];
            size_t after = end;
            while (breaking && after > i && p[after - 1] != ' ')
                after--;
            if (breaking && after > i) {
                int64_t tail = 0;
                for (size_t k = after; k < end; k++)
                    tail += advance[p[k]];
                open.has_space = 1;
                open.space_end = pos + after;
                open.width_at_space = sum - tail;
            }
            open.width = sum;
        }
        i = end;
        if (found) {
            rows.back().set_newline();
            start_row(pos + i + 1);
            i++;
        }
    }
}

// Greedy wrapping of a stretch without newlines, one byte at a time. A row
// breaks when its width reaches the control width: after the latest space
// that fits, else before the character that overflows; a row whose first
// character already overflows never breaks. Because the latest space is
// remembered with the width up to it, no byte is ever scanned twice.
// Stored text has no TAB (appending expands it), so only spaces count.
void voro_scrollback::layout_breaking(uint64_t pos, const unsigned char* text, size_t length,
                                      int64_t width) {
    open_row r = open;
    for (size_t i = 0; i < length; i++) {
        unsigned char c = text[i];
        uint64_t at = pos + i;
        int step = advance[c];
        r.width += step;
        if (r.width >= width && !r.unbreakable) {
            open = r;
            break_row(at, step, width);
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
void voro_scrollback::break_row(uint64_t pos, int char_advance, int64_t width) {
    if (open.has_space) {
        // Nothing after the latest space is a space, so the new row's width
        // is the rest of the sum.
        open.start = open.space_end;
        open.width -= open.width_at_space;
        open.has_space = 0;
        rows.push_back(voro_textctrl_line::make(open.start));
        if (open.width < width)
            return;
    }
    if (pos == open.start) {
        open.unbreakable = 1;
        return;
    }
    open.start = pos;
    open.width = char_advance;
    rows.push_back(voro_textctrl_line::make(pos));
    if (char_advance >= width)
        open.unbreakable = 1;
}

uint64_t voro_scrollback::line_length(int line) const {
    size_t i = size_t(line);
    uint64_t start = rows[i].start();
    if (i + 1 < rows.size())
        return rows[i + 1].start() - start - uint64_t(rows[i].ends_with_newline());
    return arena.size() - start;
}

size_t voro_scrollback::run_at(uint64_t pos) const {
    size_t lo = 0;
    size_t hi = runs.size();
    // Last run that starts at or before pos.
    while (hi - lo > 1) {
        size_t mid = lo + (hi - lo) / 2;
        if (runs[mid].offset() <= pos)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

// ---------------------------------------------------------------------------
// Text control: construction and text

voro_textctrl::voro_textctrl(wxWindow* parent, int id, const wxString& title, const wxPoint& pos,
                             const wxSize& size, long style)
    : voro_embedded_window(parent, id, title, pos, size, style),
      mutex(wxMUTEX_RECURSIVE),
      last_width(-1),
      display(nullptr),
      background(voro_BLACK),
      base_background(voro_BLACK),
      text_color(voro_WHITE),
      font(nullptr),
      line_height(0),
      top_anchored(0),
      view_line(0),
      frozen(0),
      autoscroll(0),
      flashes(nullptr),
      url_click_pending(0),
      dragging(0),
      has_selection(0),
      sel_start_line(0),
      sel_start_offset(0),
      sel_end_line(0),
      sel_end_offset(0),
      anchor_line(0),
      anchor_offset(0),
      cursor_line(0),
      cursor_offset(0),
      last_line(0),
      column(0),
      at_start(1),
      wrap_enabled(1),
      wrap_width(0) {
    memset(char_width, 0, sizeof(char_width));
    Bind(wxEVT_SET_FOCUS, &voro_textctrl::OnFocusGot, this);
    const wxEventTypeTag<wxMouseEvent> mouse_events[] = {
        wxEVT_LEFT_DOWN,   wxEVT_LEFT_UP,   wxEVT_LEFT_DCLICK,   wxEVT_MIDDLE_DOWN,
        wxEVT_MIDDLE_UP,   wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP,
        wxEVT_RIGHT_DCLICK, wxEVT_MOTION,   wxEVT_ENTER_WINDOW,  wxEVT_LEAVE_WINDOW,
        wxEVT_MOUSEWHEEL};
    for (const auto& type : mouse_events)
        Bind(type, &voro_textctrl::mouse_event_handler, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &voro_textctrl::mouse_capture_lost_handler, this);
    set_display_font(global_font);
}

voro_textctrl::~voro_textctrl() {
    if (HasCapture())
        ReleaseMouse();
    free_flashes();
}

void voro_textctrl::AppendRawText(const char* text) {
    if (text)
        append_raw_text(text, strlen(text));
}

void voro_textctrl::append_raw_text(const char* text, size_t length) {
    wxMutexLocker lock(mutex);
    append_raw_text_held(text, length);
}

size_t voro_textctrl::start_of_text(const char* text, size_t length) {
    size_t i = 0;
    if (at_start) {
        while (i < length && text[i] == '\n')
            i++;
        at_start = 0;
    }
    return i;
}

void voro_textctrl::append_raw_text_held(const char* text, size_t length) {
    if (!text)
        return;
    size_t i = start_of_text(text, length);
    append_piece(text + i, length - i);
}

void voro_textctrl::append_long_text(const char* text, size_t length) {
    if (!text)
        return;
    wxMutexLocker lock(mutex);
    for (size_t i = start_of_text(text, length); i < length;) {
        size_t n = length - i < LONG_TEXT_PIECE ? length - i : LONG_TEXT_PIECE;
        append_piece(text + i, n);
        i += n;
    }
}

// Stores one piece. Text of printable ASCII, newlines and CRs is stored as
// it is; anything else is expanded first.
void voro_textctrl::append_piece(const char* text, size_t length) {
    size_t reset_at = length;  // index of the last newline or CR, if any
    size_t i = 0;
    for (; i < length; i++) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F)
            continue;
        if (c != '\n' && c != '\r')
            break;
        reset_at = i;
    }
    if (i < length || length > size_t(APPEND_MAX)) {
        expand_piece(text, length);
        return;
    }
    if (reset_at < length) {
        column = int(length - reset_at - 1);
    } else {
        int64_t col = int64_t(column) + int64_t(length);
        column = col < COLUMN_MAX ? int(col) : COLUMN_MAX;
    }
    store.append(text, length, text_color.pixel_rgb(), wrap_width, wrap_enabled);
    sync_last_line();
}

// Expands one piece (look-alikes for high bytes, TAB to the next stop of 8,
// column tracking), cuts it at APPEND_MAX bytes and stores it. Stops at a NUL.
void voro_textctrl::expand_piece(const char* text, size_t length) {
    char work[APPEND_MAX];
    int n = 0;
    int col = column;
    for (size_t i = 0; i < length; i++) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x80) {
            if (n < APPEND_MAX)
                work[n++] = char(c);
            if (col < COLUMN_MAX)
                col++;
        } else if (c >= 0x80) {
            if (n < APPEND_MAX)
                work[n++] = eascii_lookup_table[c - 0x80];
            if (col < COLUMN_MAX)
                col++;
        } else if (c == '\t') {
            int stop = (col / 8) * 8 + 8;
            for (; col < stop; col++) {
                if (n < APPEND_MAX)
                    work[n++] = ' ';
            }
        } else if (c == '\n' || c == '\r') {
            if (n < APPEND_MAX)
                work[n++] = char(c);
            col = 0;
        } else if (c == 0) {
            break;
        } else {
            if (n < APPEND_MAX)
                work[n++] = char(c);
            if (col < COLUMN_MAX)
                col++;
        }
    }
    column = col;
    store.append(work, size_t(n), text_color.pixel_rgb(), wrap_width, wrap_enabled);
    sync_last_line();
}

void voro_textctrl::sync_last_line() {
    int last = store.last_line();
    if (last != last_line) {
        last_line = last;
        if (!frozen && !top_anchored)
            view_line = last_line;
    }
}

void voro_textctrl::SetTextColor(const voro_color& fg, const voro_color& bg) {
    text_color = fg;
    background = bg;
    base_background = bg;
}

void voro_textctrl::Clear() {
    clear_mouse_selection();
    wxMutexLocker lock(mutex);
    store.clear();
    last_line = 0;
    column = 0;
    view_line = 0;
    at_start = 1;
}

void voro_textctrl::set_display_font(voro_font* f) {
    font = f;
    recalc_font_sizes();
    recalc_line_sizes();
}

void voro_textctrl::recalc_font_sizes() {
    int height = 0;
    for (int c = 0; c < 256; c++) {
        int w = 0;
        if (font)
            font->GetCharacterSize(c, &w, nullptr);
        char_width[c] = w;
    }
    if (font)
        font->GetCharacterSize('f', nullptr, &height);
    line_height = height;
    if (TvConfig::GetCompactMode())
        line_height--;
    wxMutexLocker lock(mutex);
    store.set_char_widths(char_width);
}

void voro_textctrl::recalc_line_sizes() {
    clear_mouse_selection();
    wxMutexLocker lock(mutex);
    wrap_width = control_width();
    store.relayout(wrap_width, wrap_enabled);
    last_line = store.last_line();
    view_line = (frozen || top_anchored) ? 0 : last_line;
}

int voro_textctrl::control_width() { return GetClientSize().x; }

int voro_textctrl::control_height() { return GetClientSize().y; }

void voro_textctrl::resize(int size_changed) {
    int width = control_width();
    if (width != last_width) {
        recalc_line_sizes();
        last_width = width;
    } else if (!size_changed) {
        // Nothing changed: paint later, once, however often the window is
        // laid out meanwhile (every login lays it out several times).
        Refresh();
        return;
    }
    repaint();
}

// ---------------------------------------------------------------------------
// Drawing

void voro_textctrl::repaint_dc(voro_bitmap& canvas) {
    canvas.Clear(background);
    if (line_height <= 0)
        return;
    wxMutexLocker lock(mutex);
    int height = control_height();
    if (top_anchored) {
        int line = view_line > 0 ? view_line : 0;
        for (int y = 0; y < height && line <= last_line; y += line_height, line++)
            render_line(canvas, line, y);
    } else {
        int line = view_line;
        for (int y = height - line_height - 1; y > -line_height && line >= 0;
             y -= line_height, line--)
            render_line(canvas, line, y);
    }
}

int voro_textctrl::selection_in_row(int line, int* from, int* to) const {
    if (!has_selection || line < sel_start_line || line > sel_end_line)
        return 0;
    *from = line == sel_start_line ? sel_start_offset : 0;
    *to = line == sel_end_line ? sel_end_offset : INT_MAX;
    if (*from < 0)
        *from = 0;
    return *from <= *to;
}

// Draws one row from x = 1: every colour run, cut where the selection starts
// and ends, and no further than the right edge of the canvas.
void voro_textctrl::render_line(voro_bitmap& canvas, int line, int y) {
    if (!row_exists(line) || !font)
        return;
    uint64_t start = store.line_start(line);
    uint64_t end = start + store.line_length(line);
    if (start == end || store.run_count() == 0)
        return;
    uint64_t sel_from = end;
    uint64_t sel_to = end;
    int from, to;
    if (selection_in_row(line, &from, &to)) {
        sel_from = start + uint64_t(from) < end ? start + uint64_t(from) : end;
        sel_to = start + uint64_t(to) + 1 < end ? start + uint64_t(to) + 1 : end;
    }
    const voro_text_arena& arena = store.text();
    int limit = canvas.GetWidth();
    int x = 1;
    size_t run = store.run_at(start);
    uint64_t pos = start;
    while (pos < end && x <= limit) {
        uint64_t run_end = store.run_end(run);
        if (run_end > end)
            run_end = end;
        bool selected = pos >= sel_from && pos < sel_to;
        uint64_t piece_end = run_end;
        uint64_t boundary = selected ? sel_to : sel_from;
        if (boundary > pos && boundary < piece_end)
            piece_end = boundary;
        voro_color fg = voro_color::from_rgb(int(store.run_rgb(run)));
        while (pos < piece_end && x <= limit) {
            size_t got;
            const char* p = arena.span(pos, piece_end - pos, &got);
            if (selected)
                x = canvas.RenderText(font, p, int(got), x, y, fg, SELECTION_BACKGROUND);
            else
                x = canvas.RenderTextTransparent(font, p, int(got), x, y, fg);
            pos += got;
        }
        pos = piece_end;
        if (pos >= run_end)
            run++;
    }
}

// ---------------------------------------------------------------------------
// View and scroll bar

int voro_textctrl::get_visible_line_count() {
    if (line_height < 1)
        return 20;
    int n = control_height() / line_height;
    return n < 1 ? 1 : n;
}

void voro_textctrl::get_scrollbar_data(int* position, int* range, int* thumb) {
    int visible = get_visible_line_count();
    *thumb = visible;
    if (top_anchored) {
        *position = view_line;
        *range = last_line + visible + 1;
    } else {
        *position = view_line - visible;
        *range = last_line;
    }
}

void voro_textctrl::ShowPosition(int n) {
    int highest = top_anchored ? last_line : last_line + get_visible_line_count();
    if (n > highest)
        n = highest;
    if (n < 0)
        n = 0;
    view_line = n;
    Refresh();
}

int voro_textctrl::set_scrollbar_position(int p) {
    if (top_anchored) {
        ShowPosition(p);
        return p;
    }
    int n = p + get_visible_line_count();
    ShowPosition(n);
    return n;
}

void voro_textctrl::get_character_pixel_sizes(int* max_width, int* height) {
    int widest = 0;
    for (int c = 32; c <= 126; c++) {
        if (char_width[c] > widest)
            widest = char_width[c];
    }
    if (max_width)
        *max_width = widest;
    if (height)
        *height = line_height;
}

// ---------------------------------------------------------------------------
// Reading rows

std::string voro_textctrl::get_line_text(int line) const {
    std::string out;
    if (!row_exists(line))
        return out;
    uint64_t length = store.line_length(line);
    out.resize(size_t(length));
    store.text().copy_out(store.line_start(line), length, &out[0]);
    return out;
}

int voro_textctrl::get_line_ends_with_newline(int line) const {
    return row_exists(line) ? store.line_ends_with_newline(line) : 0;
}

voro_color voro_textctrl::get_color_at(int line, int offset) const {
    if (!row_exists(line) || offset < 0 || uint64_t(offset) >= store.line_length(line))
        return voro_BLACK;
    return voro_color::from_rgb(int(store.run_rgb(store.run_at(store.line_start(line) + offset))));
}

// ---------------------------------------------------------------------------
// Selection, hit test, copying, URLs

void voro_textctrl::clear_mouse_selection() {
    has_selection = 0;
    sel_start_line = sel_start_offset = sel_end_line = sel_end_offset = 0;
    anchor_line = anchor_offset = cursor_line = cursor_offset = 0;
    Refresh();
}

void voro_textctrl::translate_xy_to_line_and_offset(int x, int y, int* line, int* offset) {
    if (line_height <= 0)
        return;
    if (x < 0)
        x = 0;
    int64_t top = top_anchored ? 0 : control_height() - line_height;
    int64_t anchor = top_anchored && view_line < 0 ? 0 : view_line;
    // Truncating division made to round toward minus infinity for rows
    // above the top.
    int64_t row = anchor + (int64_t(y) + 10000LL * line_height - top) / line_height - 10000;
    if (row < 0)
        row = 0;
    if (row > last_line)
        row = last_line;
    *line = int(row);
    uint64_t start = store.line_start(*line);
    uint64_t length = store.line_length(*line);
    const voro_text_arena& arena = store.text();
    int64_t sum = 0;
    for (uint64_t i = 0; i < length; i++) {
        sum += char_width[static_cast<unsigned char>(arena.at(start + i))];
        if (sum >= x) {
            *offset = count_to_int(i);
            return;
        }
    }
    *offset = count_to_int(length);
}

int voro_textctrl::get_selection_text(std::string* out) {
    out->clear();
    if (!row_exists(sel_start_line) || !row_exists(sel_end_line))
        return 0;
    auto append_part = [&](int line, int64_t from, int64_t to) {
        int64_t length = int64_t(store.line_length(line));
        if (from < 0)
            from = 0;
        if (to > length - 1)
            to = length - 1;
        if (from > to)
            return;
        size_t old = out->size();
        out->resize(old + size_t(to - from + 1));
        store.text().copy_out(store.line_start(line) + uint64_t(from), uint64_t(to - from + 1),
                             &(*out)[old]);
    };
    if (sel_start_line == sel_end_line) {
        append_part(sel_start_line, sel_start_offset, sel_end_offset);
        return 1;
    }
    append_part(sel_start_line, sel_start_offset, INT64_MAX);
    if (store.line_ends_with_newline(sel_start_line))
        out->push_back('\n');
    for (int line = sel_start_line + 1; line < sel_end_line; line++) {
        append_part(line, 0, INT64_MAX);
        if (store.line_ends_with_newline(line))
            out->push_back('\n');
    }
    append_part(sel_end_line, 0, sel_end_offset);
    return 1;
}

void voro_textctrl::copy_selection_to_clipboard() {
    std::string copied;
    if (!get_selection_text(&copied))
        return;
    wxString data(copied.data(), wxConvISO8859_1, copied.size());
    set_clipboard_data(data);
}

void voro_textctrl::mouse_sync_and_copy_selection() {
    bool cursor_first = cursor_line < anchor_line ||
                        (cursor_line == anchor_line && cursor_offset < anchor_offset);
    if (cursor_first) {
        sel_start_line = cursor_line;
        sel_start_offset = cursor_offset;
        sel_end_line = anchor_line;
        sel_end_offset = anchor_offset;
    } else {
        sel_start_line = anchor_line;
        sel_start_offset = anchor_offset;
        sel_end_line = cursor_line;
        sel_end_offset = cursor_offset;
    }
    copy_selection_to_clipboard();
    Refresh();
}

int voro_textctrl::url_clicked_on(int line, int offset) {
    if (!TvConfig::GetUrlHotlinking() || !row_exists(line))
        return 0;
    char joined[URL_ROW_MAX + 1];
    uint64_t length = store.line_length(line);
    if (length > uint64_t(URL_ROW_MAX))
        length = URL_ROW_MAX;
    store.text().copy_out(store.line_start(line), length, joined);
    joined[length] = 0;
    Buffer url;
    int first = 0, last = 0;
    if (!extract_url(url, joined, offset, &first, &last))
        return 0;
    if (main_window)
        main_window->open_url(url.c_str());
    sel_start_line = sel_end_line = anchor_line = cursor_line = line;
    sel_start_offset = anchor_offset = first;
    sel_end_offset = cursor_offset = last;
    has_selection = 1;
    copy_selection_to_clipboard();
    Refresh();
    url_click_pending = 1;
    return 1;
}

// ---------------------------------------------------------------------------
// Mouse

void voro_textctrl::OnFocusGot(wxFocusEvent& event) {
    if (!transfer_focus_main(this))
        event.Skip();
}

void voro_textctrl::start_autoscroll_animation() {
    if (flash_count == 0 || (flash_count >= 1 && flash_count <= 14)) {
        int was_idle = flash_count == 0;
        flash_shown = 0;
        flash_count = AUTOSCROLL_FRAMES;
        flash_elapsed = 0;
        flash_period = FRAME_PERIOD_MS;
        if (was_idle)
            start_animation();
    }
}

void voro_textctrl::mouse_event_handler(wxMouseEvent& event) {
    autoscroll = 0;
    bool any_down = event.LeftIsDown() || event.MiddleIsDown() || event.RightIsDown();
    int rotation = event.GetWheelRotation();
    if (event.GetEventType() != wxEVT_MOUSEWHEEL)
        rotation = 0;
    if (!any_down && rotation == 0 && !event.LeftUp())
        return;
    if (url_click_pending) {
        if (event.LeftUp())
            url_click_pending = 0;
        return;
    }
    if (rotation != 0) {
        if (display) {
            display->disable_scrolling();
            if (rotation > 0)
                display->scroll_up(3);
            else
                display->scroll_down(3);
        }
        return;
    }
    if (event.MiddleIsDown() || event.RightIsDown()) {
        if (display)
            display->enable_scrolling();
        return;
    }
    int x = event.GetX();
    int y = event.GetY();
    int line = 0, offset = 0;
    if (x < 0)
        translate_xy_to_line_and_offset(control_width(), y - line_height, &line, &offset);
    else
        translate_xy_to_line_and_offset(x, y, &line, &offset);

    if (event.LeftDown()) {
        if (url_clicked_on(line, offset))
            return;
        dragging = 1;
        has_selection = 0;
        anchor_line = cursor_line = line;
        anchor_offset = cursor_offset = offset;
        Refresh();
        if (!HasCapture())
            CaptureMouse();
    } else if (event.Dragging()) {
        cursor_line = line;
        cursor_offset = offset;
        int height = control_height();
        bool moved = anchor_line != cursor_line || anchor_offset != cursor_offset;
        if (y >= 0 && y <= height && moved && display)
            display->disable_scrolling();
        if (height > 0 && y > height) {
            autoscroll = (line_height * 2 * (y - height)) / height;
            start_autoscroll_animation();
            translate_xy_to_line_and_offset(0, 2 * height, &cursor_line, &cursor_offset);
        } else if (height > 0 && y < 0) {
            autoscroll = (y * line_height * 2) / height;
            start_autoscroll_animation();
            translate_xy_to_line_and_offset(0, 0, &cursor_line, &cursor_offset);
        }
    } else if (event.LeftUp() && dragging) {
        dragging = 0;
        cursor_line = line;
        cursor_offset = offset;
        if (HasCapture())
            ReleaseMouse();
    }

    if (anchor_line != cursor_line || anchor_offset != cursor_offset)
        has_selection = 1;
    else if (!has_selection)
        return;
    mouse_sync_and_copy_selection();
}

void voro_textctrl::mouse_capture_lost_handler(wxMouseCaptureLostEvent&) {
    if (has_selection)
        mouse_sync_and_copy_selection();
    has_selection = 0;
    dragging = 0;
}

// ---------------------------------------------------------------------------
// Colour flash and animation

voro_color voro_textctrl::GetColorFromHexString(const char* text) {
    if (!text)
        return voro_BLACK;
    int v[6];
    for (int i = 0; i < 6; i++) {
        char c = text[i];
        if (c >= '0' && c <= '9')
            v[i] = c - '0';
        else if (c >= 'a' && c <= 'f')
            v[i] = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v[i] = c - 'A' + 10;
        else
            return voro_BLACK;  // also stops at the NUL of a short text
    }
    return voro_color(v[0] * 16 + v[1], v[2] * 16 + v[3], v[4] * 16 + v[5]);
}

namespace {

// Skips leading blanks; null when nothing follows.
const char* first_word(const char* s) {
    while (*s == ' ' || *s == '\t' || *s == '\n')
        s++;
    return *s ? s : nullptr;
}

// Steps outside 0..FLASH_STEPS_MAX are bounded: a negative or zero count
// shows the target at once, a huge one would keep the flash running forever.
int bounded_steps(int steps) {
    if (steps < 0)
        return 0;
    return steps > voro_textctrl::FLASH_STEPS_MAX ? voro_textctrl::FLASH_STEPS_MAX : steps;
}

}  // namespace

void voro_textctrl::parse_colorflash(const char* payload) {
    if (!payload)
        return;
    const char* start_word = first_word(payload);
    if (!start_word)
        return;
    const char* color_word = next_arg(start_word);
    const char* steps_word = next_arg(color_word);
    int steps = 0;
    if (!steps_word || !is_int(steps_word, &steps))
        return;
    int running = 0;
    for (colorflash_entry* e = flashes; e; e = e->next)
        running++;
    if (running >= FLASHES_MAX)
        return;

    steps = bounded_steps(steps);
    colorflash_segment* segment =
        new colorflash_segment{GetColorFromHexString(color_word), steps, 0, nullptr};
    flashes = new colorflash_entry{GetColorFromHexString(start_word), segment, flashes};
    int frames = steps + 1;
    colorflash_segment** tail = &segment->next;
    for (int count = 1; count < FLASH_SEGMENTS_MAX; count++) {
        color_word = next_arg(steps_word);
        steps_word = next_arg(color_word);
        if (!steps_word || !is_int(steps_word, &steps))
            break;
        steps = bounded_steps(steps);
        *tail = new colorflash_segment{GetColorFromHexString(color_word), steps, 0, nullptr};
        tail = &(*tail)->next;
        frames += steps + 1;
    }

    background = calc_colorflash_color();
    if (flash_count == 0 || flash_count < frames) {
        int was_idle = flash_count == 0;
        flash_shown = 0;
        flash_count = frames;
        flash_elapsed = 0;
        flash_period = FRAME_PERIOD_MS;
        if (was_idle)
            start_animation();
    }
    if (flash_count != flash_shown) {
        flash_shown = flash_count;
        repaint();
    }
}

// One frame of the running flashes, newest first; the result is the
// brightest of them per component. A finished flash is removed and ends the
// walk for this frame: the older ones behind it were stepped once extra when
// it started, so every flash still gets exactly its frames.
voro_color voro_textctrl::calc_colorflash_color() {
    voro_color result(0, 0, 0);
    int evaluated = 0;
    colorflash_entry** link = &flashes;
    while (*link) {
        colorflash_entry* e = *link;
        colorflash_segment* s = e->segment;
        if (!s) {
            *link = e->next;
            delete e;
            break;
        }
        int64_t steps = s->steps;
        int64_t step = s->step;
        int64_t remaining = steps - step;
        voro_color c;
        if (remaining <= 0) {
            // Also the whole of a zero-step segment: its target at once.
            c = s->to;
            e->from = s->to;
            e->segment = s->next;
            delete s;
        } else {
            c.red = int((step * s->to.red + remaining * e->from.red) / steps);
            c.green = int((step * s->to.green + remaining * e->from.green) / steps);
            c.blue = int((step * s->to.blue + remaining * e->from.blue) / steps);
            s->step++;
        }
        if (!evaluated || c.red > result.red)
            result.red = c.red;
        if (!evaluated || c.green > result.green)
            result.green = c.green;
        if (!evaluated || c.blue > result.blue)
            result.blue = c.blue;
        evaluated = 1;
        link = &e->next;
    }
    return evaluated ? result : base_background;
}

void voro_textctrl::free_flashes() {
    while (flashes) {
        colorflash_entry* e = flashes;
        flashes = e->next;
        while (e->segment) {
            colorflash_segment* s = e->segment;
            e->segment = s->next;
            delete s;
        }
        delete e;
    }
}

int voro_textctrl::animation_callback(int ms) {
    flash_elapsed += ms;
    if (flash_elapsed >= flash_period && flash_count > 0) {
        flash_elapsed = ms >= flash_period ? 0 : flash_elapsed - flash_period;
        flash_count--;
    }
    int acted = 0;
    if (flashes) {
        background = calc_colorflash_color();
        acted = 1;
    }
    if (autoscroll != 0 && flash_count % 4 == 1) {
        if (flash_count <= 3) {
            flash_count = 4;
            flash_shown = 0;
            flash_elapsed = 0;
            flash_period = FRAME_PERIOD_MS;
        }
        if (display) {
            display->disable_scrolling();
            if (autoscroll < 0) {
                display->scroll_up(-autoscroll);
                translate_xy_to_line_and_offset(0, 0, &cursor_line, &cursor_offset);
            } else {
                display->scroll_down(autoscroll);
                translate_xy_to_line_and_offset(0, 4 * control_height(), &cursor_line,
                                                &cursor_offset);
            }
        }
        mouse_sync_and_copy_selection();
        acted = 1;
    }
    if (acted && flash_count != flash_shown) {
        flash_shown = flash_count;
        repaint();
    }
    return flash_count > 0;
}
