/*
 * Turns a key's definition into two short lines and paints them, with the key's label, into five
 * pictures for the image button underneath. setup() stores the text, the command and the active
 * flag, then splits the text and redraws; resize() repeats those last two steps. The split must
 * come before the drawing, because redraw_bitmaps() reads line1 and line2 and never looks at the
 * full text. A click runs the stored command, not the text on the button.
 */
#include "voro_fkey_button.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "voro_font.h"
#include "voro_theme.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// The first n characters of text (fewer if it ends), tabs and newlines
// shown as spaces.
void take_shown(Buffer& line, const char* text, int n) {
    // Stops at the terminator, so n may be larger than the text is long.
    line.clear();
    for (int i = 0; i < n && text[i]; i++)
        line.append(is_blank(text[i]) ? ' ' : text[i]);
}

int first_word_length(const char* text) {
    int n = 0;
    while (text[n] && !is_blank(text[n]))
        n++;
    return n;
}

}  // namespace

voro_fkey_button::voro_fkey_button(wxWindow* parent, int number)
    : voro_image_button(parent, number), key_number(number) {
    text[0] = 0;
    key_command[0] = 0;
    Bind(wxEVT_BUTTON, &voro_fkey_button::clicked_handler, this);
    // Goes through setup() with no text, so that the command, the label and a first set of
    // pictures exist before the button is used.
    clear();
}

void voro_fkey_button::setup(const char* definition, int, int is_active) {
    safe_strcpy(text, definition ? definition : "", sizeof(text));
    // The command has two digits and the label has none: key 3 runs "f03" and shows "F3".
    snprintf(key_command, sizeof(key_command), "f%02d", key_number);
    char label[16];
    snprintf(label, sizeof(label), "F%d", key_number);
    key_label.clear();
    key_label.append(label);
    active = is_active;
    construct_formatted_display_string(text);
    redraw_bitmaps();
}

void voro_fkey_button::clear() { setup(nullptr, 0, 0); }

// Every login enables the keys again: an unchanged key keeps its pictures.
void voro_fkey_button::set_enable(int is_active) {
    if (active == is_active)
        return;
    // Only colours and the presence of the text depend on the flag, so the two lines need no new
    // split.
    active = is_active;
    redraw_bitmaps();
}

void voro_fkey_button::resize(int) {
    construct_formatted_display_string(text);
    redraw_bitmaps();
}

void voro_fkey_button::construct_formatted_display_string(const char* definition) {
    line1.clear();
    line2.clear();
    if (!definition || !definition[0])
        return;
    voro_font* font = global_button_large_font;
    int width = button_width(), height = button_height();
    int length = static_cast<int>(strnlen(definition, TEXT_MAX + 1));
    int n = get_max_char_count(font, definition, width, height);
    int first_word = first_word_length(definition);
    const char* rest = nullptr;
    // With room for 5 characters, "fireball now" becomes "fireb" and "now"; the rest of the cut
    // word is not shown.
    if (n < first_word) {
        // A first word wider than the button is cut; line 2 goes on with
        // the second word.
        rest = definition + first_word;
    } else if (n < length) {
        // Break before the word that did not fit.
        if (!is_blank(definition[n])) {
            // The first word fits here, so a break inside a later word has a blank before it to
            // stop at.
            while (n > 0 && !is_blank(definition[n - 1]))
                n--;
        }
        rest = definition + n;
        while (n > 0 && is_blank(definition[n - 1]))
            n--;
    }
    take_shown(line1, definition, n);
    if (!rest)
        return;
    while (is_blank(*rest))
        rest++;
    int m = get_max_char_count(font, rest, width, height);
    int shown = std::min(m, LINE2_MAX);
    take_shown(line2, rest, shown);
    // Only a line that was cut ends early at a space among its last three
    // characters, rather than on a fragment of a word; a rest that fits
    // keeps its last word.
    if (static_cast<int>(strlen(rest)) <= shown)
        return;
    int end = shown;
    // The scan goes on to the lowest match: with 10 characters shown and spaces at 9 and 7, the
    // line ends at 7. The bound p >= 1 keeps at least the first character.
    for (int p = shown - 1; p >= shown - 3 && p >= 1; p--) {
        if (line2.buf[p] == ' ')
            end = p;
    }
    // The terminator and the length have to change together, since the line is shortened behind
    // the buffer's back.
    line2.buf[end] = 0;
    line2.len = end;
}

int voro_fkey_button::draw_button_fkey_string(voro_bitmap& picture) {
    voro_font* font = global_button_small_font;
    if (!font)
        return 1;
    int width = 0, height = 0;
    font->GetTextSize(key_label.c_str(), &width, &height);
    picture.RenderTextTransparent(font, key_label.c_str(), 2, 2, voro_WHITE);
    // The label is drawn from y 2, so the first text line begins on the label's last row: a label
    // 9 high covers 2 to 10 and the text starts at 10.
    return height + 1;
}

void voro_fkey_button::draw_button_text(voro_bitmap& picture, int y, const voro_color& colour) {
    voro_font* font = global_button_large_font;
    if (!font)
        return;
    int width = 0, height = 0;
    font->GetTextSize(line1.c_str(), &width, &height);
    picture.RenderTextTransparent(font, line1.c_str(), 2, y, colour);
    picture.RenderTextTransparent(font, line2.c_str(), 2, y + height - 1, colour);
}

namespace {

// How one picture is painted. The colours are pointers into the active theme, used only while
// redraw_bitmaps() runs.
struct key_look {
    const voro_color* face;
    int shade;
    const voro_color* frame;  // null: no frame
    const voro_color* text;   // null: no text lines
};

}  // namespace

void voro_fkey_button::redraw_bitmaps() {
    // An inactive key has no text colour in any of the five looks and so shows its label alone,
    // though it still gets a frame under the mouse.
    const voro_button_theme& t = active_button_theme();
    // image_default, image_default_hover, image_clicked, image_clicked_hover,
    // image_disabled.
    const key_look looks[5] = {
        active ? key_look{&t.lit_face, SHADE_RAISED, nullptr, &t.lit_text}
               : key_look{&t.disabled_face, SHADE_RAISED, nullptr, nullptr},
        active ? key_look{&t.lit_hover_face, SHADE_RAISED, &t.lit_hover_frame, &t.lit_hover_text}
               : key_look{&t.plain_face, SHADE_RAISED, &t.plain_hover_frame, nullptr},
        key_look{&t.pressed_face, SHADE_SUNKEN, &t.pressed_frame, active ? &t.pressed_text : nullptr},
        key_look{&t.pressed_face, SHADE_SUNKEN, &t.pressed_frame, active ? &t.pressed_text : nullptr},
        key_look{&t.disabled_face, SHADE_RAISED, nullptr, active ? &t.disabled_text : nullptr},
    };
    int width = button_width(), height = button_height();
    voro_bitmap scratch(width, height);
    voro_bitmap pictures[5];
    for (int i = 0; i < 5; i++) {
        draw_button_background(scratch, *looks[i].face, looks[i].frame ? *looks[i].frame : voro_BLACK,
                               looks[i].shade);
        if (looks[i].frame)
            draw_thin_border(scratch, *looks[i].frame, width, height);
        int y = draw_button_fkey_string(scratch);
        if (looks[i].text)
            draw_button_text(scratch, y, *looks[i].text);
        pictures[i] = scratch;
    }
    store_pictures(pictures[0], pictures[1], pictures[2], pictures[3], pictures[4]);
}

void voro_fkey_button::clicked_handler(wxCommandEvent&) {
    if (button_actions().connected())
        button_actions().run_command(key_command, 0);
    // The focus goes back even when there is no connection and nothing was run.
    button_actions().return_focus(this);
}
