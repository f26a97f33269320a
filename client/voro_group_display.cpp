/*
 * Shows the members of a group with their bars and names. update() parses the payload into a
 * linked list that the panel owns, fits the panel's height to it and asks for a repaint.
 * repaint_dc() walks that list from top to bottom, and member_at() walks it again to find the
 * member under the mouse. The member's kind decides the row height, the bars drawn and where the
 * separator goes. Row heights come from the large button font, so change_button_font() has to run
 * before a height means anything.
 */
#include "voro_group_display.h"

#include <algorithm>

#include "tvconfig.h"
#include "voro_font.h"
#include "voro_status_display.h"
#include "voro_theme.h"

// ---------------------------------------------------------------------------
// The payload

namespace {

const int GROUP_NUMBERS = 6;

inline bool ends_marked_name(char c) { return c == 0 || c == '\n' || c == '\r'; }

// The name field after the marker of a kind-1 or kind-2 member: up to the
// end of the line, a closing marker directly before that end left out.
void take_marked_name(Buffer& name, const char* text) {
    // Only a marker right before the end of the line is dropped: "Jo-Ann-" gives "Jo-Ann".
    for (; !ends_marked_name(*text); text++) {
        if ((*text == '-' || *text == '.') && ends_marked_name(text[1]))
            break;
        name.append(*text);
    }
}

}  // namespace

// Takes hp, mana and move, each followed by its maximum, then the name. A name field of "-Bob-"
// makes a member of kind 2 called Bob, a leading '.' makes kind 1, and anything else is kind 0
// with the name as it stands. The caller owns the result.
hpbar_display_data* voro_group_display::parse_update_line(const char* line) {
    if (!line || !line[0])
        return nullptr;
    int values[GROUP_NUMBERS];
    const char* field = line;
    for (int i = 0; i < GROUP_NUMBERS; i++) {
        if (i > 0)
            field = next_arg(field);
        // All six numbers are checked before anything is allocated, so a bad line leaves nothing
        // to free.
        if (!is_int(field, nullptr))
            return nullptr;
        values[i] = payload_int(field);
    }
    auto* m = new hpbar_display_data;
    m->hp = values[0];
    m->max_hp = values[1];
    m->mana = values[2];
    m->max_mana = values[3];
    m->move = values[4];
    m->max_move = values[5];
    // A line that ends with its sixth number at the very end of the payload
    // makes a member without a name.
    const char* name = next_arg(field);
    if (!name)
        return m;
    if (*name == '-' || *name == '.') {
        m->kind = *name == '-' ? 2 : 1;
        take_marked_name(m->name, name + 1);
    } else {
        for (; *name && *name != '\n'; name++)
            m->name.append(*name);
    }
    return m;
}

// The list ends at the first line that does not parse, at the end of the payload or at
// GROUP_MEMBERS_MAX. A bad first line gives null, and later lines are then not tried. The caller
// releases the list with free_group_list().
hpbar_display_data* parse_group_payload(const char* payload) {
    hpbar_display_data* head = voro_group_display::parse_update_line(payload);
    hpbar_display_data* tail = head;
    int count = head ? 1 : 0;
    const char* line = payload;
    while (tail && count < GROUP_MEMBERS_MAX) {
        line = strchr(line, '\n');
        // Steps over the newline; a payload that ends with one has no further member.
        if (!line || !*++line)
            break;
        hpbar_display_data* m = voro_group_display::parse_update_line(line);
        if (!m)
            break;
        tail->next = m;
        tail = m;
        count++;
    }
    return head;
}

void free_group_list(hpbar_display_data* members) {
    while (members) {
        // The link has to be read before its owner is deleted.
        hpbar_display_data* next = members->next;
        delete members;
        members = next;
    }
}

// ---------------------------------------------------------------------------
// Drawing one member

namespace {

struct small_bar_style {
    voro_color body;
    voro_color edge;
};

const small_bar_style HEALTH = {voro_color(160, 0, 0), voro_color(255, 64, 128)};
const small_bar_style MANA = {voro_color(0, 64, 160), voro_color(64, 128, 255)};
const small_bar_style MOVEMENT = {voro_color(192, 192, 0), voro_color(255, 255, 128)};

const voro_color FRAMED_GREY(128, 128, 128);
const voro_color UNFRAMED_GREY(64, 64, 64);

}  // namespace

void hpbar_display_data::draw_bar(voro_bitmap& bmp, const voro_color& body, const voro_color& edge,
                                  int value, int maximum, int x, int y, int w, int h, int mode,
                                  int framed) {
    // 30 of 120 in a bar 40 wide fills 10 pixels. The product is 64 bits wide so large values
    // cannot overflow, a maximum of 0 or less counts as 1, and the result is held between 0 and w.
    const long long scaled = static_cast<long long>(value) * w / std::max(maximum, 1);
    const int fill = static_cast<int>(std::max(0LL, std::min<long long>(scaled, w)));
    const voro_color frame = framed ? FRAMED_GREY : UNFRAMED_GREY;
    // The centre line goes in before the fill, which paints over it, so it remains visible along
    // the unfilled part.
    if (framed) {
        const int m = y - 1 + h / 2;
        bmp.DrawLine(x + 1, m, x + w - 2, m, FRAMED_GREY);
    }
    const int bottom = y - 1 + h;
    // Mode 1 fills from the left, any other mode from the right. With x 4, w 40 and 10 filled, the
    // fill runs from 4 to 13 here and from 34 to 43 in the mirrored case.
    if (mode == 1) {
        const int e = x - 1 + fill;
        bmp.DrawFilledRectangle(x, y + 1, e, y + h - 2, body);
        bmp.DrawLine(x, y, e, y, edge);
        bmp.DrawPixel(e, y, voro_BLACK);
        // The frame comes after the black tip: with nothing filled the tip falls on column x - 1,
        // and the frame line covers it.
        if (!framed) {
            bmp.DrawLine(x - 1, y - 1, x - 1, bottom, frame);
            bmp.DrawLine(x, bottom, x + w - 2, bottom, frame);
        } else {
            bmp.DrawPixel(e, y + h - 2, voro_BLACK);
            bmp.DrawLine(x - 1, y - 1, x - 1, bottom, frame);
            bmp.DrawLine(x - 1 + w, y - 1, x - 1 + w, bottom, frame);
        }
        return;
    }
    const int r = x + w, s = r - fill;
    bmp.DrawFilledRectangle(s, y + 1, r - 1, y + h - 2, body);
    bmp.DrawLine(s, y, r - 1, y, edge);
    bmp.DrawPixel(s, y, voro_BLACK);
    if (!framed) {
        bmp.DrawLine(r, y - 1, r, bottom, frame);
        bmp.DrawLine(x + 1, bottom, r - 1, bottom, frame);
    } else {
        bmp.DrawPixel(s, y + h - 2, voro_BLACK);
        bmp.DrawLine(x, y - 1, x, bottom, frame);
        bmp.DrawLine(r, y - 1, r, bottom, frame);
    }
}

void hpbar_display_data::draw_hp_bars(voro_bitmap& bmp, int x, int y, int w, int h, int mode) const {
    const bool vertical = TvConfig::GetGroupStatus() == 1;
    int tw = 0, th = 0;
    if (global_button_large_font)
        global_button_large_font->GetTextSize(name.c_str(), &tw, &th);
    // Side by side, three bars share the width; stacked, they take a little under half and leave
    // the rest to the name. A row 200 wide gives bars of 62 or 83.
    int bw = vertical ? (7 * w - 21) / 16 : (w - 3) / 3;
    bw = std::max(bw - 3, 1);

    int tx, ty;
    const int centred = std::max(y + (h - th) / 2, 1), centred_low = std::max(y + 1 + (h - th) / 2, 1);
    if (vertical) {
        tx = bw + 6;
        ty = (mode == 1 && kind != 0) ? centred : centred_low;
    } else if (kind == 0) {
        // Here the name sits above the bars, at the left in mode 1 and otherwise ending at the
        // right edge.
        tx = mode == 1 ? 3 : w - tw;
        ty = y;
    } else {
        // The lower bound keeps a long right-aligned name from starting on top of the bars; it
        // runs out at the right instead.
        tx = mode == 1 ? bw + 6 : std::max(bw + 6, w - tw);
        ty = centred;
    }
    bmp.RenderTextTransparent(global_button_large_font, name.c_str(), name.length(), tx, ty, voro_WHITE);

    const int bx = x + 3;
    if (kind == 0 && vertical) {
        int bh = (h - 4) / 3, step = bh + 1;
        // In a row too low for three bars each becomes one pixel high, two rows apart, so that
        // they stay distinct.
        if (bh < 1) {
            bh = 1;
            step = 2;
        }
        const int by = std::max(y + 2, 1);
        draw_bar(bmp, HEALTH.body, HEALTH.edge, hp, max_hp, bx, by, bw, bh, mode, 0);
        draw_bar(bmp, MANA.body, MANA.edge, mana, max_mana, bx, by + step, bw, bh, mode, 0);
        draw_bar(bmp, MOVEMENT.body, MOVEMENT.edge, move, max_move, bx, by + 2 * step, bw, bh, mode, 0);
    } else if (kind == 0) {
        // Bars a quarter of the row high, half a bar above its bottom: a row of 24 has bars of 6
        // starting 15 below its top.
        const int bh = std::max(h / 4, 1);
        const int by = std::max(y + h - (3 * bh) / 2, 1);
        draw_bar(bmp, HEALTH.body, HEALTH.edge, hp, max_hp, bx, by, bw, bh, mode, 1);
        draw_bar(bmp, MANA.body, MANA.edge, mana, max_mana, bx + bw + 3, by, bw, bh, mode, 1);
        draw_bar(bmp, MOVEMENT.body, MOVEMENT.edge, move, max_move, bx + 2 * (bw + 3), by, bw, bh, mode,
                 1);
    } else {
        // Members of the other kinds have no mana bar, so two bars share the height: a row of 13
        // gives bars of 5, 6 apart.
        int bh = (h - 3) / 2, step = bh + 1;
        if (bh < 1) {
            bh = 1;
            step = 2;
        }
        const int by = std::max(y + 1, 1);
        draw_bar(bmp, HEALTH.body, HEALTH.edge, hp, max_hp, bx, by, bw, bh, mode, 0);
        draw_bar(bmp, MOVEMENT.body, MOVEMENT.edge, move, max_move, bx, by + step, bw, bh, mode, 0);
    }
}

// ---------------------------------------------------------------------------
// The panel

voro_group_display::voro_group_display(wxWindow* parent, int id, const wxString& name,
                                       const wxPoint& pos, const wxSize& size, long style)
    : voro_embedded_window(parent, id, name, pos, size, style) {
    bind_all_mouse_events(this, &voro_group_display::mouse_event_handler);
    Bind(wxEVT_SET_FOCUS, &voro_embedded_window::OnFocusGot, static_cast<voro_embedded_window*>(this));
}

voro_group_display::voro_group_display(wxWindow* parent, int id, const wxString& name)
    : voro_group_display(parent, id, name, wxDefaultPosition, wxSize(20, 20), wxBORDER_NONE) {
    // Hidden until update() brings members. The font step then works on an empty list and shrinks
    // the panel to height 1.
    reset();
    change_button_font();
}

voro_group_display::~voro_group_display() { delete_members(); }

void voro_group_display::delete_members() {
    free_group_list(members);
    members = nullptr;
}

void voro_group_display::reset() {
    Hide();
    delete_members();
}

// Returns true only when the height changed. A payload without a valid first line empties and
// hides the panel.
bool voro_group_display::update(const char* payload) {
    delete_members();
    members = parse_group_payload(payload);
    if (!members) {
        Hide();
        return false;
    }
    const bool changed = reposition_window();
    // With the group status set to 0 the list and the height are still kept up to date, but the
    // panel stays hidden.
    Show(TvConfig::GetGroupStatus() != 0);
    Refresh(false);
    return changed;
}

int voro_group_display::get_ysize() const {
    if (!members)
        return 1;
    long long full = 0, other = 0;
    for (const hpbar_display_data* m = members; m; m = m->next)
        (m->kind == 0 ? full : other)++;
    // One spare row per member, the rows themselves, 1 at the top, and 6 more when there are
    // members of another kind. With rows of 26 and 14, two full members and one other need 3 + 52
    // + 14 + 1 + 6 = 76.
    long long h = full + other + full * full_row_height + other * short_row_height + 1 +
                  (other > 0 ? 6 : 0);
    // A long list is cut at the bottom rather than making a panel taller
    // than the window it sits in.
    const wxWindow* parent = GetParent();
    const int limit = parent ? parent->GetClientSize().GetHeight() : 0;
    // A parent without a real size yet sets no limit.
    if (limit > 1 && h > limit)
        h = limit;
    return static_cast<int>(std::max(1LL, h));
}

bool voro_group_display::reposition_window() {
    const int h = get_ysize();
    const wxRect r = GetRect();
    if (h == r.height)
        return false;
    int y = r.y;
    // In layout 2 the bottom edge stays put: a panel at y 100 growing from 50 to 76 moves to y 74.
    if (TvConfig::GetLayout() == 2)
        y = r.y + r.height - h;
    SetSize(r.x, y, r.width, h);
    return true;
}

void voro_group_display::change_button_font() {
    int tw = 0, th = 0;
    if (global_button_large_font)
        global_button_large_font->GetTextSize("Abcdefg", &tw, &th);
    // A font 16 high gives rows of 14 and 26. Without a font both come out negative, which
    // get_ysize() and the bar heights raise to at least 1.
    short_row_height = th - 2;
    full_row_height = 2 * th - 6;
    reposition_window();
    Refresh(false);
}

// The orientation may have changed without a new size.
void voro_group_display::resize(int) { Refresh(false); }

void voro_group_display::repaint_dc(voro_bitmap& bmp) {
    bmp.Clear(voro_BLACK);
    const int W = bmp.GetWidth(), H = bmp.GetHeight();
    const voro_color frame = current_button_theme ? current_button_theme->panel_frame : voro_GREY;
    int y = 1;
    bool separated = false;
    for (const hpbar_display_data* m = members; m && y < H; m = m->next) {
        // The first member of kind 2 opens a new section, once per list. When it heads the list
        // there is nothing to divide, so only the space is added.
        if (m->kind == 2 && !separated) {
            separated = true;
            if (m != members) {
                y += 1;
                bmp.DrawLine(2, y, W - 3, y, frame);
            }
            y += 3;
        }
        const int h = row_height(m);
        m->draw_hp_bars(bmp, 1, y, W - 2, h, dock_mode);
        y += h + 1;
    }
    // Drawn last, so that a row cut off at the bottom cannot cover the border.
    draw_thin_border(bmp, frame, W, H);
}

const hpbar_display_data* voro_group_display::member_at(int y) const {
    // p is the distance below the top of the row being tested. With rows of 20, y 25 gives 24,
    // past the first row; less 21 it is 3, inside the second.
    long long p = static_cast<long long>(y) - 1;
    bool separated = false;
    for (const hpbar_display_data* m = members; m; m = m->next) {
        if (m->kind == 2 && !separated) {
            separated = true;
            p -= 3;
        }
        const int h = row_height(m);
        if (p <= h)
            return m;
        p -= h + 1;
        if (p < 0)
            break;
    }
    return nullptr;
}

void voro_group_display::mouse_event_handler(wxMouseEvent& event) {
    // Only the height of the mouse matters, as each row spans the panel's whole width.
    const hpbar_display_data* m = member_at(event.GetY());
    if (!m) {
        set_panel_tooltip(this, nullptr);
        return;
    }
    Buffer text;
    text.append("Status for group member '");
    text.append(m->name.c_str());
    text.append("'.");
    set_panel_tooltip(this, text.c_str());
}
