/*
 * Owns the eight key buttons and passes visibility, theme, font and enabling on to each of them. A
 * definition from the server goes through parse_fkey_definition(), which checks the key number,
 * and then to that one button. The number counts from 1, the array from 0.
 */
#include "voro_fkey_manager.h"

#include "util.h"

int parse_fkey_definition(const char* tag, const char* payload, fkey_definition& out) {
    out.number = 0;
    out.text.clear();
    // The number starts at the third character, so both characters before it must exist.
    if (!tag || !tag[0] || !tag[1])
        return 0;
    int n = tag_number(tag + 2);
    if (n < 1 || n > voro_fkey_manager::KEY_COUNT)
        return 0;
    out.number = n;
    if (payload) {
        while (*payload == '\n')
            payload++;
        out.text.copy_line(payload);
    }
    return 1;
}

voro_fkey_manager::voro_fkey_manager(wxWindow* parent_window) : voro_transparent_window(parent_window) {
    for (int i = 0; i < KEY_COUNT; i++)
        buttons[i].reset(new voro_fkey_button(parent_window, i + 1));
}

voro_fkey_manager::~voro_fkey_manager() {}

void voro_fkey_manager::show_handler(int on) {
    for (auto& b : buttons)
        b->Show(on != 0);
}

void voro_fkey_manager::resize() {
    // At a height of 40 the buttons are 35 wide and start 38 apart; the floor of 1 keeps a very
    // low bar from giving sizes below one pixel.
    int s = ysize < 6 ? 1 : ysize - 5;
    for (int i = 0; i < KEY_COUNT; i++)
        buttons[i]->SetSize(xpos + 3 + i * (s + 3), ypos + 3, s, s);
}

void voro_fkey_manager::change_theme() {
    for (auto& b : buttons)
        b->redraw_bitmaps();
}

// The captions break where the new font's widths say.
void voro_fkey_manager::change_button_font() {
    for (auto& b : buttons)
        b->ResetSize();
}

void voro_fkey_manager::clear_buttons() {
    for (auto& b : buttons)
        b->clear();
}

void voro_fkey_manager::setup_button(const char* tag, const char* payload) {
    fkey_definition d;
    if (!parse_fkey_definition(tag, payload, d))
        return;
    voro_fkey_button& key = *buttons[d.number - 1];
    if (d.text.empty())
        key.clear();
    else
        key.setup(d.text.c_str(), 1, 1);
}

void voro_fkey_manager::enable_buttons(bool on) {
    for (auto& b : buttons)
        b->set_enable(on ? 1 : 0);
}
