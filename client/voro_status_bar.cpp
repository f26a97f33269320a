/*
 * Turns text payloads and ping times into the state of a one-line bar, lays that state out in
 * pixels and draws it. The update methods run the parsers, store the result and ask for a repaint,
 * while record_ping_time only stores, so a new mean shows at the next paint. resize works out the
 * x positions from the right edge leftwards, and drawing, tooltips and clicks share them, so what
 * is seen and what reacts to the mouse agree. The sky is a child window that gets its place, its
 * time and its repaints from here.
 */
#include "voro_status_bar.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "tvconfig.h"
#include "voro_ansi_display.h"
#include "voro_font.h"
#include "voro_sky_bar.h"

// ---------------------------------------------------------------------------
// Payloads and the ping ring

namespace {

// A flag character: '1' on, '0' off, anything else not a flag at all.
bool is_flag(char c) { return c == '0' || c == '1'; }

}  // namespace

// Each flag is read only after the one before it proved to be a flag, so a short payload is not
// read past its end. "110 5 720 ..." gives outdoors 1, sky_visible 1, overcast 0, number 5 and
// minute_of_day 720. Flags may already be set when valid stays 0, so a caller must test valid
// first.
void parse_sky_state_payload(const char* payload, sky_state_payload& out) {
    out.valid = 0;
    out.outdoors = out.sky_visible = out.overcast = 0;
    out.time_text.clear();
    if (!payload)
        return;
    if (is_flag(payload[0])) {
        out.outdoors = payload[0] == '1';
        if (is_flag(payload[1])) {
            out.sky_visible = payload[1] == '1';
            out.overcast = payload[2] == '1';
        }
    }
    const char* number = next_arg(payload);
    const char* minute = next_arg(number);
    if (!is_int(number, nullptr) || !is_int(minute, nullptr))
        return;
    out.number = payload_int(number);
    out.minute_of_day = payload_int(minute);
    out.time_text.copy_line(next_arg(minute));
    out.valid = 1;
}

void parse_icons_payload(const char* payload, int shown[ICON_COUNT]) {
    bool ended = !payload;
    for (int i = 0; i < ICON_COUNT; i++) {
        // Stays set once the terminator is met, so nothing behind it is read: "01" shows icon 1
        // and hides all others.
        ended = ended || payload[i] == 0;
        shown[i] = !ended && payload[i] == '1';
    }
}

// Overwrites the oldest sample once the ring is full. After 100, 200, 300, 400 the mean is 250; a
// further 500 replaces the 100 and makes it 350. Slots fill from 0 upwards, so the first count
// entries are the valid ones even before the ring is full.
void ping_ring::record(int ms) {
    samples[next] = ms;
    if (count < SAMPLES)
        count++;
    next = (next + 1) % SAMPLES;
    // Wider than int, since four large samples could overflow it.
    long long sum = 0;
    for (int i = 0; i < count; i++)
        sum += samples[i];
    average = static_cast<int>(sum / count);
}

// ---------------------------------------------------------------------------
// The bar

namespace {

const int SKY_X = 100;
const int SKY_MIN_WIDTH = 21;
const int ICON_STEP = 18;
const int ICON_TOP = 2;

int icon_x(int i) { return 2 + ICON_STEP * i; }

void measure(const char* text, int* width, int* height) {
    *width = *height = 0;
    if (global_button_large_font)
        global_button_large_font->GetTextSize(text, width, height);
}

}  // namespace

const char* const voro_status_bar::icon_tooltips[ICON_COUNT] = {
    "You are not wielding anything.",
    "You are asleep.",
    "Spell 'burning hands'",
    "Spell 'shocking grasp'",
    "Spell 'sickening touch'",
};

voro_status_bar::voro_status_bar(wxWindow* parent, int id, const wxString& name)
    : voro_status_display_base(parent, id, name), time_color(0, 0, 0) {
    // Must exist before reset(), which shows or hides it.
    sky = new voro_sky_bar(this, wxID_ANY, "sky bar");
    border_sides = 15;
    bind_all_mouse_events(this, &voro_status_bar::mouse_event_handler);
    reset();
}

void voro_status_bar::reset() {
    ping = ping_ring();
    time_text.clear();
    time_color = voro_color(191, 191, 191);
    for (int& shown : icons)
        shown = 0;
    Hide();
    sky->Show(TvConfig::GetSkyBar() != 0);
}

void voro_status_bar::record_ping_time(int ms) { ping.record(ms); }

void voro_status_bar::update_icon_display(const char* payload) {
    parse_icons_payload(payload, icons);
    repaint();
}

int voro_status_bar::update_sky_display(const char* payload) {
    // Parsed into a local, so that an ignored message leaves the bar as it was.
    sky_state_payload p;
    parse_sky_state_payload(payload, p);
    if (!p.valid)
        return 0;
    time_text.clear();
    time_text.append(p.time_text.c_str());
    sky->update_time(p.outdoors, p.sky_visible, p.overcast, p.number, p.minute_of_day);
    time_color = voro_color(192, 192, 192);
    repaint();
    return 1;
}

// The layout places the bar on every login and look change: only a new
// size or new text measures draw it again (showing or moving it brings a
// paint event of its own).
void voro_status_bar::resize(int size_changed) {
    wxSize size = GetClientSize();
    const int W = std::max(size.GetWidth(), 1), H = std::max(size.GetHeight(), 1);
    // Taken before the fields are assigned below; the comparison at the end needs the old layout.
    const int before[] = {right_edge, lock_x, text_y, ping_right, ping_x, time_right, time_left};
    right_edge = W;
    lock_x = W - LOCK_SIZE;
    int pw, ph, tw, th;
    // Sample texts reserve the columns, so the positions do not move as the ping or the time
    // changes.
    measure("00000 ms", &pw, &ph);
    text_y = (H - ph) / 2;
    ping_right = lock_x - 10;
    ping_x = ping_right - pw;
    measure("00:00 pm", &tw, &th);
    time_right = ping_x - 10;
    time_left = time_right - tw;
    // The sky gets what is left between SKY_X and the time, less a gap of 10. With time_left at
    // 120, d is 10, so everything right of the sky moves by 11: time_left becomes 131 and the sky
    // is 21 wide.
    int d = time_left - (SKY_X + 10);
    if (d < SKY_MIN_WIDTH) {
        // The sky keeps its least width; the rest may leave the window.
        const int shift = SKY_MIN_WIDTH - d;
        for (int* x : {&time_left, &time_right, &ping_x, &ping_right, &lock_x, &right_edge})
            *x += shift;
        d = SKY_MIN_WIDTH;
    }
    sky->SetSize(SKY_X, 1, d, H - 2);
    const int after[] = {right_edge, lock_x, text_y, ping_right, ping_x, time_right, time_left};
    if (size_changed || !std::equal(std::begin(before), std::end(before), std::begin(after)))
        repaint();
}

int voro_status_bar::scrolling_locked() const { return scroll_source && !scroll_source->following; }

void voro_status_bar::repaint_dc(voro_bitmap& bmp) {
    voro_font* font = global_button_large_font;
    bmp.Clear(voro_BLACK);
    // Before the first sample the average is 0, which is no measurement, so nothing is drawn.
    if (ping.count > 0) {
        char text[32];
        snprintf(text, sizeof(text), "%5d ms", ping.average);
        bmp.RenderTextTransparent(font, text, ping_x, text_y, voro_GREEN);
    }
    int tw = 0, th = 0;
    if (font)
        font->GetTextSize(time_text.c_str(), &tw, &th);
    // Right-aligned by the real width of the text, so a shorter time still ends at time_right.
    bmp.RenderTextTransparent(font, time_text.c_str(), time_text.length(), time_right - tw, text_y,
                              time_color);
    if (scrolling_locked() && lock_bitmap)
        bmp.DrawBitmapNukeAlpha(*lock_bitmap, lock_x, 0);
    for (int i = 0; i < ICON_COUNT; i++) {
        if (icons[i] && icon_bitmaps[i])
            bmp.DrawBitmapNukeAlpha(*icon_bitmaps[i], icon_x(i), ICON_TOP);
    }
    // Drawn last, so the border lies over the text and icons.
    if (border_sides)
        draw_bottom_mode_border(bmp, bmp.GetWidth(), bmp.GetHeight());
}

// Not from repaint_dc: asking the sky to repaint from inside the bar's own
// paint starts the next paint of both, every frame, for good. An expose of
// the bar exposes the sky by itself.
void voro_status_bar::repaint() {
    voro_status_display_base::repaint();
    sky->repaint();
}

// Only x counts, and both ends of a range belong to it. A hidden icon's place answers null at
// once.
const char* voro_status_bar::tooltip_at(int x) const {
    for (int i = 0; i < ICON_COUNT; i++) {
        if (x >= icon_x(i) && x <= icon_x(i) + ICON_SIZE)
            return icons[i] ? icon_tooltips[i] : nullptr;
    }
    if (x >= ping_x && x <= ping_right)
        return "This is the round trip server ping time.\nValues above 500 ms indicate network lag.";
    if (x >= time_left && x <= time_right)
        return "This is the in-game time of day.";
    if (scrolling_locked() && x >= lock_x && x <= right_edge)
        return "Scrolling is locked (click to unlock).";
    return nullptr;
}

int voro_status_bar::click_at(int x) {
    if (!scrolling_locked() || x < lock_x || x > right_edge)
        return 0;
    scroll_source->enable_scrolling();
    return 1;
}

void voro_status_bar::mouse_event_handler(wxMouseEvent& event) {
    // A button held while the mouse moves onto the padlock unlocks too. After an unlock the
    // tooltip is left alone for this event.
    if ((event.LeftDown() || event.LeftIsDown()) && click_at(event.GetX()))
        return;
    set_panel_tooltip(this, tooltip_at(event.GetX()));
}
