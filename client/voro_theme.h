// Colour themes. A button theme holds the colours of every self-drawn
// button in its states plus two panel frame colours; a background theme
// holds three shades of one hue for the window background. Both are chosen
// by colour codes in the preferences; painters read the current selection
// at paint time.
#ifndef TOVIC_VORO_THEME_H
#define TOVIC_VORO_THEME_H

#include "voro_color.h"

// A "frame" is the one-pixel frame of draw_thin_border, a "face" the
// button's fill, a "text" its caption colour.
struct voro_button_theme {
    voro_color automap_frame;
    voro_color panel_frame;
    voro_color lit_frame;
    voro_color lit_face;
    voro_color lit_text;
    voro_color lit_hover_frame;
    voro_color lit_hover_face;
    voro_color lit_hover_text;
    voro_color plain_frame;
    voro_color plain_face;
    voro_color plain_text;
    voro_color plain_hover_frame;
    voro_color plain_hover_face;
    voro_color plain_hover_text;
    voro_color pressed_frame;
    voro_color pressed_face;
    voro_color pressed_text;
    voro_color latched_frame;
    voro_color latched_face;
    voro_color latched_text;
    voro_color latched_hover_frame;
    voro_color latched_hover_face;
    voro_color latched_hover_text;
    voro_color disabled_frame;
    voro_color disabled_face;
    voro_color disabled_text;

    static const int ROLE_COUNT = 26;
    // The colours in declaration order, 0 .. ROLE_COUNT - 1.
    const voro_color& role(int index) const;
};

struct voro_background_theme {
    voro_color bright;
    voro_color medium;
    voro_color dark;
};

// Colour codes of the button theme and background colour preferences.
// Any code not listed selects blue; the menus use 1 for it.
const int THEME_CODE_YELLOW = 0;
const int THEME_CODE_BLUE = 1;
const int THEME_CODE_RED = 2;
const int THEME_CODE_BROWN = 40;
const int THEME_CODE_YGREEN = 50;
const int THEME_CODE_GREEN = 60;
const int THEME_CODE_CYAN = 70;
const int THEME_CODE_PURPLE = 80;
const int THEME_CODE_GREY = 90;

// Built once by initialize_themes and kept until exit.
extern voro_button_theme* button_theme_red;
extern voro_button_theme* button_theme_brown;
extern voro_button_theme* button_theme_yellow;
extern voro_button_theme* button_theme_ygreen;
extern voro_button_theme* button_theme_green;
extern voro_button_theme* button_theme_cyan;
extern voro_button_theme* button_theme_blue;
extern voro_button_theme* button_theme_purple;
extern voro_button_theme* button_theme_grey;
extern voro_background_theme* background_theme_red;
extern voro_background_theme* background_theme_brown;
extern voro_background_theme* background_theme_yellow;
extern voro_background_theme* background_theme_ygreen;
extern voro_background_theme* background_theme_green;
extern voro_background_theme* background_theme_cyan;
extern voro_background_theme* background_theme_blue;
extern voro_background_theme* background_theme_purple;
extern voro_background_theme* background_theme_grey;

// The selections; null until reset_theme runs at start-up.
extern voro_button_theme* current_button_theme;
extern voro_background_theme* current_background_theme;

// Builds the nine button themes, then the nine background themes. A second
// call changes nothing.
void initialize_themes();
// The theme of a colour code (blue for any code not listed); null before
// initialize_themes.
voro_button_theme* button_theme_for_code(int code);
voro_background_theme* background_theme_for_code(int code);
// Selections from TvConfig::GetButtonTheme / GetBackgroundColor.
void switch_button_theme();
void switch_background_theme();
// Both selections: background first, then buttons.
void reset_theme();

#endif
