/*
 * Paints a captioned button's five pictures from the active theme and hands them over through
 * store_pictures. A new caption, highlight or size runs redraw_bitmaps, which paints every picture
 * anew on one scratch canvas. The constructor paints nothing, so a new button has no pictures from
 * here until one of these calls.
 */
#include "voro_button.h"

#include <algorithm>

#include "util.h"
#include "voro_font.h"
#include "voro_theme.h"

voro_button::voro_button(wxWindow* parent, int id) : voro_image_button(parent, id) { name[0] = 0; }

void voro_button::set_name(const char* caption) {
    safe_strcpy(name, caption ? caption : "", sizeof(name));
    redraw_bitmaps();
}

void voro_button::highlight(int on) {
    highlighted = on;
    redraw_bitmaps();
}

void voro_button::resize(int size_changed) {
    if (size_changed)
        redraw_bitmaps();
}

void voro_button::draw_button_text(voro_bitmap& picture, const char* text, const voro_color& colour) {
    voro_font* font = global_button_large_font;
    if (!font || !text)
        return;
    int width = button_width(), height = button_height();
    // n is the number of characters that fit. The copy gets n + 1 bytes because safe_strcpy counts
    // the NUL, so n must not exceed MAX_CAPTION_CHARS.
    int n = get_max_char_count(font, text, width, height);
    char caption[MAX_CAPTION_CHARS + 1];
    safe_strcpy(caption, text, n + 1);
    int tw = 0, th = 0;
    font->GetTextSize(caption, &tw, &th);
    // Width 100 and a text of 41 give 50 - 20 = 30; a text wider than the button starts at 0, so
    // its beginning stays visible.
    int x = std::max(width / 2 - tw / 2, 0);
    int y = std::max(height / 2 - th / 2, 0);
    picture.RenderTextTransparent(font, caption, x, y, colour);
}

namespace {

struct picture_look {
    const voro_color* face;
    int shade;
    const voro_color* frame;  // null: no frame
    const voro_color* text;
};

}  // namespace

void voro_button::redraw_bitmaps() {
    const voro_button_theme& t = active_button_theme();
    // image_default, image_default_hover, image_clicked, image_clicked_hover,
    // image_disabled.
    const picture_look looks[5] = {
        highlighted ? picture_look{&t.lit_face, SHADE_RAISED, nullptr, &t.lit_text}
                    : picture_look{&t.plain_face, SHADE_RAISED, nullptr, &t.plain_text},
        highlighted ? picture_look{&t.lit_hover_face, SHADE_RAISED, &t.lit_hover_frame, &t.lit_hover_text}
                    : picture_look{&t.plain_hover_face, SHADE_RAISED, &t.plain_hover_frame,
                                   &t.plain_hover_text},
        toggle ? picture_look{&t.latched_face, SHADE_SUNKEN, nullptr, &t.latched_text}
               : picture_look{&t.pressed_face, SHADE_SUNKEN, nullptr, &t.pressed_text},
        toggle ? picture_look{&t.latched_hover_face, SHADE_SUNKEN, &t.latched_hover_frame,
                              &t.latched_hover_text}
               : picture_look{&t.pressed_face, SHADE_SUNKEN, &t.pressed_frame, &t.pressed_text},
        picture_look{&t.disabled_face, SHADE_RAISED, nullptr, &t.disabled_text},
    };
    int width = button_width(), height = button_height();
    voro_bitmap scratch(width, height);
    voro_bitmap pictures[5];
    for (int i = 0; i < 5; i++) {
        // Without a frame the background still needs a border colour and gets black.
        draw_button_background(scratch, *looks[i].face, looks[i].frame ? *looks[i].frame : voro_BLACK,
                               looks[i].shade);
        if (looks[i].frame)
            draw_thin_border(scratch, *looks[i].frame, width, height);
        draw_button_text(scratch, name, *looks[i].text);
        // The assignment is a deep copy, so the next pass can paint over scratch without changing
        // the pictures already kept.
        pictures[i] = scratch;
    }
    store_pictures(pictures[0], pictures[1], pictures[2], pictures[3], pictures[4]);
}
