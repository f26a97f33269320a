#include "backgrounds.h"

#include <wx/dcclient.h>

#include <algorithm>
#include <cstdint>

#include "images.h"
#include "main.h"
#include "tvconfig.h"
#include "voro_ansi_display.h"
#include "voro_bitmap.h"
#include "voro_main_window.h"
#include "voro_theme.h"

NRandom background_prng;

namespace {

// The patterns repeat on these grids.
const int MAZE_STEP = 5;
const int CIRCLE_STEP = 16;
const int CIRCLE_PASSES = 4;

// The logo and the link text overlap by this much in the left-bottom layout.
const int LOGO_TEXT_OVERLAP = 5;
// In the layouts with the logo at the bottom, the logo sits this much lower.
const int LOGO_BOTTOM_DROP = 10;

const char* const LOGO_PAGE_MESSAGE = "\nOpening the main Morvane web page in your browser...";

// Made on the first paint and kept for the whole run.
wxFont* background_small_font = nullptr;
wxBitmap* logo_picture = nullptr;

typedef void (*background_painter)(voro_bitmap*, int, int);

background_painter painter_for_style(int style) {
    switch (style) {
    case BACKGROUND_STYLE_BLACK:
        return voro_mw::paint_black_background;
    case BACKGROUND_STYLE_SOLID:
        return voro_mw::paint_solid_background;
    case BACKGROUND_STYLE_MAZE1:
        return voro_mw::paint_maze1_background;
    case BACKGROUND_STYLE_CIRCLES:
        return voro_mw::paint_circles_background;
    default:
        return voro_mw::paint_maze2_background;
    }
}

// From every point of a 5-pixel grid one line of length 5 leads right, down,
// left or up, as the row's generator says; the row is seeded with its y, so
// a bigger canvas repeats the smaller one's picture. Lines whose generator
// value has bits 2..4 clear are drawn in `bright`.
void paint_maze(voro_bitmap* canvas, int width, int height, const voro_color& medium,
                const voro_color& bright) {
    canvas->Clear(voro_BLACK);
    for (int y = 0; y < height; y += MAZE_STEP) {
        background_prng.seed(y);
        for (int x = 0; x < width; x += MAZE_STEP) {
            int r = background_prng.rnd();
            const voro_color& c = (r & 0x1C) == 0 ? bright : medium;
            switch (r & 3) {
            case 0:
                canvas->DrawLine(x, y, x + MAZE_STEP, y, c);
                break;
            case 1:
                canvas->DrawLine(x, y, x, y + MAZE_STEP, c);
                break;
            case 2:
                canvas->DrawLine(x, y, x - MAZE_STEP, y, c);
                break;
            default:
                canvas->DrawLine(x, y, x, y - MAZE_STEP, c);
                break;
            }
        }
    }
}

const wxBitmap* logo_bitmap_for_dc() {
    if (!logo_picture && morvane_logo_bitmap)
        logo_picture = new wxBitmap(morvane_logo_bitmap->to_image());
    return logo_picture && logo_picture->IsOk() ? logo_picture : nullptr;
}

}  // namespace

int background_canvas_extent(int window_extent, int old_extent) {
    int extent = std::max(window_extent, old_extent);
    if (extent < 0)
        extent = 0;
    return (extent & ~0xFF) + 256;
}

logo_placement place_logo(int layout, int client_width, int client_height, int logo_width,
                          int logo_height, int text_width, int text_height) {
    const int W = client_width, H = client_height;
    const int lw = logo_width, lh = logo_height, tw = text_width, th = text_height;
    logo_placement p;
    p.area_width = std::max(lw, tw);
    p.area_height = th + lh - LOGO_TEXT_OVERLAP;
    const int half = p.area_width / 2;
    if (layout == 2) {
        p.logo_x = half - lw / 2;
        p.logo_y = 0;
        p.text_x = half - tw / 2;
        p.text_y = lh - LOGO_TEXT_OVERLAP;
        p.area_x = 0;
        p.area_y = 0;
    } else {
        const int centre = layout == 1 ? half : W - half;
        p.logo_x = centre - lw / 2;
        p.logo_y = H - th - lh + LOGO_BOTTOM_DROP;
        p.text_x = centre - tw / 2;
        p.text_y = H - th;
        p.area_x = layout == 1 ? 0 : W - p.area_width;
        p.area_y = H - p.area_height;
    }
    return p;
}

void logo_page_url(Buffer& url) {
    url.clear();
    url.append("http://");
    url.append(web_host);
    url.append("/?tv");
}

// ---------------------------------------------------------------------------
// The painters

void voro_mw::paint_black_background(voro_bitmap* canvas, int, int) {
    if (canvas)
        canvas->Clear(voro_BLACK);
}

void voro_mw::paint_solid_background(voro_bitmap* canvas, int, int) {
    if (canvas && current_background_theme)
        canvas->Clear(current_background_theme->dark);
}

void voro_mw::paint_maze1_background(voro_bitmap* canvas, int width, int height) {
    if (canvas && current_background_theme) {
        const voro_color& medium = current_background_theme->medium;
        paint_maze(canvas, width, height, medium, medium);
    }
}

void voro_mw::paint_maze2_background(voro_bitmap* canvas, int width, int height) {
    if (canvas && current_background_theme)
        paint_maze(canvas, width, height, current_background_theme->medium,
                   current_background_theme->bright);
}

// Rings scattered over a 16-pixel grid in four passes, dark ones first and
// the bright ones on top; each pass seeds its rows from its own sequence.
void voro_mw::paint_circles_background(voro_bitmap* canvas, int width, int height) {
    if (!canvas || !current_background_theme)
        return;
    const voro_background_theme& theme = *current_background_theme;
    const voro_color pass_colours[CIRCLE_PASSES] = {theme.dark, theme.dark, theme.medium, theme.bright};
    canvas->Clear(voro_BLACK);
    for (int p = 0; p < CIRCLE_PASSES; p++) {
        // Unsigned: on a tall canvas the seed wraps round instead of overflowing.
        uint32_t seed = 169135679u + 137u * uint32_t(p);
        const uint32_t row_step = 19753072u + 16u * uint32_t(p);
        for (int y0 = 0; y0 < height; y0 += CIRCLE_STEP) {
            background_prng.seed(static_cast<int>(seed));
            for (int x0 = -CIRCLE_STEP; x0 < width; x0 += CIRCLE_STEP) {
                int a = background_prng.rnd();
                int b = background_prng.rnd();
                int c = background_prng.rnd();
                int cx = x0 + (a & 15), cy = y0 + (b & 15), r = (c & 15) >> 2;
                canvas->DrawFilledCircle(cx, cy, r + 2, pass_colours[p]);
                canvas->DrawFilledCircle(cx, cy, r + 1, voro_BLACK);
            }
            seed += row_step;
        }
    }
}

// ---------------------------------------------------------------------------
// The cached background

void voro_mw::redraw_background(int force) {
    static int prev_bgstyle = -1;
    static int prev_bgcolor = -1;
    const int style = TvConfig::GetBackgroundStyle();
    const int colour = TvConfig::GetBackgroundColor();
    wxSize client = GetClientSize();
    const int W = client.GetWidth(), H = client.GetHeight();

    // Within the canvas and with the same look, the pattern is kept.
    if (!force && background_canvas && style == prev_bgstyle && colour == prev_bgcolor &&
        background_width >= W && background_height >= H)
        return;

    // A canvas that still covers the window keeps its size: a new look is
    // painted into the same size, so changing themes never grows it.
    int w = background_width, h = background_height;
    if (!background_canvas || w < W || h < H) {
        w = background_canvas_extent(W, background_width);
        h = background_canvas_extent(H, background_height);
    }
    background_canvas.reset();
    background_canvas.reset(new voro_bitmap(w, h));
    // The canvas reports the size it really got (a single pixel when the
    // memory was refused).
    background_width = background_canvas->GetWidth();
    background_height = background_canvas->GetHeight();
    painter_for_style(style)(background_canvas.get(), background_width, background_height);
    prev_bgstyle = style;
    prev_bgcolor = colour;
}

// ---------------------------------------------------------------------------
// Painting the window and clicking the logo

void voro_mw::repaint_handler(wxPaintEvent&) {
    wxPaintDC dc(this);
    if (!background_canvas) {
        // The toolkit never erases this window; keep the first frame clean.
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        return;
    }
    background_canvas->blit(dc, 0, 0);

    if (!background_small_font)
        background_small_font = new wxFont(9, wxFONTFAMILY_TELETYPE, wxFONTSTYLE_NORMAL,
                                           wxFONTWEIGHT_NORMAL, true, "");
    dc.SetFont(*background_small_font);
    dc.SetTextForeground(*wxWHITE);
    dc.SetTextBackground(*wxBLACK);
    const wxString link = wxString::FromUTF8(web_host);
    wxCoord tw = 0, th = 0;
    dc.GetTextExtent(link, &tw, &th);
    const wxBitmap* logo = logo_bitmap_for_dc();
    const int lw = logo ? logo->GetWidth() : 0;
    const int lh = logo ? logo->GetHeight() : 0;

    wxSize client = GetClientSize();
    logo_placement p = place_logo(TvConfig::GetLayout(), client.GetWidth(), client.GetHeight(), lw,
                                  lh, tw, th);
    logo_x = p.area_x;
    logo_y = p.area_y;
    logo_width = p.area_width;
    logo_height = p.area_height;
    if (logo)
        dc.DrawBitmap(*logo, p.logo_x, p.logo_y, true);
    dc.DrawText(link, p.text_x, p.text_y);
}

void voro_mw::mouse_event_handler(wxMouseEvent& event) {
    event.Skip();
    // Only the press opens the page: every motion with the button held
    // would otherwise start the browser again.
    if (!event.LeftDown())
        return;
    const int x = event.GetX(), y = event.GetY();
    if (x <= logo_x || x >= logo_x + logo_width || y <= logo_y || y >= logo_y + logo_height)
        return;
    Buffer url;
    logo_page_url(url);
    if (!http_fork(url.c_str()))
        return;
    display_set_default_colors();
    main_display->write(LOGO_PAGE_MESSAGE);
    main_display->write("\n");
    main_display->refresh();
}
