// The keypad of eleven movement buttons beside the output, highlighted by
// the exits of the current room.
#ifndef TOVIC_VORO_DIRECTION_BUTTONS_H
#define TOVIC_VORO_DIRECTION_BUTTONS_H

#include <memory>

#include "voro_command_button.h"
#include "voro_transparent_window.h"

// One keypad button: caption, command, exit bit (0: always highlighted)
// and place relative to the keypad's corner.
struct direction_button_row {
    const char* caption;
    const char* command;
    int exit_bit;
    int x, y, width, height;
};

// The group must go before its parent window: the buttons are that
// window's children.
class voro_direction_buttons : public voro_transparent_window {
public:
    static constexpr int BUTTON_COUNT = 11;
    static const direction_button_row ROWS[BUTTON_COUNT];

    explicit voro_direction_buttons(wxWindow* parent);
    ~voro_direction_buttons() override;

    std::unique_ptr<voro_command_button> buttons[BUTTON_COUNT];  // in ROWS order

    void show_handler(int on) override;
    void resize() override;
    void change_theme() override;

    // Up and Down above three rows of three: 97 x 130 pixels.
    static int get_min_xsize() { return 97; }
    static int get_min_ysize() { return 130; }
    void initial_setup();
    void enable();
    void disable();
    // Highlights the buttons whose exit bit is set in exits.
    void enable(int exits);
};

#endif
