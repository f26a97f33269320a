// The colour themes: both tables whole, the colour codes with their
// fallback, and the selection from the preferences.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <string>

#include "test_support.h"
#include "tvconfig.h"
#include "voro_theme.h"

namespace {

// Joins the channels as decimal numbers, so {160, 96, 64} becomes "160,96,64". Comparing strings
// makes a failed EXPECT_EQ print both colours readably, and needs neither operator== nor a printer
// for voro_color.
std::string text(const voro_color& c) {
    return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
}

// Both tables and both global lists share this theme order, so index 4 is green in all of them. A
// new theme has to go in at the same position everywhere: an initializer list that is too short
// still compiles and leaves null pointers or zero colours at the end.
const int THEMES = 9;
const char* const THEME_NAMES[THEMES] = {"red", "brown", "yellow", "ygreen", "green",
                                         "cyan", "blue", "purple", "grey"};

// The globals in table order.
std::array<voro_button_theme*, THEMES> button_globals() {
    // Takes a snapshot of the pointers at the time of the call, so it has to run after
    // initialize_themes(), which the fixture calls in SetUp().
    return {button_theme_red,   button_theme_brown, button_theme_yellow,
            button_theme_ygreen, button_theme_green, button_theme_cyan,
            button_theme_blue,  button_theme_purple, button_theme_grey};
}

// Same order as button_globals(), so one index picks the button theme and the background theme of
// the same colour.
std::array<voro_background_theme*, THEMES> background_globals() {
    return {background_theme_red,   background_theme_brown, background_theme_yellow,
            background_theme_ygreen, background_theme_green, background_theme_cyan,
            background_theme_blue,  background_theme_purple, background_theme_grey};
}

// One row per colour, one column per theme (red, brown, yellow, ygreen,
// green, cyan, blue, purple, grey).
const struct {
    // Only used in failure messages; the lookup goes through the member pointer and the row
    // number.
    const char* role;
    // A pointer to member lets one loop read a different colour in every row, as
    // themes[t]->*row.member. The row number is also passed to role(), so the rows must stay in
    // the order in which role() counts.
    voro_color voro_button_theme::*member;
    voro_color colours[THEMES];
} BUTTON_TABLE[] = {
    {"automap_frame", &voro_button_theme::automap_frame,
     {{192, 0, 0}, {160, 96, 64}, {192, 192, 0}, {144, 192, 0}, {0, 192, 0},
      {48, 144, 192}, {48, 48, 192}, {192, 96, 192}, {192, 192, 192}}},
    {"panel_frame", &voro_button_theme::panel_frame,
     {{192, 0, 0}, {160, 96, 64}, {192, 192, 0}, {144, 192, 0}, {0, 192, 0},
      {48, 144, 192}, {48, 48, 192}, {192, 96, 192}, {192, 192, 192}}},
    {"lit_frame", &voro_button_theme::lit_frame,
     {{255, 192, 0}, {160, 96, 64}, {255, 255, 0}, {192, 255, 0}, {128, 255, 128},
      {64, 192, 255}, {64, 64, 255}, {255, 192, 255}, {192, 192, 192}}},
    {"lit_face", &voro_button_theme::lit_face,
     {{80, 0, 0}, {80, 48, 32}, {96, 96, 96}, {72, 96, 0}, {0, 80, 0},
      {0, 64, 80}, {0, 0, 80}, {80, 0, 80}, {80, 80, 80}}},
    {"lit_text", &voro_button_theme::lit_text,
     {{255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255},
      {255, 255, 255}, {255, 255, 0}, {255, 255, 255}, {255, 255, 255}}},
    {"lit_hover_frame", &voro_button_theme::lit_hover_frame,
     {{96, 96, 96}, {96, 96, 96}, {192, 192, 0}, {144, 192, 0}, {48, 96, 48},
      {48, 144, 192}, {48, 48, 192}, {96, 48, 96}, {128, 128, 128}}},
    {"lit_hover_face", &voro_button_theme::lit_hover_face,
     {{64, 0, 0}, {64, 48, 32}, {64, 64, 64}, {48, 64, 0}, {0, 64, 0},
      {0, 48, 64}, {0, 0, 64}, {64, 0, 64}, {64, 64, 64}}},
    {"lit_hover_text", &voro_button_theme::lit_hover_text,
     {{255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255},
      {255, 255, 255}, {255, 255, 0}, {255, 255, 255}, {255, 255, 255}}},
    {"plain_frame", &voro_button_theme::plain_frame,
     {{128, 96, 0}, {128, 96, 64}, {192, 192, 0}, {144, 192, 0}, {0, 128, 0},
      {32, 96, 128}, {32, 32, 128}, {128, 64, 128}, {96, 96, 96}}},
    {"plain_face", &voro_button_theme::plain_face,
     {{48, 0, 0}, {48, 32, 16}, {48, 48, 48}, {32, 48, 0}, {0, 48, 0},
      {0, 32, 48}, {0, 0, 48}, {48, 0, 48}, {48, 48, 48}}},
    {"plain_text", &voro_button_theme::plain_text,
     {{255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255},
      {255, 255, 255}, {255, 255, 0}, {255, 255, 255}, {255, 255, 255}}},
    {"plain_hover_frame", &voro_button_theme::plain_hover_frame,
     {{128, 128, 128}, {128, 128, 128}, {255, 255, 0}, {192, 255, 0}, {64, 128, 64},
      {64, 192, 255}, {64, 64, 255}, {128, 64, 128}, {128, 128, 128}}},
    {"plain_hover_face", &voro_button_theme::plain_hover_face,
     {{64, 0, 0}, {64, 48, 32}, {64, 64, 64}, {48, 64, 0}, {0, 64, 0},
      {0, 48, 64}, {0, 0, 64}, {64, 0, 64}, {64, 64, 64}}},
    {"plain_hover_text", &voro_button_theme::plain_hover_text,
     {{255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255},
      {255, 255, 255}, {255, 255, 0}, {255, 255, 255}, {255, 255, 255}}},
    {"pressed_frame", &voro_button_theme::pressed_frame,
     {{64, 64, 64}, {64, 64, 64}, {128, 128, 0}, {96, 128, 0}, {32, 64, 32},
      {0, 96, 128}, {0, 0, 128}, {64, 32, 64}, {64, 64, 64}}},
    {"pressed_face", &voro_button_theme::pressed_face,
     {{48, 0, 0}, {48, 32, 16}, {48, 48, 48}, {32, 48, 0}, {0, 48, 0},
      {0, 32, 48}, {0, 0, 48}, {48, 0, 48}, {32, 32, 32}}},
    {"pressed_text", &voro_button_theme::pressed_text,
     {{192, 192, 192}, {192, 192, 192}, {192, 192, 192}, {192, 192, 192}, {192, 192, 192},
      {192, 192, 192}, {192, 192, 192}, {192, 192, 192}, {192, 192, 192}}},
    {"latched_frame", &voro_button_theme::latched_frame,
     {{128, 128, 128}, {128, 128, 128}, {255, 255, 0}, {192, 255, 0}, {64, 128, 64},
      {0, 192, 255}, {0, 0, 255}, {128, 64, 128}, {128, 128, 128}}},
    {"latched_face", &voro_button_theme::latched_face,
     {{48, 0, 0}, {48, 32, 16}, {48, 48, 48}, {32, 48, 0}, {0, 48, 0},
      {0, 32, 48}, {0, 0, 48}, {48, 0, 48}, {48, 48, 48}}},
    {"latched_text", &voro_button_theme::latched_text,
     {{255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255},
      {255, 255, 255}, {255, 255, 0}, {255, 255, 255}, {255, 255, 255}}},
    {"latched_hover_frame", &voro_button_theme::latched_hover_frame,
     {{96, 96, 96}, {96, 96, 96}, {192, 192, 0}, {144, 192, 0}, {48, 96, 48},
      {0, 144, 192}, {0, 0, 192}, {96, 48, 96}, {96, 96, 96}}},
    {"latched_hover_face", &voro_button_theme::latched_hover_face,
     {{32, 0, 0}, {32, 24, 16}, {32, 32, 32}, {16, 32, 0}, {0, 32, 0},
      {0, 24, 32}, {0, 0, 32}, {32, 0, 32}, {32, 32, 32}}},
    {"latched_hover_text", &voro_button_theme::latched_hover_text,
     {{255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255},
      {255, 255, 255}, {255, 255, 0}, {255, 255, 255}, {255, 255, 255}}},
    {"disabled_frame", &voro_button_theme::disabled_frame,
     {{48, 48, 48}, {48, 48, 48}, {96, 96, 48}, {72, 96, 48}, {24, 48, 24},
      {24, 72, 96}, {24, 24, 96}, {48, 24, 48}, {64, 64, 64}}},
    {"disabled_face", &voro_button_theme::disabled_face,
     {{32, 0, 0}, {32, 24, 16}, {32, 32, 32}, {16, 32, 0}, {0, 32, 0},
      {0, 24, 32}, {0, 0, 32}, {32, 0, 32}, {32, 32, 32}}},
    {"disabled_text", &voro_button_theme::disabled_text,
     {{96, 96, 96}, {96, 96, 96}, {96, 96, 96}, {96, 96, 96}, {96, 96, 96},
      {96, 96, 96}, {96, 96, 96}, {96, 96, 96}, {96, 96, 96}}},
};

// Rows are themes here, while in BUTTON_TABLE the themes are columns. Row 5 is cyan, for example,
// with {0, 56, 80} as its bright colour.
const struct {
    voro_color bright, medium, dark;
} BACKGROUND_TABLE[THEMES] = {
    {{80, 0, 0}, {56, 0, 0}, {32, 0, 0}},
    {{80, 32, 16}, {56, 24, 16}, {32, 16, 8}},
    {{80, 80, 0}, {56, 56, 0}, {32, 32, 0}},
    {{48, 80, 0}, {32, 56, 0}, {16, 32, 0}},
    {{0, 80, 0}, {0, 48, 0}, {0, 32, 0}},
    {{0, 56, 80}, {0, 40, 64}, {0, 24, 48}},
    {{0, 0, 96}, {0, 0, 64}, {0, 0, 32}},
    {{80, 0, 80}, {56, 0, 56}, {32, 0, 32}},
    {{64, 64, 64}, {32, 32, 32}, {16, 16, 16}},
};

// Gives every test built themes and a store whose one record is unnamed, holds the defaults and is
// current. Tests change the codes in that record and then ask for a new selection.
class Themes : public ::testing::Test {
protected:
    // Being a member, it is constructed before SetUp() and destroyed after TearDown(), so it
    // covers both of them as well as the test body.
    scoped_fonts_aside fonts;

    void SetUp() override {
        initialize_themes();
        tvconfig_test_reset();
        // The store keeps a record of its own, so this local may end with SetUp(). That is why
        // current is set to what get() returns and not to the address of the local.
        tvconfig record;
        TvConfig::add(&record);
        TvConfig::Instance()->current = TvConfig::get("");
    }
    // Also runs when a failed ASSERT has ended the test early, so the record does not reach the
    // next test.
    void TearDown() override { tvconfig_test_reset(); }

    // Writes the codes straight into the current record, past the TvConfig setters, so that
    // reset_theme() alone makes the selection. The current pointer must not be null here.
    void select(int button_code, int background_code) {
        TvConfig::Instance()->current->current_theme = button_code;
        TvConfig::Instance()->current->current_background_theme = background_code;
        reset_theme();
    }
};

}  // namespace

TEST_F(Themes, EveryButtonThemeColourMatchesTheTable) {
    // The loops below index the table up to ROLE_COUNT. With fewer rows they would read past its
    // end, and with more rows some would go unchecked, so a difference stops the test here.
    ASSERT_EQ(sizeof(BUTTON_TABLE) / sizeof(BUTTON_TABLE[0]), size_t(voro_button_theme::ROLE_COUNT));
    auto themes = button_globals();
    for (int t = 0; t < THEMES; t++) {
        // Has to be an ASSERT, because the pointer is dereferenced in the inner loop.
        ASSERT_NE(themes[t], nullptr) << THEME_NAMES[t];
        for (int r = 0; r < voro_button_theme::ROLE_COUNT; r++) {
            const auto& row = BUTTON_TABLE[r];
            EXPECT_EQ(text(themes[t]->*row.member), text(row.colours[t]))
                << THEME_NAMES[t] << " " << row.role;
            // Reads the same colour a second time by number. If role() had two colours in the
            // wrong order, the check through the member would still pass and this one would fail.
            EXPECT_EQ(text(themes[t]->role(r)), text(row.colours[t]))
                << THEME_NAMES[t] << " role " << r << " (" << row.role << ")";
        }
    }
}

TEST_F(Themes, EveryBackgroundThemeMatchesTheTable) {
    auto themes = background_globals();
    for (int t = 0; t < THEMES; t++) {
        ASSERT_NE(themes[t], nullptr) << THEME_NAMES[t];
        EXPECT_EQ(text(themes[t]->bright), text(BACKGROUND_TABLE[t].bright)) << THEME_NAMES[t];
        EXPECT_EQ(text(themes[t]->medium), text(BACKGROUND_TABLE[t].medium)) << THEME_NAMES[t];
        EXPECT_EQ(text(themes[t]->dark), text(BACKGROUND_TABLE[t].dark)) << THEME_NAMES[t];
    }
}

// SetUp() has already built the themes once, so this is the second build. The addresses must stay
// the same, because pointers copied earlier, as current_button_theme is, would otherwise no longer
// match the globals. One theme of each kind is checked.
TEST_F(Themes, BuildingAgainKeepsTheRecords) {
    voro_button_theme* red = button_theme_red;
    voro_background_theme* grey = background_theme_grey;
    initialize_themes();
    EXPECT_EQ(button_theme_red, red);
    EXPECT_EQ(background_theme_grey, grey);
}

TEST_F(Themes, ColourCodesSelectTheirThemesAndAnyOtherCodeBlue) {
    // The first eight rows pair a code with its theme, such as 40 with index 1, brown. The other
    // seven expect index 6, blue; among them are values between known codes (3 and 45), a negative
    // one and both ends of the int range.
    const struct {
        int code;
        int theme;  // index into THEME_NAMES
    } cases[] = {
        {0, 2},  {2, 0},  {40, 1}, {50, 3},  {60, 4},  {70, 5},       {80, 7},      {90, 8},
        {1, 6},  {99, 6}, {-3, 6}, {3, 6},   {45, 6},  {INT_MIN, 6},  {INT_MAX, 6},
    };
    for (const auto& c : cases) {
        // Each kind on its own, so a mix-up between the two shows.
        select(c.code, c.code == 90 ? 2 : 90);
        EXPECT_EQ(current_button_theme, button_globals()[c.theme]) << "button code " << c.code;
        select(c.code == 90 ? 2 : 90, c.code);
        EXPECT_EQ(current_background_theme, background_globals()[c.theme])
            << "background code " << c.code;
    }
}

TEST_F(Themes, ResetFollowsThePreferencesOfTheCurrentRecord) {
    select(THEME_CODE_PURPLE, THEME_CODE_GREEN);
    EXPECT_EQ(current_button_theme, button_theme_purple);
    EXPECT_EQ(current_background_theme, background_theme_green);
    // Changing the field selects nothing by itself; the switch call below does. Only the
    // background is switched, so the buttons must stay purple.
    TvConfig::Instance()->current->current_background_theme = THEME_CODE_RED;
    switch_background_theme();
    EXPECT_EQ(current_background_theme, background_theme_red);
    EXPECT_EQ(current_button_theme, button_theme_purple) << "the other selection stays";
    TvConfig::Instance()->current->current_theme = THEME_CODE_BROWN;
    switch_button_theme();
    EXPECT_EQ(current_button_theme, button_theme_brown);
}

// Even with no current record, reset_theme() must work. The code then counts as 0, which has a
// theme of its own, yellow, so the result is not the blue of an unknown code.
TEST_F(Themes, WithoutRecordTheCodeIsZeroAndSelectsYellow) {
    TvConfig::Instance()->current = nullptr;
    reset_theme();
    EXPECT_EQ(current_button_theme, button_theme_yellow);
    EXPECT_EQ(current_background_theme, background_theme_yellow);
}
