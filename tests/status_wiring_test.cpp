// The status panels inside the real main window: the tags reach them, the
// login shows them, the preferences switch them, a disconnect resets them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <wx/app.h>

#include "main.h"
#include "tvconfig.h"
#include "voro_group_display.h"
#include "voro_main_window.h"
#include "voro_sky_bar.h"
#include "voro_status_bar.h"
#include "voro_status_display.h"
#include "window_fixture.h"

namespace {

// Sends tags, raw stream text and preference changes to a live main window and reads the result
// back from its three panels. Server input goes in through tag(), feed() or
// handle_async_control_command(), and the panels' own getters show what arrived. The panels start
// hidden, so each test sends the login tag before it relies on a visible one. vitals() gathers the
// status panel's numbers into one vector, so that a single comparison covers them all.
class StatusWiringTest : public MainWindowFixture {
protected:
    std::vector<int> vitals() {
        int v[HP_FIELDS];
        mw->status_display->get_vitals(v);
        return std::vector<int>(v, v + HP_FIELDS);
    }
};

TEST_F(StatusWiringTest, PanelsExistHiddenUntilTheLogin) {
    // ASSERT rather than EXPECT: the lines below dereference these pointers, and a null one would
    // crash the test program instead of failing this test.
    ASSERT_TRUE(mw->status_display);
    ASSERT_TRUE(mw->status_bar);
    ASSERT_TRUE(mw->group_display);
    EXPECT_FALSE(mw->status_display->IsShown());
    EXPECT_FALSE(mw->status_bar->IsShown());
    EXPECT_FALSE(mw->group_display->IsShown());
    // The group panel is docked in the main display from the start, before any login or member.
    EXPECT_EQ(mw->main_display->docked_group, mw->group_display);
    tag("login", "Bob");
    EXPECT_TRUE(mw->status_display->IsShown());
    EXPECT_TRUE(mw->status_bar->IsShown());
    EXPECT_TRUE(mw->status_bar->sky_bar()->IsShown());
    // 7 is all three switch bits. Turning only the enemy bar off gives 6 in the preferences test,
    // so that bar is bit 0.
    EXPECT_EQ(mw->status_display->get_switches(), 7);
    EXPECT_EQ(mw->status_display->GetSize().GetHeight(), 42);
    EXPECT_EQ(mw->status_bar->GetSize().GetHeight(), 21);
}

TEST_F(StatusWiringTest, TagsReachTheirPanels) {
    tag("login", "Bob");
    // Six different numbers, so that a swapped or shifted field shows up in the comparison.
    tag("hp", "50 100 20 40 80 90");
    EXPECT_EQ(vitals(), (std::vector<int>{50, 100, 20, 40, 80, 90}));
    tag("enemyhp", "73 the big bad wolf");
    EXPECT_STREQ(mw->status_display->get_enemy_name(), "the big bad wolf");
    EXPECT_EQ(mw->status_display->get_enemy_hp(), 73);
    // The end of combat drops both name and number. The number becomes -1, which keeps "no enemy"
    // apart from an enemy at 0.
    feed(";tncombat;");
    EXPECT_STREQ(mw->status_display->get_enemy_name(), "(no enemy)");
    EXPECT_EQ(mw->status_display->get_enemy_hp(), -1);
    // get_exp(0) returns the second number of the tag, not the first.
    tag("xpp", "250 1000");
    EXPECT_EQ(mw->status_display->get_exp(0), 1000);
    // One member per line: six numbers, then the name. The second name carries dashes.
    tag("group", "1 2 3 4 5 6 Aldric\n1 1 1 1 1 1 -Wolf-");
    EXPECT_TRUE(mw->group_display->has_members());
    EXPECT_TRUE(mw->group_display->IsShown());
    tag("skystate", "110 0 720 12:00 pm");
    EXPECT_STREQ(mw->status_bar->get_time_text(), "12:00 pm");
    // The position of a digit is the icon's index, so "01" lights icon 1 and leaves icon 0 dark.
    tag("icons", "01");
    EXPECT_EQ(mw->status_bar->icon_shown(1), 1);
    // Each command replaces the whole set: "1" lights icon 0, and icon 1, which has no digit now,
    // goes out. Without an argument every icon goes out.
    mw->handle_async_control_command("//icons 1", 0);
    EXPECT_EQ(mw->status_bar->icon_shown(0), 1);
    EXPECT_EQ(mw->status_bar->icon_shown(1), 0);
    mw->handle_async_control_command("//icons", 0);
    EXPECT_EQ(mw->status_bar->icon_shown(0), 0);

    EXPECT_EQ(mw->status_bar->get_ping_count(), 0);
    tag("event", "tvpong");
    EXPECT_EQ(mw->status_bar->get_ping_count(), 1);
    // With a single answer counted, the average must equal that one measurement.
    EXPECT_EQ(mw->status_bar->get_ping_average(), mw->last_ping_ms);
    // The event name is matched exactly; one trailing space makes it a different event.
    tag("event", "tvpong ");
    EXPECT_EQ(mw->status_bar->get_ping_count(), 1) << "not a ping answer";
}

TEST_F(StatusWiringTest, DisconnectResetsThePanels) {
    tag("login", "Bob");
    tag("hp", "50 100 20 40 80 90");
    tag("group", "1 2 3 4 5 6 Aldric");
    tag("skystate", "110 0 720 12:00 pm");
    tag("event", "tvpong");
    mw->socket_disconnect("Gone.");
    EXPECT_FALSE(mw->status_display->IsShown());
    EXPECT_FALSE(mw->status_bar->IsShown());
    EXPECT_FALSE(mw->group_display->IsShown());
    EXPECT_FALSE(mw->group_display->has_members());
    // The reset values are pairs of -1 and 1, not zeros.
    EXPECT_EQ(vitals(), (std::vector<int>{-1, 1, -1, 1, -1, 1}));
    EXPECT_STREQ(mw->status_bar->get_time_text(), "");
    EXPECT_EQ(mw->status_bar->get_ping_count(), 0);
}

TEST_F(StatusWiringTest, PreferencesSwitchThePanelsAndTheReport) {
    tag("login", "Bob");
    struct {
        void (*set)(int);
        int off_position;  // in the settings report, 1-based after "tvlstatus "
    } rows[] = {
        {TvConfig::SetStatusBar, 6}, {TvConfig::SetSkyBar, 7}, {TvConfig::SetExpDisplay, 8},
        {TvConfig::SetHpbarEnable, 9}, {TvConfig::SetEnemyHpbarEnable, 10},
    };
    for (const auto& r : rows) {
        r.set(0);
        Buffer report;
        build_settings_report(report);
        // "tvlstatus " is 10 characters long, so position 6 is read at index 10 + 6 - 1 = 15.
        EXPECT_EQ(report.c_str()[10 + r.off_position - 1], '0') << r.off_position;
        r.set(1);
        // The same Buffer is used again. The fixed index finds the new digit only because building
        // a report replaces the old text instead of adding to it.
        build_settings_report(report);
        EXPECT_EQ(report.c_str()[10 + r.off_position - 1], '1') << r.off_position;
    }
    TvConfig::SetStatusBar(0);
    EXPECT_FALSE(mw->status_bar->IsShown());
    TvConfig::SetStatusBar(1);
    EXPECT_TRUE(mw->status_bar->IsShown());
    TvConfig::SetSkyBar(0);
    EXPECT_FALSE(mw->status_bar->sky_bar()->IsShown());
    TvConfig::SetSkyBar(1);
    // One switch less takes the value from 7 to 6 and the height from 42 to 21.
    TvConfig::SetEnemyHpbarEnable(0);
    EXPECT_EQ(mw->status_display->get_switches(), 6);
    EXPECT_EQ(mw->status_display->GetSize().GetHeight(), 21);
    // With the last two switches off the panel has nothing left to show and hides itself; turning
    // them on again brings it back.
    TvConfig::SetHpbarEnable(0);
    TvConfig::SetExpDisplay(0);
    EXPECT_FALSE(mw->status_display->IsShown());
    TvConfig::SetHpbarEnable(1);
    TvConfig::SetExpDisplay(1);
    TvConfig::SetEnemyHpbarEnable(1);
    EXPECT_TRUE(mw->status_display->IsShown());

    tag("group", "1 2 3 4 5 6 Aldric");
    TvConfig::SetGroupStatus(0);
    EXPECT_FALSE(mw->group_display->IsShown());
    TvConfig::SetGroupStatus(2);
    Buffer report;
    build_settings_report(report);
    // Index 21 is the twelfth position. It carries the group mode as a digit, so it can be 2 and
    // not just 0 or 1.
    EXPECT_EQ(report.c_str()[10 + 11], '2');
    TvConfig::SetGroupStatus(1);
}

TEST_F(StatusWiringTest, HostileStatusPayloadsAreSafe) {
    tag("login", "Bob");
    const std::string long_name(8000, 'n');
    std::string many;
    for (int i = 0; i < 1000; i++)
        many += "1 1 1 1 1 1 m\n";
    // Empty and short payloads, negative numbers, zeros, words in place of numbers, values at and
    // beyond the 32-bit limits, and very long names, lists and icon strings.
    const std::vector<std::pair<const char*, std::string>> payloads = {
        {"hp", ""}, {"hp", "-5 -5 -5 -5 -5 -5"}, {"hp", "5 0 5 0 5 0"},
        {"hp", "99999999999 99999999999 -99999999999 1 x y"},
        {"hp", "2147483647 2147483647 2147483647 2147483647 2147483647 2147483647"},
        {"enemyhp", "5 " + long_name}, {"enemyhp", "-99999999999 x"}, {"enemyhp", "x"},
        {"xpp", "99999999999 -99999999999 x"}, {"group", many}, {"group", "1 2 3 4 5 6 " + long_name},
        {"group", "0 0 0 0 0 0 zero"}, {"skystate", "1"}, {"skystate", "111 99999999999 -99999999999 t"},
        {"icons", std::string(9000, '1')},
    };
    // Layout and drawing run after each payload, because a bad value may do no harm until it is
    // used as a size or a divisor. The panels are not reset in between, so each payload meets the
    // state left by the one before.
    for (const auto& p : payloads) {
        tag(p.first, p.second.c_str());
        mw->resize();
        mw->status_display->update_canvas();
        mw->status_bar->update_canvas();
        mw->group_display->update_canvas();
    }
    const int window = mw->GetClientSize().GetHeight();
    EXPECT_LE(mw->group_display->GetSize().GetHeight(), window);
}

}  // namespace
