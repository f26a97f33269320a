// The ports through which the panels and the preferences reach the main
// window: the window's while it lives, the windowless ones after it went.
#include <gtest/gtest.h>

#include "menu_ids.h"
#include "tvconfig.h"
#include "voro_automap_renderer.h"
#include "voro_display_host.h"
#include "voro_image_button.h"
#include "voro_lineedit.h"
#include "voro_popup_menu_host.h"
#include "window_fixture.h"

namespace {

class PortsTest : public MainWindowFixture {};

bool menu_checked(voro_mw* w, int id) {
    wxMenuItem* item = w->menu_bar->FindItem(id);
    return item && item->IsChecked();
}

wxMenu* windows_menu(voro_mw* w) { return w->menu_bar->GetMenu(size_t(w->menu_bar->FindMenu("&Windows"))); }

TEST_F(PortsTest, WhileTheWindowLivesThePortsAreItsOwn) {
    EXPECT_EQ(voro_display_host::current()->logged_in(), 0);
    EXPECT_EQ(voro_automap_host::main_window_host()->logged_in(), 0);
    tag("login", "Bob");
    EXPECT_EQ(voro_display_host::current()->logged_in(), 1);
    EXPECT_EQ(voro_line_edit_host::main_window_host()->logged_in(), 1);
    EXPECT_EQ(voro_automap_host::main_window_host()->logged_in(), 1);

    // The preferences check the window's menu items by id.
    TvConfig::SetLocalEcho(0);
    EXPECT_FALSE(menu_checked(mw, MENU_LOCAL_ECHO));
    TvConfig::SetLocalEcho(1);
    EXPECT_TRUE(menu_checked(mw, MENU_LOCAL_ECHO));
    TvConfig::SetLayout(2);
    EXPECT_TRUE(menu_checked(mw, MENU_LAYOUT_LEFT_BOTTOM));
    TvConfig::SetLayout(0);
    EXPECT_TRUE(menu_checked(mw, MENU_LAYOUT_EMBEDDED));

    // A popup definition puts its item in the window's "&Windows" menu.
    tag("window_create", "Inventory\nI\n10 5\nri\n");
    wxMenu* menu = windows_menu(mw);
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(menu->FindItem("Inventory"), wxNOT_FOUND);
}

// After the window went, every port is the windowless one: nothing reaches
// the freed window, whatever the preferences or a panel ask.
TEST_F(PortsTest, AfterTheWindowWentThePortsDoNothing) {
    tag("login", "Bob");
    destroy_window();

    EXPECT_EQ(voro_display_host::current()->logged_in(), 0);
    EXPECT_EQ(voro_line_edit_host::main_window_host()->logged_in(), 0);
    EXPECT_EQ(voro_automap_host::main_window_host()->logged_in(), 0);
    EXPECT_EQ(voro_line_edit_host::main_window_host()->scrolling_enabled(), 1);
    voro_display_host::current()->open_url("http://127.0.0.1/");
    voro_display_host::current()->scroll_lock_changed();
    voro_popup_menu_host::current()->add_popup_menu_item(nullptr);
    voro_popup_menu_host::current()->check_popup_menu_item("Inventory", 1);
    voro_popup_menu_host::current()->clear_popup_menu();
    voro_line_edit_host::main_window_host()->handle_async_control_command("north", 1);
    voro_automap_host::main_window_host()->send_command("north");
    voro_automap_host::main_window_host()->automap_closed();
    EXPECT_EQ(button_actions().connected(), 0);

    // Every setter with an effect on the screen runs without a window.
    TvConfig::SetLayout(1);
    TvConfig::SetStatusBar(0);
    TvConfig::SetChannelWindow(1);
    TvConfig::SetGroupStatus(0);
    TvConfig::SetBackgroundColor(2);
    TvConfig::SetButtonTheme(40);
    TvConfig::SetCompactMode(1);
    TvConfig::SetMwScrollbar(0);
    TvConfig::SetAutomapSize(9);
    EXPECT_EQ(TvConfig::GetLayout(), 1);
}

// A second window replaces the first one's ports, and the first one going
// leaves the second one's in place.
TEST_F(PortsTest, TheNewestWindowKeepsItsPortsWhenAnOlderOneGoes) {
    voro_mw* second = new_window(false);
    tag("login", "Bob");  // the fixture's window, which is no longer the one installed
    EXPECT_EQ(voro_display_host::current()->logged_in(), 0);
    destroy_window();
    mw = second;
    tag("login", "Bob");
    EXPECT_EQ(voro_display_host::current()->logged_in(), 1);
    TvConfig::SetLocalEcho(0);
    EXPECT_FALSE(menu_checked(mw, MENU_LOCAL_ECHO));
}

}  // namespace
