// The status bar (ping, time of day, icons, padlock, tooltips, layout) and
// the sky inside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/tooltip.h>

#include "images.h"
#include "random.h"
#include "test_support.h"
#include "tvconfig.h"
#include "voro_ansi_display.h"
#include "voro_font.h"
#include "voro_sky_bar.h"
#include "voro_status_bar.h"

namespace {

// The using-declarations make inherited members public here, so the tests can read the layout
// positions and the parsed state directly instead of inferring them from pixels.
struct probe_bar : voro_status_bar {
    using voro_status_bar::voro_status_bar;
    using voro_status_bar::icons;
    using voro_status_bar::lock_x;
    using voro_status_bar::ping;
    using voro_status_bar::ping_right;
    using voro_status_bar::ping_x;
    using voro_status_bar::right_edge;
    using voro_status_bar::time_color;
    using voro_status_bar::time_left;
    using voro_status_bar::time_right;
    using voro_status_bar::time_text;
    // The mask drops the top byte of the stored word, so comparisons rest on the 24 colour bits
    // alone.
    uint32_t pixel(int x, int y) { return canvas->row(y)[x] & 0xFFFFFF; }
};

struct probe_sky : voro_sky_bar {
    using voro_sky_bar::voro_sky_bar;
    using voro_sky_bar::minute_of_day;
    using voro_sky_bar::star_blue;
    using voro_sky_bar::star_green;
    using voro_sky_bar::star_red;
    uint32_t pixel(int x, int y) { return canvas->row(y)[x] & 0xFFFFFF; }
    void draw() { update_canvas(); }
};

// Builds an expected colour in the same layout that pixel() returns, with red in the high byte of
// the three, so the two compare directly.
uint32_t rgb(int r, int g, int b) { return voro_color(r, g, b).pixel_rgb(); }

class StatusBarTest : public ::testing::Test {
protected:
    // Runs once per suite and not once per test. SkyTest inherits it, so it runs again for that
    // suite with a new home folder, and each step has to bear being repeated in one process.
    static void SetUpTestSuite() {
        reset_preferences();  // an earlier suite's folder is gone
        home = new scoped_home;
        create_global_fonts();
        // wxImage keeps its handlers for the whole process. The lookup stops the second suite from
        // adding another PNG handler, and the handler is in place before the images are
        // constructed.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        construct_all_images();
        load_system_config();
    }
    static void TearDownTestSuite() {
        delete home;
        home = nullptr;
    }
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "bar", wxPoint(0, 0), wxSize(900, 300));
        frame->Show();
        bar = new probe_bar(frame, wxID_ANY, "status bar");
        bar->Show();
        // 800 by 21 is the size from which the layout test computes its positions. The yield lets
        // pending window events run before a test reads them.
        bar->SetSize(0, 0, 800, 21);
        wxYield();
    }
    void TearDown() override {
        // Destroy on a frame only queues the deletion; the idle pass carries it out and takes the
        // bar and the other child windows along, so that they do not live on into the next test.
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }

    static scoped_home* home;
    wxFrame* frame = nullptr;
    probe_bar* bar = nullptr;
};

scoped_home* StatusBarTest::home = nullptr;

TEST_F(StatusBarTest, ResetState) {
    EXPECT_EQ(bar->get_border_sides(), 15);
    EXPECT_EQ(bar->ping.count, 0);
    EXPECT_EQ(bar->time_color, voro_color(191, 191, 191));
    // Icons, ping and time are all given values first; otherwise the checks after reset() would
    // also pass if it did nothing.
    bar->update_icon_display("11111");
    bar->record_ping_time(80);
    bar->update_sky_display("110 0 720 noon");
    bar->reset();
    EXPECT_FALSE(bar->IsShown());
    EXPECT_EQ(bar->ping.count, 0);
    EXPECT_EQ(bar->ping.average, 0);
    EXPECT_TRUE(bar->time_text.empty());
    for (int shown : bar->icons)
        EXPECT_EQ(shown, 0);
    EXPECT_EQ(bar->sky_bar()->IsShown(), TvConfig::GetSkyBar() != 0);
}

// The positions chain leftwards from the right edge: the padlock takes 21 pixels (779), a gap of
// 10 puts the end of the ping at 769, and the ping and time fields are as wide as their widest
// sample texts. The sky gets what is left between x = 100 and 10 pixels before the time.
TEST_F(StatusBarTest, LayoutFromTheRight) {
    int pw, ph, tw, th;
    global_button_large_font->GetTextSize("00000 ms", &pw, &ph);
    global_button_large_font->GetTextSize("00:00 pm", &tw, &th);
    EXPECT_EQ(bar->right_edge, 800);
    EXPECT_EQ(bar->lock_x, 800 - 21);
    EXPECT_EQ(bar->ping_right, 800 - 21 - 10);
    EXPECT_EQ(bar->ping_x, 800 - 31 - pw);
    EXPECT_EQ(bar->time_right, bar->ping_x - 10);
    EXPECT_EQ(bar->time_left, bar->time_right - tw);
    wxRect sky = bar->sky_bar()->GetRect();
    EXPECT_EQ(sky, wxRect(100, 1, bar->time_left - 110, 19));

    // Too narrow: the sky keeps 21 pixels, the rest moves past the edge.
    bar->SetSize(0, 0, 200, 21);
    EXPECT_EQ(bar->sky_bar()->GetRect(), wxRect(100, 1, 21, 19));
    // 100 for the start of the sky, 21 for its minimum width and the gap of 10 give 131. From
    // there the fields are laid out rightwards, so right_edge passes the window's 200 pixels.
    EXPECT_EQ(bar->time_left, 131);
    EXPECT_GT(bar->right_edge, 200);
    EXPECT_EQ(bar->right_edge - bar->lock_x, 21);
}

TEST_F(StatusBarTest, PingTextAndTimeOfDay) {
    for (int ms : {100, 200, 300, 400, 500})
        bar->record_ping_time(ms);
    // The ring holds four samples, so 500 has replaced 100: (500 + 200 + 300 + 400) / 4 = 350.
    EXPECT_EQ(bar->ping.average, 350);
    EXPECT_EQ(bar->update_sky_display("110 0 720 12:00 pm"), 1);
    EXPECT_STREQ(bar->time_text.c_str(), "12:00 pm");
    EXPECT_EQ(bar->time_color, voro_color(192, 192, 192));
    // Both numbers after the flags must parse. Here the first is a word, and in the next message
    // both are absent; each returns 0 and leaves the earlier time text in place.
    EXPECT_EQ(bar->update_sky_display("110 noon 720 x"), 0);
    EXPECT_EQ(bar->update_sky_display("110"), 0);
    EXPECT_STREQ(bar->time_text.c_str(), "12:00 pm") << "ignored messages change nothing";
    bar->update_canvas();
    int green = 0, grey = 0;
    for (int x = bar->ping_x; x < bar->ping_right; x++)
        for (int y = 0; y < 21; y++)
            green += (bar->pixel(x, y) >> 8 & 0xFF) > 100 && (bar->pixel(x, y) >> 16) < 50;
    for (int x = bar->time_left; x < bar->time_right; x++)
        for (int y = 2; y < 19; y++)
            grey += bar->pixel(x, y) != 0;
    EXPECT_GT(green, 20) << "the ping in green";
    EXPECT_GT(grey, 20) << "the time text";
}

TEST_F(StatusBarTest, IconsAndTheirTooltips) {
    bar->update_icon_display("10001");
    bar->update_canvas();
    // Icon i starts at x = 2 + 18 * i, and 17 columns of it are examined, so a neighbour's pixels
    // are not counted.
    auto drawn = [&](int i) {
        int lit = 0;
        for (int x = 2 + 18 * i; x < 19 + 18 * i; x++)
            for (int y = 2; y < 19; y++)
                lit += bar->pixel(x, y) != 0;
        return lit > 0;
    };
    EXPECT_TRUE(drawn(0));
    EXPECT_FALSE(drawn(1));
    EXPECT_TRUE(drawn(4));
    // The tooltip range of an icon includes both ends: icon 0 answers from 2 to 19, and 20 already
    // belongs to icon 1, which is off and has no tip. Icon 4 ends at 2 + 72 + 17 = 91, so 95 hits
    // nothing. The padlock has no tip while no scroll source is locked.
    struct {
        int x;
        const char* tip;
    } cases[] = {
        {2, "You are not wielding anything."},
        {19, "You are not wielding anything."},
        {20, nullptr},
        {2 + 18 * 4 + 17, "Spell 'sickening touch'"},
        {bar->ping_x, "This is the round trip server ping time.\nValues above 500 ms indicate network lag."},
        {bar->ping_right, "This is the round trip server ping time.\nValues above 500 ms indicate network lag."},
        {bar->time_left, "This is the in-game time of day."},
        {bar->lock_x + 2, nullptr},
        {95, nullptr},
    };
    for (const auto& c : cases) {
        const char* tip = bar->tooltip_at(c.x);
        EXPECT_STREQ(tip ? tip : "(none)", c.tip ? c.tip : "(none)") << c.x;
    }
    // A shorter message replaces the whole state: icon 4, lit by "10001", goes out because its
    // character is absent.
    bar->update_icon_display("1");
    EXPECT_EQ(bar->icons[0], 1);
    EXPECT_EQ(bar->icons[4], 0);
}

TEST_F(StatusBarTest, PadlockWhileScrolledBackAndAClickUnlocks) {
    auto* display = new voro_ansi_display(frame, wxID_ANY, "output");
    display->SetSize(0, 40, 400, 200);
    for (int i = 0; i < 200; i++)
        display->write("a line of text\n");
    bar->set_scroll_source(display);
    // Redraws before counting, since the padlock depends on the display's current state. Columns
    // from 798 on are left out: a single lit border column would give 19 pixels and pass the
    // threshold of 10 by itself.
    auto padlock_drawn = [&] {
        bar->update_canvas();
        int lit = 0;
        for (int x = bar->lock_x; x < bar->lock_x + 21; x++)
            for (int y = 1; y < 20; y++)
                lit += bar->pixel(x, y) != 0 && x < 798;
        return lit > 10;
    };
    EXPECT_FALSE(padlock_drawn());
    EXPECT_EQ(bar->click_at(bar->lock_x + 5), 0) << "a click while unlocked does nothing";
    // Clears the display's following flag, the state that the padlock shows and that a click on it
    // ends.
    display->disable_scrolling();
    ASSERT_FALSE(display->following);
    EXPECT_TRUE(padlock_drawn());
    EXPECT_STREQ(bar->tooltip_at(bar->lock_x + 5), "Scrolling is locked (click to unlock).");
    // One pixel left of the padlock is already outside, so the output stays locked for the real
    // event below.
    EXPECT_EQ(bar->click_at(bar->lock_x - 1), 0);
    wxMouseEvent click(wxEVT_LEFT_DOWN);
    click.m_x = bar->lock_x + 5;
    click.m_leftDown = true;
    bar->GetEventHandler()->ProcessEvent(click);
    EXPECT_TRUE(display->following) << "the click unlocked the output";
    EXPECT_FALSE(padlock_drawn());

    // The press itself unlocks, also where the toolkit reports the button
    // state from before the press.
    display->disable_scrolling();
    // A new wxMouseEvent has m_leftDown false, so this press is recognised only if the handler
    // goes by the event type.
    wxMouseEvent press(wxEVT_LEFT_DOWN);
    press.m_x = bar->lock_x + 5;
    bar->GetEventHandler()->ProcessEvent(press);
    EXPECT_TRUE(display->following);
}

// ---------------------------------------------------------------------------
// The sky

class SkyTest : public StatusBarTest {
protected:
    // Each call adds another child to the frame, which owns it; tests may create several and need
    // not delete them.
    probe_sky* sky(int width = 200, int height = 19) {
        auto* s = new probe_sky(frame, wxID_ANY, "sky");
        s->Show();
        s->SetSize(0, 100, width, height);
        return s;
    }
};

TEST_F(SkyTest, StarsAreMadeOnceFromTheGenerator) {
    // Restarting the generator before each window gives both the same random sequence, so equal
    // stars show that the colours come from it alone.
    xrand_test_reset();
    probe_sky* a = sky();
    xrand_test_reset();
    probe_sky* b = sky();
    int bluish = 0;
    for (int i = 0; i < voro_sky_bar::STARS; i++) {
        EXPECT_EQ(a->star_red[i], b->star_red[i]);
        // The brightest channel of a star lies between 192 and 255. A star counts as bluish when
        // blue reaches that maximum, ties included.
        const int top = std::max(a->star_red[i], std::max(a->star_green[i], a->star_blue[i]));
        EXPECT_GE(top, 192);
        EXPECT_LT(top, 256);
        bluish += a->star_blue[i] == top;
    }
    EXPECT_GT(bluish, 100) << "most stars are bluish";
}

TEST_F(SkyTest, ColoursThroughTheDay) {
    probe_sky* s = sky();
    // 2052 is 612 + 1440, a full day and so one full width of 200 more, which is why the noon sun
    // and the midnight moon share x = 85. The dimmed colour is the noon blue times 208 / 255: 85
    // becomes 69 and 170 becomes 138. Being inside and being overcast do not add up; both together
    // still give 208.
    struct {
        const char* state;
        int x, y;
        voro_color colour;
        const char* tooltip;
    } cases[] = {
        // Noon: blue sky, the sun in view (centre at 200 * 2052 / 1440 - 200 = 85).
        {"110 0 720", 150, 2, voro_color(85, 170, 255), "The sky is clear."},
        {"110 0 720", 85, 9, voro_color(255, 255, 255), "The sky is clear."},
        // Dawn at 400: (45, 90, 136), the morning glow at the left.
        {"110 0 400", 100, 1, voro_color(45, 90, 136), "The sky is clear."},
        // Overcast day seen from inside: dimmed to 208.
        {"011 0 720", 150, 2, voro_color(69, 138, 208), "You can see the overcast sky from here."},
        {"111 0 720", 150, 2, voro_color(69, 138, 208), "It is cloudy and overcast."},
        {"010 0 720", 150, 2, voro_color(69, 138, 208), "You can see the clear sky from here."},
        // No sky: black with grey edges.
        {"100 0 720", 100, 5, voro_color(0, 0, 0), "You can't see the sky from here."},
        {"100 0 720", 0, 5, voro_color(160, 160, 160), "You can't see the sky from here."},
        // Midnight: black, the moon in view at 200 * 612 / 1440 = 85.
        {"110 0 0", 85, 9, voro_color(255, 255, 255), "The sky is clear."},
    };
    for (const auto& c : cases) {
        sky_state_payload p;
        parse_sky_state_payload(c.state, p);
        s->update_time(p.outdoors, p.sky_visible, p.overcast, p.number, p.minute_of_day);
        s->draw();
        EXPECT_EQ(s->pixel(c.x, c.y), c.colour.pixel_rgb()) << c.state << " at " << c.x << "," << c.y;
        ASSERT_TRUE(s->GetToolTip());
        EXPECT_EQ(s->GetToolTip()->GetTip(), c.tooltip) << c.state;
    }
    // The morning glow (238, 119, 136) fades into the sky over the left eighth.
    s->update_time(1, 1, 0, 0, 400);
    s->draw();
    EXPECT_GT(voro_bitmap::red_of(s->pixel(1, 18)), 200u);
    // An eighth of 200 is 25, so x = 30 lies past the glow and shows the plain dawn red of 45.
    EXPECT_EQ(s->pixel(30, 18) >> 16, 45u);
}

TEST_F(SkyTest, NightShowsStarsAndTheDayHidesThem) {
    probe_sky* s = sky(300, 40);
    // Columns 100 to 160 are left out because the moon stands there at minute 120; what is lit
    // elsewhere counts as stars.
    auto lit_away_from_moon = [&] {
        int lit = 0;
        for (int x = 1; x < 299; x++)
            for (int y = 0; y < 40; y++)
                lit += (x < 100 || x > 160) && s->pixel(x, y) != 0;
        return lit;
    };
    s->update_time(1, 1, 0, 0, 120);
    s->draw();
    EXPECT_GT(lit_away_from_moon(), 10) << "stars at night";
    s->update_time(1, 1, 0, 0, 720);
    s->draw();
    int blue = 0;
    for (int x = 1; x < 299; x++)
        blue += s->pixel(x, 1) == rgb(85, 170, 255);
    // Of the 298 columns in row 1, more than 200 must match the noon blue exactly, so a star left
    // in the sky would not count.
    EXPECT_GT(blue, 200) << "no stars by day";
}

TEST_F(SkyTest, MinutesFromTheWireStayWithinTheDay) {
    probe_sky* s = sky();
    // Covers both neighbours of the valid range and values whose product with the width would
    // overflow an int. The last is INT_MIN, written as a subtraction because 2147483648 does not
    // fit an int.
    for (int minute : {-1, 1440, 2000000000, -2147483647 - 1}) {
        s->update_time(1, 1, 0, 0, minute);
        EXPECT_GE(s->minute_of_day, 0) << minute;
        EXPECT_LT(s->minute_of_day, 1440) << minute;
        s->draw();
    }
    // With a width of 1, an eighth of it is 0. The test passes if drawing the dawn at this size
    // completes.
    s->SetSize(0, 100, 1, 1);
    s->update_time(1, 1, 1, 0, 400);
    s->draw();
}

}  // namespace
