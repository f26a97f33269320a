// The bar of eight function-key buttons whose meaning the server defines.
#ifndef TOVIC_VORO_FKEY_MANAGER_H
#define TOVIC_VORO_FKEY_MANAGER_H

#include "voro_transparent_window.h"

// FIXME: the eight key buttons and their definitions come with the buttons
// issue; until then no bar is created; the layout keeps its room.
class voro_fkey_manager : public voro_transparent_window {
public:
    using voro_transparent_window::voro_transparent_window;

    // Eight square buttons of height - 5 with 3-pixel gaps.
    static int calc_min_xsize(int height) { return 8 * height - 10; }
};

#endif
