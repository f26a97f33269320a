// The keypad of eleven movement buttons beside the output, highlighted by
// the exits of the current room.
#ifndef TOVIC_VORO_DIRECTION_BUTTONS_H
#define TOVIC_VORO_DIRECTION_BUTTONS_H

#include "voro_transparent_window.h"

// FIXME: the eleven buttons, their exits, pictures and theme come with the
// buttons issue; until then no keypad is created; the layout keeps its room.
class voro_direction_buttons : public voro_transparent_window {
public:
    using voro_transparent_window::voro_transparent_window;

    // Up and Down above three rows of three: 97 x 130 pixels.
    static int get_min_xsize() { return 97; }
    static int get_min_ysize() { return 130; }
};

#endif
