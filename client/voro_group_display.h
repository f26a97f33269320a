// The panel listing the player's group, one row of small bars per member.
#ifndef TOVIC_VORO_GROUP_DISPLAY_H
#define TOVIC_VORO_GROUP_DISPLAY_H

#include "util.h"
#include "voro_embedded_window.h"

// One group member.
struct hpbar_display_data {
    int hp = 0, max_hp = 0;
    int mana = 0, max_mana = 0;
    int move = 0, max_move = 0;
    int kind = 0;  // 0 plain, 1 name began with '.', 2 name began with '-'
    Buffer name;
    hpbar_display_data* next = nullptr;
};

// FIXME: the "group" payload, the drawing and the tooltips come with the
// status displays issue; until then no panel is created; the layout
// keeps its room.
class voro_group_display : public voro_embedded_window {
public:
    using voro_embedded_window::voro_embedded_window;

    // 1 in the left column (bars fill from the left), 2 inside the output.
    void set_dock_mode(int mode) { dock_mode = mode; }
    int get_dock_mode() const { return dock_mode; }
    int has_members() const { return members != nullptr; }

    // The height the members need: one row each, full rows for plain
    // members, short ones for the others (with a 6-pixel separator).
    int get_ysize() const {
        if (!members)
            return 1;
        long long full = 0, other = 0;
        for (const hpbar_display_data* m = members; m; m = m->next)
            (m->kind == 0 ? full : other)++;
        long long h = full + other + full * full_row_height + other * short_row_height + 1 +
                      (other > 0 ? 6 : 0);
        return h > 1000000 ? 1000000 : static_cast<int>(h);
    }

protected:
    int dock_mode = 0;
    hpbar_display_data* members = nullptr;
    int full_row_height = 24;
    int short_row_height = 13;
};

#endif
