/*
 * Takes server text through the ANSI parser, stores it in a text control, shows it with a scroll
 * bar and frame, and writes it out as a plain or HTML log. display_socket_data feeds the parser,
 * which calls back ansi_text, ansi_color and ansi_reset; text then passes write_text, which stores
 * it first and gathers it into a trigger line second. Stored text forms nodes, one run of one
 * colour each, and the segment_ and pending_ fields decide where a node ends. A finished line is
 * coloured by the highlight rules before the trigger hook sees it. The following flag and the text
 * control's frozen flag change together and select between showing the newest text and staying
 * scrolled back.
 */
#include "voro_ansi_display.h"

#include <algorithm>
#include <cstring>

#include <wx/wx.h>

#include "random.h"
#include "screen.h"
#include "tvconfig.h"
#include "voro_display_host.h"
#include "voro_font.h"

// One flag for all displays: while a trigger runs for one of them, text it writes to another is
// stored there but not gathered for triggers either.
int trigger_disable = 0;

namespace {

const voro_color REVERSE_BACKGROUND(64, 64, 64);
const voro_color FRAME_INNER(128, 128, 128);
const voro_color FRAME_OUTER(255, 255, 255);
const voro_color FRAME_INNER_SCROLLBACK(192, 0, 0);
const voro_color FRAME_OUTER_SCROLLBACK(255, 0, 0);

}  // namespace

// ---------------------------------------------------------------------------
// Scroll bar

voro_ansi_scrollbar::voro_ansi_scrollbar(wxWindow* parent, int id)
    : wxScrollBar(parent, id, wxDefaultPosition, wxDefaultSize, wxSB_VERTICAL,
                  wxDefaultValidator, "scrollBar") {
    // The bar is worked with the mouse; focus that lands on it is passed back so that typing does
    // not end up there.
    Bind(wxEVT_SET_FOCUS,
         [this](wxFocusEvent& event) { voro_embedded_window::hand_focus_back(this, event); });
}

// ---------------------------------------------------------------------------
// Construction

voro_ansi_display::voro_ansi_display(wxWindow* parent, int id, const wxString& title)
    : voro_embedded_window(parent, id, title, wxDefaultPosition, wxSize(20, 20), wxBORDER_NONE),
      textctrl(this, id, title, wxDefaultPosition, wxDefaultSize, 0),
      scrollbar(this, wxID_ANY),
      scrollbar_enabled(1),
      changed(0),
      suspended(0),
      bordered(1),
      following(1),
      scroll_pos(0),
      scroll_locked(0),
      segment_attributes(0),
      segment_code(0),
      segment_rgb(0),
      pending_attributes(0),
      pending_code(0),
      pending_rgb(0),
      segment_open(0),
      blank_since_reset(0),
      server_line(0) {
    // The text control holds a plain pointer back to this display, which is valid for its whole
    // life because it is a member.
    textctrl.display = this;
    int width = scrollbar.GetBestSize().x;
    // resize() places the bar at the client width minus this value, so a best size of zero or less
    // must not get through; it becomes 1.
    scrollbar_width = width > 0 ? width : 1;
    Bind(wxEVT_MOUSEWHEEL, &voro_ansi_display::mouseWheelEvent, this);
    Bind(wxEVT_SET_FOCUS, &voro_embedded_window::OnFocusGot, this);
    textctrl.Bind(wxEVT_KEY_DOWN, &voro_ansi_display::key_down, this);
    const wxEventTypeTag<wxScrollEvent> scroll_events[] = {
        wxEVT_SCROLL_TOP,      wxEVT_SCROLL_BOTTOM,     wxEVT_SCROLL_LINEUP,
        wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP,     wxEVT_SCROLL_PAGEDOWN,
        wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED};
    // Every kind of bar movement goes to one handler, which reads only the position from the event
    // and not how it was reached.
    for (const auto& type : scroll_events)
        scrollbar.Bind(type, &voro_ansi_display::handle_scroll_event, this);
    reset_colors();
}

voro_ansi_display::~voro_ansi_display() {}

// Only a display in a floating frame keeps the keyboard to get here.
void voro_ansi_display::key_down(wxKeyEvent& event) {
    if (event.ControlDown() && event.GetKeyCode() == 'F')
        voro_display_host::current()->open_find_in(this);
    else
        event.Skip();
}

// ---------------------------------------------------------------------------
// Server text and what the parser hands on

void voro_ansi_display::display_socket_data(const char* data, int length) {
    if (!data || length <= 0)
        return;
    changed = 1;
    // One hold of the text control's mutex for the whole piece instead of
    // one per written run.
    voro_text_lock hold(textctrl);
    parse(data, length);
}

// server_line has to be set before the text is written: a newline in that text fires the line at
// once, and fire_trigger_line reads the flag to decide on highlighting.
void voro_ansi_display::ansi_text(const char* text, size_t length, int printable) {
    server_line = 1;
    write_text(text, length, printable);
}

void voro_ansi_display::ansi_color(int rgb, int code, int attrs) { set_color(rgb, code, attrs); }

// Enough newlines to push everything off the screen; a screen that no text
// reached since the last reset is blank already, and a stream of resets
// must not fill the scrollback with empty rows.
void voro_ansi_display::ansi_reset() {
    if (blank_since_reset)
        return;
    // Twice the visible rows plus one: with 24 rows visible, 49 newlines. The first of them also
    // ends whatever line was being gathered for the triggers.
    int lines = 2 * textctrl.get_visible_line_count() + 1;
    for (int i = 0; i < lines; i++)
        write("\n", 1);
    // Set after the loop, since each written newline clears the flag in write_text.
    blank_since_reset = 1;
}

void voro_ansi_display::write(const char* text) {
    if (text)
        write_text(text, strlen(text), 0);
}

void voro_ansi_display::write(const char* text, size_t length) {
    // Text is a C string: it ends at a NUL.
    if (text)
        write_text(text, strnlen(text, length), 0);
}

// The replay list and the shown text are one: saving the string stores it
// in the text control (out of view while suspended).
void voro_ansi_display::write_text(const char* text, size_t length, int printable) {
    if (!text || !length)
        return;
    blank_since_reset = 0;
    // Storing comes before the triggers because highlight_line looks for the finished line at the
    // end of the stored text.
    save_string(text, length, printable);
    // Text that arrives while the flag is set, such as output of the trigger itself, has been
    // stored above but never enters trigger_line; this also keeps a trigger from calling itself
    // through its own output.
    if (!trigger_disable) {
        trigger_disable = 1;
        if (printable) {
            // A newline can only come last.
            int newline = text[length - 1] == '\n';
            add_to_trigger_line(text, length - size_t(newline));
            if (newline)
                fire_trigger_line();
        } else {
            try_trigger_line(text, length);
        }
        trigger_disable = 0;
    }
}

// Goes straight to the text control, past save_string, the tap and the trigger line. The blank
// mark is still dropped so that the next ansi_reset pushes this text off the screen too.
void voro_ansi_display::write_direct(const char* text) {
    if (!text)
        return;
    if (*text)
        blank_since_reset = 0;
    textctrl.AppendRawText(text);
}

// While suspended, the colour is only noted in the pending fields; rerender() hands it to the text
// control when updates resume.
void voro_ansi_display::set_color(int rgb, int code, int attrs) {
    rerender_save_color(rgb, code, attrs);
    if (!suspended)
        set_color_direct(rgb, attrs);
}

void voro_ansi_display::set_color_direct(int rgb, int attrs) {
    set_color_direct(voro_color::from_rgb(rgb), attrs);
}

// Reverse does not swap the two colours here: the text keeps its colour and gets a dark grey
// background in place of black.
void voro_ansi_display::set_color_direct(const voro_color& c, int attrs) {
    textctrl.SetTextColor(c, (attrs & ATTR_REVERSE) ? REVERSE_BACKGROUND : voro_BLACK);
}

// ---------------------------------------------------------------------------
// Replay list and suspension

void voro_ansi_display::rerender_save_color(int rgb, int code, int attrs) {
    pending_attributes = attrs;
    pending_code = code;
    pending_rgb = rgb;
    // With no open segment the new colour becomes the segment's at once. Several colour changes in
    // a row without text between them therefore leave no empty nodes; only the last one counts.
    if (!segment_open) {
        segment_attributes = attrs;
        segment_code = code;
        segment_rgb = rgb;
    }
}

void voro_ansi_display::rerender_save_string(const char* text, size_t length) {
    save_string(text, length, 0);
}

void voro_ansi_display::save_string(const char* text, size_t length, int printable) {
    if (!text || !length)
        return;
    // A colour change takes effect here, at the next text, and not when it is set. After red "ab",
    // a change to green and back to red before "cd" still gives one node "abcd"; with green in
    // force at "cd", the red segment is closed and a second node begins.
    if (pending_attributes != segment_attributes || pending_rgb != segment_rgb)
        rerender_flush();
    voro_run_colour colour =
        voro_run_colour::replay(uint32_t(segment_rgb), segment_attributes, segment_code);
    // Only the first run after a flush asks for a new node; later runs join it. STAGED marks text
    // stored while the display is suspended.
    int flags = (segment_open ? 0 : voro_textctrl::NEW_NODE) |
                (suspended ? voro_textctrl::STAGED : 0) | (printable ? voro_textctrl::PRINTABLE : 0);
    textctrl.append_replayed(text, length, colour, flags);
    segment_open = 1;
    // The tap gets the same bytes in the same order as the replay list, including text written
    // locally or while suspended.
    if (tap)
        tap->tapped(text, length);
}

// Ends the open segment without storing anything, as its text is already in the text control. The
// next text starts a new node even if its colour is unchanged, and it takes the pending colour.
void voro_ansi_display::rerender_flush() {
    if (!segment_open)
        return;
    segment_open = 0;
    segment_attributes = pending_attributes;
    segment_code = pending_code;
    segment_rgb = pending_rgb;
}

// The replay list gathered into nodes, for the accessors below.
struct voro_ansi_display::node_list : public voro_replay_sink {
    std::vector<voro_run_colour> colours;
    std::vector<std::string> texts;
    void node(const voro_run_colour& c) override {
        colours.push_back(c);
        texts.emplace_back();
    }
    void text(const char* t, size_t n) override {
        // Text is added to the node announced last; text that came before any node would have no
        // place and is dropped.
        if (!texts.empty())
            texts.back().append(t, n);
    }
};

// Gathers a copy of the whole replay list to count it, so the cost grows with the scrollback. The
// open segment is the last node and is left out: three stored nodes with the last still open give
// 2.
size_t voro_ansi_display::render_node_count() const {
    node_list nodes;
    textctrl.replay(nodes);
    return nodes.colours.size() - (segment_open && !nodes.colours.empty() ? 1 : 0);
}

// An index past the end yields a run of colour 0 without attributes, not an error. Unlike
// render_node_text, it also answers for the open segment.
voro_run_colour voro_ansi_display::render_node(size_t i) const {
    node_list nodes;
    textctrl.replay(nodes);
    return i < nodes.colours.size() ? nodes.colours[i] : voro_run_colour::replay(0, 0, 0);
}

std::string voro_ansi_display::render_node_text(size_t i) const {
    node_list nodes;
    textctrl.replay(nodes);
    return i < render_node_count() ? nodes.texts[i] : std::string();
}

// The open segment is the last node in the replay list, so its text is the last one gathered;
// after a flush there is none and the result is empty.
std::string voro_ansi_display::segment_text() const {
    if (!segment_open)
        return std::string();
    node_list nodes;
    textctrl.replay(nodes);
    return nodes.texts.empty() ? std::string() : nodes.texts.back();
}

// A clear and a replay of every node, which the text control does without
// copying when it can. The text colour is the one last chosen, not that of
// the last node: text written next must not take a colour the replay list
// does not give it.
void voro_ansi_display::rerender() {
    rerender_flush();
    textctrl.rerender_replay();
    set_color_direct(pending_rgb, pending_attributes);
    scroll_to_bottom();
}

void voro_ansi_display::suspend_updates() { suspended = 1; }

// Does nothing unless suspended, so an extra call does not throw away the scroll position, which
// rerender() moves to the bottom.
void voro_ansi_display::resume_updates() {
    if (!suspended)
        return;
    suspended = 0;
    rerender();
    refresh();
}

void voro_ansi_display::clear_scrollback() {
    rerender_flush();
    if (!suspended) {
        textctrl.Clear();
        // The old position counted rows of the text just cleared, so it is taken anew from the
        // text control.
        scroll_pos = textctrl.view_line;
    } else {
        textctrl.drop_replay();
    }
    segment_attributes = 0;
    pending_attributes = 0;
    pending_code = 0;
    segment_rgb = 0;
    pending_rgb = 0;
    reset_colors();
    // The bar shows the cleared text at once, not at the next text.
    set_scrollbar();
}

// ---------------------------------------------------------------------------
// Fonts, wrapping, refresh

void voro_ansi_display::set_line_wrap_enable(int on) {
    // Rows depend on the wrap setting, so the stored text is laid out again; this also brings the
    // view back to the newest text.
    textctrl.wrap_enabled = on;
    rerender();
}

// Sets the font alone. change_font also renews the colours, the bar and the picture, as the number
// of visible rows may differ with the new font.
void voro_ansi_display::set_initial_font(voro_font* font) { textctrl.set_display_font(font); }

void voro_ansi_display::change_font(voro_font* font) {
    textctrl.set_display_font(font);
    resync_colors();
    set_scrollbar();
    refresh();
}

void voro_ansi_display::refresh() {
    Refresh();
    textctrl.Refresh();
}

// The text control paints on the next tick and brings the bar up to date
// with it.
void voro_ansi_display::refresh_text() { textctrl.request_paint(); }

// ---------------------------------------------------------------------------
// Scrolling

void voro_ansi_display::scroll_to_bottom() {
    int last = textctrl.last_line;
    // scroll_pos names the top visible row when the text is top anchored and the bottom one
    // otherwise. With rows 0 to 99 and 20 visible, the newest text is at 80 or at 99.
    int p = textctrl.top_anchored ? last + 1 - textctrl.get_visible_line_count() : last;
    scroll_pos = p;
    textctrl.ShowPosition(p);
    set_scrollbar();
}

void voro_ansi_display::set_scrollbar() {
    int position = 0, range = 0, thumb = 0;
    textctrl.get_scrollbar_data(&position, &range, &thumb);
    // A bar that shows these values already is left alone (text arriving
    // while scrolled back, or a second refresh in one tick).
    if (scrollbar.GetThumbPosition() == position && scrollbar.GetRange() == range &&
        scrollbar.GetThumbSize() == thumb && scrollbar.GetPageSize() == thumb)
        return;
    scrollbar.SetScrollbar(position - 1, thumb, range, thumb);
    scrollbar.SetScrollbar(position, thumb, range, thumb);
}

void voro_ansi_display::layout_changed() {
    scroll_pos = textctrl.view_line;
    set_scrollbar();
}

// Enters scroll-back mode, starting from the newest row so that a following scroll_amount counts
// from there. With scroll_locked set the mode stays as it is, but the window is still redrawn and
// the host told.
void voro_ansi_display::disable_scrolling() {
    if (!following)
        return;
    if (!scroll_locked) {
        following = 0;
        textctrl.frozen = 1;
        scroll_to_bottom();
    }
    refresh();
    voro_display_host::current()->scroll_lock_changed();
}

// Leaves scroll-back mode. The early return matters to callers such as resize() and
// scroll_amount(), which call this freely: the host is told only of a real change.
void voro_ansi_display::enable_scrolling() {
    if (following)
        return;
    following = 1;
    textctrl.frozen = 0;
    scroll_to_bottom();
    refresh();
    voro_display_host::current()->scroll_lock_changed();
}

void voro_ansi_display::scroll_amount(int delta) {
    int visible = textctrl.get_visible_line_count();
    int last = textctrl.last_line;
    int highest = textctrl.top_anchored ? last + 1 - visible : last;
    int lowest = textctrl.top_anchored ? 0 : visible - 1;
    scroll_pos += delta;
    // The upper limit must be applied after the lower one. With 5 rows of text in a window of 20,
    // not top anchored, lowest is 19 and highest is 4; the position ends at 4 and following is
    // restored.
    if (scroll_pos < lowest)
        scroll_pos = lowest;
    // Reaching the last row by any scroll step ends scroll-back mode, so a wheel turn downwards
    // while following leaves it only for a moment.
    if (scroll_pos >= highest) {
        scroll_pos = highest;
        enable_scrolling();
    }
    textctrl.ShowPosition(scroll_pos);
    set_scrollbar();
}

// Integer half of the visible rows, but at least 1 so that a tiny window can still scroll: 25 rows
// give 12, one row gives 1.
int voro_ansi_display::half_page() {
    int half = textctrl.get_visible_line_count() / 2;
    return half < 1 ? 1 : half;
}

void voro_ansi_display::scroll_up() { scroll_amount(-half_page()); }

void voro_ansi_display::scroll_down() { scroll_amount(half_page()); }

// The step is held between 1 and half a page. With a half page of 12, a request for 3 moves 3
// rows, 50 moves 12 and 0 moves 1.
void voro_ansi_display::scroll_up(int n) {
    int half = half_page();
    scroll_amount(-(n > half ? half : n < 1 ? 1 : n));
}

void voro_ansi_display::scroll_down(int n) {
    int half = half_page();
    scroll_amount(n > half ? half : n < 1 ? 1 : n);
}

void voro_ansi_display::mouseWheelEvent(wxMouseEvent& event) {
    int rotation = event.GetWheelRotation();
    // An event without vertical rotation must not switch to scroll-back mode. For others only the
    // sign counts: each event asks for three rows.
    if (rotation == 0)
        return;
    disable_scrolling();
    if (rotation > 0)
        scroll_up(3);
    else
        scroll_down(3);
}

void voro_ansi_display::handle_scroll_event(wxScrollEvent& event) {
    disable_and_set_scroll_position_i(event.GetPosition());
}

void voro_ansi_display::disable_and_set_scroll_position_i(int thumb) {
    int visible = textctrl.get_visible_line_count();
    int last = textctrl.last_line;
    int bottom = textctrl.top_anchored ? last + visible : last;
    // With no more text than fits the window there is nothing to scroll back to, so the display
    // simply goes on following.
    if (bottom > visible) {
        scroll_pos = textctrl.set_scrollbar_position(thumb);
        // set_scrollbar_position returns the row actually reached, and that row, not the thumb
        // value, decides whether the newest text is in view and following resumes.
        if (scroll_pos >= bottom) {
            enable_scrolling();
        } else {
            if (following && !scroll_locked) {
                following = 0;
                textctrl.frozen = 1;
            }
            refresh();
        }
    } else {
        scroll_pos = thumb;
        enable_scrolling();
    }
    // Using the bar should not cost the user the keyboard: focus goes to the main window if it
    // can, otherwise to this display.
    if (!transfer_focus_main(this))
        SetFocus();
}

// Moves the view without touching following or frozen; a caller that wants the position to hold
// against new text has to set the mode itself.
void voro_ansi_display::disable_and_set_scroll_position(int p) {
    refresh();
    scroll_pos = textctrl.set_scrollbar_position(p);
    set_scrollbar();
}

void voro_ansi_display::set_scrollbar_enable(int on) {
    if (on == scrollbar_enabled)
        return;
    scrollbar_enabled = on;
    // The text control gains or loses the bar's width, which takes a relayout and so also returns
    // to the newest text.
    resize(0);
}

// Zero for a hidden bar, so that resize() and repaint_dc() give its room to the text and the
// frame.
int voro_ansi_display::get_scrollbar_width() { return scrollbar_enabled ? scrollbar_width : 0; }

int voro_ansi_display::get_scroll_position() { return scrollbar.GetThumbPosition(); }

void voro_ansi_display::resize(int) {
    wxSize size = GetClientSize();
    int w = size.x;
    int h = size.y;
    scrollbar.SetSize(w - scrollbar_width, 0, scrollbar_width, h > 1 ? h : 1);
    // Every relayout returns to the newest text.
    enable_scrolling();
    scrollbar.Show(scrollbar_enabled != 0);
    int bar = get_scrollbar_width();
    if (bordered) {
        // Leaves two pixels on each side for the frame drawn by repaint_dc. With a client width of
        // 500 and a bar of 16, the text is 480 wide and covers 2 to 481; the right frame lines
        // fall on 482 and 483. Sizes never go below 1.
        int tw = w - 4 - bar, th = h - 4;
        textctrl.SetSize(2, 2, tw > 1 ? tw : 1, th > 1 ? th : 1);
    } else {
        int tw = w - bar;
        textctrl.SetSize(0, 0, tw > 1 ? tw : 1, h > 1 ? h : 1);
    }
    set_scrollbar();
}

// ---------------------------------------------------------------------------
// Triggers

void voro_ansi_display::try_trigger_line(const char* text, size_t length) {
    // Cuts the text at its newlines. For "ab\ncd", "ab" is added to what was gathered before and
    // fired, while "cd" stays in trigger_line for a later write to complete.
    const char* end = text + length;
    while (text < end) {
        const char* newline = static_cast<const char*>(memchr(text, '\n', size_t(end - text)));
        const char* stop = newline ? newline : end;
        add_to_trigger_line(text, size_t(stop - text));
        if (!newline)
            break;
        fire_trigger_line();
        text = newline + 1;
    }
}

void voro_ansi_display::add_to_trigger_line(const char* text, size_t length) {
    int held = trigger_line.length();
    // Only what still fits is taken: with 7990 bytes held and 20 arriving, 9 are added and the
    // rest is left out of the trigger line, though it is stored and shown in full.
    size_t room = held < TRIGGER_LINE_MAX ? size_t(TRIGGER_LINE_MAX - held) : 0;
    size_t n = length < room ? length : room;
    if (n)
        trigger_line.append(text, int(n));
}

void voro_ansi_display::fire_trigger_line() {
    // Highlighting comes before the hook: text written by a trigger would be stored behind the
    // line and become the end of the text that highlight_line searches. Lines made of local text
    // alone are not highlighted.
    if (server_line)
        highlight_line();
    server_line = 0;
    single_line_trigger(trigger_line);
    trigger_line.clear();
}

// The gathered line is only a quick test: the colours go to the stored
// line, whose bytes (TABs as spaces, no cut) are matched again.
void voro_ansi_display::highlight_line() {
    const voro_highlights* rules = TvConfig::GetHighlights();
    if (!rules || rules->empty())
        return;
    voro_highlight_match found[voro_highlights::LINE_MATCHES_MAX];
    // One match is enough to go on, so the limit is 1 here; lines that match no rule are done
    // without copying anything from the scrollback.
    if (!rules->match(trigger_line.c_str(), size_t(trigger_line.length()), found, 1))
        return;
    // While suspended the line lies in the staged text and not in the shown one. The offsets below
    // count in the text chosen here, so recolour() must be given the same suspended value.
    const voro_scrollback& text = textctrl.receiving(suspended);
    uint64_t end = text.text_size();
    uint64_t start = text.line_begin_before(end, uint64_t(TRIGGER_LINE_MAX) + 1);
    // The newline stays outside the range, so neither matching nor a whole-line colour includes
    // it.
    uint64_t stop = end > start && text.at(end - 1) == '\n' ? end - 1 : end;
    highlight_text.resize(size_t(stop - start));
    text.copy_out(start, stop - start, &highlight_text[0]);
    int count = rules->match(highlight_text.data(), highlight_text.size(), found,
                             voro_highlights::LINE_MATCHES_MAX);
    if (!count)
        return;
    apply_highlights(*rules, found, count, start, stop);
    // The next text must not join the highlight's node.
    rerender_flush();
    changed = 1;
    // Rules already reported for this line. A rule that matches three times colours three places
    // but is reported to the host once; the array cannot overflow, as it is as long as the list of
    // matches.
    int told[voro_highlights::LINE_MATCHES_MAX];
    int told_count = 0;
    for (int i = 0; i < count; i++) {
        const voro_highlight_rule& rule = rules->rule(found[i].rule);
        if (!rule.notify && rule.sound.empty())
            continue;
        int seen = 0;
        for (int k = 0; k < told_count && !seen; k++)
            seen = told[k] == found[i].rule;
        if (seen)
            continue;
        told[told_count++] = found[i].rule;
        voro_display_host::current()->highlight_matched(this, rule, highlight_text.data(),
                                                        highlight_text.size());
    }
}

// Whole-line colours go on first, then the matches; within each, the rule
// higher in the list goes on last, so that it shows where rules overlap.
void voro_ansi_display::apply_highlights(const voro_highlights& rules,
                                         voro_highlight_match* found, int count, uint64_t start,
                                         uint64_t stop) {
    auto later = [&rules](const voro_highlight_match& a, const voro_highlight_match& b) {
        int line_a = rules.rule(a.rule).whole_line, line_b = rules.rule(b.rule).whole_line;
        if (line_a != line_b)
            return line_a > line_b;
        return a.rule > b.rule;
    };
    // Stable, so that several matches of one rule, which compare equal, keep the order in which
    // they were found.
    std::stable_sort(found, found + count, later);
    for (int i = 0; i < count; i++) {
        const voro_highlight_rule& rule = rules.rule(found[i].rule);
        voro_run_colour colour =
            voro_run_colour::highlight(rule.foreground, rule.has_background, rule.background);
        // Match positions count from the start of the line and become offsets in the stored text:
        // a line at 1000 with a match at 5 of length 3 gives the range 1005 to 1008, end not
        // included.
        uint64_t from = rule.whole_line ? start : start + found[i].start;
        uint64_t to = rule.whole_line ? stop : from + found[i].length;
        textctrl.recolour(from, to, colour, suspended);
    }
}

// Hands over a line that has no newline yet, such as a prompt, without applying highlight rules.
// The line is cleared, so the newline that comes later fires only what was added after this call.
void voro_ansi_display::force_trigger_line() {
    if (trigger_line.empty())
        return;
    trigger_disable = 1;
    single_line_trigger(trigger_line);
    trigger_line.clear();
    trigger_disable = 0;
}

int voro_ansi_display::trigger_pending() { return !trigger_line.empty(); }

// Does nothing by default; a derived display overrides it. The buffer is cleared as soon as the
// hook returns, so an override must copy what it wants to keep.
void voro_ansi_display::single_line_trigger(Buffer&) {}

// ---------------------------------------------------------------------------
// Drawing and animation

void voro_ansi_display::repaint_dc(voro_bitmap& canvas) {
    int h = canvas.GetHeight();
    int w = canvas.GetWidth() - get_scrollbar_width();
    voro_color inner = FRAME_INNER;
    voro_color outer = FRAME_OUTER;
    // A running flash goes before the scroll-back colours: both lines turn white on odd counts and
    // black on even ones, so the frame blinks as the count falls.
    if (flash_count > 0) {
        inner = outer = (flash_count & 1) ? voro_WHITE : voro_BLACK;
    } else if (!following) {
        inner = FRAME_INNER_SCROLLBACK;
        outer = FRAME_OUTER_SCROLLBACK;
    }
    canvas.DrawLine(1, 1, w - 1, 1, inner);
    canvas.DrawLine(1, 1, 1, h - 1, inner);
    canvas.DrawLine(1, h - 2, w - 1, h - 2, inner);
    canvas.DrawLine(w - 2, 1, w - 2, h - 1, inner);
    canvas.DrawLine(0, 0, w, 0, outer);
    canvas.DrawLine(0, 0, 0, h, outer);
    canvas.DrawLine(0, h - 1, w, h - 1, outer);
    canvas.DrawLine(w - 1, 0, w - 1, h, outer);
}

int voro_ansi_display::animation_callback(int ms) {
    // The flash state is compared before and after the step, so the bar is looked at only on ticks
    // where it changed. The result of flash_step is passed on to the caller.
    int shown = flash_shown;
    int more = flash_step(ms);
    if (flash_shown != shown)
        set_scrollbar();
    return more;
}

void voro_ansi_display::generate_debug_fill_data() {
    long long characters = 0;
    char word[16];
    for (int row = 0; row < DEBUG_FILL_ROWS; row++) {
        int words = xrand(50);
        for (int n = 0; n < words; n++) {
            int k = xrand(10) + 1;
            // Letters run downwards and end at 'b': k = 3 gives "dcb", followed by a space and the
            // terminating NUL.
            for (int i = 0; i < k; i++)
                word[i] = char('a' + k - i);
            word[k] = ' ';
            word[k + 1] = 0;
            voro_color fg(xrand(255), xrand(255), xrand(255));
            voro_color bg(xrand(255), xrand(255), xrand(255));
            // Colours and words go directly to the text control, past the pending colour, the tap
            // and the triggers.
            textctrl.SetTextColor(fg, bg);
            textctrl.AppendRawText(word);
            characters += k + 1;
        }
        textctrl.AppendRawText("\n");
        characters++;
    }
    char line[100];
    snprintf(line, sizeof(line), "%d characters written (%d kb).\n", int(characters),
             int(characters / 1000));
    textctrl.AppendRawText(line);
    // A colour run and a replay node are the same record now.
    printf("size of voro_textctrl_chunk %5d\n", int(sizeof(voro_text_run)));
    printf("size of voro_textctrl_line  %5d\n", int(sizeof(voro_textctrl_line)));
    printf("size of wxString            %5d\n", int(sizeof(wxString)));
    printf("size of voro_render_list    %5d\n", int(sizeof(voro_text_run)));
    printf("entries in render list   %8d\n", int(render_node_count()));
}

// ---------------------------------------------------------------------------
// Log files

namespace {

// HTML class of a replay node: colour family, then bold or dim.
const char* node_class(int code, int attrs) {
    // Rows follow the last digit of the colour code, with white at 0: code 0x34 gives row 4, blue,
    // while 0 and 0x37 both mean white. If bold and dim are both set, bold wins. Other codes get a
    // class name for which the style sheet has no rule.
    static const char* const classes[][3] = {
        {"bwhite", "dwhite", "white"},    {"bred", "dred", "red"},
        {"bgreen", "dgreen", "green"},    {"byellow", "dyellow", "yellow"},
        {"bblue", "dblue", "blue"},       {"bpurple", "dpurple", "purple"},
        {"bcyan", "dcyan", "cyan"}};
    int family;
    if (code == 0 || code == 0x37)
        family = 0;
    else if (code >= 0x31 && code <= 0x36)
        family = code - 0x30;
    else
        return "bogus";
    if (attrs & voro_ansi_display::ATTR_BOLD)
        return classes[family][0];
    if (attrs & voro_ansi_display::ATTR_DIM)
        return classes[family][1];
    return classes[family][2];
}

// Writes text with <, > and & as entities; runs without them go out whole.
void write_escaped(FILE* f, const char* text, size_t length) {
    size_t run = 0;
    for (size_t i = 0; i < length; i++) {
        const char* entity = nullptr;
        switch (text[i]) {
        case '<': entity = "&lt;"; break;
        case '>': entity = "&gt;"; break;
        case '&': entity = "&amp;"; break;
        // This continue belongs to the for loop and skips the writing below, so an ordinary byte
        // just lengthens the current run. For "a<b", "a" and the entity go out at the second byte
        // and "b" after the loop.
        default: continue;
        }
        fwrite(text + run, 1, i - run, f);
        fputs(entity, f);
        run = i + 1;
    }
    fwrite(text + run, 1, length - run, f);
}

// Each line is a format string printed with the entry of ansi_color_default at the same index, so
// the order here is tied to that table. It differs from the order in node_class; the two are
// linked by class name only.
const char* const html_class_lines[21] = {
    ".dwhite  {color:%06x}\n", ".white   {color:%06x}\n", ".bwhite  {color:%06x}\n",
    ".dred    {color:%06x}\n", ".red     {color:%06x}\n", ".bred    {color:%06x}\n",
    ".dyellow {color:%06x}\n", ".yellow  {color:%06x}\n", ".byellow {color:%06x}\n",
    ".dgreen  {color:%06x}\n", ".green   {color:%06x}\n", ".bgreen  {color:%06x}\n",
    ".dcyan   {color:%06x}\n", ".cyan    {color:%06x}\n", ".bcyan   {color:%06x}\n",
    ".dblue   {color:%06x}\n", ".blue    {color:%06x}\n", ".bblue   {color:%06x}\n",
    ".dpurple {color:%06x}\n", ".purple  {color:%06x}\n", ".bpurple {color:%06x}\n"};

}  // namespace

namespace {

// Writes a log without telling anyone how far it got.
class no_log_progress : public voro_log_progress {
public:
    int update(uint64_t, uint64_t) override { return 1; }
};

// A log sink that stops at the first chunk the file did not take, or when
// the progress says so.
class log_file_sink : public voro_replay_sink {
public:
    log_file_sink(FILE* f, voro_log_progress& p) : file(f), progress(p) {}
    int chunk_done(uint64_t done, uint64_t total) override {
        // The file is tested first, so no progress is reported for a chunk after a failed write. A
        // zero result ends the replay.
        return !ferror(file) && progress.update(done, total);
    }

protected:
    FILE* file;

private:
    // Held by reference: the progress object must outlive the sink.
    voro_log_progress& progress;
};

// The replay list as the raw text.
class text_file_sink : public log_file_sink {
public:
    using log_file_sink::log_file_sink;
    void node(const voro_run_colour&) override {}
    void text(const char* t, size_t n) override { fwrite(t, 1, n, file); }
};

// The replay list as spans of HTML.
class html_file_sink : public log_file_sink {
public:
    using log_file_sink::log_file_sink;
    // No node follows the last one to close its span, so the destructor does it, also when the
    // replay was stopped early.
    ~html_file_sink() override { close_span(); }
    void node(const voro_run_colour& c) override {
        close_span();
        if (!c.highlighted) {
            fprintf(file, "<span class=\"%s\">", node_class(c.code, c.attributes));
        } else {
            // A highlight's colours are no palette class: they go inline.
            fprintf(file, "<span class=\"%s\" style=\"color:#%06x", node_class(c.code, c.attributes),
                    unsigned(c.rgb));
            // The mask leaves the 24 colour bits, so that the value always prints as six digits.
            if (c.has_background())
                fprintf(file, ";background-color:#%06x", unsigned(c.background & 0xFFFFFF));
            fputs("\">", file);
        }
        open = true;
    }
    void text(const char* t, size_t n) override { write_escaped(file, t, n); }
    void close_span() {
        // The open flag makes this harmless before the first node and when called twice.
        if (open)
            fputs("</span>", file);
        open = false;
    }

private:
    bool open = false;
};

}  // namespace

void voro_ansi_display::render_text_to_file(FILE* f) {
    // The quiet progress never stops the log, so only a file error can; the result is dropped
    // here, and a caller who needs it has to look at the file's error flag.
    no_log_progress quiet;
    render_text_to_file(f, quiet);
}

int voro_ansi_display::render_text_to_file(FILE* f, voro_log_progress& progress) {
    // Writing a log ends the open segment, so text arriving afterwards starts a new node. The file
    // is neither flushed nor closed here; that stays with the caller.
    rerender_flush();
    text_file_sink sink(f, progress);
    return textctrl.replay(sink);
}

void voro_ansi_display::render_html_to_file(FILE* f) { render_html_to_file(f, time(nullptr)); }

void voro_ansi_display::render_html_to_file(FILE* f, time_t now) {
    no_log_progress quiet;
    render_html_to_file(f, now, quiet);
}

int voro_ansi_display::render_html_to_file(FILE* f, time_t now, voro_log_progress& progress) {
    rerender_flush();
    fputs("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n", f);
    // The text from ctime ends in a newline, which puts the closing title tag on the next line. It
    // returns null for a time it cannot convert, and the title then has no date.
    const char* when = ctime(&now);
    fprintf(f, "<html>\n<head>\n<title>Morvane Logfile - %s</title>\n", when ? when : "");
    fputs("<meta http-equiv=\"Content-Type\" content=\"text/html;charset=utf-8\" >\n", f);
    fputs("<style type=\"text/css\">\n", f);
    fputs("body     {background-color:#000000}\n", f);
    for (int i = 0; i < 21; i++)
        fprintf(f, html_class_lines[i], unsigned(ansi_color_default[i]));
    fputs("</style>\n", f);
    fputs("</head>\n", f);
    fputs("<body><pre><tt>\n", f);
    {
        // The inner block ends the sink's life before the footer is written; otherwise the last
        // closing span tag would land after the end of the page. A stopped replay returns without
        // a footer.
        html_file_sink sink(f, progress);
        if (!textctrl.replay(sink))
            return 0;
    }
    fputs("\n</tt></pre></body>\n</html>\n", f);
    return 1;
}
