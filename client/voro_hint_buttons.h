// The column of twelve hint buttons whose captions and commands the server
// sends.
#ifndef TOVIC_VORO_HINT_BUTTONS_H
#define TOVIC_VORO_HINT_BUTTONS_H

#include "voro_transparent_window.h"

// FIXME: the twelve command buttons, their definitions and the attention
// flash come with the buttons issue; until then no column is created; the
// layout keeps its room.
class voro_hint_buttons : public voro_transparent_window {
public:
    using voro_transparent_window::voro_transparent_window;

    static int get_min_xsize() { return 97; }
};

#endif
