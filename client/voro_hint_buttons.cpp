/*
 * Turns tagged definitions into a column of command buttons and stacks the defined ones downward
 * from the group's position. A tag is parsed into a hint_definition, applied to one button, and
 * the column is then laid out again. The methods that change definitions finish in resize_lower,
 * which reads each button's button_state to decide what is visible.
 */
#include "voro_hint_buttons.h"

#include <cstring>

// Resets out before any check, so a rejected tag leaves no stale values behind. The payload
// "Look\nlook north" gives the caption "Look" and the command "look north"; "Look" alone, or with
// nothing after its newline, leaves command null. A null payload still returns 1, with an empty
// caption.
int parse_hint_definition(const char* tag, const char* payload, hint_definition& out) {
    out.number = 0;
    out.caption.clear();
    out.command = nullptr;
    if (!tag || !tag[0])
        return 0;
    const char* after = nullptr;
    int n = tag_number(tag + 1, &after);
    if (n < 1 || n > voro_hint_buttons::BUTTON_COUNT || *after == 't')
        return 0;
    out.number = n;
    if (!payload)
        return 1;
    out.caption.copy_line(payload);
    const char* newline = strchr(payload, '\n');
    if (newline && newline[1])
        out.command = newline + 1;
    return 1;
}

voro_hint_buttons::voro_hint_buttons(wxWindow* parent_window) : voro_transparent_window(parent_window) {
    for (auto& b : buttons)
        b.reset(new voro_command_button(parent_window));
}

voro_hint_buttons::~voro_hint_buttons() {}

void voro_hint_buttons::show_handler(int on) {
    if (on) {
        resize();
        return;
    }
    for (auto& b : buttons)
        b->Show(false);
}

void voro_hint_buttons::resize() { resize_lower(); }

void voro_hint_buttons::change_theme() {
    for (auto& b : buttons)
        b->redraw_bitmaps();
}

// With ypos 0 and buttons 1, 2 and 4 defined, the tops are 16, 49 and 98: the undefined button 3
// takes no room itself but starts a new run.
void voro_hint_buttons::resize_lower() {
    if (!shown)
        return;
    int y = ypos;
    bool previous_shown = false;
    for (auto& b : buttons) {
        bool defined = b->button_state != BUTTON_DISABLED;
        b->Show(defined);
        if (defined) {
            if (!previous_shown)
                y += BLOCK_GAP;
            b->SetSize(xpos, y, BUTTON_WIDTH, BUTTON_HEIGHT);
            b->repaint();
            y += BUTTON_STEP;
        }
        previous_shown = defined;
    }
}

void voro_hint_buttons::start_newbie_demo_mode_flashing() {
    for (auto& b : buttons)
        b->start_newbie_demo_mode_flashing();
}

void voro_hint_buttons::clear() {
    for (auto& b : buttons)
        b->clear();
    resize_lower();
}

void voro_hint_buttons::disable_cmd_buttons() {
    for (auto& b : buttons)
        b->setup(UNUSED_STRING, nullptr, 0);
    resize_lower();
}

void voro_hint_buttons::setup_button(const char* tag, const char* payload) {
    hint_definition d;
    if (!parse_hint_definition(tag, payload, d))
        return;
    voro_command_button& button = *buttons[d.number - 1];
    if (d.command) {
        button.setup(d.caption.c_str(), d.command, 1);
        button.highlight(1);
    } else {
        button.setup(UNUSED_STRING, nullptr, 0);
        button.highlight(0);
    }
    resize_lower();
}

// Buttons 2 to 11 keep whatever they held.
void voro_hint_buttons::enable_disconnected_buttons() {
    voro_command_button& first = *buttons[0];
    first.setup("Connect", "connect", 1);
    first.highlight(1);
    voro_command_button& last = *buttons[BUTTON_COUNT - 1];
    last.setup("Quit", "quit", 1);
    last.highlight(1);
    resize_lower();
}
