// The one-line bar below the command input: status icons, the sky, the time
// of day, the ping time and the scroll-lock padlock.
#ifndef TOVIC_VORO_STATUS_BAR_H
#define TOVIC_VORO_STATUS_BAR_H

#include "images.h"
#include "util.h"
#include "voro_color.h"
#include "voro_status_display.h"

class voro_sky_bar;
class voro_ansi_display;

// A "skystate" payload: three flag characters, two numbers and the time of
// day as text.
struct sky_state_payload {
    int valid = 0;  // 0: a number was missing; the message changes nothing
    int outdoors = 0, sky_visible = 0, overcast = 0;
    int number = 0;
    int minute_of_day = 0;
    Buffer time_text;
};
void parse_sky_state_payload(const char* payload, sky_state_payload& out);

// "icons": icon i is shown when character i is '1'.
void parse_icons_payload(const char* payload, int shown[ICON_COUNT]);

// The last four ping times and their mean.
struct ping_ring {
    static constexpr int SAMPLES = 4;
    int average = 0;
    int count = 0;
    int next = 0;
    int samples[SAMPLES] = {0, 0, 0, 0};

    void record(int ms);
};

class voro_status_bar : public voro_status_display_base {
public:
    static const char* const icon_tooltips[ICON_COUNT];

    voro_status_bar(wxWindow* parent, int id, const wxString& name);

    // The display whose scroll lock the padlock shows and a click undoes
    // (not owned); without one the padlock never shows.
    void set_scroll_source(voro_ansi_display* display) { scroll_source = display; }
    voro_sky_bar* sky_bar() const { return sky; }

    virtual void reset();
    int get_ping_average() const { return ping.average; }
    int get_ping_count() const { return ping.count; }
    const char* get_time_text() const { return time_text.c_str(); }
    int icon_shown(int i) const { return i >= 0 && i < ICON_COUNT ? icons[i] : 0; }
    void record_ping_time(int ms);
    void update_icon_display(const char* payload);
    // Returns 0 when the message was ignored.
    int update_sky_display(const char* payload);

    void resize(int size_changed) override;
    // The sky is drawn again with the bar.
    void repaint() override;
    void repaint_dc(voro_bitmap& bmp) override;
    void mouse_event_handler(wxMouseEvent& event);
    // The tooltip at x; null: none.
    const char* tooltip_at(int x) const;
    // A left click at x; returns 1 when it unlocked the scrolling.
    int click_at(int x);

protected:
    int scrolling_locked() const;

    ping_ring ping;
    int text_y = 0;
    int ping_x = 0, ping_right = 0;
    int time_left = 0, time_right = 0;
    int lock_x = 0;
    int right_edge = 0;
    Buffer time_text;
    voro_color time_color;
    voro_sky_bar* sky;  // a child window, destroyed with the bar
    int icons[ICON_COUNT];
    voro_ansi_display* scroll_source = nullptr;
};

#endif
