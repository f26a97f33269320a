/*
 * Keeps nine built-in colour themes for buttons and nine for backgrounds, and tracks which of each
 * is in use. Constant tables hold the colours, and initialize_themes copies them to heap objects
 * reached through global pointers. A theme code becomes a slot number, and that same number
 * indexes the code, colour and pointer tables, so all of them must keep one order. The switch
 * functions take the configured code and point the current theme at the matching shared object.
 * initialize_themes has to run before any lookup or switch, since until then the lookups yield
 * null.
 */
#include "voro_theme.h"

#include "tvconfig.h"

// Null until initialize_themes fills them. Code that holds one of these pointers shares the object
// with the lookups and possibly with the current theme.
voro_button_theme* button_theme_red = nullptr;
voro_button_theme* button_theme_brown = nullptr;
voro_button_theme* button_theme_yellow = nullptr;
voro_button_theme* button_theme_ygreen = nullptr;
voro_button_theme* button_theme_green = nullptr;
voro_button_theme* button_theme_cyan = nullptr;
voro_button_theme* button_theme_blue = nullptr;
voro_button_theme* button_theme_purple = nullptr;
voro_button_theme* button_theme_grey = nullptr;
voro_background_theme* background_theme_red = nullptr;
voro_background_theme* background_theme_brown = nullptr;
voro_background_theme* background_theme_yellow = nullptr;
voro_background_theme* background_theme_ygreen = nullptr;
voro_background_theme* background_theme_green = nullptr;
voro_background_theme* background_theme_cyan = nullptr;
voro_background_theme* background_theme_blue = nullptr;
voro_background_theme* background_theme_purple = nullptr;
voro_background_theme* background_theme_grey = nullptr;

// These alias one of the nine objects above and own nothing, so they must not be deleted. They
// stay null until the first switch or reset that follows initialize_themes.
voro_button_theme* current_button_theme = nullptr;
voro_background_theme* current_background_theme = nullptr;

namespace {

// Sizes every table below. A table given fewer entries than this still compiles, with the rest
// zero or null, and a null entry in a pointer table would then be dereferenced by
// initialize_themes. A new theme therefore needs an entry in all five tables as well as its own
// two globals.
const int THEME_COUNT = 9;

// Everything below is in the order red, brown, yellow, ygreen, green,
// cyan, blue, purple, grey.
const int THEME_CODES[THEME_COUNT] = {
    THEME_CODE_RED,   THEME_CODE_BROWN, THEME_CODE_YELLOW, THEME_CODE_YGREEN, THEME_CODE_GREEN,
    THEME_CODE_CYAN,  THEME_CODE_BLUE,  THEME_CODE_PURPLE, THEME_CODE_GREY,
};
// Index of blue in the shared order, counting red as 0. It has to move if a theme is inserted
// ahead of blue, or unknown codes will fall back to another colour.
const int BLUE_SLOT = 6;

// Each theme's 26 colours in role order, six to a line.
const voro_button_theme BUTTON_THEMES[THEME_COUNT] = {
    // red
    {
        {192, 0, 0}, {192, 0, 0}, {255, 192, 0}, {80, 0, 0}, {255, 255, 255}, {96, 96, 96},
        {64, 0, 0}, {255, 255, 255}, {128, 96, 0}, {48, 0, 0}, {255, 255, 255}, {128, 128, 128},
        {64, 0, 0}, {255, 255, 255}, {64, 64, 64}, {48, 0, 0}, {192, 192, 192}, {128, 128, 128},
        {48, 0, 0}, {255, 255, 255}, {96, 96, 96}, {32, 0, 0}, {255, 255, 255}, {48, 48, 48},
        {32, 0, 0}, {96, 96, 96},
    },
    // brown
    {
        {160, 96, 64}, {160, 96, 64}, {160, 96, 64}, {80, 48, 32}, {255, 255, 255}, {96, 96, 96},
        {64, 48, 32}, {255, 255, 255}, {128, 96, 64}, {48, 32, 16}, {255, 255, 255}, {128, 128, 128},
        {64, 48, 32}, {255, 255, 255}, {64, 64, 64}, {48, 32, 16}, {192, 192, 192}, {128, 128, 128},
        {48, 32, 16}, {255, 255, 255}, {96, 96, 96}, {32, 24, 16}, {255, 255, 255}, {48, 48, 48},
        {32, 24, 16}, {96, 96, 96},
    },
    // yellow
    {
        {192, 192, 0}, {192, 192, 0}, {255, 255, 0}, {96, 96, 96}, {255, 255, 255}, {192, 192, 0},
        {64, 64, 64}, {255, 255, 255}, {192, 192, 0}, {48, 48, 48}, {255, 255, 255}, {255, 255, 0},
        {64, 64, 64}, {255, 255, 255}, {128, 128, 0}, {48, 48, 48}, {192, 192, 192}, {255, 255, 0},
        {48, 48, 48}, {255, 255, 255}, {192, 192, 0}, {32, 32, 32}, {255, 255, 255}, {96, 96, 48},
        {32, 32, 32}, {96, 96, 96},
    },
    // ygreen
    {
        {144, 192, 0}, {144, 192, 0}, {192, 255, 0}, {72, 96, 0}, {255, 255, 255}, {144, 192, 0},
        {48, 64, 0}, {255, 255, 255}, {144, 192, 0}, {32, 48, 0}, {255, 255, 255}, {192, 255, 0},
        {48, 64, 0}, {255, 255, 255}, {96, 128, 0}, {32, 48, 0}, {192, 192, 192}, {192, 255, 0},
        {32, 48, 0}, {255, 255, 255}, {144, 192, 0}, {16, 32, 0}, {255, 255, 255}, {72, 96, 48},
        {16, 32, 0}, {96, 96, 96},
    },
    // green
    {
        {0, 192, 0}, {0, 192, 0}, {128, 255, 128}, {0, 80, 0}, {255, 255, 255}, {48, 96, 48},
        {0, 64, 0}, {255, 255, 255}, {0, 128, 0}, {0, 48, 0}, {255, 255, 255}, {64, 128, 64},
        {0, 64, 0}, {255, 255, 255}, {32, 64, 32}, {0, 48, 0}, {192, 192, 192}, {64, 128, 64},
        {0, 48, 0}, {255, 255, 255}, {48, 96, 48}, {0, 32, 0}, {255, 255, 255}, {24, 48, 24},
        {0, 32, 0}, {96, 96, 96},
    },
    // cyan
    {
        {48, 144, 192}, {48, 144, 192}, {64, 192, 255}, {0, 64, 80}, {255, 255, 255}, {48, 144, 192},
        {0, 48, 64}, {255, 255, 255}, {32, 96, 128}, {0, 32, 48}, {255, 255, 255}, {64, 192, 255},
        {0, 48, 64}, {255, 255, 255}, {0, 96, 128}, {0, 32, 48}, {192, 192, 192}, {0, 192, 255},
        {0, 32, 48}, {255, 255, 255}, {0, 144, 192}, {0, 24, 32}, {255, 255, 255}, {24, 72, 96},
        {0, 24, 32}, {96, 96, 96},
    },
    // blue
    {
        {48, 48, 192}, {48, 48, 192}, {64, 64, 255}, {0, 0, 80}, {255, 255, 0}, {48, 48, 192},
        {0, 0, 64}, {255, 255, 0}, {32, 32, 128}, {0, 0, 48}, {255, 255, 0}, {64, 64, 255},
        {0, 0, 64}, {255, 255, 0}, {0, 0, 128}, {0, 0, 48}, {192, 192, 192}, {0, 0, 255},
        {0, 0, 48}, {255, 255, 0}, {0, 0, 192}, {0, 0, 32}, {255, 255, 0}, {24, 24, 96},
        {0, 0, 32}, {96, 96, 96},
    },
    // purple
    {
        {192, 96, 192}, {192, 96, 192}, {255, 192, 255}, {80, 0, 80}, {255, 255, 255}, {96, 48, 96},
        {64, 0, 64}, {255, 255, 255}, {128, 64, 128}, {48, 0, 48}, {255, 255, 255}, {128, 64, 128},
        {64, 0, 64}, {255, 255, 255}, {64, 32, 64}, {48, 0, 48}, {192, 192, 192}, {128, 64, 128},
        {48, 0, 48}, {255, 255, 255}, {96, 48, 96}, {32, 0, 32}, {255, 255, 255}, {48, 24, 48},
        {32, 0, 32}, {96, 96, 96},
    },
    // grey
    {
        {192, 192, 192}, {192, 192, 192}, {192, 192, 192}, {80, 80, 80}, {255, 255, 255}, {128, 128, 128},
        {64, 64, 64}, {255, 255, 255}, {96, 96, 96}, {48, 48, 48}, {255, 255, 255}, {128, 128, 128},
        {64, 64, 64}, {255, 255, 255}, {64, 64, 64}, {32, 32, 32}, {192, 192, 192}, {128, 128, 128},
        {48, 48, 48}, {255, 255, 255}, {96, 96, 96}, {32, 32, 32}, {255, 255, 255}, {64, 64, 64},
        {32, 32, 32}, {96, 96, 96},
    },
};

// Three shades per theme, running from the lightest to the darkest. They are matched to the
// members by position, so swapping two of them changes the look without a compile error.
const voro_background_theme BACKGROUND_THEMES[THEME_COUNT] = {
    {{80, 0, 0}, {56, 0, 0}, {32, 0, 0}},      // red
    {{80, 32, 16}, {56, 24, 16}, {32, 16, 8}},  // brown
    {{80, 80, 0}, {56, 56, 0}, {32, 32, 0}},    // yellow
    {{48, 80, 0}, {32, 56, 0}, {16, 32, 0}},    // ygreen
    {{0, 80, 0}, {0, 48, 0}, {0, 32, 0}},       // green
    {{0, 56, 80}, {0, 40, 64}, {0, 24, 48}},    // cyan
    {{0, 0, 96}, {0, 0, 64}, {0, 0, 32}},       // blue
    {{80, 0, 80}, {56, 0, 56}, {32, 0, 32}},    // purple
    {{64, 64, 64}, {32, 32, 32}, {16, 16, 16}}, // grey
};

// Holds the addresses of the globals rather than their values, because the globals are still null
// when this table is set up. Lookups dereference at call time and so see what initialize_themes
// stored.
voro_button_theme** const BUTTON_GLOBALS[THEME_COUNT] = {
    &button_theme_red,  &button_theme_brown, &button_theme_yellow,
    &button_theme_ygreen, &button_theme_green, &button_theme_cyan,
    &button_theme_blue, &button_theme_purple, &button_theme_grey,
};

// Same slot order as the button pointers, so one result of theme_slot serves both tables.
voro_background_theme** const BACKGROUND_GLOBALS[THEME_COUNT] = {
    &background_theme_red,  &background_theme_brown, &background_theme_yellow,
    &background_theme_ygreen, &background_theme_green, &background_theme_cyan,
    &background_theme_blue, &background_theme_purple, &background_theme_grey,
};

// Maps a theme code to its slot by linear search, which lets the codes have any values, in any
// order or with gaps. THEME_CODE_GREEN, for instance, gives 4.
int theme_slot(int code) {
    for (int i = 0; i < THEME_COUNT; i++) {
        if (THEME_CODES[i] == code)
            return i;
    }
    // An unknown code, such as a setting with an unexpected value, selects blue, so callers can
    // index the tables with the result unchecked.
    return BLUE_SLOT;
}

}  // namespace

// Gives access to a colour by number through a table of member pointers, so callers can loop over
// the roles without naming each member. Index 3 gives lit_face and index 25 disabled_text. The
// table's order defines the numbering and must stay in step with the order of the colours in
// BUTTON_THEMES.
const voro_color& voro_button_theme::role(int index) const {
    static voro_color voro_button_theme::* const ROLES[ROLE_COUNT] = {
        &voro_button_theme::automap_frame,       &voro_button_theme::panel_frame,
        &voro_button_theme::lit_frame,           &voro_button_theme::lit_face,
        &voro_button_theme::lit_text,            &voro_button_theme::lit_hover_frame,
        &voro_button_theme::lit_hover_face,      &voro_button_theme::lit_hover_text,
        &voro_button_theme::plain_frame,         &voro_button_theme::plain_face,
        &voro_button_theme::plain_text,          &voro_button_theme::plain_hover_frame,
        &voro_button_theme::plain_hover_face,    &voro_button_theme::plain_hover_text,
        &voro_button_theme::pressed_frame,       &voro_button_theme::pressed_face,
        &voro_button_theme::pressed_text,        &voro_button_theme::latched_frame,
        &voro_button_theme::latched_face,        &voro_button_theme::latched_text,
        &voro_button_theme::latched_hover_frame, &voro_button_theme::latched_hover_face,
        &voro_button_theme::latched_hover_text,  &voro_button_theme::disabled_frame,
        &voro_button_theme::disabled_face,       &voro_button_theme::disabled_text,
    };
    // A negative index, or one at or past ROLE_COUNT, is treated as 0 and gives automap_frame, so
    // a wrong index shows up as a wrong colour and not as a read outside the table.
    if (index < 0 || index >= ROLE_COUNT)
        index = 0;
    // The reference points into this theme object, so it shows later changes to the colour and is
    // valid only while the theme exists.
    return this->*ROLES[index];
}

// Can be called again without harm: a global that is already set is kept, so pointers handed out
// earlier stay valid and changes made to a theme's colours are not undone.
void initialize_themes() {
    for (int i = 0; i < THEME_COUNT; i++) {
        if (!*BUTTON_GLOBALS[i])
            *BUTTON_GLOBALS[i] = new voro_button_theme(BUTTON_THEMES[i]);
    }
    for (int i = 0; i < THEME_COUNT; i++) {
        if (!*BACKGROUND_GLOBALS[i])
            *BACKGROUND_GLOBALS[i] = new voro_background_theme(BACKGROUND_THEMES[i]);
    }
}

// Never returns a null for an unknown code once the themes exist, because such a code resolves to
// the blue theme. The caller gets the shared object, not a copy.
voro_button_theme* button_theme_for_code(int code) { return *BUTTON_GLOBALS[theme_slot(code)]; }

voro_background_theme* background_theme_for_code(int code) {
    return *BACKGROUND_GLOBALS[theme_slot(code)];
}

// Only repoints the current theme at an existing object. A colour reference taken from the
// previous theme keeps showing the old colours, so it must be fetched again after a switch.
void switch_button_theme() { current_button_theme = button_theme_for_code(TvConfig::GetButtonTheme()); }

void switch_background_theme() {
    current_background_theme = background_theme_for_code(TvConfig::GetBackgroundColor());
}

// Applies both configured settings. Neither switch uses the other's result, so button and
// background themes may differ in colour.
void reset_theme() {
    switch_background_theme();
    switch_button_theme();
}
