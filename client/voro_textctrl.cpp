#include "voro_textctrl.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <wx/wx.h>

#include "tvconfig.h"
#include "url_extractor.h"
#include "util.h"
#include "voro_ansi_display.h"
#include "voro_display_host.h"
#include "voro_font.h"

namespace {

const voro_color SELECTION_BACKGROUND(64, 64, 64);
// Find highlights: a dim amber under every match, so that coloured text
// still reads, and a bright one with dark text for the current match.
const voro_color MATCH_BACKGROUND(92, 70, 8);
const voro_color CURRENT_BACKGROUND(240, 160, 40);
const voro_color CURRENT_FOREGROUND(16, 16, 16);
// Matches highlighted in one row; a longer row shows the first ones.
const size_t ROW_MARKS_MAX = 256;

// Frames of the autoscroll animation, and the step period of autoscroll and
// colour flashes (shorter than a 20 ms tick: one step per tick).
const int AUTOSCROLL_FRAMES = 15;
const int FRAME_PERIOD_MS = 15;

// Re-wrapping by time walks text in steps of this size between clock reads.
// Small enough that a slow machine overshoots a slice's time by little.
const size_t RELAYOUT_STEP_BYTES = size_t(32) << 10;

}  // namespace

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
      store(new voro_scrollback),
      replay_dropped(0),
      epoch(1),
      marks(nullptr),
      mark_current(0),
      mark_has_current(0),
      mark_generation(1),
      paint_requested(0),
      flooded(0),
      flood_wait(0),
      flood_bar_wait(0),
      bar_pending(0),
      slice_bytes(0),
      max_glyph_height(0),
      lock_depth(0),
      cells_on_background(0),
      even_cells(0) {
    memset(char_width, 0, sizeof(char_width));
    // A drawing context takes these from its window; given here, the copy
    // to the screen at every tick needs no look-up in the toolkit's theme.
    SetOwnFont(*wxNORMAL_FONT);
    SetOwnForegroundColour(*wxWHITE);
    SetOwnBackgroundColour(*wxBLACK);
    Bind(wxEVT_SET_FOCUS, &voro_embedded_window::OnFocusGot, this);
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
    if (!text)
        return;
    voro_text_lock lock(*this);
    // The wrap switch applies to text from now on even before a rerender.
    store->set_layout(last_width, wrap_enabled);
    store->append(text, length, voro_run_colour::direct(text_color.pixel_rgb()), 0);
    after_append();
}

void voro_textctrl::append_replayed_general(const char* text, size_t length,
                                            const voro_run_colour& colour, int how) {
    if (!text || !length)
        return;
    voro_text_lock lock(*this);
    int flags = voro_scrollback::REPLAYED | ((how & NEW_NODE) ? voro_scrollback::NEW_NODE : 0) |
                ((how & PRINTABLE) ? voro_scrollback::PRINTABLE : 0);
    if (how & STAGED) {
        if (!staged) {
            staged.reset(new voro_scrollback);
            staged->set_char_widths(char_width);
            staged->set_layout(last_width, wrap_enabled);
        }
        // Staged text becomes the whole display at the next rerender, so
        // it is stored as a replay into an empty control stores it.
        staged->append(text, length, colour, flags | voro_scrollback::REBUILDING);
        return;
    }
    store->set_layout(last_width, wrap_enabled);
    store->append(text, length, colour, flags);
    after_append();
}

void voro_textctrl::sync_state() {
    last_line = store->last_line();
    column = store->column;
    at_start = store->at_start;
}

void voro_textctrl::Clear() {
    clear_mouse_selection();
    voro_text_lock lock(*this);
    store->clear();
    replay_dropped = 0;
    epoch++;
    // The current match's place now holds other text (or none).
    mark_has_current = 0;
    mark_generation++;
    sync_state();
    view_line = 0;
}

void voro_textctrl::set_display_font(voro_font* f) {
    font = f;
    recalc_font_sizes();
    recalc_line_sizes();
}

void voro_textctrl::recalc_font_sizes() {
    int height = 0;
    max_glyph_height = 0;
    int min_glyph_height = INT_MAX;
    for (int c = 0; c < 256; c++) {
        int w = 0, h = 0;
        if (font)
            font->GetCharacterSize(c, &w, &h);
        char_width[c] = w;
        max_glyph_height = std::max(max_glyph_height, h);
        if (w > 0)
            min_glyph_height = std::min(min_glyph_height, h);
    }
    even_cells = min_glyph_height == max_glyph_height;
    if (font)
        font->GetCharacterSize('f', nullptr, &height);
    line_height = height;
    if (TvConfig::GetCompactMode())
        line_height--;
    voro_text_lock lock(*this);
    store->set_char_widths(char_width);
    if (staged)
        staged->set_char_widths(char_width);
    painted.valid = 0;
}

void voro_textctrl::recalc_line_sizes() {
    clear_mouse_selection();
    voro_text_lock lock(*this);
    last_width = control_width();
    store->set_layout(last_width, wrap_enabled);
    store->begin_relayout();
    // The view keeps its row while the rest is re-wrapped.
    view_line = (frozen || top_anchored) ? 0 : store->last_line();
    start_relayout();
}

int voro_textctrl::control_width() { return GetClientSize().x; }

int voro_textctrl::control_height() { return GetClientSize().y; }

void voro_textctrl::resize(int size_changed) {
    if (control_width() != last_width) {
        recalc_line_sizes();
    } else if (!size_changed) {
        // Nothing changed: paint on the next tick, once, however often the
        // window is laid out meanwhile (every login lays it out several times).
        request_paint();
        return;
    }
    repaint();
}

// ---------------------------------------------------------------------------
// The replay list

int voro_textctrl::replay(voro_replay_sink& sink) const {
    uint64_t stored = replay_dropped ? 0 : store->text_size();
    uint64_t total = stored + (staged ? staged->text_size() : 0);
    if (!replay_dropped && !store->replay(sink, 0, total))
        return 0;
    return staged ? staged->replay(sink, stored, total) : 1;
}

void voro_textctrl::drop_replay() {
    voro_text_lock lock(*this);
    replay_dropped = 1;
    staged.reset();
}

namespace {

// Appends a replay list to a store as a replay into an empty control does.
class rebuild_sink : public voro_replay_sink {
public:
    explicit rebuild_sink(voro_scrollback& to) : store(to) {}
    void node(const voro_run_colour& c) override {
        colour = c;
        new_node = 1;
    }
    void text(const char* text, size_t length) override {
        if (!length)
            return;
        int flags = voro_scrollback::REPLAYED | voro_scrollback::REBUILDING |
                    (new_node ? voro_scrollback::NEW_NODE : 0);
        store.append(text, length, colour, flags);
        new_node = 0;
    }

private:
    voro_scrollback& store;
    voro_run_colour colour = voro_run_colour::replay(0, 0, 0);
    int new_node = 0;
};

}  // namespace

// The text a clear and a replay of every node would leave. When the store
// already holds exactly that (nothing written straight in, nothing cut,
// nothing staged), only the rows are laid out again, in slices; a display
// refilled while suspended takes its staged text as it is; anything else
// is rebuilt from the replay list.
void voro_textctrl::rerender_replay() {
    clear_mouse_selection();
    voro_text_lock lock(*this);
    // The find under the marks reads the store that goes here.
    if (replay_dropped || staged || !store->replays_to_itself())
        set_find_marks(nullptr, 0, 0);
    if (replay_dropped) {
        store.reset(staged ? staged.release() : new voro_scrollback);
        replay_dropped = 0;
        epoch++;
    } else if (staged || !store->replays_to_itself()) {
        std::unique_ptr<voro_scrollback> rebuilt(new voro_scrollback);
        rebuilt->set_char_widths(char_width);
        rebuilt->set_layout(last_width, wrap_enabled);
        rebuild_sink sink(*rebuilt);
        replay(sink);
        store.swap(rebuilt);
        staged.reset();
        epoch++;
    } else {
        store->drop_first_node_newlines();
    }
    // A replay leaves the leading-newline rule behind it once a node came.
    if (store->has_replayed_text())
        store->at_start = 0;
    store->set_char_widths(char_width);
    store->set_layout(last_width, wrap_enabled);
    store->begin_relayout();
    view_line = (frozen || top_anchored) ? 0 : store->last_line();
    start_relayout();
    sync_state();
}

// ---------------------------------------------------------------------------
// Re-wrapping in slices

// Does the first part of a re-wrap now (all of it for a small text) and
// leaves the rest to the animation ticks.
void voro_textctrl::start_relayout() {
    relayout_slice(0, RELAYOUT_AT_ONCE_MS, RELAYOUT_AT_ONCE_BYTES);
    if (store->relayout_pending())
        start_animation();
}

namespace {

// A place in the text, kept while rows move under it.
struct text_place {
    uint64_t pos;
    int past_end;  // rows below the last one (a view may show them)
};

}  // namespace

void voro_textctrl::relayout_slice(size_t max_bytes, int ms, size_t at_least) {
    const voro_scrollback& s = *store;
    int following = !frozen && !top_anchored && view_line >= last_line;
    auto place_of = [&](int line, int offset) {
        int past = line > last_line ? line - last_line : 0;
        int l = std::max(0, std::min(line, last_line));
        uint64_t length = s.line_length(l);
        uint64_t off = offset < 0 ? 0 : std::min<uint64_t>(uint64_t(offset), length);
        return text_place{s.line_start(l) + off, past};
    };
    auto back = [&](const text_place& p, int* line, int* offset) {
        int l = s.line_of(p.pos);
        *line = l + p.past_end;
        if (offset)
            *offset = int(std::min<uint64_t>(p.pos - s.line_start(l), uint64_t(INT_MAX)));
    };
    text_place view = place_of(view_line, 0);
    text_place marks[4] = {place_of(sel_start_line, sel_start_offset),
                           place_of(sel_end_line, sel_end_offset),
                           place_of(anchor_line, anchor_offset),
                           place_of(cursor_line, cursor_offset)};
    int near = view_line;
    if (max_bytes) {
        store->relayout_step(max_bytes, near);
    } else {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        int more = at_least ? store->relayout_step(at_least, near) : 1;
        while (more && std::chrono::steady_clock::now() < until)
            more = store->relayout_step(RELAYOUT_STEP_BYTES, near);
    }
    last_line = store->last_line();
    if (following)
        view_line = last_line;
    else
        back(view, &view_line, nullptr);
    if (has_selection || dragging) {
        back(marks[0], &sel_start_line, &sel_start_offset);
        back(marks[1], &sel_end_line, &sel_end_offset);
        back(marks[2], &anchor_line, &anchor_offset);
        back(marks[3], &cursor_line, &cursor_offset);
    }
    notify_layout_changed();
}

void voro_textctrl::notify_layout_changed() {
    if (display)
        display->layout_changed();
    request_paint();
}

void voro_textctrl::finish_layout() {
    voro_text_lock lock(*this);
    while (store->relayout_pending())
        relayout_slice(SIZE_MAX);
}

// ---------------------------------------------------------------------------
// Drawing
//
// The canvas is divided into slots, one per row position: bottom-anchored,
// slot k shows row view_line - k at y = H - line_height - 1 - k * line_height;
// top-anchored, slot k shows row view_line + k at y = k * line_height. A
// full repaint clears the canvas and draws the slots in order. A glyph cell
// may be taller than a row (compact mode), so a row's ink can reach into the
// slot below it; redrawing a band therefore draws every slot whose cells
// reach it, in the same order, into a scratch canvas that clips them to the
// band.

int voro_textctrl::glyph_height() const { return std::max(max_glyph_height, line_height); }

int voro_textctrl::slot_count(int height) const {
    if (line_height <= 0)
        return 0;
    if (top_anchored)
        return (height + line_height - 1) / line_height;
    return height >= 2 ? (height - 2) / line_height + 1 : 0;
}

int voro_textctrl::slot_y(int slot, int height) const {
    return top_anchored ? slot * line_height : height - line_height - 1 - slot * line_height;
}

int voro_textctrl::slot_line(int slot) const {
    return top_anchored ? std::max(view_line, 0) + slot : view_line - slot;
}

// Pixel rows [*top, *bottom) that belong to a slot; together the slots
// cover the canvas (the bottom slot also takes the row under it).
void voro_textctrl::slot_region(int slot, int count, int height, int* top, int* bottom) const {
    int y = slot_y(slot, height);
    *top = std::max(y, 0);
    *bottom = std::min(y + line_height, height);
    if (!top_anchored && slot == 0)
        *bottom = height;
    if (top_anchored && slot == count - 1)
        *bottom = height;
}

voro_textctrl::slot_state voro_textctrl::slot_signature(int slot) const {
    slot_state s{0, 0, -1, -1, 0, 0};
    int line = slot_line(slot);
    if (!row_exists(line))
        return s;
    s.drawn = 1;
    s.marks = marks ? mark_generation : 0;
    s.start = int64_t(store->line_start(line));
    s.length = int64_t(store->line_length(line));
    int from, to;
    if (selection_in_row(line, &from, &to)) {
        int64_t a = std::min<int64_t>(from, s.length);
        int64_t b = std::min<int64_t>(int64_t(to) + 1, s.length);
        if (a < b) {
            s.sel_from = int(a);
            s.sel_to = int(b);
        }
    }
    return s;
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

// Whole cells of one text row, gathered and copied pixel row by pixel row:
// the canvas is then written in order along its rows rather than a few
// pixels on each of many rows at a time, which is what memory likes.
class voro_textctrl::cell_row {
public:
    cell_row(voro_bitmap& c, int y) : canvas(c), top(y) {}
    ~cell_row() { flush(); }
    // A cell that lies wholly inside the canvas at (x, top).
    void add(const voro_bitmap* cell, int x) {
        if (count == BATCH || (count && cell->GetHeight() != height))
            flush();
        height = cell->GetHeight();
        placed[count++] = {cell, x};
    }
    void flush() {
        for (int r = 0; r < height && count; r++) {
            uint32_t* to = canvas.row(top + r);
            for (int k = 0; k < count; k++) {
                const uint32_t* from = placed[k].cell->row(r);
                uint32_t* t = to + placed[k].x;
                const int w = placed[k].cell->GetWidth();
                for (int p = 0; p < w; p++)
                    t[p] = from[p];
            }
        }
        count = 0;
    }

private:
    static constexpr int BATCH = 128;
    struct cell_at {
        const voro_bitmap* cell;
        int x;
    };
    voro_bitmap& canvas;
    int top;
    int height = 0;
    int count = 0;
    cell_at placed[BATCH];
};

// What lies under the text of one row: the selection and the find's marks.
struct voro_textctrl::row_shading {
    uint64_t sel_from, sel_to;
    uint64_t current, current_end;  // empty when there is no current match
    uint64_t length;                // of a match
    uint64_t starts[ROW_MARKS_MAX];
    size_t count;
};

namespace {

enum { SHADE_NONE, SHADE_MATCH, SHADE_SELECTED, SHADE_CURRENT };

void clip_at(uint64_t boundary, uint64_t pos, uint64_t* until) {
    if (boundary > pos && boundary < *until)
        *until = boundary;
}

}  // namespace

// The shade of the text at pos, and (lowering *until) where it may change.
// The current match shows over the selection it has become.
int voro_textctrl::shade_at(const row_shading& r, uint64_t pos, uint64_t* until) const {
    clip_at(r.sel_from, pos, until);
    clip_at(r.sel_to, pos, until);
    clip_at(r.current, pos, until);
    clip_at(r.current_end, pos, until);
    int match = 0;
    for (size_t k = 0; k < r.count; k++) {
        clip_at(r.starts[k], pos, until);
        clip_at(r.starts[k] + r.length, pos, until);
        match |= pos >= r.starts[k] && pos < r.starts[k] + r.length;
    }
    if (pos >= r.current && pos < r.current_end)
        return SHADE_CURRENT;
    if (pos >= r.sel_from && pos < r.sel_to)
        return SHADE_SELECTED;
    return match ? SHADE_MATCH : SHADE_NONE;
}

// Draws one row from x = 1: every colour run, cut where the selection and
// the find's marks start and end, and no further than the right edge of the
// canvas. Returns the x after the last glyph.
int voro_textctrl::render_line(voro_bitmap& canvas, int line, int y) {
    if (!row_exists(line) || !font)
        return 0;
    uint64_t start = store->line_start(line);
    uint64_t end = start + store->line_length(line);
    if (start == end)
        return 0;
    row_shading shading;
    shading.sel_from = shading.sel_to = end;
    int from, to;
    if (selection_in_row(line, &from, &to)) {
        shading.sel_from = start + uint64_t(from) < end ? start + uint64_t(from) : end;
        shading.sel_to = uint64_t(to) + 1 < end - start ? start + uint64_t(to) + 1 : end;
    }
    shading.length = marks ? marks->size() : 0;
    shading.count = shading.length ? marks->matches_in(start, end, shading.starts, ROW_MARKS_MAX) : 0;
    shading.current = shading.current_end = end;
    if (shading.length && mark_has_current) {
        shading.current = mark_current;
        shading.current_end = mark_current + shading.length;
    }
    int limit = canvas.GetWidth();
    int x = 1;
    uint64_t pos = start;
    cell_row rows(canvas, y);
    while (pos < end && x <= limit) {
        uint64_t piece_end;
        voro_run_colour run = store->colour_at(pos, end, &piece_end);
        voro_color fg = voro_color::from_rgb(int(run.rgb));
        voro_color run_bg;
        if (run.has_background())
            run_bg = voro_color::from_rgb(int(run.background & 0xFFFFFF));
        int shade = shade_at(shading, pos, &piece_end);
        const voro_color* bg = shade == SHADE_CURRENT    ? &CURRENT_BACKGROUND
                               : shade == SHADE_SELECTED ? &SELECTION_BACKGROUND
                               : shade == SHADE_MATCH    ? &MATCH_BACKGROUND
                               : run.has_background()    ? &run_bg
                                                         : nullptr;
        if (shade == SHADE_CURRENT)
            fg = CURRENT_FOREGROUND;
        while (pos < piece_end && x <= limit) {
            size_t got;
            const char* p = store->span(pos, piece_end - pos, &got);
            if (!got)
                return x;
            x = draw_text(canvas, p, int(got), x, y, fg, bg, rows);
            pos += got;
        }
        pos = piece_end;
    }
    return x;
}

void voro_textctrl::set_find_marks(const voro_find* find, uint64_t current, int has_current) {
    marks = find;
    mark_current = current;
    mark_has_current = find && has_current;
    mark_generation++;
    request_paint();
}

void voro_textctrl::recolour(uint64_t from, uint64_t to, const voro_run_colour& colour,
                             int suspended) {
    voro_text_lock lock(*this);
    if (suspended && staged) {
        staged->recolour(from, to, colour);
        return;
    }
    store->recolour(from, to, colour);
    // Rows already painted keep their place and length: only a new epoch
    // makes the next paint draw them again.
    epoch++;
    request_paint();
}

void voro_textctrl::select_range(uint64_t from, uint64_t to) {
    if (to <= from || to > store->text_size()) {
        clear_mouse_selection();
        return;
    }
    sel_start_line = anchor_line = store->line_of(from);
    sel_start_offset = anchor_offset = int(from - store->line_start(sel_start_line));
    sel_end_line = cursor_line = store->line_of(to - 1);
    sel_end_offset = cursor_offset = int(to - 1 - store->line_start(sel_end_line));
    has_selection = 1;
    request_paint();
}

namespace {

// Glyph cells already drawn in a colour on a background, shared by every
// text control: copying a cell is much cheaper than blending its glyph, and
// gives the same pixels wherever the cell's area holds that background (or
// the text is drawn opaque). The cells of a few colour pairs are kept.
class coloured_cells {
public:
    static constexpr size_t PAIRS_MAX = 32;

    // The cells of one font, colour and background.
    class pair {
    public:
        pair(voro_font* f, int r, const voro_color& fore, const voro_color& back, int o)
            : font(f), rebuilds(r), fg(fore), bg(back), opaque(o) {}
        // The cell of byte c, or null for an empty glyph slot.
        const voro_bitmap* cell(unsigned char c) {
            c &= 0x7F;
            std::unique_ptr<voro_bitmap>& made = cells[c];
            if (made)
                return made.get();
            const voro_glyph_cover& g = font->cover(c);
            if (!g.width)
                return nullptr;
            made.reset(new voro_bitmap(g.width, g.height));
            made->Clear(bg);
            char text[2] = {char(c), 0};
            if (opaque)
                made->RenderText(font, text, 1, 0, 0, fg, bg);
            else
                made->RenderTextTransparent(font, text, 1, 0, 0, fg);
            return made.get();
        }
        bool is(voro_font* f, int r, const voro_color& fore, const voro_color& back,
                int o) const {
            return font == f && rebuilds == r && fg == fore && bg == back && opaque == o;
        }

    private:
        voro_font* font;
        int rebuilds;
        voro_color fg, bg;
        int opaque;
        std::unique_ptr<voro_bitmap> cells[128];
    };

    // True when finding this pair would drop every cell kept so far.
    bool would_clear(voro_font* font, const voro_color& fg, const voro_color& bg,
                     int opaque) const {
        if (pairs.size() < PAIRS_MAX)
            return false;
        int rebuilds = font->rebuild_count();
        for (const auto& p : pairs) {
            if (p->is(font, rebuilds, fg, bg, opaque))
                return false;
        }
        return true;
    }

    pair& find(voro_font* font, const voro_color& fg, const voro_color& bg, int opaque) {
        int rebuilds = font->rebuild_count();
        if (last && last->is(font, rebuilds, fg, bg, opaque))
            return *last;
        for (auto& p : pairs) {
            if (p->is(font, rebuilds, fg, bg, opaque))
                return *(last = p.get());
        }
        if (pairs.size() >= PAIRS_MAX)
            pairs.clear();
        pairs.emplace_back(new pair(font, rebuilds, fg, bg, opaque));
        return *(last = pairs.back().get());
    }

private:
    std::vector<std::unique_ptr<pair>> pairs;
    pair* last = nullptr;
};

coloured_cells& cell_cache() {
    static coloured_cells* cache = new coloured_cells;
    return *cache;
}

}  // namespace

namespace {

// Copies a clipped cell. Cells are a few pixels wide: a plain loop beats a
// call, and with its bounds held in locals (not read back from the area
// after every store) it is vectorised.
void copy_cell(voro_bitmap& canvas, const voro_bitmap& cell, const voro_bitmap::copy_area& a) {
    const int w = a.w, h = a.h;
    for (int r = 0; r < h; r++) {
        uint32_t* to = canvas.row(a.dy + r) + a.dx;
        const uint32_t* from = cell.row(a.sy + r) + a.sx;
        for (int k = 0; k < w; k++)
            to[k] = from[k];
    }
}

}  // namespace

// Draws text as RenderText (bg given) or RenderTextTransparent does: from
// coloured cells when the canvas holds the background under every cell
// (cells_on_background) or the text is opaque, else with the primitive.
int voro_textctrl::draw_text(voro_bitmap& canvas, const char* text, int length, int x, int y,
                             const voro_color& fg, const voro_color* bg, cell_row& rows) {
    const voro_color& under = bg ? *bg : background;
    auto in_range = [](int v) { return v >= 0 && v <= 255; };
    if ((!bg && !cells_on_background) || !in_range(under.red) || !in_range(under.green) ||
        !in_range(under.blue)) {
        // Drawn at once, over what was gathered before.
        rows.flush();
        return bg ? canvas.RenderText(font, text, length, x, y, fg, *bg)
                  : canvas.RenderTextTransparent(font, text, length, x, y, fg);
    }
    int w = canvas.GetWidth(), h = canvas.GetHeight();
    bool draw = y <= h && x <= w;
    coloured_cells& cache = cell_cache();
    // Cells gathered for the row must be copied before the cache drops them.
    if (cache.would_clear(font, fg, under, bg != nullptr))
        rows.flush();
    coloured_cells::pair& cells = cache.find(font, fg, under, bg != nullptr);
    long long at = x;
    for (int i = 0; i < length; i++) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (!c)
            break;
        const voro_bitmap* cell = cells.cell(c);
        if (!cell)
            continue;
        int cw = cell->GetWidth(), ch = cell->GetHeight();
        if (draw && at < w && at + cw > 0) {
            if (at >= 0 && at + cw <= w && y >= 0 && y + ch <= h) {
                rows.add(cell, int(at));
            } else {
                voro_bitmap::copy_area a;
                if (!canvas.clip_copy(cw, ch, int(at), y, &a))
                    a.h = 0;
                copy_cell(canvas, *cell, a);
            }
        }
        at += cw;
    }
    return count_to_int(uint64_t(std::max<long long>(at, 0)));
}

// Draws slots first..last (of a canvas full_height high) whose cells reach
// its pixel rows [y_offset, y_offset + height) into `canvas`, shifted up by
// y_offset; returns the widest x reached.
int voro_textctrl::draw_slots(voro_bitmap& canvas, int first, int last, int y_offset,
                              int height, int full_height) {
    int extent = 0;
    for (int k = first; k <= last; k++) {
        int y = slot_y(k, full_height);
        if (y + glyph_height() <= y_offset || y >= y_offset + height)
            continue;
        extent = std::max(extent, render_line(canvas, slot_line(k), y - y_offset));
    }
    return std::min(extent, canvas.GetWidth());
}

void voro_textctrl::draw_all(voro_bitmap& canvas) {
    canvas.Clear(background);
    if (line_height <= 0)
        return;
    voro_text_lock lock(*this);
    int h = canvas.GetHeight();
    draw_slots(canvas, 0, slot_count(h) - 1, 0, h, h);
}

void voro_textctrl::repaint_dc(voro_bitmap& canvas) {
    if (&canvas == this->canvas.get())
        paint_full(canvas, 0);
    else
        draw_all(canvas);
}

wxRect voro_textctrl::update_canvas() {
    paint_requested = 0;
    return paint_changes(*canvas);
}

void voro_textctrl::request_paint() {
    paint_requested = 1;
    start_animation();
}

void voro_textctrl::record_paint(const voro_bitmap& canvas, int extent,
                                 const std::vector<slot_state>* slots) {
    painted.valid = line_height > 0;
    painted.canvas = &canvas;
    painted.generation = canvas.generation();
    painted.width = canvas.GetWidth();
    painted.height = canvas.GetHeight();
    painted.line_height = line_height;
    painted.top_anchored = top_anchored;
    painted.background = background.pixel_rgb();
    painted.epoch = epoch;
    painted.extent = extent;
    if (slots) {
        painted.slots = *slots;
        return;
    }
    int count = slot_count(canvas.GetHeight());
    painted.slots.resize(size_t(std::max(count, 0)));
    for (int k = 0; k < count; k++)
        painted.slots[size_t(k)] = slot_signature(k);
}

// Everything again. With keep_extent, the canvas already shows this
// background right of the painted extent, so only the part left of it is
// cleared. Returns the rectangle that changed.
wxRect voro_textctrl::paint_full(voro_bitmap& canvas, int keep_extent) {
    voro_text_lock lock(*this);
    int w = canvas.GetWidth(), h = canvas.GetHeight();
    int old_extent = keep_extent ? painted.extent : w;
    if (line_height > 0 && glyph_height() <= line_height && even_cells) {
        int extent = paint_rows_and_gaps(canvas, keep_extent ? old_extent : w);
        record_paint(canvas, extent, nullptr);
        return wxRect(0, 0, std::max(old_extent, extent), h);
    }
    if (keep_extent && old_extent > 0)
        canvas.DrawFilledRectangle(0, 0, old_extent - 1, h - 1, background);
    else if (!keep_extent)
        canvas.Clear(background);
    int extent = 0;
    if (line_height > 0)
        extent = draw_slots(canvas, 0, slot_count(h) - 1, 0, h, h);
    record_paint(canvas, extent, nullptr);
    return wxRect(0, 0, std::max(old_extent, extent), h);
}

// A full repaint when no glyph cell is taller than a row: every row is drawn
// from coloured cells, which cover their area whatever was under them, and
// only the pixels around the cells are set to the background (the columns
// from clear_to on already hold it). Writes each pixel once instead of
// clearing the canvas and blending glyphs over it. Returns the extent.
int voro_textctrl::paint_rows_and_gaps(voro_bitmap& canvas, int clear_to) {
    int w = canvas.GetWidth(), h = canvas.GetHeight();
    int count = slot_count(h);
    if (count <= 0) {
        canvas.Clear(background);
        return 0;
    }
    const uint32_t bg = 0xFF000000u | background.pixel_rgb();
    int extent = 0;
    cells_on_background = 1;
    for (int k = 0; k < count; k++) {
        int top, bottom;
        slot_region(k, count, h, &top, &bottom);
        int y = slot_y(k, h);
        int x_end = std::min(render_line(canvas, slot_line(k), y), w);
        extent = std::max(extent, x_end);
        int cell_top = std::max(y, 0), cell_bottom = std::min(y + max_glyph_height, h);
        for (int r = top; r < bottom; r++) {
            uint32_t* row = canvas.row(r);
            int covered = x_end > 1 && r >= cell_top && r < cell_bottom;
            int from = covered ? x_end : 0;
            row[0] = bg;
            if (clear_to > from)
                std::fill(row + from, row + clear_to, bg);
        }
    }
    cells_on_background = 0;
    return extent;
}

// The slot offset s for which the rows now on screen best match those
// painted last (slot j now shows what slot j - s showed), 0 if none match.
int voro_textctrl::shift_between(const std::vector<slot_state>& now) const {
    const std::vector<slot_state>& old = painted.slots;
    int n = int(now.size()), m = int(old.size());
    auto matches = [&](int s) {
        int count = 0;
        for (int j = 0; j < n; j++) {
            int i = j - s;
            count += i >= 0 && i < m && now[size_t(j)].drawn && old[size_t(i)] == now[size_t(j)];
        }
        return count;
    };
    int best = 0, best_count = matches(0);
    for (int j = 0; j < n; j++) {
        if (!now[size_t(j)].drawn)
            continue;
        for (int i = 0; i < m; i++) {
            if (!old[size_t(i)].drawn || old[size_t(i)].start != now[size_t(j)].start)
                continue;
            int s = j - i;
            if (s == best)
                break;
            int count = matches(s);
            if (count > best_count || (count == best_count && std::abs(s) < std::abs(best))) {
                best = s;
                best_count = count;
            }
            break;
        }
    }
    return best;
}

// Whether any row painted last is still on screen (at any slot).
int voro_textctrl::slot_kept(const std::vector<slot_state>& now) const {
    for (const slot_state& old : painted.slots) {
        if (!old.drawn)
            continue;
        for (const slot_state& s : now) {
            if (s.drawn && s.start == old.start)
                return 1;
        }
    }
    return 0;
}

// Redraws pixel rows [top, bottom) exactly as a full repaint draws them.
void voro_textctrl::redraw_band(voro_bitmap& canvas, int top, int bottom, int count) {
    int w = canvas.GetWidth();
    int h = bottom - top;
    if (h <= 0)
        return;
    if (!scratch || scratch->GetWidth() != w || scratch->GetHeight() < h) {
        scratch.reset(new voro_bitmap(w, std::max(h, line_height * 4)));
        scratch->Clear(background);
    }
    scratch->DrawFilledRectangle(0, 0, w - 1, h - 1, background);
    cells_on_background = glyph_height() <= line_height;
    int extent = draw_slots(*scratch, 0, count - 1, top, h, canvas.GetHeight());
    cells_on_background = 0;
    int copy = std::min(w, std::max(painted.extent, extent));
    for (int y = 0; y < h; y++)
        memcpy(canvas.row(top + y), scratch->row(y), size_t(copy) * sizeof(uint32_t));
    painted.extent = std::max(painted.extent, extent);
}

// Brings the canvas up to date with as little drawing as possible: the
// rows already drawn are moved when the view scrolled, and only slots whose
// row, selection or neighbour changed are drawn again. Returns the
// rectangle of the canvas that changed.
wxRect voro_textctrl::paint_changes(voro_bitmap& canvas) {
    voro_text_lock lock(*this);
    int w = canvas.GetWidth(), h = canvas.GetHeight();
    flooded = 0;
    bool same = painted.valid && painted.canvas == &canvas &&
                painted.generation == canvas.generation() && painted.width == w &&
                painted.height == h && painted.line_height == line_height &&
                painted.top_anchored == top_anchored &&
                painted.background == background.pixel_rgb() && painted.epoch == epoch &&
                line_height > 0;
    if (!same)
        return paint_full(canvas, 0);
    int count = slot_count(h);
    std::vector<slot_state> now(size_t(std::max(count, 0)));
    for (int k = 0; k < count; k++)
        now[size_t(k)] = slot_signature(k);
    int shift = shift_between(now);
    // Following text that filled more than the view since the last paint.
    flooded = !top_anchored && !frozen && view_line >= last_line && count > 0 &&
              shift == 0 && painted.slots.size() == size_t(count) && now[0] != painted.slots[0] &&
              !slot_kept(now);
    if (flooded || std::abs(shift) >= count)
        return paint_full(canvas, 1);

    std::vector<char> dirty = dirty_slots(now, shift);
    int dirty_count = 0;
    for (char d : dirty)
        dirty_count += d;
    if (dirty_count * 2 > count)
        return paint_full(canvas, 1);

    if (shift != 0)
        move_rows(canvas, shift);
    int band_top = h, band_bottom = 0;
    for (int j = 0; j < count;) {
        if (!dirty[size_t(j)]) {
            j++;
            continue;
        }
        int k = j;
        while (k + 1 < count && dirty[size_t(k + 1)])
            k++;
        int top = h, bottom = 0;
        for (int s = j; s <= k; s++) {
            int a, b;
            slot_region(s, count, h, &a, &b);
            top = std::min(top, a);
            bottom = std::max(bottom, b);
        }
        redraw_band(canvas, top, bottom, count);
        band_top = std::min(band_top, top);
        band_bottom = std::max(band_bottom, bottom);
        j = k + 1;
    }
    int extent = painted.extent;
    record_paint(canvas, extent, &now);
    if (shift != 0)
        return wxRect(0, 0, extent, h);
    if (band_top >= band_bottom)
        return wxRect();
    return wxRect(0, band_top, extent, band_bottom - band_top);
}

// The slots to draw again when slot j now shows what slot j - shift showed:
// those whose row or selection changed, and those a changed row's cells
// reach into.
std::vector<char> voro_textctrl::dirty_slots(const std::vector<slot_state>& now, int shift) const {
    int count = int(now.size());
    int m = int(painted.slots.size());
    std::vector<char> changed(size_t(count), 0);
    for (int j = 0; j < count; j++) {
        int i = j - shift;
        changed[size_t(j)] = !(i >= 0 && i < m && painted.slots[size_t(i)] == now[size_t(j)]);
        // The slots at the edges are not whole rows of pixels (cut by the
        // canvas, or with the row under the last one): moved pixels of or
        // into them are incomplete.
        if (shift != 0 && (i == 0 || i == m - 1 || j == 0 || j == count - 1))
            changed[size_t(j)] = 1;
    }
    std::vector<char> dirty(changed);
    if (glyph_height() > line_height) {
        for (int j = 0; j < count; j++) {
            int above = top_anchored ? j - 1 : j + 1;
            if (above >= 0 && above < count && changed[size_t(above)])
                dirty[size_t(j)] = 1;
        }
    }
    return dirty;
}

// Moves the drawn rows by whole slots: up for a bottom-anchored view that
// moved to later rows, down for a top-anchored one moving back. Only the
// columns left of the extent hold anything but the background.
void voro_textctrl::move_rows(voro_bitmap& canvas, int shift) {
    int h = canvas.GetHeight();
    int dy = (top_anchored ? 1 : -1) * shift * line_height;
    size_t bytes = size_t(std::min(painted.extent, canvas.GetWidth())) * sizeof(uint32_t);
    if (dy < 0) {
        for (int y = 0; y < h + dy; y++)
            memcpy(canvas.row(y), canvas.row(y - dy), bytes);
    } else {
        for (int y = h - 1; y >= dy; y--)
            memcpy(canvas.row(y), canvas.row(y - dy), bytes);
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
    request_paint();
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
    uint64_t length = store->line_length(line);
    out.resize(size_t(length));
    store->copy_out(store->line_start(line), length, &out[0]);
    return out;
}

int voro_textctrl::get_line_ends_with_newline(int line) const {
    return row_exists(line) ? store->line_ends_with_newline(line) : 0;
}

voro_color voro_textctrl::get_color_at(int line, int offset) const {
    if (!row_exists(line) || offset < 0 || uint64_t(offset) >= store->line_length(line))
        return voro_BLACK;
    return voro_color::from_rgb(int(store->rgb_at(store->line_start(line) + uint64_t(offset))));
}

// ---------------------------------------------------------------------------
// Selection, hit test, copying, URLs

void voro_textctrl::clear_mouse_selection() {
    has_selection = 0;
    sel_start_line = sel_start_offset = sel_end_line = sel_end_offset = 0;
    anchor_line = anchor_offset = cursor_line = cursor_offset = 0;
    request_paint();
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
    uint64_t pos = store->line_start(*line);
    uint64_t length = store->line_length(*line);
    uint64_t end = pos + length;
    int64_t sum = 0;
    while (pos < end) {
        size_t got;
        const unsigned char* p =
            reinterpret_cast<const unsigned char*>(store->span(pos, end - pos, &got));
        if (!got)
            break;
        for (size_t i = 0; i < got; i++) {
            sum += char_width[p[i]];
            if (sum >= x) {
                *offset = count_to_int(pos + i - (end - length));
                return;
            }
        }
        pos += got;
    }
    *offset = count_to_int(length);
}

int voro_textctrl::get_selection_text(std::string* out) {
    out->clear();
    if (!row_exists(sel_start_line) || !row_exists(sel_end_line))
        return 0;
    auto append_part = [&](int line, int64_t from, int64_t to) {
        int64_t length = int64_t(store->line_length(line));
        if (from < 0)
            from = 0;
        if (to > length - 1)
            to = length - 1;
        if (from > to)
            return;
        size_t old = out->size();
        out->resize(old + size_t(to - from + 1));
        store->copy_out(store->line_start(line) + uint64_t(from), uint64_t(to - from + 1),
                        &(*out)[old]);
    };
    if (sel_start_line == sel_end_line) {
        append_part(sel_start_line, sel_start_offset, sel_end_offset);
        return 1;
    }
    append_part(sel_start_line, sel_start_offset, INT64_MAX);
    if (store->line_ends_with_newline(sel_start_line))
        out->push_back('\n');
    for (int line = sel_start_line + 1; line < sel_end_line; line++) {
        append_part(line, 0, INT64_MAX);
        if (store->line_ends_with_newline(line))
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
    request_paint();
}

int voro_textctrl::url_clicked_on(int line, int offset) {
    if (!TvConfig::GetUrlHotlinking() || !row_exists(line))
        return 0;
    char joined[URL_ROW_MAX + 1];
    uint64_t length = store->line_length(line);
    if (length > uint64_t(URL_ROW_MAX))
        length = URL_ROW_MAX;
    store->copy_out(store->line_start(line), length, joined);
    joined[length] = 0;
    Buffer url;
    int first = 0, last = 0;
    if (!extract_url(url, joined, offset, &first, &last))
        return 0;
    voro_display_host::current()->open_url(url.c_str());
    sel_start_line = sel_end_line = anchor_line = cursor_line = line;
    sel_start_offset = anchor_offset = first;
    sel_end_offset = cursor_offset = last;
    has_selection = 1;
    copy_selection_to_clipboard();
    request_paint();
    url_click_pending = 1;
    return 1;
}

// ---------------------------------------------------------------------------
// Mouse

void voro_textctrl::start_autoscroll_animation() {
    restart_flash_steps(AUTOSCROLL_FRAMES, FRAME_PERIOD_MS);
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
        request_paint();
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

void free_segments(colorflash_entry* e) {
    while (e->segment) {
        colorflash_segment* s = e->segment;
        e->segment = s->next;
        delete s;
    }
}

}  // namespace

// A server that keeps starting flashes sees the newest ones: the oldest
// running flash (the last of the list) makes room.
void voro_textctrl::drop_oldest_flash() {
    colorflash_entry** link = &flashes;
    if (!*link)
        return;
    while ((*link)->next)
        link = &(*link)->next;
    free_segments(*link);
    delete *link;
    *link = nullptr;
}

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
    for (; running >= FLASHES_MAX; running--)
        drop_oldest_flash();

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
    restart_flash_steps(frames, FRAME_PERIOD_MS);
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
        free_segments(e);
        delete e;
    }
}

// One tick: a slice of pending re-wrapping, the flash and autoscroll steps,
// and at most one repaint of what changed.
int voro_textctrl::animation_callback(int ms) {
    if (store->relayout_pending()) {
        voro_text_lock lock(*this);
        relayout_slice(slice_bytes);
    }
    count_flash_step(ms);
    int acted = 0;
    if (flashes) {
        background = calc_colorflash_color();
        acted = 1;
    }
    if (autoscroll != 0 && flash_count % 4 == 1) {
        if (flash_count <= 3)
            restart_flash_steps(4, FRAME_PERIOD_MS);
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
        paint_requested = 0;
    }
    if (paint_requested && flood_wait > 0) {
        // Text floods in faster than a screenful per tick: nobody can read
        // the screens in between, so they are skipped.
        flood_wait--;
        return 1;
    }
    if (paint_requested) {
        repaint();
        paint_requested = 0;
        // Setting the bar makes the toolkit lay out and draw the window
        // around it: during a flood it follows twice a second, and once
        // more when the flood is over.
        bar_pending = 1;
        if (flooded) {
            flood_wait = FLOOD_PAINT_TICKS - 1;
            if (--flood_bar_wait > 0)
                bar_pending = 2;
            else
                flood_bar_wait = FLOOD_SCROLLBAR_PAINTS;
        } else {
            flood_wait = 0;
            flood_bar_wait = 0;
        }
    } else if (flood_wait > 0) {
        flood_wait--;
    }
    if (bar_pending == 1 || (bar_pending == 2 && flood_wait == 0)) {
        bar_pending = 0;
        if (display)
            display->set_scrollbar();
    }
    return flash_count > 0 || store->relayout_pending() || flood_wait > 0 || bar_pending;
}
