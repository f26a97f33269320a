// One function-key button: the key's label and the server's definition of
// it on two lines; a click sends the key's alias.
#ifndef TOVIC_VORO_FKEY_BUTTON_H
#define TOVIC_VORO_FKEY_BUTTON_H

#include "util.h"
#include "voro_image_button.h"

class voro_fkey_button : public voro_image_button {
public:
    static constexpr int TEXT_MAX = 400;
    // The second line shows at most this many characters.
    static constexpr int LINE2_MAX = 98;

    voro_fkey_button(wxWindow* parent, int number);

    char text[TEXT_MAX + 1];
    char key_command[16];  // "f01" .. "f08"
    int active = 0;
    int key_number;
    Buffer key_label;  // "F1" .. "F8"
    Buffer line1;
    Buffer line2;

    // Null text counts as empty; longer texts are cut at TEXT_MAX bytes.
    void setup(const char* definition, int unused, int is_active);
    void clear();
    void set_enable(int is_active);
    void resize(int size_changed) override;
    // Breaks text into line1 and line2 for the button's width.
    void construct_formatted_display_string(const char* definition);
    // Returns the y where the text lines start.
    int draw_button_fkey_string(voro_bitmap& picture);
    void draw_button_text(voro_bitmap& picture, int y, const voro_color& colour);
    void redraw_bitmaps();
    void clicked_handler(wxCommandEvent& event);
};

#endif
