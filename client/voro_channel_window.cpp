/*
 * Shows incoming text in named tabs on two pages, with a blank display standing in when the
 * visible page has no tab. The channels form one list sorted by name, each entry owning its tab
 * button and display. set_divert_channel picks the targets, display_socket_data then writes to
 * them, and clear_divert_channel ends that. Clicks reach switch_tab, move_to_other_page or
 * do_page_flip, after which show_handler settles which tab is current and what is visible; resize
 * runs before it where the tab layout may have changed.
 */
#include "voro_channel_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "util.h"
#include "voro_font.h"
#include "voro_theme.h"

namespace {

const char ALL_NAME[] = "(all)";
const char PLACEHOLDER_NAME[] = "(no channel)";
const char BLANK_TITLE[] = "Blank Channel Tab";
// The widest caption a tab makes room for.
const char TAB_WIDTH_SAMPLE[] = "123456789012345678";
const voro_color TAB_IDLE_BORDER(128, 128, 128);

// The name as it is stored: cut to its capacity.
void stored_name(const char* name, char (&out)[channel_entry::CHANNEL_NAME_MAX + 1]) {
    safe_strcpy(out, name, sizeof(out));
}

// Every mouse event goes to the owner's handler instead of the image
// button's: tabs and movers keep the state their window gives them (a
// disabled picture marks an idle tab that must still take a click, and
// leaving a marked tab must not unmark it).
template <typename T>
void take_mouse_events(T* button, void (T::*handler)(wxMouseEvent&)) {
    static const wxEventTypeTag<wxMouseEvent> types[] = {
        wxEVT_LEFT_DOWN,   wxEVT_LEFT_UP,     wxEVT_MIDDLE_DOWN,  wxEVT_MIDDLE_UP,
        wxEVT_RIGHT_DOWN,  wxEVT_RIGHT_UP,    wxEVT_LEFT_DCLICK,  wxEVT_MIDDLE_DCLICK,
        wxEVT_RIGHT_DCLICK, wxEVT_MOTION,     wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW,
        wxEVT_MOUSEWHEEL};
    for (const wxEventTypeTag<wxMouseEvent>& type : types) {
        // Unbind matches only the same method on the same handler object, so the pointer is cast
        // back to the base class that made the binding.
        button->Unbind(type, &voro_image_button::mouse_event_handler,
                       static_cast<voro_image_button*>(button));
        button->Bind(type, handler, button);
    }
}

void tab_picture(voro_bitmap& picture, voro_channel_button& tab, const voro_color& face,
                 const voro_color& text, const voro_color& border) {
    int w = picture.GetWidth(), h = picture.GetHeight();
    tab.draw_button_background(picture, face, border, SHADE_NONE);
    // Left, right and top: the open bottom joins the display below.
    draw_strong_border(picture, w, h, 1 | 2 | 8, &border);
    picture.DrawPixel(2, 1, border);
    picture.DrawPixel(w - 3, 1, border);
    picture.DrawPixel(0, 0, voro_BLACK);
    picture.DrawPixel(w - 1, 0, voro_BLACK);
    tab.draw_button_text(picture, tab.name, text);
}

}  // namespace

// ---------------------------------------------------------------------------
// Page button and mover

voro_channel_paging_button::voro_channel_paging_button(wxWindow* parent, voro_channel_window* owner)
    : voro_button(parent, wxID_ANY), window(owner) {
    take_mouse_events(this, &voro_channel_paging_button::press_handler);
}

// With a channel set the button is a tab's mover; without one it acts only if it is the window's
// own paging_button. Double clicks count because the second of two quick presses arrives as
// LeftDClick, not LeftDown.
void voro_channel_paging_button::press_handler(wxMouseEvent& event) {
    // Only the left button acts: a latch flipped by another button without
    // a page flip would show the wrong page.
    if (!window || (!event.LeftDown() && !event.LeftDClick()))
        return;
    if (channel) {
        button_actions().click_sound();
        window->move_to_other_page(channel);
    } else if (this == window->paging_button.get()) {
        button_actions().click_sound();
        window->do_page_flip();
    }
}

// Normal and hover share a picture, and a disabled button looks latched. At side 20 the lit
// diagonal runs from (3, 3) to (16, 16), the latched one from (3, 16) to (16, 3).
void voro_channel_paging_button::redraw_bitmaps() {
    const voro_button_theme& t = active_button_theme();
    int w = button_width(), h = button_height();
    voro_bitmap lit(w, h);
    lit.Clear(t.lit_face);
    draw_thin_border(lit, voro_WHITE, w, h);
    lit.DrawLine(3, 3, w - 4, h - 4, voro_WHITE);
    voro_bitmap latched(w, h);
    latched.Clear(t.latched_face);
    draw_thin_border(latched, voro_LIGHT_GREY, w, h);
    latched.DrawLine(3, h - 4, w - 4, 3, voro_LIGHT_GREY);
    store_pictures(lit, lit, latched, latched, latched);
}

// ---------------------------------------------------------------------------
// Tab button

voro_channel_button::voro_channel_button(wxWindow* parent, voro_channel_window* owner)
    : voro_button(parent, wxID_ANY), window(owner), mover(this, owner) {
    take_mouse_events(this, &voro_channel_button::press_handler);
}

void voro_channel_button::press_handler(wxMouseEvent& event) {
    // The placeholder leads nowhere.
    if (!window || !mover.channel || (!event.LeftDown() && !event.LeftDClick()))
        return;
    button_actions().click_sound();
    window->switch_tab(name);
    set_notify(0);
}

void voro_channel_button::set_active(int a) {
    if (active == a)
        return;
    active = a;
    apply_state();
}

void voro_channel_button::set_notify(int n) {
    if (notify == n)
        return;
    notify = n;
    apply_state();
}

void voro_channel_button::apply_state() {
    // Active wins over a mark: active 1 and notify 1 give BUTTON_NORMAL, 0 and 1 BUTTON_PRESSED, 0
    // and 0 BUTTON_DISABLED. The mover takes the same state so that both change together.
    int state = active ? BUTTON_NORMAL : notify ? BUTTON_PRESSED : BUTTON_DISABLED;
    set_button_state(state);
    mover.set_button_state(state);
}

// The pictures answer to the states apply_state chooses: lit for the active tab, red text for a
// marked one, grey text for an idle one.
void voro_channel_button::redraw_bitmaps() {
    const voro_button_theme& t = active_button_theme();
    int w = button_width(), h = button_height();
    voro_bitmap notified(w, h), lit(w, h), idle(w, h);
    tab_picture(notified, *this, t.latched_face, voro_RED, TAB_IDLE_BORDER);
    tab_picture(lit, *this, t.lit_face, t.lit_text, voro_WHITE);
    tab_picture(idle, *this, t.latched_face, voro_LIGHT_GREY, TAB_IDLE_BORDER);
    image_default = lit;
    image_clicked = notified;
    image_disabled = idle;
    Refresh(false);
}

// The mover is placed in tab coordinates. On a 150 x 24 tab it starts at x 128; side 21 from the
// four-argument SetSize ends at 149, side 18 from the two-argument one at 146.
void voro_channel_button::place_mover(int width, int height, int side) {
    mover.SetSize(width - height + 2, 3, side, side);
}

void voro_channel_button::SetSize(int x, int y, int width, int height) {
    voro_button::SetSize(x, y, width, height);
    place_mover(width, height, height - 3);
}

void voro_channel_button::SetSize(int width, int height) {
    voro_button::SetSize(width, height);
    place_mover(width, height, height - 6);
}

// ---------------------------------------------------------------------------
// Tab display

voro_channel_display::voro_channel_display(wxWindow* parent, const wxString& title)
    : voro_ansi_display(parent, wxID_ANY, title) {}

void voro_channel_display::repaint_dc(voro_bitmap& canvas) {
    canvas.Clear(voro_BLACK);
    voro_ansi_display::repaint_dc(canvas);
    if (!button)
        return;
    // Both top edges open under the tab: the inner one from bx + 2 to
    // bx + bw - 2, the outer one from bx + 3 to bx + bw - 3.
    int bx = button->GetPosition().x - GetPosition().x;
    int bw = button->GetSize().GetWidth();
    // The guards keep a line's end from falling left of its start: at bw = 3 the inner one would
    // run from bx + 2 back to bx + 1.
    if (bw >= 4)
        canvas.DrawLine(bx + 2, 1, bx + bw - 2, 1, voro_BLACK);
    if (bw >= 6)
        canvas.DrawLine(bx + 3, 0, bx + bw - 3, 0, voro_BLACK);
}

// ---------------------------------------------------------------------------
// The window

voro_channel_window::voro_channel_window(wxWindow* parent) : voro_transparent_window(parent) {
    shown = 0;
    paging_button = std::make_unique<voro_channel_paging_button>(parent, this);
    paging_button->toggle = 1;
    paging_button->redraw_bitmaps();
    paging_button->Hide();

    placeholder = std::make_unique<voro_channel_button>(parent, this);
    placeholder->set_active(1);
    placeholder->set_name(PLACEHOLDER_NAME);
    placeholder->SetToolTip(
        "There are no channels to display yet. When there are,\nuse the buttons here to switch "
        "between channels.");
    placeholder->mover.Hide();
    placeholder->Hide();

    blank_display = std::make_unique<voro_ansi_display>(parent, wxID_ANY, BLANK_TITLE);
    blank_display->set_initial_font(global_font);
    blank_display->write(" \n(Tabbed channel window - there are no channel sends to display yet.)\n");
    blank_display->SetToolTip(
        "There are no channels to display yet. When\nthere are, they will be displayed here.");
    blank_display->Hide();
}

// clear() ends in show_handler, which still uses the placeholder, the blank display and the paging
// button; as members they outlive this body.
voro_channel_window::~voro_channel_window() { clear(); }

// The "(all)" tab is made first, so a new name cannot take the last free place before it. A null
// name leaves no divert channel, and display_socket_data then drops the text.
channel_entry* voro_channel_window::set_divert_channel(const char* name) {
    all_channel = find_or_create_channel(ALL_NAME, 1);
    divert_channel = find_or_create_channel(name, 0);
    // Past the cap a new name has no tab of its own.
    if (!divert_channel && name)
        divert_channel = all_channel;
    return divert_channel;
}

void voro_channel_window::clear_divert_channel() { divert_channel = nullptr; }

void voro_channel_window::display_socket_data(const char* data, int length) {
    if (!divert_channel || !all_channel)
        return;
    channel_entry* targets[2] = {divert_channel, all_channel};
    // A divert to "(all)" itself writes its text there once.
    int n = divert_channel == all_channel ? 1 : 2;
    for (int i = 0; i < n; i++) {
        channel_entry* c = targets[i];
        c->display->display_socket_data(data, length);
        // The tab on view needs no mark; any other target gets one, even the tab remembered for
        // the other page.
        if (c != current) {
            c->button->set_notify(1);
            // The pictures would come out the same: no redraw per message.
            if (!c->button->highlighted)
                c->button->highlight(1);
        }
    }
}

// The name is cut like the stored ones before comparing, so an overlong name finds its tab again,
// and names alike in their first CHANNEL_NAME_MAX bytes share one. The match is case-sensitive.
channel_entry* voro_channel_window::find_channel(const char* name) {
    if (!name)
        return nullptr;
    char key[channel_entry::CHANNEL_NAME_MAX + 1];
    stored_name(name, key);
    for (channel_entry* c = channels; c; c = c->next) {
        if (strcmp(c->name, key) == 0)
            return c;
    }
    return nullptr;
}

channel_entry* voro_channel_window::find_or_create_channel(const char* name, int is_all) {
    if (!name)
        return nullptr;
    if (channel_entry* c = find_channel(name))
        return c;
    if (count >= CHANNEL_COUNT_MAX)
        return nullptr;
    channel_entry* c = create_channel(name, is_all);
    // current is null for the first channel and also when the visible page has no tabs.
    // create_channel puts the new one on that page, so it can be shown at once.
    if (!current) {
        current = c;
        c->button->set_active(1);
    }
    resize();
    show_handler(shown);
    return c;
}

channel_entry* voro_channel_window::create_channel(const char* name, int is_all) {
    auto* c = new channel_entry;
    stored_name(name, c->name);
    c->page = page;
    // link points at the head or at an entry's next, so inserting in front needs no special case.
    // With alpha and gamma held, beta stops at alpha's next, which holds gamma, and goes in there.
    channel_entry** link = &channels;
    while (*link && strcmp((*link)->name, c->name) < 0)
        link = &(*link)->next;
    c->next = *link;
    *link = c;
    count++;

    char tip[128];
    if (is_all)
        snprintf(tip, sizeof(tip), "Display of all channels combined.");
    else
        snprintf(tip, sizeof(tip), "Tabbed display for channel '%s'.", c->name);
    const wxString tooltip = from_latin1(tip);

    c->button = std::make_unique<voro_channel_button>(parent, this);
    c->button->Hide();
    c->button->mover.channel = c;
    c->button->set_name(c->name);
    c->button->SetToolTip(tooltip);

    c->display = std::make_unique<voro_channel_display>(parent, from_latin1(c->name));
    c->display->Hide();
    c->display->button = c->button.get();
    c->display->change_font(global_font);
    c->display->SetToolTip(tooltip);
    if (is_all) {
        c->display->write(" \nTabbed display for all channels combined.\n");
    } else {
        c->display->write(" \nTabbed display for channel '");
        c->display->write(c->name);
        c->display->write("'\n");
    }
    return c;
}

// An unknown name keeps the current tab. A channel of the other page does not turn the page:
// show_handler replaces it with the first tab of the visible one.
void voro_channel_window::switch_tab(const char* name) {
    if (channel_entry* c = find_channel(name))
        current = c;
    show_handler(shown);
}

channel_entry* voro_channel_window::first_on_page(int p) {
    for (channel_entry* c = channels; c; c = c->next) {
        if (c->page == p)
            return c;
    }
    return nullptr;
}

// The swap lets each page remember its tab. From page 0 with A current, the first flip finds none
// remembered, takes the first tab of page 1 and keeps A aside; the next flip brings A back.
void voro_channel_window::do_page_flip() {
    page ^= 1;
    std::swap(current, other_page_current);
    if (!current || current->page != page)
        current = first_on_page(page);
    paging_button->set_button_state(page == 1 ? BUTTON_PRESSED : BUTTON_NORMAL);
    resize();
    show_handler(shown);
}

void voro_channel_window::move_to_other_page(channel_entry* channel) {
    channel->page ^= 1;
    resize();
    show_handler(shown);
}

void voro_channel_window::show_handler(int on) {
    if (!current || current->page != page)
        current = first_on_page(page);
    for (channel_entry* c = channels; c; c = c->next) {
        if (c->page != page) {
            c->display->Show(false);
            c->button->Show(false);
            continue;
        }
        c->display->Show(c == current && on);
        c->button->set_active(c == current);
        c->button->Show(on != 0);
        c->button->Refresh(false);
    }
    int empty = current == nullptr;
    placeholder->Show(empty && on);
    blank_display->Show(empty && on);
    paging_button->Show(on != 0);
}

// Tabs of the visible page share the width left of the paging button. With th 16, tw 150, xsize
// 500 and 3 tabs, b is 479 and bw is min(166, 479 / 3 - 2) = 157, so the tabs start 1, 160 and 319
// from xpos and the paging button 481.
void voro_channel_window::resize() {
    int tw = 0, th = 0;
    if (global_button_large_font)
        global_button_large_font->GetTextSize(TAB_WIDTH_SAMPLE, &tw, &th);
    int n = 0;
    for (channel_entry* c = channels; c; c = c->next) {
        n += c->page == page;
        c->display->refresh();
    }
    n = std::max(n, 1);
    int bh = th + 4;
    int b = std::max(xsize - th - 5, 1);
    paging_button->SetSize(xpos + b + 2, ypos + 2, th, th);
    int bw = std::min(tw + th, b / n - 2);
    placeholder->SetSize(xpos + 1, ypos + 1, bw, bh);
    blank_display->SetSize(xpos, ypos + bh + 1, xsize, ysize - bh - 1);
    // The area begins where the tabs end, at ypos + 1 + bh, so a tab's open bottom meets the
    // display. Displays of the hidden page get it too and are ready for a flip.
    const wxRect area(xpos, ypos + bh + 1, std::max(xsize, 1), std::max(ysize - bh - 1, 1));
    int x = xpos + 1;
    for (channel_entry* c = channels; c; c = c->next) {
        // A display placed again re-lays its text out: with hundreds of tabs
        // that would be the whole cost of a new channel.
        if (c->display->GetRect() != area)
            c->display->SetSize(area.x, area.y, area.width, area.height);
        if (c->page != page)
            continue;
        if (c->button->GetRect() != wxRect(x, ypos + 1, std::max(bw, 1), std::max(bh, 1)))
            c->button->SetSize(x, ypos + 1, bw, bh);
        x += bw + 2;
    }
}

// Pictures are painted in advance, so new colours need a redraw. Each mover is a button of its own
// that its tab's redraw does not reach.
void voro_channel_window::change_theme() {
    for (channel_entry* c = channels; c; c = c->next) {
        c->button->redraw_bitmaps();
        c->button->mover.redraw_bitmaps();
    }
    placeholder->redraw_bitmaps();
    paging_button->redraw_bitmaps();
}

// The head moves on before each delete, so the list does not point at a freed entry. The four
// pointers must be null before show_handler, which reads current.
void voro_channel_window::clear() {
    while (channels) {
        channel_entry* c = channels;
        channels = c->next;
        delete c;
    }
    count = 0;
    current = other_page_current = divert_channel = all_channel = nullptr;
    show_handler(shown);
}

void voro_channel_window::change_font(voro_font* font) {
    for (channel_entry* c = channels; c; c = c->next)
        c->display->change_font(font);
    blank_display->change_font(font);
}

void voro_channel_window::change_button_font() { resize(); }

// The blank display stands in when no tab is current. A channel's display goes away in clear(), so
// the pointer is not to be kept.
voro_ansi_display* voro_channel_window::current_display() {
    if (current)
        return current->display.get();
    return blank_display.get();
}

void voro_channel_window::set_current_channel_scrolling(int on) {
    if (on)
        current_display()->enable_scrolling();
    else
        current_display()->disable_scrolling();
}

int voro_channel_window::current_channel_scrolling_enabled() { return current_display()->following; }

void voro_channel_window::clear_mouse_selection() { current_display()->textctrl.clear_mouse_selection(); }

// Only displays flagged as changed are refreshed, those of hidden tabs included. The loop itself
// does not reset the flag; clear_all_displays_changed_flag is the separate step for that.
void voro_channel_window::update_all_displays_changed_flag() {
    for (channel_entry* c = channels; c; c = c->next) {
        if (c->display->changed)
            c->display->refresh_text();
    }
}

void voro_channel_window::clear_all_displays_changed_flag() {
    for (channel_entry* c = channels; c; c = c->next)
        c->display->changed = 0;
}
