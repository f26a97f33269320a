// The group display: the member list from the payload, its height and
// place, the bars of each member in both orientations and dock modes, and
// the tooltip walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/tooltip.h>

#include "test_support.h"
#include "tvconfig.h"
#include "voro_font.h"
#include "voro_group_display.h"
#include "voro_theme.h"

namespace {

// Gives the tests access to the row heights and the member list, and inherits the constructors
// unchanged. pixel() reads straight from the canvas and masks off the top byte, so results compare
// with plain 24-bit colours. draw() fills that canvas directly, so no paint event is needed before
// a pixel is read.
struct probe_group : voro_group_display {
    using voro_group_display::voro_group_display;
    using voro_group_display::full_row_height;
    using voro_group_display::members;
    using voro_group_display::short_row_height;
    uint32_t pixel(int x, int y) { return canvas->row(y)[x] & 0xFFFFFF; }
    void draw() { update_canvas(); }
};

uint32_t rgb(int r, int g, int b) { return voro_color(r, g, b).pixel_rgb(); }

class GroupDisplayTest : public ::testing::Test {
protected:
    // Fonts, themes and the home folder are made once and shared by the whole suite. The folder
    // has to exist before load_system_config() runs.
    static void SetUpTestSuite() {
        reset_preferences();  // an earlier suite's folder is gone
        home = new scoped_home;
        create_global_fonts();
        initialize_themes();
        load_system_config();
        reset_theme();
    }
    static void TearDownTestSuite() {
        delete home;
        home = nullptr;
    }
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "group", wxPoint(0, 0), wxSize(400, 600));
        frame->Show();
        group = new probe_group(frame, wxID_ANY, "group display");
        // The pixel tests count on this width of 160: their w = 158 is the width less 2.
        group->SetSize(2, 100, 160, 20);
        group->set_dock_mode(1);
        TvConfig::SetGroupStatus(1);
        TvConfig::SetLayout(1);
    }
    void TearDown() override {
        // Destroy() on a frame is deferred; the idle pass carries out the deletion. The group is a
        // child of the frame and goes with it, so it must not be deleted separately.
        frame->Destroy();
        wxTheApp->ProcessIdle();
        TvConfig::SetGroupStatus(1);
    }
    static int text_height() {
        int w, h;
        // Measured from the loaded font, so the expected heights hold for whatever font size the
        // machine gives.
        global_button_large_font->GetTextSize("Abcdefg", &w, &h);
        return h;
    }

    static scoped_home* home;
    wxFrame* frame = nullptr;
    probe_group* group = nullptr;
};

scoped_home* GroupDisplayTest::home = nullptr;

TEST_F(GroupDisplayTest, RowHeightsFromTheButtonFont) {
    EXPECT_FALSE(group->IsShown());
    // With a text height of 14, the short row is 12 and the full row 22. An empty group still
    // reports a height of 1.
    EXPECT_EQ(group->short_row_height, text_height() - 2);
    EXPECT_EQ(group->full_row_height, 2 * text_height() - 6);
    EXPECT_EQ(group->get_ysize(), 1);
}

TEST_F(GroupDisplayTest, HeightFollowsTheMembers) {
    // Each line is six numbers, then the name. update() returns whether the height changed, not
    // whether the payload was accepted.
    EXPECT_TRUE(group->update("50 100 20 40 80 90 Aldric\n10 10 10 10 10 10 .Kiri."));
    EXPECT_TRUE(group->IsShown());
    // One full and one short row: with rows of 22 and 12 this is 2 + 22 + 12 + 1 + 6 = 43.
    const int expected = 2 + group->full_row_height + group->short_row_height + 1 + 6;
    EXPECT_EQ(group->get_ysize(), expected);
    EXPECT_EQ(group->GetRect(), wxRect(2, 100, 160, expected)) << "layout 1 keeps the top edge";
    EXPECT_FALSE(group->update("1 1 1 1 1 1 Bob\n1 1 1 1 1 1 .Kiri")) << "same height";

    // Layout 2 anchors the column at the bottom: the bottom edge stays.
    TvConfig::SetLayout(2);
    // Taken before the update, while the group is still two members tall. Shrinking from 43 to 24
    // must move the top from 100 to 119 so that the bottom stays at 142.
    const int bottom = group->GetRect().GetBottom();
    EXPECT_TRUE(group->update("1 1 1 1 1 1 Bob"));
    EXPECT_EQ(group->GetRect().GetBottom(), bottom);
    EXPECT_EQ(group->GetSize().GetHeight(), 2 + group->full_row_height);
    TvConfig::SetLayout(1);
}

TEST_F(GroupDisplayTest, BadFirstLineOrPreferenceOffHides) {
    group->update("1 1 1 1 1 1 Bob");
    ASSERT_TRUE(group->IsShown());
    // The leading space spoils the first line. The earlier member must go too, rather than stay on
    // show as stale data.
    group->update(" 1 1 1 1 1 1 Bob");
    EXPECT_FALSE(group->IsShown());
    EXPECT_FALSE(group->has_members());
    TvConfig::SetGroupStatus(0);
    group->update("1 1 1 1 1 1 Bob");
    EXPECT_TRUE(group->has_members()) << "the list is rebuilt all the same";
    EXPECT_FALSE(group->IsShown());
    group->reset();
    EXPECT_FALSE(group->has_members());
}

TEST_F(GroupDisplayTest, ATenThousandMemberGroupStaysWithinTheWindow) {
    std::string many;
    for (int i = 0; i < 10000; i++)
        many += "1 1 1 1 1 1 member\n";
    group->update(many.c_str());
    // The rows would need far more than the frame's 600 pixels, so the height has to be capped.
    // The draw that follows must cope with more members than fit.
    EXPECT_LE(group->GetSize().GetHeight(), frame->GetClientSize().GetHeight());
    group->draw();
}

TEST_F(GroupDisplayTest, BarsFillFromTheDockedSide) {
    // The numbers are pairs of current value and maximum: health 50 of 100, mana 150 of 100,
    // movement 0 of 100. Mana above its maximum must not run past the end of its bar.
    group->update("50 100 150 100 0 100 Aldric");
    group->draw();
    // Here bw = (1106 - 21) / 16 - 3 = 64, so the bars cover columns 4 to 67. With a full row of
    // 22, bh is 6 and the bars start at rows 3, 10 and 17.
    const int w = 158, bw = (7 * w - 21) / 16 - 3, bx = 4;
    const int bh = (group->full_row_height - 4) / 3, by = 3;
    // Left column: from the left. Health half, mana full (150 of 100).
    EXPECT_EQ(group->pixel(bx + 1, by + 1), rgb(160, 0, 0));
    EXPECT_EQ(group->pixel(bx + bw - 2, by + 1), rgb(0, 0, 0)) << "health half empty";
    EXPECT_EQ(group->pixel(bx + bw - 2, by + bh + 2), rgb(0, 64, 160)) << "mana full";
    EXPECT_EQ(group->pixel(bx, by + 2 * (bh + 1) + 1), rgb(192, 192, 0)) << "movement 0: a sliver";
    EXPECT_EQ(group->pixel(bx + 2, by + 2 * (bh + 1) + 1), rgb(0, 0, 0));

    // Inside the output: from the right.
    group->set_dock_mode(2);
    group->draw();
    EXPECT_EQ(group->pixel(bx + bw - 1, by + 1), rgb(160, 0, 0));
    EXPECT_EQ(group->pixel(bx + 1, by + 1), rgb(0, 0, 0));
    EXPECT_EQ(group->pixel(bx + bw - 1, by + 2 * (bh + 1) + 1), rgb(192, 192, 0)) << "the sliver at the right";
}

TEST_F(GroupDisplayTest, HorizontalBarsSideBySide) {
    TvConfig::SetGroupStatus(2);
    group->update("100 100 100 100 100 100 Aldric");
    group->draw();
    // bw = 155 / 3 - 3 = 48 and the bars are bw + 3 apart, so they start at columns 4, 55 and 106.
    const int w = 158, bw = (w - 3) / 3 - 3, h = group->full_row_height;
    const int bh = std::max(h / 4, 1), by = std::max(1 + h - (3 * bh) / 2, 1);
    const int row = by + 1;
    EXPECT_EQ(group->pixel(4 + 1, row), rgb(160, 0, 0));
    EXPECT_EQ(group->pixel(4 + bw + 3 + 1, row), rgb(0, 64, 160));
    EXPECT_EQ(group->pixel(4 + 2 * (bw + 3) + 1, row), rgb(192, 192, 0));
    EXPECT_EQ(group->pixel(3, row), rgb(128, 128, 128)) << "framed in grey";
}

TEST_F(GroupDisplayTest, SeparatorBeforeTheFirstDashMember) {
    group->update("1 1 1 1 1 1 Me\n1 1 1 1 1 1 -Wolf-");
    group->draw();
    // The line lies just below the first member's row: y = 25 for a full row of 22. Column 80 is
    // the middle of the group.
    const int y = 1 + group->full_row_height + 1 + 1;
    EXPECT_EQ(group->pixel(80, y), current_button_theme->panel_frame.pixel_rgb());
    EXPECT_EQ(group->get_ysize(), 2 + group->full_row_height + group->short_row_height + 1 + 6);
}

TEST_F(GroupDisplayTest, TooltipNamesTheMemberUnderThePointer) {
    group->update("1 1 1 1 1 1 Aldric\n1 1 1 1 1 1 .Kiri.\n1 1 1 1 1 1 -Wolf-");
    const int full = group->full_row_height, s = group->short_row_height;
    // With rows of 22 and 12 the probes are y = 1, 23, 25, 41 and 55: both ends of the first row,
    // one point in each short row, and one below the last member. The dots and dashes around a
    // name are not part of the name returned.
    struct {
        int y;
        const char* name;
    } cases[] = {
        {1, "Aldric"},
        {1 + full, "Aldric"},
        {2 + full + 1, "Kiri"},
        {2 + full + s + 1 + 3 + 1, "Wolf"},
        {2 + full + s + 1 + 3 + s + 3, nullptr},
    };
    for (const auto& c : cases) {
        const hpbar_display_data* m = group->member_at(c.y);
        EXPECT_STREQ(m ? m->name.c_str() : "(none)", c.name ? c.name : "(none)") << c.y;
    }
    wxMouseEvent motion(wxEVT_MOTION);
    motion.m_y = 3;
    group->GetEventHandler()->ProcessEvent(motion);
    ASSERT_TRUE(group->GetToolTip());
    EXPECT_EQ(group->GetToolTip()->GetTip(), "Status for group member 'Aldric'.");
    // Below all the members the old tooltip has to be removed, or it would go on naming Aldric.
    motion.m_y = 500;
    group->GetEventHandler()->ProcessEvent(motion);
    EXPECT_FALSE(group->GetToolTip());
}

}  // namespace
