// The vital statistics strip: repaints on change, the text modes and rows,
// the bars in the pixels, the tooltips and the attention flash.
#include <gtest/gtest.h>

#include <string>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/tooltip.h>

#include "test_support.h"
#include "tvconfig.h"
#include "voro_font.h"
#include "voro_status_display.h"

namespace {

// Opens the strip's fields to the tests.
struct probe_display : voro_status_display {
    using voro_status_display::voro_status_display;
    using voro_status_display::bar_height;
    using voro_status_display::bar_width;
    using voro_status_display::bar_y;
    using voro_status_display::enemy_hp;
    using voro_status_display::enemy_name;
    using voro_status_display::exp_array;
    using voro_status_display::exp_x;
    using voro_status_display::hp;
    using voro_status_display::hp_x;
    using voro_status_display::mana;
    using voro_status_display::mana_x;
    using voro_status_display::max_hp;
    using voro_status_display::move_x;
    using voro_status_display::show_enemy;
    using voro_status_display::text_mode;
    using voro_status_display::text_y;
    using voro_status_display::top_text_y;
    using voro_status_display::top_y;

    // Counts repaints and still lets the base class paint, so one test can check both how often
    // the strip draws and what it draws.
    int paints = 0;
    void repaint_dc(voro_bitmap& bmp) override {
        paints++;
        voro_status_display::repaint_dc(bmp);
    }
    uint32_t pixel(int x, int y) { return canvas->row(y)[x] & 0xFFFFFF; }
    void draw() { update_canvas(); }
};

// Matches the layout that pixel() returns, so expected and drawn colours compare as plain
// integers.
uint32_t rgb(int r, int g, int b) { return voro_color(r, g, b).pixel_rgb(); }

class StatusDisplayTest : public ::testing::Test {
protected:
    // The statistics strip is tested with fonts and settings but without the image set, so no PNG
    // handler is registered here.
    static void SetUpTestSuite() {
        reset_preferences();  // an earlier suite's folder is gone
        home = new scoped_home;
        create_global_fonts();
        load_system_config();
    }
    static void TearDownTestSuite() {
        delete home;
        home = nullptr;
    }
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "strip", wxPoint(0, 0), wxSize(1100, 200));
        frame->Show();
        strip = new probe_display(frame, wxID_ANY, "status display");
        // The switches live in the shared configuration and some tests turn them off, so they are
        // turned on again for each test. The strip itself is not shown here, which the test of the
        // starting state relies on.
        TvConfig::SetHpbarEnable(1);
        TvConfig::SetExpDisplay(1);
        TvConfig::SetEnemyHpbarEnable(1);
    }
    void TearDown() override {
        // A flashing strip stays in the shared animation list, so it is stopped before its frame
        // is destroyed. The loop ends because stopping the head of the list removes it; a stop
        // that left it there would spin forever.
        while (voro_embedded_window::animation_list)
            voro_embedded_window::animation_list->stop_animation();
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }
    // Shows the strip with these switches at this size.
    void place(int hp, int exp, int enemy, int width, int height) {
        // The switches come first, so the strip already knows which bars to lay out when it is
        // shown and sized. The size decides the text mode and every position, and the yield lets
        // the resulting events run.
        strip->set_switches(hp, exp, enemy);
        strip->Show();
        strip->SetSize(0, 0, width, height);
        wxYield();
    }
    // Measures in the large button font, so the expected positions follow the font found on the
    // machine instead of fixed pixel numbers.
    static int label_width(const char* text) {
        int w, h;
        global_button_large_font->GetTextSize(text, &w, &h);
        return w;
    }

    static scoped_home* home;
    wxFrame* frame = nullptr;
    probe_display* strip = nullptr;
};

scoped_home* StatusDisplayTest::home = nullptr;

TEST_F(StatusDisplayTest, StartsResetAndHidden) {
    EXPECT_FALSE(strip->IsShown());
    EXPECT_EQ(strip->hp, -1);
    EXPECT_EQ(strip->max_hp, 1);
    EXPECT_EQ(strip->enemy_hp, -1);
    EXPECT_STREQ(strip->enemy_name.c_str(), "(no enemy)");
}

TEST_F(StatusDisplayTest, HpRepaintsOnlyWhenAllSixArriveAndOneChanged) {
    place(1, 0, 0, 600, 21);
    // Showing and sizing the strip may paint it, so the count starts after that.
    strip->paints = 0;
    EXPECT_EQ(strip->display_hp("50 100 20 40 80 90"), 1);
    EXPECT_EQ(strip->display_hp("50 100 20 40 80 90"), 0) << "same values";
    // A short message returns 0 but still stores the fields it has, so hp becomes 60 while mana
    // keeps its 20. The full message that follows therefore finds nothing changed, and only the 91
    // at the end brings a new repaint.
    EXPECT_EQ(strip->display_hp("60 100 20"), 0) << "three fields";
    EXPECT_EQ(strip->hp, 60);
    EXPECT_EQ(strip->mana, 20);
    EXPECT_EQ(strip->paints, 1);
    EXPECT_EQ(strip->display_hp("60 100 20 40 80 90"), 0) << "the short one already stored 60";
    EXPECT_EQ(strip->display_hp("60 100 20 40 80 91"), 1);
}

TEST_F(StatusDisplayTest, EnemyNameAndPercent) {
    place(1, 0, 1, 600, 42);
    EXPECT_EQ(strip->display_enemy_hp("73 Big Bad Wolf"), 1);
    EXPECT_STREQ(strip->enemy_name.c_str(), "Big Bad Wolf");
    EXPECT_EQ(strip->enemy_hp, 73);
    EXPECT_EQ(strip->display_enemy_hp("73 Big Bad Wolf"), 0) << "nothing changed";
    EXPECT_EQ(strip->display_enemy_hp("60 Big Bad Wolf"), 1);
    // Without a name there is no repaint, yet the percentage changes from 60 to 50. An empty
    // message, by contrast, ends the fight: it restores the placeholder name and -1.
    EXPECT_EQ(strip->display_enemy_hp("50"), 0) << "the number alone is only stored";
    EXPECT_EQ(strip->enemy_hp, 50);
    EXPECT_EQ(strip->display_enemy_hp(""), 1);
    EXPECT_STREQ(strip->enemy_name.c_str(), "(no enemy)");
    EXPECT_EQ(strip->enemy_hp, -1);

    std::string huge = "5 " + std::string(8000, 'n');
    strip->display_enemy_hp(huge.c_str());
    // The name is cut from 8000 characters to 7999.
    EXPECT_EQ(strip->enemy_name.length(), 7999);
    strip->draw();  // the name with its blank stays within one buffer

    // With all three bars off the strip hides; the enemy bar off clears
    // the enemy switch at the end of a fight.
    TvConfig::SetHpbarEnable(0);
    TvConfig::SetExpDisplay(0);
    TvConfig::SetEnemyHpbarEnable(0);
    // The first message is what hides the strip, since the configuration calls above do not touch
    // it. The empty one then clears the enemy switch that place() had set.
    strip->display_enemy_hp("10 rat");
    EXPECT_FALSE(strip->IsShown());
    strip->display_enemy_hp("");
    EXPECT_EQ(strip->show_enemy, 0);
}

TEST_F(StatusDisplayTest, ExperienceRepaintsOnChangeWhileShown) {
    place(0, 1, 0, 600, 21);
    EXPECT_EQ(strip->display_xp_percentages("250 1000"), 1);
    // Values are kept in descending order whatever order they arrive in, so "250 1000" and "1000
    // 250" store the same array and the second is no change.
    EXPECT_EQ(strip->exp_array[0], 1000);
    EXPECT_EQ(strip->exp_array[1], 250);
    EXPECT_EQ(strip->display_xp_percentages("1000 250"), 0) << "sorted, nothing changed";
    EXPECT_EQ(strip->display_xp_percentages(""), 1) << "entries back to 0";
    TvConfig::SetExpDisplay(0);
    // With the bar switched off the return value is 0 even though the array has changed, so the
    // value is current when the bar is switched on again.
    EXPECT_EQ(strip->display_xp_percentages("500"), 0);
    EXPECT_EQ(strip->exp_array[0], 500) << "stored all the same";
}

TEST_F(StatusDisplayTest, TextModesFollowTheWidth) {
    // Four columns: the first label set whose bars are wider than W / 10.
    const char* const sets[3][4] = {
        {" hp:0000/0000   ", " mana:0000/0000   ", " move:0000/0000   ", " exp: FULL "},
        {" hp:0000/0000 ", " mn:0000/0000 ", " mv:0000/0000 ", " xp: FULL"},
        {" hp:0000  ", " mn:0000  ", " mv:0000  ", " xp: FULL"}};
    // Records which modes the sweep meets. Without it a font that skipped a mode would leave that
    // mode untested and the test would still pass.
    bool seen[4] = {false, false, false, false};
    for (int width = 150; width <= 1400; width += 50) {
        place(1, 1, 0, width, 21);
        int expected = 3;
        // Stops at the first label set that fits, so the longest labels win; 3 remains when none
        // does.
        for (int m = 0; m < 3 && expected == 3; m++) {
            int labels = 0;
            for (const char* l : sets[m])
                labels += label_width(l);
            // The four bars share what the labels and a margin of 20 leave. At a width of 600 each
            // must exceed 60 pixels, so labels of 336 still fit, (600 - 336 - 20) / 4 = 61, while
            // 337 gives exactly 60 and moves on to shorter ones.
            if ((width - labels - 20) / 4 > width / 10)
                expected = m;
        }
        seen[expected] = true;
        EXPECT_EQ(strip->text_mode, expected) << width;
        // Each bar starts where the previous bar and its label end. Mode 3 has no labels and is
        // checked separately below.
        if (expected < 3) {
            const int wh = label_width(sets[expected][0]), wm = label_width(sets[expected][1]);
            const int wv = label_width(sets[expected][2]);
            EXPECT_EQ(strip->hp_x, 10);
            EXPECT_EQ(strip->mana_x, 10 + strip->bar_width + wh) << width;
            EXPECT_EQ(strip->move_x, strip->mana_x + strip->bar_width + wm) << width;
            EXPECT_EQ(strip->exp_x, strip->move_x + strip->bar_width + wv) << width;
        }
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2] && seen[3]) << "every mode met on the way";

    place(1, 1, 0, 200, 21);
    EXPECT_EQ(strip->text_mode, 3);
    // Without labels, five gaps of 10 surround four bars: 150 / 4 = 37 after rounding down. The
    // fourth bar starts after three bars and four gaps, at 151.
    EXPECT_EQ(strip->bar_width, (200 - 50) / 4);
    EXPECT_EQ(strip->exp_x, 3 * 37 + 40);

    // The experience bar alone is labelled "exp" whatever came before.
    place(0, 1, 0, 200, 21);
    // The size is the same as before and mode 3 was in force, so this shows that the mode is
    // worked out afresh. The bar takes two thirds of the width, 133 of 200.
    EXPECT_EQ(strip->text_mode, 0);
    EXPECT_EQ(strip->exp_x, 10);
    EXPECT_EQ(strip->bar_width, 400 / 3);
}

// The enemy bar needs a row of its own above the health bars, so bar_y and text_y move down by one
// row of 21. Experience without an enemy shares the single row, and top_y equals bar_y.
TEST_F(StatusDisplayTest, OneOrTwoRows) {
    place(1, 0, 1, 800, 42);
    EXPECT_EQ(strip->bar_height, 10);
    EXPECT_EQ(strip->top_y, 5);
    EXPECT_EQ(strip->bar_y, 21 + 5);
    EXPECT_EQ(strip->text_y, strip->top_text_y + 21);
    place(1, 1, 0, 800, 21);
    EXPECT_EQ(strip->bar_height, 10);
    EXPECT_EQ(strip->bar_y, 5);
    EXPECT_EQ(strip->top_y, 5);
    EXPECT_EQ(strip->text_y, strip->top_text_y);
}

TEST_F(StatusDisplayTest, HealthBarFillsHalfAndIsLabelled) {
    place(1, 0, 0, 900, 21);
    strip->display_hp("50 100 20 40 80 90");
    strip->draw();
    ASSERT_EQ(strip->text_mode, 0);
    // x0 is the column of the left frame, one before the bar's first pixel. mid_row stays above
    // the true middle, bar_y + 5, because the unfilled part has a white centre line there and
    // would not read as black.
    const int x0 = strip->hp_x - 1, fill = strip->bar_width / 2, mid_row = strip->bar_y + 2;
    // Body colour inside the fill, its rounded end black, black beyond.
    EXPECT_EQ(strip->pixel(x0 + fill / 2, mid_row), rgb(128, 0, 0));
    EXPECT_EQ(strip->pixel(x0 + 1, strip->bar_y), rgb(255, 32, 32)) << "edge row";
    EXPECT_EQ(strip->pixel(x0 + fill, strip->bar_y), rgb(0, 0, 0)) << "rounded end";
    EXPECT_EQ(strip->pixel(x0 + fill + 3, mid_row), rgb(0, 0, 0));
    EXPECT_EQ(strip->pixel(x0, mid_row), rgb(255, 255, 255)) << "left frame";
    EXPECT_EQ(strip->pixel(x0 + strip->bar_width + 1, mid_row), rgb(255, 255, 255)) << "right frame";
    // The label " hp:  50/100" right of the bar: something white drawn there.
    int white = 0;
    // The low byte is blue, which reaches at most 32 in the red bar, so values above 128 come from
    // the text. The range stops before mana_x - 1, the left frame of the next bar.
    for (int x = strip->hp_x + strip->bar_width + 1; x < strip->mana_x - 1; x++)
        for (int y = strip->text_y; y < strip->text_y + 10; y++)
            white += (strip->pixel(x, y) & 0xFF) > 128;
    EXPECT_GT(white, 10);
}

TEST_F(StatusDisplayTest, HundredMarksBelowTheMaximum) {
    place(1, 0, 0, 900, 21);
    // With 250 of 350 filled, the marks at 100 and 200 fall inside the fill and stick out one row
    // above and below the frame area in the bar's own colours. The mark at 300 lies beyond the
    // fill and is a white tick three rows high around the centre line.
    strip->display_hp("250 350 10 100 10 10");
    strip->draw();
    const int bw = strip->bar_width, c = strip->bar_y + strip->bar_height / 2;
    for (int d : {100, 200}) {
        const int tx = d * bw / 350 + strip->hp_x;
        EXPECT_EQ(strip->pixel(tx, strip->bar_y - 1), rgb(255, 32, 32)) << d;
        EXPECT_EQ(strip->pixel(tx, strip->bar_y + strip->bar_height + 1), rgb(128, 0, 0)) << d;
    }
    const int t300 = 300 * bw / 350 + strip->hp_x;
    for (int y = c - 1; y <= c + 1; y++)
        EXPECT_EQ(strip->pixel(t300, y), rgb(255, 255, 255)) << "white tick at 300, row " << y;
    // A maximum of 100 has no marks: the empty mana bar's middle row only.
    const int t = 50 * bw / 100 + strip->mana_x;
    EXPECT_EQ(strip->pixel(t, c - 1), rgb(0, 0, 0));
}

// One mark per hundred up to a maximum near the int range was 21 million
// marks per bar on every repaint: the client hung.
TEST_F(StatusDisplayTest, HundredMarksOfAHugeMaximumDoNotHang) {
    place(1, 0, 0, 900, 21);
    // This message also carries a maximum of 0 for mana and, after clamping, INT_MIN for movement,
    // so the drawing must cope with maxima that cannot be used as a divisor or a length.
    strip->display_hp("2000000000 2147483647 -5 0 99999999999 -99999999999");
    strip->draw();
    strip->display_hp("1 2147483647 1 2147483647 1 2147483647");
    strip->draw();
    // The limit applies to drawing the marks; the stored maximum stays as received.
    EXPECT_EQ(strip->max_hp, 2147483647);
}

TEST_F(StatusDisplayTest, ExperienceSegmentsInTheirShades) {
    place(0, 1, 0, 600, 21);
    strip->display_xp_percentages("1000 250");
    strip->draw();
    const int y = strip->top_y + strip->bar_height / 2, bw = strip->bar_width;
    // The segments are painted from the largest value down, each over the one before. 250 covers
    // the first quarter of the full bar, so bw / 8 shows the second shade and bw / 2 still the
    // first.
    EXPECT_EQ(strip->pixel(strip->exp_x + bw / 8, y), rgb(80, 0, 80)) << "quarter segment over the full one";
    EXPECT_EQ(strip->pixel(strip->exp_x + bw / 2, y), rgb(48, 0, 48));
    EXPECT_EQ(strip->pixel(strip->exp_x + bw / 2, strip->top_y), rgb(144, 0, 144)) << "edge row";

    strip->display_xp_percentages("800 700 600 500 400 300 200 100");
    strip->draw();
    // The shades start at 48 and rise by 32 per segment up to a ceiling of 192: the sixth would be
    // 208 and is held there.
    const int shades[] = {48, 80, 112, 144, 176, 192, 192, 192};
    for (int j = 0; j < 8; j++) {
        // The last column of segment j, which the smaller segments painted later do not reach. In
        // a bar 400 wide, the value 700 ends at 400 * 700 / 1000 - 1 = 279.
        const int right = static_cast<int>(static_cast<long long>(bw) * (800 - 100 * j) / 1000) - 1;
        EXPECT_EQ(strip->pixel(strip->exp_x + right, y), rgb(shades[j], 0, shades[j])) << j;
    }
}

TEST_F(StatusDisplayTest, TooltipsIncludeTheBarEdges) {
    place(1, 1, 1, 900, 42);
    const int bw = strip->bar_width, bh = strip->bar_height;
    // The right and lower ends count as part of a bar: hp_x + bw still has a tip and one pixel
    // further has none. The same x gives health in the lower row and the enemy in the upper one,
    // so both coordinates decide.
    struct {
        int x, y;
        const char* tip;
    } cases[] = {
        {strip->hp_x, strip->bar_y, "Your current health."},
        {strip->hp_x + bw, strip->bar_y + bh, "Your current health."},
        {strip->hp_x + bw + 1, strip->bar_y, nullptr},
        {strip->mana_x + bw, strip->bar_y, "Your current mana."},
        {strip->move_x, strip->bar_y + bh, "Your current movement."},
        {strip->hp_x + bw, strip->top_y + bh, "Your current enemy's health."},
        {strip->exp_x, strip->top_y, "Your accumulated experience towards your next level."},
        {strip->hp_x, strip->top_y + bh + 1, nullptr},
    };
    for (const auto& c : cases) {
        const char* tip = strip->tooltip_at(c.x, c.y);
        EXPECT_STREQ(tip ? tip : "(none)", c.tip ? c.tip : "(none)") << c.x << "," << c.y;
    }
    wxMouseEvent motion(wxEVT_MOTION);
    motion.m_x = strip->hp_x + 1;
    motion.m_y = strip->bar_y + 1;
    strip->GetEventHandler()->ProcessEvent(motion);
    ASSERT_TRUE(strip->GetToolTip());
    EXPECT_EQ(strip->GetToolTip()->GetTip(), "Your current health.");
    // Row 0 lies above the upper bars, which start at row 5. Moving there must remove the tip, or
    // it would linger away from its bar.
    motion.m_y = 0;
    strip->GetEventHandler()->ProcessEvent(motion);
    EXPECT_FALSE(strip->GetToolTip());
}

TEST_F(StatusDisplayTest, LargeBarTable) {
    // A bar 10 wide and 3 high at (0, 0) on a 14 x 5 canvas: rows 1 (upper
    // edge) and 2 (the middle line), as W white, B body, E edge, . black.
    struct {
        int fill;
        const char* row1;
        const char* row2;
    } cases[] = {
        {0, "W..........W..", "WWWWWWWWWWWW.."},
        {4, "WEEE.......W..", "WBBBBWWWWWWW.."},
        {10, "WEEEEEEEEEEW..", "WBBBBBBBBBBW.."},
        {-3, "W........EEW..", "WWWWWWWWBBBW.."},
        {-10, "WEEEEEEEEEEW..", "WBBBBBBBBBBW.."},
    };
    for (const auto& c : cases) {
        // The frame takes 12 columns, so the last two must stay black and reveal drawing past the
        // right side.
        voro_bitmap bmp(14, 5);
        bmp.Clear(voro_BLACK);
        voro_status_display_base::draw_large_bar(bmp, 0, 0, 10, 3, c.fill, voro_color(1, 2, 3),
                                                 voro_color(4, 5, 6));
        auto row = [&](int y) {
            std::string out;
            for (int x = 0; x < 14; x++) {
                uint32_t p = bmp.row(y)[x] & 0xFFFFFF;
                // A colour that is none of the expected ones becomes a question mark, so it fails
                // the comparison and shows where it is.
                out += p == 0xFFFFFF ? 'W' : p == rgb(1, 2, 3) ? 'B' : p == rgb(4, 5, 6) ? 'E' : p ? '?' : '.';
            }
            return out;
        };
        EXPECT_EQ(row(1), c.row1) << c.fill;
        EXPECT_EQ(row(2), c.row2) << c.fill;
    }
}

TEST_F(StatusDisplayTest, FlashAlternatesTheFrameThenReturnsToTheBevel) {
    place(1, 0, 0, 300, 21);
    // The bevel checked after the flash is drawn on the sides set here.
    strip->set_border_sides(15);
    strip->start_newbie_demo_mode_flashing();
    EXPECT_EQ(strip->flash_count, 16);
    strip->draw();
    EXPECT_EQ(strip->pixel(150, 0), rgb(0, 0, 0)) << "even step: black";
    EXPECT_EQ(strip->pixel(0, 10), rgb(0, 0, 0));
    int steps = 0;
    // A flash step lasts 200 ms, so 16 steps take 160 ticks of 20 ms. The last call returns false
    // and is not counted by the loop, hence steps + 1.
    while (strip->animation_callback(20))
        steps++;
    EXPECT_EQ(strip->flash_count, 0);
    EXPECT_EQ(steps + 1, 16 * 10) << "3.2 seconds of 20 ms ticks";
    strip->draw();
    EXPECT_EQ(strip->pixel(0, 10), rgb(255, 255, 255)) << "bevel: white outer left column";
    EXPECT_EQ(strip->pixel(1, 10), rgb(128, 128, 128)) << "grey inner left column";
    strip->start_newbie_demo_mode_flashing();
    // One call with 200 ms uses up a whole step, leaving an odd count of 15 and a white frame.
    strip->animation_callback(200);
    strip->draw();
    EXPECT_EQ(strip->pixel(150, 0), rgb(255, 255, 255)) << "odd step: white top";
}

}  // namespace
