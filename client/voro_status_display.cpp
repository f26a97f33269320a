/*
 * Parses the vital statistics payloads, keeps their values and draws them as labelled bars, on top
 * of a base that supplies bar and border drawing to the status panels. Each display_ method parses
 * into locals, stores the values, and requests a redraw only when something visible may have
 * changed. resize picks a text mode and sets the bar positions from the show_ flags, the window
 * size and the font; repaint_dc and tooltip_at then rely on those positions, so resize has to run
 * again after a change to any of these. Numbers from the wire may be anything in the int range,
 * which is why the arithmetic is widened or clamped throughout.
 */
#include "voro_status_display.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include <wx/tooltip.h>

#include "tvconfig.h"
#include "voro_font.h"

// ---------------------------------------------------------------------------
// Payload parsers

namespace {

inline bool is_field_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Marks beyond this many per bar are not drawn: a maximum from the wire may
// be near the int range, and the loop must stay short whatever arrives.
const int HUNDRED_MARKS_MAX = 2000;

}  // namespace

// Reads a leading number and stops at the first other character: "12abc" gives 12, while "abc", an
// empty text and null give 0.
int payload_int(const char* text) {
    if (!text)
        return 0;
    while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
        text++;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    long long value = 0;
    for (; *text >= '0' && *text <= '9'; text++) {
        value = value * 10 + (*text - '0');
        // Clamped after each digit, so value * 10 fits however many digits follow. The limit is
        // one above INT_MAX because "-2147483648" needs that magnitude before the sign is applied.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    return saturate_to_int(value);
}

// Returns how many fields were read and leaves the rest of values untouched, so the caller must
// fill them beforehand. "50 100" writes entries 0 and 1 and returns 2. A null or empty payload
// still writes 0 to the first entry.
int parse_hp_payload(const char* payload, int values[HP_FIELDS]) {
    if (!payload)
        payload = "";
    values[0] = payload_int(payload);
    const char* field = payload;
    for (int i = 1; i < HP_FIELDS; i++) {
        field = next_arg(field);
        if (!field)
            return i;
        values[i] = payload_int(field);
    }
    return HP_FIELDS;
}

// Starts from the defaults, so nothing survives from an earlier use of out. The name is null when
// the payload holds only a percentage.
void parse_enemy_hp_payload(const char* payload, enemy_hp_payload& out) {
    out = enemy_hp_payload();
    if (!payload || !payload[0])
        return;
    out.empty = 0;
    out.percent = payload_int(payload);
    out.name = next_arg(payload);
}

// Missing entries become 0 here, unlike in parse_hp_payload, so each message replaces the whole
// set. A blank or null payload returns 0 with all entries cleared.
int parse_xp_payload(const char* payload, int values[EXP_ENTRIES]) {
    const char* field = payload;
    // The first field is the payload's first word, if it has one.
    while (field && is_field_blank(*field))
        field++;
    if (field && !*field)
        field = nullptr;
    int count = 0;
    for (int i = 0; i < EXP_ENTRIES; i++) {
        if (field) {
            values[i] = payload_int(field);
            count++;
            field = next_arg(field);
        } else {
            values[i] = 0;
        }
    }
    return count;
}

// Sorts in descending order: 200, 0, 700 becomes 700, 0, 200 after the first pass and 700, 200, 0
// after the second. The label takes entry 0 as the largest, and draw_experience needs wide bars
// before narrow ones.
void sort_exp_values(int values[EXP_ENTRIES]) {
    for (int i = 0; i < EXP_ENTRIES - 1; i++) {
        for (int j = i + 1; j < EXP_ENTRIES; j++) {
            if (values[i] < values[j])
                std::swap(values[i], values[j]);
        }
    }
}

// Called for each mouse event, so it touches the window only when the text differs from the
// current tip. Null and an empty text both remove the tip.
void set_panel_tooltip(wxWindow* window, const char* text) {
    wxString wanted = text ? from_latin1(text) : wxString();
    wxToolTip* current = window->GetToolTip();
    if (wanted.empty()) {
        if (current)
            window->UnsetToolTip();
        return;
    }
    if (!current || current->GetTip() != wanted)
        window->SetToolTip(wanted);
}

// ---------------------------------------------------------------------------
// The shared base

voro_status_display_base::voro_status_display_base(wxWindow* parent, int id, const wxString& name)
    : voro_embedded_window(parent, id, name, wxDefaultPosition, wxSize(20, 20), wxBORDER_NONE) {
    Bind(wxEVT_SET_FOCUS, &voro_embedded_window::OnFocusGot, static_cast<voro_embedded_window*>(this));
}

void voro_status_display_base::change_button_font() {
    // The layout is measured with the font, so it has to be renewed before the repaint.
    ResetSize();
    repaint();
}

void voro_status_display_base::change_theme() { repaint(); }

int voro_status_display_base::animation_callback(int ms) { return flash_step(ms); }

// x and y are the corner of the frame, not of the bar: the inside covers columns x + 1 to x + w
// and rows y + 1 to y + h. Callers therefore pass their bar position less 1. A fill drawn
// afterwards covers the centre line, which stays visible only in the empty part.
void voro_status_display_base::draw_large_bar_bounds(voro_bitmap& bmp, int x, int y, int w, int h) {
    bmp.DrawLine(x, y, x, y + h + 1, voro_WHITE);
    bmp.DrawLine(x + w + 1, y, x + w + 1, y + h + 1, voro_WHITE);
    const int m = y + 1 + h / 2;
    bmp.DrawLine(x, m, x + w, m, voro_WHITE);
}

// A positive fill grows from the left, a negative one from the right, and 0 leaves just the frame.
// With x 9, w 100 and fill -30, s is 80 and the columns 80 to 109 are painted, which are the last
// 30 inside the frame.
void voro_status_display_base::draw_large_bar(voro_bitmap& bmp, int x, int y, int w, int h,
                                              int fill, const voro_color& body,
                                              const voro_color& edge) {
    draw_large_bar_bounds(bmp, x, y, w, h);
    if (fill > 0) {
        bmp.DrawFilledRectangle(x + 1, y + 1, x + fill, y + h, body);
        bmp.DrawLine(x + 1, y + 1, x + fill, y + 1, edge);
        bmp.DrawLine(x + 1, y + h, x + fill, y + h, edge);
        // A partly filled bar gets its two end corners blacked out, which rounds the moving end; a
        // full bar meets the frame squarely.
        if (fill != w) {
            bmp.DrawPixel(x + fill, y + 1, voro_BLACK);
            bmp.DrawPixel(x + fill, y + h, voro_BLACK);
        }
    } else if (fill < 0) {
        // INT_MIN cannot be negated within an int, so it is replaced by INT_MAX.
        const int f = fill == INT_MIN ? INT_MAX : -fill;
        const int s = saturate_to_int(static_cast<long long>(x) + w + 1 - f);
        bmp.DrawFilledRectangle(s, y + 1, x + w, y + h, body);
        bmp.DrawLine(s, y + 1, x + w, y + 1, edge);
        bmp.DrawLine(s, y + h, x + w, y + h, edge);
        if (f != w) {
            bmp.DrawPixel(s, y + 1, voro_BLACK);
            bmp.DrawPixel(s, y + h, voro_BLACK);
        }
    }
}

void voro_status_display_base::draw_bottom_mode_border(voro_bitmap& bmp, int width, int height) {
    int sides = border_sides;
    if (flash_count > 0) {
        // As flash_count changes by one, the colour alternates: odd counts are white, even ones
        // black. Bit 1 is added to the sides, so a flash has a side to draw on even when that bit
        // is not set.
        const voro_color c = (flash_count & 1) ? voro_WHITE : voro_BLACK;
        draw_strong_border(bmp, width, height, sides | 1, &c);
        return;
    }
    draw_strong_border(bmp, width, height, sides, nullptr);
}

// ---------------------------------------------------------------------------
// The vital statistics strip

namespace {

const char NO_ENEMY[] = "(no enemy)";

struct label_set {
    const char* health;
    const char* mana;
    const char* movement;
    const char* experience;
};

// Label widths are measured on these, widest first.
const label_set LABEL_WIDTHS[3] = {
    {" hp:0000/0000   ", " mana:0000/0000   ", " move:0000/0000   ", " exp: FULL "},
    {" hp:0000/0000 ", " mn:0000/0000 ", " mv:0000/0000 ", " xp: FULL"},
    {" hp:0000  ", " mn:0000  ", " mv:0000  ", " xp: FULL"},
};

// The labels as drawn, by text mode.
const label_set LABEL_FORMATS[3] = {
    {" hp:%4d/%d", " mana:%4d/%d", " move:%4d/%d", nullptr},
    {" hp:%4d/%d", " mn:%4d/%d", " mv:%4d/%d", nullptr},
    {" hp:%4d", " mn:%4d", " mv:%4d", nullptr},
};

// One past the last index of the label tables. It ends the search in choose_columns and must be
// tested before LABEL_FORMATS is indexed.
const int TEXT_MODE_NONE = 3;

struct bar_style {
    voro_color body;
    voro_color edge;
};

const bar_style HEALTH_BAR = {voro_color(128, 0, 0), voro_color(255, 32, 32)};
const bar_style MANA_BAR = {voro_color(0, 64, 160), voro_color(64, 96, 255)};
const bar_style MOVE_BAR = {voro_color(160, 160, 0), voro_color(255, 255, 64)};
const bar_style ENEMY_BAR = {voro_color(128, 64, 32), voro_color(255, 128, 64)};

void measure(const char* text, int* width, int* height) {
    *width = *height = 0;
    if (global_button_large_font)
        global_button_large_font->GetTextSize(text, width, height);
}

// value of maximum as pixels of width, within 0 .. width.
int bar_fill(int value, int maximum, int width) {
    // The product is taken in long long, and a maximum of 0 or less counts as 1 to avoid a
    // division by zero. 75 of 300 on 200 pixels gives 50; 350 of 300 is cut to 200, and the -1 set
    // by reset() gives 0.
    long long fill = static_cast<long long>(value) * width / std::max(maximum, 1);
    return static_cast<int>(std::max(0LL, std::min<long long>(fill, width)));
}

// Both edges count as inside. The sums are widened so that a large position plus a width cannot
// overflow.
bool inside(int x, int y, int left, int top, int width, int height) {
    return x >= left && static_cast<long long>(x) <= static_cast<long long>(left) + width &&
           y >= top && static_cast<long long>(y) <= static_cast<long long>(top) + height;
}

}  // namespace

voro_status_display::voro_status_display(wxWindow* parent, int id, const wxString& name)
    : voro_status_display_base(parent, id, name) {
    bind_all_mouse_events(this, &voro_status_display::mouse_event_handler);
    reset();
}

void voro_status_display::reset() {
    // With -1 of 1 the bars are drawn empty until the first payload arrives.
    hp = mana = move = -1;
    max_hp = max_mana = max_move = 1;
    enemy_hp = -1;
    enemy_name.clear();
    enemy_name.append(NO_ENEMY);
    for (int& e : exp_array)
        e = 0;
    Hide();
}

int voro_status_display::display_hp(const char* payload) {
    // The order of this table is the order of the fields in the payload.
    int* fields[HP_FIELDS] = {&hp, &max_hp, &mana, &max_mana, &move, &max_move};
    int values[HP_FIELDS];
    // Preloaded with the current values, so fields missing from a short payload keep them and do
    // not count as changed.
    for (int i = 0; i < HP_FIELDS; i++)
        values[i] = *fields[i];
    const int count = parse_hp_payload(payload, values);
    int changed = 0;
    for (int i = 0; i < HP_FIELDS; i++) {
        changed |= values[i] != *fields[i];
        *fields[i] = values[i];
    }
    // A short payload is stored but shown only by the next repaint.
    if (count < HP_FIELDS || !changed)
        return 0;
    repaint();
    return 1;
}

int voro_status_display::display_enemy_hp(const char* payload) {
    enemy_hp_payload p;
    parse_enemy_hp_payload(payload, p);
    int requested = 0;
    if (p.empty) {
        enemy_hp = -1;
        enemy_name.clear();
        enemy_name.append(NO_ENEMY);
        if (TvConfig::GetEnemyHpbarEnable()) {
            Refresh(false);
            requested = 1;
        } else {
            show_enemy = 0;
        }
    } else {
        const int old_percent = enemy_hp;
        enemy_hp = p.percent;
        // With a percentage alone, the value is stored and neither a redraw nor a change of
        // visibility is requested.
        if (!p.name)
            return 0;
        Buffer name;
        name.append(p.name);
        if (strcmp(name.c_str(), enemy_name.c_str()) != 0) {
            enemy_name.clear();
            enemy_name.append(name.c_str());
            requested = 1;
        } else {
            // The same enemy needs a redraw only when its percentage moved; a new name needs one
            // in any case.
            requested = enemy_hp != old_percent;
        }
        if (requested)
            Refresh(false);
    }
    // The strip is visible as long as at least one of its three parts is enabled in the settings.
    Show(TvConfig::GetEnemyHpbarEnable() || TvConfig::GetHpbarEnable() || TvConfig::GetExpDisplay());
    return requested;
}

int voro_status_display::display_xp_percentages(const char* payload) {
    int values[EXP_ENTRIES];
    parse_xp_payload(payload, values);
    int changed = 0;
    for (int i = 0; i < EXP_ENTRIES; i++) {
        changed |= values[i] != exp_array[i];
        exp_array[i] = values[i];
    }
    sort_exp_array();
    // The values are already stored at this point, so they are current if the display is enabled
    // later.
    if (!changed || !TvConfig::GetExpDisplay())
        return 0;
    repaint();
    return 1;
}

void voro_status_display::sort_exp_array() { sort_exp_values(exp_array); }

// ---------------------------------------------------------------------------
// Layout

// Tries the label sets widest first for `columns` bars (3 or 4); returns
// the accepted text mode, or TEXT_MODE_NONE. Sets the x of every bar.
int voro_status_display::choose_columns(int W, int columns, int* th) {
    for (int mode = 0; mode < TEXT_MODE_NONE; mode++) {
        const label_set& s = LABEL_WIDTHS[mode];
        int wh, wm, wv, we = 0, h;
        measure(s.health, &wh, th);
        measure(s.mana, &wm, th);
        measure(s.movement, &wv, th);
        if (columns == 4) {
            measure(s.experience, &we, &h);
            *th = h;
        }
        // Shares out what the labels and a margin of 10 on each side leave. With W 1000, three
        // columns and labels of 100 each, a bar gets (1000 - 300 - 20) / 3 = 226 pixels, which
        // puts mana_x at 336 and move_x at 662.
        const long long width = (static_cast<long long>(W) - we - wv - wh - wm - 20) / columns;
        // A label set is accepted only if each bar keeps more than a tenth of the window with four
        // columns, or a seventh with three. Otherwise the next, shorter set is tried.
        if (width > W / (columns == 4 ? 10 : 7)) {
            bar_width = static_cast<int>(width);
            hp_x = 10;
            mana_x = 10 + bar_width + wh;
            move_x = mana_x + bar_width + wm;
            // With three columns the experience bar shares the x of the movement bar; when the
            // enemy is shown too, it sits in the row above.
            exp_x = columns == 4 ? move_x + bar_width + wv : move_x;
            return mode;
        }
    }
    // No label set fits, so the bars are spread with gaps of 10 and no room for text. W 250 and
    // three columns give bars of 66 at 10, 86 and 162. The minimum of 15 may push the last bars
    // out of a very narrow window.
    bar_width = std::max((W - 50) / columns, 15);
    hp_x = 10;
    mana_x = bar_width + 20;
    move_x = 2 * bar_width + 30;
    exp_x = columns == 4 ? 3 * bar_width + 40 : move_x;
    return TEXT_MODE_NONE;
}

void voro_status_display::resize(int) {
    wxSize size = GetClientSize();
    const int W = std::max(size.GetWidth(), 1), H = std::max(size.GetHeight(), 1);
    int th = 0;
    // Four columns are needed only when experience shares a single row with the three vital bars.
    // Experience alone takes two thirds of the width, and everything else uses three columns.
    if (show_hpbars && show_exp && !show_enemy) {
        text_mode = choose_columns(W, 4, &th);
    } else if (show_exp && !show_hpbars && !show_enemy) {
        int tw;
        exp_x = 10;
        bar_width = (2 * W) / 3;
        text_mode = 0;
        measure(" exp:FULL ", &tw, &th);
    } else {
        text_mode = choose_columns(W, 3, &th);
    }
    // Enemy and vital bars together need two rows. With H 40 and a text height of 14, the bars are
    // 10 high at 5 and 25, with text at 3 and 23. In the single row they are 20 high at 10, and
    // both text positions are 13.
    if (show_enemy && show_hpbars) {
        bar_height = H / 4;
        top_y = H / 8;
        bar_y = H / 2 + H / 8;
        top_text_y = (H / 2 - th) / 2;
        text_y = top_text_y + H / 2;
    } else {
        bar_height = H / 2;
        bar_y = top_y = H / 4;
        text_y = top_text_y = (H - th) / 2;
    }
}

// ---------------------------------------------------------------------------
// Drawing

void voro_status_display::draw_labels(voro_bitmap& bmp) {
    voro_font* font = global_button_large_font;
    char text[96];
    if (text_mode < TEXT_MODE_NONE) {
        const label_set& f = LABEL_FORMATS[text_mode];
        if (show_hpbars) {
            const struct {
                const char* format;
                int x, value, maximum;
            } labels[] = {{f.health, hp_x, hp, max_hp},
                          {f.mana, mana_x, mana, max_mana},
                          {f.movement, move_x, move, max_move}};
            for (const auto& l : labels) {
                // The shortest formats print only the value; the maximum is then a surplus
                // argument, which snprintf ignores.
                snprintf(text, sizeof(text), l.format, l.value, l.maximum);
                bmp.RenderTextTransparent(font, text, l.x + bar_width + 1, text_y, voro_WHITE);
            }
        }
        if (show_exp) {
            // Entries count tenths of a percent: 735 is shown as 73%, and 1000 or more as FULL.
            // The array is sorted, so entry 0 is the largest.
            const int p = std::max(exp_array[0] / 10, 0);
            const char* word = text_mode == 0 ? "exp" : "xp";
            if (p >= 100)
                snprintf(text, sizeof(text), " %s: FULL", word);
            else
                snprintf(text, sizeof(text), " %s: %d%%", word, p);
            bmp.RenderTextTransparent(font, text, exp_x + bar_width + 1,
                                      show_enemy ? top_text_y : text_y, voro_WHITE);
        }
    }
    // Outside the text mode test, so the enemy's name is drawn even when no label set fitted.
    if (show_enemy) {
        Buffer line;
        line.append(" ");
        line.append(enemy_name.c_str());
        bmp.RenderTextTransparent(font, line.c_str(), line.length(), hp_x + bar_width + 1, top_text_y,
                                  voro_WHITE);
    }
}

// Marks each full hundred below the maximum. With x 10, a width of 200 and a maximum of 250, the
// marks fall at 90 and 170. For a value of 150 the first is reached and gets a dot above and below
// the bar; the second is a short white tick across the centre line.
void voro_status_display::draw_hundred_marks(voro_bitmap& bmp, int x, int value, int maximum,
                                             const voro_color& body, const voro_color& edge) {
    const int c = bar_y + bar_height / 2;
    int marks = 0;
    // The strict comparison leaves out a mark at the right end, and it also means the division
    // below only runs with a maximum above 100.
    for (long long d = 100; d < maximum && marks < HUNDRED_MARKS_MAX; d += 100, marks++) {
        const int tx = static_cast<int>(d * bar_width / maximum + x);
        if (value < d) {
            bmp.DrawLine(tx, c + 1, tx, c - 1, voro_WHITE);
        } else {
            bmp.DrawPixel(tx, bar_y - 1, edge);
            bmp.DrawPixel(tx, bar_y + bar_height + 1, body);
        }
    }
}

void voro_status_display::draw_vital_bars(voro_bitmap& bmp) {
    const struct {
        int x, value, maximum;
        const bar_style& style;
    } bars[] = {{hp_x, hp, max_hp, HEALTH_BAR},
                {mana_x, mana, max_mana, MANA_BAR},
                {move_x, move, max_move, MOVE_BAR}};
    for (const auto& b : bars)
        draw_large_bar(bmp, b.x - 1, bar_y - 1, bar_width, bar_height,
                       bar_fill(b.value, b.maximum, bar_width), b.style.body, b.style.edge);
    // A separate pass after the bars, so that no fill covers the marks.
    for (const auto& b : bars) {
        if (b.maximum > 100)
            draw_hundred_marks(bmp, b.x, b.value, b.maximum, b.style.body, b.style.edge);
    }
}

void voro_status_display::draw_experience(voro_bitmap& bmp) {
    draw_large_bar_bounds(bmp, exp_x - 1, top_y - 1, bar_width, bar_height);
    // Bars are painted over each other from the same left edge, so the descending order keeps the
    // narrower, brighter ones visible on top. The loop ends at the first 0.
    for (int j = 0; j < EXP_ENTRIES && exp_array[j] != 0; j++) {
        // Brightness rises with each entry up to a limit: body and edge are 48 and 144 for the
        // first, 80 and 176 for the second, and 192 and 255 from the sixth on.
        const int c = std::min(48 + 32 * j, 192), e = std::min(c + 96, 255);
        // 1000 fills the bar: 735 on 200 pixels gives 147. A value too small for one pixel, such
        // as 4 on 200, gives 0 and is skipped.
        const long long w = std::min<long long>(static_cast<long long>(bar_width) * exp_array[j] / 1000,
                                                bar_width);
        if (w <= 0)
            continue;
        const int right = exp_x + static_cast<int>(w) - 1, bottom = top_y + bar_height - 1;
        bmp.DrawFilledRectangle(exp_x, top_y, right, bottom, voro_color(c, 0, c));
        bmp.DrawLine(exp_x, top_y, right, top_y, voro_color(e, 0, e));
        bmp.DrawLine(exp_x, bottom, right, bottom, voro_color(e, 0, e));
    }
}

void voro_status_display::repaint_dc(voro_bitmap& bmp) {
    bmp.Clear(voro_BLACK);
    // Drawn before the labels and bars, so these lie over the border where they meet.
    if (border_sides)
        draw_bottom_mode_border(bmp, bmp.GetWidth(), bmp.GetHeight());
    draw_labels(bmp);
    if (show_hpbars)
        draw_vital_bars(bmp);
    if (show_enemy)
        draw_large_bar(bmp, hp_x - 1, top_y - 1, bar_width, bar_height,
                       bar_fill(enemy_hp, 100, bar_width), ENEMY_BAR.body, ENEMY_BAR.edge);
    if (show_exp)
        draw_experience(bmp);
}

// ---------------------------------------------------------------------------
// Tooltips

const char* voro_status_display::tooltip_at(int x, int y) const {
    if (show_hpbars) {
        if (inside(x, y, hp_x, bar_y, bar_width, bar_height))
            return "Your current health.";
        if (inside(x, y, mana_x, bar_y, bar_width, bar_height))
            return "Your current mana.";
        if (inside(x, y, move_x, bar_y, bar_width, bar_height))
            return "Your current movement.";
    }
    if (show_enemy && inside(x, y, hp_x, top_y, bar_width, bar_height))
        return "Your current enemy's health.";
    if (show_exp && inside(x, y, exp_x, top_y, bar_width, bar_height))
        return "Your accumulated experience towards your next level.";
    return nullptr;
}

void voro_status_display::mouse_event_handler(wxMouseEvent& event) {
    set_panel_tooltip(this, tooltip_at(event.GetX(), event.GetY()));
}
