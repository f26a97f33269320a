// The column of twelve hint buttons whose captions and commands the server
// sends.
#ifndef TOVIC_VORO_HINT_BUTTONS_H
#define TOVIC_VORO_HINT_BUTTONS_H

#include <memory>

#include "util.h"
#include "voro_command_button.h"
#include "voro_transparent_window.h"

// A hint button definition taken from a "b" tag: the button (1 ..
// BUTTON_COUNT), its caption (the payload's first line) and, when the
// payload goes on after that line, its command; `command` points into the
// payload and is null for a button that becomes empty.
struct hint_definition {
    int number = 0;
    Buffer caption;
    const char* command = nullptr;
};

// 0 when the tag names no button of the column.
int parse_hint_definition(const char* tag, const char* payload, hint_definition& out);

// The group must go before its parent window: the buttons are that
// window's children.
class voro_hint_buttons : public voro_transparent_window {
public:
    static constexpr int BUTTON_COUNT = 12;
    static constexpr int BUTTON_WIDTH = 97;
    static constexpr int BUTTON_HEIGHT = 26;
    static constexpr int BUTTON_STEP = 33;  // from one button's top to the next
    static constexpr int BLOCK_GAP = 16;    // before each run of defined buttons

    explicit voro_hint_buttons(wxWindow* parent);
    ~voro_hint_buttons() override;

    std::unique_ptr<voro_command_button> buttons[BUTTON_COUNT];  // buttons 1 .. 12

    void show_handler(int on) override;
    void resize() override;
    void change_theme() override;

    static int get_min_xsize() { return BUTTON_WIDTH; }
    // Shows the defined buttons, in blocks; nothing while the group is hidden.
    void resize_lower();
    void start_newbie_demo_mode_flashing();
    void clear();
    void disable_cmd_buttons();
    void setup_button(const char* tag, const char* payload);
    // "Connect" first and "Quit" last: what a player can do while disconnected.
    void enable_disconnected_buttons();
};

#endif
