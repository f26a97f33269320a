/*
 * Paints the status bar's sky from the values last given to update_time(). The constructor fixes
 * the stars' places and colours once; update_time() stores the state, sets the tooltip and asks
 * for a repaint. repaint_dc() turns the minute into a sky colour, a star brightness and a scroll
 * offset, then paints sky, glow, stars, sun and moon, and edges in that order, each over the last.
 */
#include "voro_sky_bar.h"

#include <algorithm>

#include "random.h"
#include "voro_status_display.h"

namespace {

const char DEFAULT_TOOLTIP[] = "The current view of the sky is displayed here.";

// Takes two values despite its name. It keeps glow and stars from being darker than the sky behind
// them.
int max3(int a, int b) { return a > b ? a : b; }

}  // namespace

voro_sky_bar::voro_sky_bar(wxWindow* parent, int id, const wxString& name)
    : voro_embedded_window(parent, id, name, wxDefaultPosition, wxSize(20, 20), wxBORDER_NONE) {
    make_stars();
    reset();
}

// Made once, from the process-wide generator: three stars in four bluish,
// the rest reddish.
void voro_sky_bar::make_stars() {
    for (int i = 0; i < STARS; i++) {
        star_x[i] = frand();
        star_y[i] = frand();
        const int b = 192 + xrand(64);
        const int k = xrand();
        if (k & 3) {
            star_blue[i] = b;
            // Green stays near blue and red near green. With b = 200 and draws of 100 and 75,
            // green is 700 >> 2 = 175 and red 600 >> 2 = 150.
            star_green[i] = (xrand(b) + 3 * b) >> 2;
            star_red[i] = (3 * star_green[i] + xrand(star_green[i])) >> 2;
        } else {
            star_red[i] = b;
            star_green[i] = (3 * xrand(b) + b) >> 2;
            star_blue[i] = (star_green[i] + 3 * xrand(star_green[i])) >> 2;
        }
    }
}

// Only the tooltip goes back; the stored sky values stay.
void voro_sky_bar::reset() { set_panel_tooltip(this, DEFAULT_TOOLTIP); }

const char* voro_sky_bar::sky_tooltip() const {
    if (!sky_visible)
        return "You can't see the sky from here.";
    if (overcast)
        return outdoors ? "It is cloudy and overcast." : "You can see the overcast sky from here.";
    return outdoors ? "The sky is clear." : "You can see the clear sky from here.";
}

// The fold works for negative minutes too: -30 becomes 1410, and 1500 becomes 60.
void voro_sky_bar::update_time(int is_outdoors, int visible, int is_overcast, int number, int minute) {
    outdoors = is_outdoors;
    sky_visible = visible;
    overcast = is_overcast;
    sky_number = number;
    // A minute from the wire outside the day is taken within the day, so
    // the sun and the stars stay near the panel whatever arrives.
    minute_of_day = ((minute % MINUTES_PER_DAY) + MINUTES_PER_DAY) % MINUTES_PER_DAY;
    set_panel_tooltip(this, sky_tooltip());
    repaint();
}

// Placed again with the status bar on every layout: the same size keeps
// its drawing.
void voro_sky_bar::resize(int size_changed) {
    if (size_changed)
        repaint();
}

void voro_sky_bar::draw_glow(voro_bitmap& bmp, const voro_color& sky) const {
    const int W = bmp.GetWidth(), H = bmp.GetHeight(), t = minute_of_day;
    int v;
    bool morning;
    if (t >= 330 && t < 480) {
        v = (t - 330) * 510 / 150;
        morning = true;
    } else if (t >= 1050 && t < 1230) {
        v = (1230 - t) * 510 / 180;
        morning = false;
    } else {
        return;
    }
    // v runs from 0 to 510 and is folded into a rise and fall. The morning peaks at t = 405 (75 *
    // 510 / 150 = 255), the evening at t = 1140.
    if (v > 255)
        v = 510 - v;
    const voro_color glow(max3(sky.red, v), max3(sky.green, v / 2), max3(sky.blue, v / 3));
    if (morning)
        bmp.DrawXGradientRectangle(0, 0, W / 8, H - 1, glow, sky);
    else
        bmp.DrawXGradientRectangle(W - W / 8, 0, W - 1, H - 1, sky, glow);
}

void voro_sky_bar::draw_stars(voro_bitmap& bmp, const voro_color& sky, int s, int m, bool dim,
                              long long offset) const {
    const long long W = bmp.GetWidth(), H = bmp.GetHeight();
    const int q = dim ? s / 2 : s;
    for (int i = 0; i < STARS; i++) {
        // Stars lie on a strip of 2 * W, of which the first W shows. With W = 200 and star_x =
        // 0.25, t = 720 gives 100 + 200 = 300, hidden; t = 1260 gives 100 + 350 = 450, wrapped to
        // 50, visible.
        long long x = static_cast<long long>(2 * W * star_x[i]) + offset;
        if (x > 2 * W)
            x -= 2 * W;
        if (x >= W)
            continue;
        const voro_color c(max3(sky.red, q * star_red[i] / m), max3(sky.green, q * star_green[i] / m),
                           max3(sky.blue, q * star_blue[i] / m));
        bmp.DrawPixel(static_cast<int>(x), static_cast<int>(2 * H * star_y[i]), c);
    }
}

void voro_sky_bar::draw_sun_and_moon(voro_bitmap& bmp, bool dim, long long offset) const {
    const long long W = bmp.GetWidth();
    const int y = bmp.GetHeight() / 2, R = bmp.GetHeight() / 5;
    // The two start exactly W apart (2052 - 612 = 1440), so they take turns on the panel. With W =
    // 200 the sun at t = 774 is at 215 + 285 = 500, wrapped to 100, the middle.
    struct body {
        long long x;
        voro_color halo_dim, core_dim, halo, core;
    } bodies[] = {
        {offset + W * 2052 / MINUTES_PER_DAY, voro_color(208, 208, 208), voro_color(224, 224, 224),
         voro_color(255, 255, 0), voro_WHITE},
        {offset + W * 612 / MINUTES_PER_DAY, voro_color(128, 128, 128), voro_color(192, 192, 192),
         voro_color(192, 192, 192), voro_WHITE},
    };
    for (const body& b : bodies) {
        // One subtraction is enough, as both parts of the sum are below 2 * W.
        const long long x = b.x > 2 * W ? b.x - 2 * W : b.x;
        bmp.DrawFilledCircle(static_cast<int>(x), y, R + 1, dim ? b.halo_dim : b.halo);
        bmp.DrawFilledCircle(static_cast<int>(x), y, R, dim ? b.core_dim : b.core);
    }
}

void voro_sky_bar::repaint_dc(voro_bitmap& bmp) {
    const int W = bmp.GetWidth(), H = bmp.GetHeight(), t = minute_of_day;
    const voro_color edge = sky_visible ? voro_WHITE : voro_color(160, 160, 160);
    if (!sky_visible) {
        bmp.Clear(voro_BLACK);
    } else {
        const bool dim = overcast || !outdoors;
        const int m = dim ? 208 : 255;
        const long long offset = 2LL * W * t / MINUTES_PER_DAY;
        voro_color sky(0, 0, 0);
        int s = m;
        // Sky and stars cross-fade over 75 minutes, b and s adding up to m. At t = 397 with m =
        // 255, k is 37 and b 125, so the sky is (41, 83, 125) and s is 130.
        if ((t >= 360 && t <= 434) || (t >= 1125 && t <= 1199)) {
            const int k = t <= 434 ? t - 360 : 1200 - t;
            const int b = m * k / 75;
            sky = voro_color(b / 3, 2 * b / 3, b);
            s = m - b;
        } else if (t >= 435 && t <= 1124) {
            sky = voro_color(m / 3, 2 * m / 3, m);
            s = 0;
        }
        bmp.Clear(sky);
        draw_glow(bmp, sky);
        draw_stars(bmp, sky, s, m, dim, offset);
        draw_sun_and_moon(bmp, dim, offset);
    }
    // Drawn last so that no star, sun or moon covers the edges.
    bmp.DrawLine(0, 0, 0, H, edge);
    bmp.DrawLine(W - 1, 0, W - 1, H, edge);
}
