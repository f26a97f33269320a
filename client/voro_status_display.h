// The strip of health, mana, movement, experience and enemy bars above the
// command input, and the base it shares with the status bar.
#ifndef TOVIC_VORO_STATUS_DISPLAY_H
#define TOVIC_VORO_STATUS_DISPLAY_H

#include "voro_embedded_window.h"

// FIXME: the bar drawing, the bevel frame and the attention flash come with
// the status displays issue.
class voro_status_display_base : public voro_embedded_window {
public:
    using voro_embedded_window::voro_embedded_window;

    // Frame sides to draw, a bit set: 1 top, 2 right, 4 bottom, 8 left.
    void set_border_sides(int sides) { border_sides = sides; }
    int get_border_sides() const { return border_sides; }

protected:
    int border_sides = 0;
};

// FIXME: the payloads, text modes, bars and tooltips come with the status
// displays issue; until then no strip is created; the layout keeps
// its room.
class voro_status_display : public voro_status_display_base {
public:
    using voro_status_display_base::voro_status_display_base;

    // The three preferences the layout copies in before placing the strip.
    void set_switches(int hpbars, int exp, int enemy) {
        show_hpbars = hpbars != 0;
        show_exp = exp != 0;
        show_enemy = enemy != 0;
    }

protected:
    int show_hpbars = 0;
    int show_exp = 0;
    int show_enemy = 0;
};

#endif
