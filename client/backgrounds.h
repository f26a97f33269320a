// The main window's background: the patterns painted once into an
// oversized canvas, the logo with the web-site link over it, and the click
// on the logo. The painters and handlers are members of voro_mw (main.h);
// these are the pieces that need no window.
#ifndef TOVIC_BACKGROUNDS_H
#define TOVIC_BACKGROUNDS_H

#include "random.h"
#include "util.h"

// Reseeded for every row of a pattern; nothing else draws from it.
extern NRandom background_prng;

// Background style codes of the preferences; any other code is the second maze.
const int BACKGROUND_STYLE_BLACK = 0;
const int BACKGROUND_STYLE_SOLID = 1;
const int BACKGROUND_STYLE_MAZE1 = 2;
const int BACKGROUND_STYLE_MAZE2 = 3;
const int BACKGROUND_STYLE_CIRCLES = 4;

// One side of a new background canvas: the larger of the window's side and
// the old canvas's (-1 for none), rounded up past the next multiple of 256,
// so the canvas is always larger than the window and never shrinks.
int background_canvas_extent(int window_extent, int old_extent);

// Where the logo and the link text go, and the clickable area, for a
// layout preference and the client size.
struct logo_placement {
    int logo_x, logo_y;
    int text_x, text_y;
    int area_x, area_y, area_width, area_height;
};
logo_placement place_logo(int layout, int client_width, int client_height, int logo_width,
                          int logo_height, int text_width, int text_height);

// The page the logo opens: the web site with the query "?tv".
void logo_page_url(Buffer& url);

#endif
