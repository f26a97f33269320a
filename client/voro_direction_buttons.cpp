/*
 * Drives eleven command buttons from one table, where index i in ROWS and in buttons means the
 * same direction. Enabling and highlighting are separate: the overload without arguments makes the
 * buttons clickable, the one taking exits only changes which are lit.
 */
#include "voro_direction_buttons.h"

// Exit bits run clockwise from north, 0x01, to northwest, 0x80, then up and down. Columns and rows
// step by 33, a 31-pixel button plus a 2-pixel gap.
const direction_button_row voro_direction_buttons::ROWS[BUTTON_COUNT] = {
    {"NW", "nwest", 0x80, 0, 33, 31, 31},
    {"N", "north", 0x01, 33, 33, 31, 31},
    {"NE", "neast", 0x02, 66, 33, 31, 31},
    {"W", "west", 0x40, 0, 66, 31, 31},
    {"Out", "out", 0, 33, 66, 31, 31},
    {"E", "east", 0x04, 66, 66, 31, 31},
    {"SW", "swest", 0x20, 0, 99, 31, 31},
    {"S", "south", 0x10, 33, 99, 31, 31},
    {"SE", "seast", 0x08, 66, 99, 31, 31},
    {"Up", "up", 0x100, 0, 0, 48, 31},
    {"Down", "down", 0x200, 49, 0, 48, 31},
};

voro_direction_buttons::voro_direction_buttons(wxWindow* parent_window)
    : voro_transparent_window(parent_window) {
    for (auto& b : buttons)
        b.reset(new voro_command_button(parent_window));
}

voro_direction_buttons::~voro_direction_buttons() {}

void voro_direction_buttons::show_handler(int on) {
    // Placed before being shown, so the buttons appear at the group's current position.
    if (on)
        resize();
    for (auto& b : buttons)
        b->Show(on != 0);
}

void voro_direction_buttons::resize() {
    for (int i = 0; i < BUTTON_COUNT; i++) {
        const direction_button_row& r = ROWS[i];
        buttons[i]->SetSize(xpos + r.x, ypos + r.y, r.width, r.height);
    }
}

void voro_direction_buttons::change_theme() {
    for (auto& b : buttons)
        b->redraw_bitmaps();
}

void voro_direction_buttons::initial_setup() {
    for (int i = 0; i < BUTTON_COUNT; i++) {
        buttons[i]->setup(ROWS[i].caption, ROWS[i].command, 0);
        // Lit once here because enable(int) skips rows whose bit is 0.
        if (ROWS[i].exit_bit == 0)
            buttons[i]->highlight(1);
    }
    disable();
}

void voro_direction_buttons::enable() {
    for (auto& b : buttons)
        b->set_enabled(1);
}

void voro_direction_buttons::disable() {
    for (auto& b : buttons)
        b->set_enabled(0);
}

void voro_direction_buttons::enable(int exits) {
    for (int i = 0; i < BUTTON_COUNT; i++) {
        // With exits 0x05, N (0x01) and E (0x04) are lit and the other exits go dark.
        int lit = (exits & ROWS[i].exit_bit) != 0;
        // Every room sends its exits: redraw only the buttons that change.
        if (ROWS[i].exit_bit && buttons[i]->highlighted != lit)
            buttons[i]->highlight(lit);
    }
}
