/*
 * Runs a find bar over one display at a time: it turns the field's text into a pattern for a
 * voro_find and shows the match, its place and the count. Edits, keys and clicks end in
 * start_search(), which walks one slice at once; step() is called again for the rest and also
 * counts a slice each time. The finder reads the display's own store, so entry points that search
 * call rebind() first, in case that store was swapped or cleared. The field state tells step(),
 * status_text() and the painting how far the search has come.
 */
#include "voro_find_bar.h"

#include <cstdio>

#include <wx/wx.h>

#include "util.h"
#include "voro_ansi_display.h"
#include "voro_find_host.h"
#include "voro_font.h"

namespace {

const voro_color BAR_TOP(44, 44, 50);
const voro_color BAR_BOTTOM(26, 26, 30);
const voro_color BAR_EDGE(80, 80, 92);
const voro_color BUTTON_FACE(58, 58, 66);
const voro_color LABEL(210, 210, 210);
const voro_color NOTE(230, 190, 90);
const wxColour FIELD_BACK(20, 20, 24);
const wxColour FIELD_WARNING(120, 28, 28);
const wxColour FIELD_TEXT(230, 230, 230);

// The parts run from left to right out of these sizes: the field ends at 8 + 240 = 248, so Older
// starts at 254, Newer at 324 and the case box at 394. Close is placed from the right edge
// instead.
const int FIELD_X = 8, FIELD_WIDTH = 240, FIELD_HEIGHT = 22;
const int BUTTON_WIDTH = 64, CASE_WIDTH = 104, CLOSE_WIDTH = 22;
const int GAP = 6;

// Slices run per call of finish(): enough for any store a test builds.
const int FINISH_STEPS_MAX = 1000000;

}  // namespace

// Starts hidden and without a target or finder; both come with open(). Until then the handlers
// must cope with a null target.
voro_find_bar::voro_find_bar(wxWindow* parent, int id, const wxString& name)
    : voro_embedded_window(parent, id, name, wxDefaultPosition, wxSize(1, HEIGHT), 0),
      field(this, wxID_ANY, "", wxPoint(FIELD_X, (HEIGHT - FIELD_HEIGHT) / 2),
            wxSize(FIELD_WIDTH, FIELD_HEIGHT), wxBORDER_SIMPLE),
      target(nullptr),
      bound(nullptr),
      bound_clears(0),
      budget(voro_find::TURN),
      state(EMPTY),
      going_older(1),
      wrapped(0),
      at(0),
      current_at(0),
      current_valid(0),
      match_case(0),
      was_following(1),
      was_scroll_pos(0) {
    field.SetMaxLength(FIELD_MAX);
    field.SetForegroundColour(FIELD_TEXT);
    field.SetBackgroundColour(FIELD_BACK);
    field.Bind(wxEVT_TEXT, &voro_find_bar::text_changed, this);
    field.Bind(wxEVT_KEY_DOWN, &voro_find_bar::key_down, this);
    Bind(wxEVT_LEFT_DOWN, &voro_find_bar::mouse_down, this);
    // The second press of a quick pair arrives as a double click, so without this every other fast
    // click on Older or Newer would be lost.
    Bind(wxEVT_LEFT_DCLICK, &voro_find_bar::mouse_down, this);
    Hide();
}

// The display may outlive the bar, so it must let go of the finder, which dies with this object,
// and of the handler bound to it. The view is not restored here, unlike in close().
voro_find_bar::~voro_find_bar() {
    if (target) {
        target->textctrl.set_find_marks(nullptr, 0, 0);
        target->Unbind(wxEVT_DESTROY, &voro_find_bar::target_destroyed, this);
    }
}

// ---------------------------------------------------------------------------
// Opening and closing

void voro_find_bar::open(voro_ansi_display* display) {
    if (!display)
        return;
    if (target != display) {
        if (target)
            close();
        target = display;
        target->Bind(wxEVT_DESTROY, &voro_find_bar::target_destroyed, this);
        // Saved only when the display changes: opening again on the same one must keep the view
        // from before the search, not the place of the current match.
        was_following = target->following;
        was_scroll_pos = target->scroll_pos;
        // A null bound makes rebind() pass its early return, so text left in the field is searched
        // for again at once.
        bound = nullptr;
        rebind();
    }
    Show();
    field.SetFocus();
    field.SelectAll();
}

// The order matters: the marks go before detach() destroys the finder they were set with, and
// restore_view() still needs target. The local d keeps the display reachable for Unbind once
// detach() has set target to null.
void voro_find_bar::close() {
    if (!target)
        return;
    voro_ansi_display* d = target;
    d->textctrl.set_find_marks(nullptr, 0, 0);
    if (current_valid)
        d->textctrl.clear_mouse_selection();
    restore_view();
    detach();
    d->Unbind(wxEVT_DESTROY, &voro_find_bar::target_destroyed, this);
    voro_find_host::current()->find_closed();
}

// Forgets the display without touching it (it may be going away).
void voro_find_bar::detach() {
    target = nullptr;
    bound = nullptr;
    finder.reset();
    state = EMPTY;
    current_valid = 0;
    wrap_note.clear();
    Hide();
}

// A display that followed new text goes back to following it, so its old scroll position is not
// used; otherwise that position is put back.
void voro_find_bar::restore_view() {
    if (was_following) {
        target->enable_scrolling();
        return;
    }
    target->scroll_pos = was_scroll_pos;
    target->textctrl.ShowPosition(was_scroll_pos);
    target->set_scrollbar();
}

void voro_find_bar::target_destroyed(wxWindowDestroyEvent& event) {
    event.Skip();
    // Destroy events travel up from child windows, so the end of one of the display's children
    // also arrives here and must not close the bar.
    if (event.GetEventObject() != target)
        return;
    detach();
    voro_find_host::current()->find_closed();
}

// ---------------------------------------------------------------------------
// Searching

// The display swaps its store on a re-render: the finder must read the new
// one, and a clear leaves the current match's place to other text.
void voro_find_bar::rebind() {
    if (!target)
        return;
    const voro_scrollback& store = target->textctrl.storage();
    // The address alone is not enough: a clear keeps the same store but makes its positions mean
    // other text, which the count of clears reveals.
    if (&store == bound && store.clears() == bound_clears)
        return;
    // The old finder is destroyed here although the display was given its address;
    // set_find_marks() below replaces it before this method returns. After a mere clear the finder
    // stays, and set_pattern() resets its counts.
    if (&store != bound)
        finder.reset(new voro_find(store));
    bound = &store;
    bound_clears = store.clears();
    char pattern[FIELD_MAX + 1];
    int length = to_latin1(field.GetValue(), pattern, sizeof pattern);
    finder->set_pattern(pattern, size_t(length), match_case);
    target->textctrl.set_find_marks(finder->size() ? finder.get() : nullptr, 0, 0);
    search_from_newest();
}

// Drops the current match and looks for the newest one. A pattern of size 0, from an empty field
// or one with a control byte, ends in EMPTY without a search.
void voro_find_bar::search_from_newest() {
    if (current_valid && target)
        target->textctrl.clear_mouse_selection();
    current_valid = 0;
    wrap_note.clear();
    if (!finder || !finder->size()) {
        state = EMPTY;
        update_look();
        return;
    }
    start_search(bound->text_size(), 1);
    // From the newest there is nothing to wrap round to.
    wrapped = 1;
}

// Walks the first slice right away, so a near match shows without waiting for step(). The old
// match stays valid meanwhile, which lets the bar go on showing its place.
void voro_find_bar::start_search(uint64_t from, int older) {
    state = SEARCHING;
    going_older = older;
    wrapped = 0;
    at = from;
    search_slice();
}

// Returns 1 while more slices are needed. The finder moves at along, so the next call goes on
// where this one stopped; after a wrap the state is still SEARCHING and the walk restarts from the
// other end.
int voro_find_bar::search_slice() {
    voro_find::result r = going_older ? finder->older(&at, budget) : finder->newer(&at, budget);
    switch (r) {
    case voro_find::FOUND: found(at); return 0;
    case voro_find::NOT_YET: return 1;
    case voro_find::NO_MORE: nothing_that_way(); return state == SEARCHING;
    }
    return 0;
}

void voro_find_bar::found(uint64_t where) {
    state = SHOWING;
    current_at = where;
    current_valid = 1;
    show_current();
    update_look();
}

// The first dead end moves at to the other end, the second means no match. With matches at 100 and
// 900 in 1000 bytes, going older from 100 finds nothing, restarts at 1000 and finds 900. A lone
// match is found again the same way.
void voro_find_bar::nothing_that_way() {
    if (wrapped) {
        // Round once and nothing: the text holds no match.
        state = NO_MATCH;
        current_valid = 0;
        wrap_note.clear();
        target->textctrl.set_find_marks(finder.get(), 0, 0);
        update_look();
        return;
    }
    wrapped = 1;
    wrap_note = going_older ? "Wrapped to the newest" : "Wrapped to the oldest";
    at = going_older ? bound->text_size() : bound->display_begin();
}

void voro_find_bar::show_current() {
    voro_textctrl& t = target->textctrl;
    // Scroll lock on, so that new text does not move the match away.
    if (target->following)
        target->disable_scrolling();
    int line = t.storage().line_of(current_at);
    int visible = std::max(1, t.get_visible_line_count());
    // view_line is the top row or the bottom one, depending on top_anchored. With 20 rows and a
    // bottom row of 99, top is 80.
    int top = t.top_anchored ? t.view_line : t.view_line - visible + 1;
    if (line < top || line >= top + visible) {
        int want_top = std::max(0, line - visible / 2);
        int view = t.top_anchored ? want_top : want_top + visible - 1;
        t.ShowPosition(view);
        target->scroll_pos = t.view_line;
        target->set_scrollbar();
    }
    t.select_range(current_at, current_at + finder->size());
    t.set_find_marks(finder.get(), current_at, 1);
}

// Works out the line anew from current_at, a store position, so it stays right when the text was
// wrapped differently. rebind() may drop the match, hence the test after it.
void voro_find_bar::reveal() {
    rebind();
    if (target && current_valid)
        show_current();
}

int voro_find_bar::count_slice() {
    if (finder->counted())
        return 0;
    // Counting starts around the current match, or at the newest text when there is none.
    finder->count(current_valid ? current_at : bound->text_size(), budget);
    update_look();
    return !finder->counted();
}

// One turn of work: a search slice if one is pending, then a count slice. Returns 0 when there is
// nothing left to do; text added later makes counted() false again, so a later call can find new
// work.
int voro_find_bar::step() {
    if (!target)
        return 0;
    rebind();
    if (!finder || !finder->size())
        return 0;
    int busy = 0;
    if (state == SEARCHING)
        busy = search_slice();
    busy |= count_slice();
    // New text brought the first match.
    if (state == NO_MATCH && finder->total() > 0)
        search_from_newest();
    // The state is tested again because search_from_newest() just above may have started a search
    // that needs more slices.
    return busy || state == SEARCHING;
}

void voro_find_bar::finish() {
    for (int k = 0; k < FINISH_STEPS_MAX && step(); k++) {
    }
}

// older() takes matches starting before the given position, so passing current_at itself skips the
// current match. Without one, the search begins at the newest text.
void voro_find_bar::find_older() {
    if (!target)
        return;
    rebind();
    wrap_note.clear();
    if (current_valid)
        start_search(current_at, 1);
    else if (state != EMPTY)
        search_from_newest();
    update_look();
}

void voro_find_bar::find_newer() {
    if (!target)
        return;
    rebind();
    wrap_note.clear();
    // newer() includes its start position, so without the + 1 it would find the current match
    // again. A step of one byte still finds matches that overlap it.
    if (current_valid)
        start_search(current_at + 1, 0);
    else if (state != EMPTY)
        search_from_newest();
    update_look();
}

void voro_find_bar::set_case_sensitive(int on) {
    match_case = on ? 1 : 0;
    bound = nullptr;  // a fresh finder for the new pattern
    rebind();
    // Needed for a closed bar too, where rebind() returns at once and would leave the check box as
    // it was.
    repaint();
}

// Clearing bound forces rebind() to build a finder for the new text, since the store itself has
// not changed.
void voro_find_bar::text_changed(wxCommandEvent&) {
    bound = nullptr;
    rebind();
}

// ---------------------------------------------------------------------------
// What the bar shows

std::string voro_find_bar::status_text() const {
    char text[96];
    switch (state) {
    case EMPTY: return "";
    case NO_MATCH: return "No matches";
    case SEARCHING:
        // With a match still current, a search under way falls through to its place and the total,
        // so the text does not flicker between steps.
        if (!current_valid)
            return "Searching...";
        break;
    case SHOWING: break;
    }
    // index_of() gives 0 until the count is complete, so the running total is shown instead of a
    // place.
    if (!finder->counted()) {
        snprintf(text, sizeof text, "Counting... %llu so far",
                 static_cast<unsigned long long>(finder->total()));
        return text;
    }
    snprintf(text, sizeof text, "%llu of %llu",
             static_cast<unsigned long long>(finder->index_of(current_at)),
             static_cast<unsigned long long>(finder->total()));
    return text;
}

void voro_find_bar::update_look() {
    const wxColour& back = state == NO_MATCH ? FIELD_WARNING : FIELD_BACK;
    // Runs after each count slice, so the field is redrawn only when its colour really changes.
    if (field.GetBackgroundColour() != back) {
        field.SetBackgroundColour(back);
        field.Refresh();
    }
    if (IsShown())
        repaint();
}

wxRect voro_find_bar::part_rect(part p) const {
    const int y = (HEIGHT - FIELD_HEIGHT) / 2;
    const int x = FIELD_X + FIELD_WIDTH + GAP;
    switch (p) {
    case PART_OLDER: return wxRect(x, y, BUTTON_WIDTH, FIELD_HEIGHT);
    case PART_NEWER: return wxRect(x + BUTTON_WIDTH + GAP, y, BUTTON_WIDTH, FIELD_HEIGHT);
    case PART_CASE: return wxRect(x + 2 * (BUTTON_WIDTH + GAP), y, CASE_WIDTH, FIELD_HEIGHT);
    case PART_CLOSE:
        return wxRect(GetClientSize().x - CLOSE_WIDTH - GAP, y, CLOSE_WIDTH, FIELD_HEIGHT);
    case PART_NONE: break;
    }
    return wxRect();
}

// Goes through the same rectangles that repaint_dc() draws, so a click lands on what is seen; gaps
// give PART_NONE.
voro_find_bar::part voro_find_bar::part_at(int x, int y) const {
    for (part p : {PART_OLDER, PART_NEWER, PART_CASE, PART_CLOSE}) {
        if (part_rect(p).Contains(x, y))
            return p;
    }
    return PART_NONE;
}

namespace {

void draw_button(voro_bitmap& canvas, const wxRect& r, const char* label) {
    canvas.DrawFilledRectangle(r.x, r.y, r.x + r.width - 1, r.y + r.height - 1, BUTTON_FACE);
    canvas.DrawLine(r.x, r.y, r.x + r.width - 1, r.y, BAR_EDGE);
    voro_font* font = global_button_small_font;
    if (!font)
        return;
    int w = 0, h = 0;
    font->GetTextSize(label, &w, &h);
    canvas.RenderTextTransparent(font, label, r.x + (r.width - w) / 2, r.y + (r.height - h) / 2,
                                 LABEL);
}

}  // namespace

void voro_find_bar::repaint_dc(voro_bitmap& canvas) {
    const int w = canvas.GetWidth(), h = canvas.GetHeight();
    canvas.DrawYGradientRectangle(0, 0, w - 1, h - 1, BAR_TOP, BAR_BOTTOM);
    canvas.DrawLine(0, 0, w - 1, 0, BAR_EDGE);
    draw_button(canvas, part_rect(PART_OLDER), "Older");
    draw_button(canvas, part_rect(PART_NEWER), "Newer");
    draw_button(canvas, part_rect(PART_CLOSE), "x");
    wxRect c = part_rect(PART_CASE);
    const int box = 12, by = c.y + (c.height - box) / 2;
    canvas.DrawFilledRectangle(c.x, by, c.x + box - 1, by + box - 1, BAR_EDGE);
    canvas.DrawFilledRectangle(c.x + 2, by + 2, c.x + box - 3, by + box - 3,
                               match_case ? NOTE : BAR_BOTTOM);
    voro_font* font = global_button_small_font;
    if (!font)
        return;
    int tw = 0, th = 0;
    font->GetTextSize("Match case", &tw, &th);
    canvas.RenderTextTransparent(font, "Match case", c.x + box + 5, c.y + (c.height - th) / 2, LABEL);
    int x = c.x + c.width + 2 * GAP;
    std::string status = status_text();
    if (!status.empty()) {
        font->GetTextSize(status.c_str(), &tw, &th);
        canvas.RenderTextTransparent(font, status.c_str(), x, (h - th) / 2,
                                     state == NO_MATCH ? NOTE : LABEL);
        // The wrap note has no place of its own: it follows the status, or takes its place when
        // that is empty.
        x += tw + 3 * GAP;
    }
    if (!wrap_note.empty()) {
        font->GetTextSize(wrap_note.c_str(), &tw, &th);
        canvas.RenderTextTransparent(font, wrap_note.c_str(), x, (h - th) / 2, NOTE);
    }
}

// The close button hangs on the window's width, so a new size needs a new picture.
void voro_find_bar::resize(int) { repaint(); }

// ---------------------------------------------------------------------------
// Keys and clicks

void voro_find_bar::key_down(wxKeyEvent& event) {
    if (!handle_key(event.GetKeyCode(), event.ControlDown(), event.ShiftDown(), event.AltDown()))
        event.Skip();
}

// Returns 1 when the key was used; on 0 key_down() skips the event and the field handles it as
// ordinary typing. Enter and F3 go older, with Shift newer.
int voro_find_bar::handle_key(int key, int ctrl, int shift, int alt) {
    if (key == WXK_ESCAPE) {
        close();
    } else if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER || key == WXK_F3) {
        if (shift)
            find_newer();
        else
            find_older();
    } else if (key == WXK_UP || key == WXK_NUMPAD_UP) {
        find_older();
    } else if (key == WXK_DOWN || key == WXK_NUMPAD_DOWN) {
        find_newer();
    } else if (alt && key == 'C') {
        // Tested before Ctrl+C, so with both keys held C switches the case option.
        set_case_sensitive(!match_case);
    } else if (ctrl && key == 'C' && !field.CanCopy() && target) {
        // Nothing selected in the field: copy the current match.
        target->textctrl.copy_selection_to_clipboard();
    } else {
        return 0;
    }
    return 1;
}

void voro_find_bar::mouse_down(wxMouseEvent& event) {
    switch (part_at(event.GetX(), event.GetY())) {
    case PART_OLDER: find_older(); break;
    case PART_NEWER: find_newer(); break;
    case PART_CASE: set_case_sensitive(!match_case); break;
    // Leaves at once, as the bar is now hidden and must not take the focus back.
    case PART_CLOSE: close(); return;
    case PART_NONE: break;
    }
    if (target)
        field.SetFocus();
}
