// The bar of eight function-key buttons whose meaning the server defines.
#ifndef TOVIC_VORO_FKEY_MANAGER_H
#define TOVIC_VORO_FKEY_MANAGER_H

#include <memory>

#include "util.h"
#include "voro_fkey_button.h"
#include "voro_transparent_window.h"

// A function-key definition taken from a "bf" tag: the key (1 .. KEY_COUNT)
// and its text, the payload's first non-empty line (empty: clear the key).
struct fkey_definition {
    int number = 0;
    Buffer text;
};

// 0 when the tag names no key of the bar.
int parse_fkey_definition(const char* tag, const char* payload, fkey_definition& out);

// The group must go before its parent window: the buttons are that
// window's children.
class voro_fkey_manager : public voro_transparent_window {
public:
    static constexpr int KEY_COUNT = 8;

    explicit voro_fkey_manager(wxWindow* parent);
    ~voro_fkey_manager() override;

    std::unique_ptr<voro_fkey_button> buttons[KEY_COUNT];  // keys 1 .. 8

    void show_handler(int on) override;
    void resize() override;
    void change_theme() override;
    void change_button_font();

    // Eight square buttons of height - 5 with 3-pixel gaps.
    static int calc_min_xsize(int height) { return 8 * height - 10; }
    void clear_buttons();
    void setup_button(const char* tag, const char* payload);
    void enable_buttons(bool on);
};

#endif
