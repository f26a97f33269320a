// A small picture of the sky in the status bar: stars, sun and moon on a
// sky twice the panel's width that scrolls with the game's time of day.
#ifndef TOVIC_VORO_SKY_BAR_H
#define TOVIC_VORO_SKY_BAR_H

#include "voro_embedded_window.h"

class voro_sky_bar : public voro_embedded_window {
public:
    static constexpr int STARS = 200;
    static constexpr int MINUTES_PER_DAY = 1440;

    voro_sky_bar(wxWindow* parent, int id, const wxString& name);

    // Stores the sky message's values, sets the tooltip and repaints.
    void update_time(int outdoors, int sky_visible, int overcast, int number, int minute_of_day);
    void reset();
    void resize(int size_changed) override;
    void repaint_dc(voro_bitmap& bmp) override;
    // The tooltip the sky's state calls for.
    const char* sky_tooltip() const;

protected:
    int outdoors = 0;
    int sky_visible = 0;
    int overcast = 0;
    int sky_number = 0;
    int minute_of_day = 0;
    float star_x[STARS];
    float star_y[STARS];
    int star_red[STARS];
    int star_green[STARS];
    int star_blue[STARS];

private:
    void make_stars();
    void draw_glow(voro_bitmap& bmp, const voro_color& sky) const;
    void draw_stars(voro_bitmap& bmp, const voro_color& sky, int brightness, int peak, bool dim,
                    long long offset) const;
    void draw_sun_and_moon(voro_bitmap& bmp, bool dim, long long offset) const;
};

#endif
