// Server-defined popup windows: the definition tag, the bar, the "&Windows"
// menu, opening and closing with the lines the server receives, positions
// and the refill through divert and undivert, on a real main window.
#include <gtest/gtest.h>

#include <wx/menu.h>

#include <string>

#include "main.h"
#include "menus.h"
#include "socket.h"
#include "test_support.h"
#include "tvconfig.h"
#include "voro_ansi_display.h"
#include "voro_main_window.h"
#include "voro_popup_manager.h"
#include "voro_popup_window.h"
#include "window_fixture.h"

namespace {

// ---------------------------------------------------------------------------
// The definition tag on its own

TEST(PopupDefinition, LinesSizesAndOptions) {
    // Both strings are longer than the parser keeps: the last table row expects 400 characters of
    // the name and 7999 each of the title and the refresh command.
    const std::string long_line(9000, 'x');
    const std::string long_name(500, 'n');
    // A payload is five lines: name, title, size, refresh command and options. The options may be
    // empty, but the newline before them must be there, so a payload ending in "inventory" fails
    // where "inventory\n" passes. Options match as whole words in any case, and unknown ones are
    // skipped. A missing size number gives 0, and one too large for an int is clamped.
    struct row {
        std::string payload;
        int ok;
        std::string name, title;
        int cols, rows;
        std::string refresh;
        int noscroll, nowrap, menuonly;
    } rows[] = {
        {"inv\nInventory\n40 20\ninventory\nnoscroll nowrap", 1, "inv", "Inventory", 40, 20, "inventory", 1, 1, 0},
        {"inv\nInventory\n40 20\ninventory\n", 1, "inv", "Inventory", 40, 20, "inventory", 0, 0, 0},
        {"w\nWho\n  30   8 \nwho\n  MENUONLY NoScroll other", 1, "w", "Who", 30, 8, "who", 1, 0, 1},
        {"w\nWho\n30\nwho\nnowrapx menuonly2", 1, "w", "Who", 30, 0, "who", 0, 0, 0},
        {"w\nWho\n99999999999 -99999999999\nwho\n", 1, "w", "Who", INT32_MAX, INT32_MIN, "who", 0, 0, 0},
        {"w\n\n\n\n", 1, "w", "", 0, 0, "", 0, 0, 0},
        {"inv\nInventory\n40 20\ninventory", 0, "", "", 0, 0, "", 0, 0, 0},
        {"inv", 0, "", "", 0, 0, "", 0, 0, 0},
        {"\nNameless\n10 10\nr\n", 0, "", "", 0, 0, "", 0, 0, 0},
        {"", 0, "", "", 0, 0, "", 0, 0, 0},
        {long_name + "\n" + long_line + "\n1 1\n" + long_line + "\n", 1, long_name.substr(0, 400),
         long_line.substr(0, 7999), 1, 1, long_line.substr(0, 7999), 0, 0, 0},
    };
    for (const row& r : rows) {
        popup_definition d;
        ASSERT_EQ(parse_popup_definition(r.payload.c_str(), d), r.ok) << r.payload.substr(0, 60);
        // After a refusal the fields of the definition are not checked, so the values in the
        // failing table rows carry no meaning.
        if (!r.ok)
            continue;
        EXPECT_EQ(d.name, r.name);
        EXPECT_EQ(d.title, r.title);
        EXPECT_EQ(d.cols, r.cols) << r.payload.substr(0, 60);
        EXPECT_EQ(d.rows, r.rows) << r.payload.substr(0, 60);
        EXPECT_EQ(d.refresh_command, r.refresh);
        EXPECT_EQ(d.noscroll, r.noscroll) << r.payload.substr(0, 60);
        EXPECT_EQ(d.nowrap, r.nowrap) << r.payload.substr(0, 60);
        EXPECT_EQ(d.menuonly, r.menuonly) << r.payload.substr(0, 60);
    }
    popup_definition d;
    EXPECT_EQ(parse_popup_definition(nullptr, d), 0);
}

// ---------------------------------------------------------------------------
// On a main window with its menu bar and a server

const int RESET_ID = 12463;

class PopupTest : public MainWindowFixture {
protected:
    // Keeps the base fixture from connecting by itself, so a test can define popups without a
    // connection or choose the moment with connect_and_log_in.
    PopupTest() { first_tick_connects = false; }
    void SetUp() override {
        // The screen size is a pair of globals, saved here and replaced before the base class
        // builds the main window. The positions and size limits expected in the tests are worked
        // out for 1280 by 1024.
        saved_screen[0] = global_display_xsize;
        saved_screen[1] = global_display_ysize;
        global_display_xsize = 1280;
        global_display_ysize = 1024;
        MainWindowFixture::SetUp();
    }
    void TearDown() override {
        // The main window goes first, so that it still sees the test's screen size while it is
        // destroyed.
        MainWindowFixture::TearDown();
        global_display_xsize = saved_screen[0];
        global_display_ysize = saved_screen[1];
    }
    static void run_events() {
        // wxWidgets puts off deleting top-level windows until idle time, so this is where
        // destroyed popups really go. Running it inside a test makes a late use of such a window
        // show up in that test.
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }

    void connect_and_log_in() {
        connect_now();
        log_in("Tester");
        // The result is dropped on purpose: reading empties what was collected, so the next sent()
        // returns only what the test itself caused.
        sent();  // the greeting and the settings
    }
    void create(const std::string& payload) {
        // Hands the payload straight to the tag handler, without wrapping it in the server's text
        // stream.
        mw->process_tagged_data("window_create", payload.c_str(), int(payload.size()));
    }

    voro_popup_manager& popups() { return *mw->popup_manager; }
    voro_popup_window* window(const char* name) { return popups().find_window(name); }
    wxMenu* windows_menu() { return mw->menu_bar->GetMenu(mw->menu_bar->FindMenu("&Windows")); }
    wxMenuItem* menu_item(const char* label) {
        for (wxMenuItem* item : windows_menu()->GetMenuItems()) {
            // The comparison uses the label as the user sees it, without mnemonic markers or an
            // accelerator part. The result is null when no item matches.
            if (item->GetItemLabelText() == label)
                return item;
        }
        return nullptr;
    }
    std::vector<std::string> bar_names() {
        std::vector<std::string> names;
        // Follows the bar's list from its head, so the newest popup comes first. Menu-only popups
        // are kept in a list of their own and do not appear here.
        for (voro_popup_button* b = popups().buttons; b; b = b->next)
            names.push_back(b->name);
        return names;
    }
    void char_size(voro_popup_window* w, int* cw, int* lh) { w->display.textctrl.get_character_pixel_sizes(cw, lh); }

    int saved_screen[2] = {0, 0};
};

const char* const INVENTORY = "inv\nInventory\n40 20\ninventory\nnoscroll nowrap";

TEST_F(PopupTest, CreatedHiddenWithTitleSizeOptionsButtonAndMenuItem) {
    create(INVENTORY);
    voro_popup_window* w = window("inv");
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->IsShown());
    EXPECT_EQ(w->GetTitle(), "Inventory");
    EXPECT_EQ(w->GetName(), "popup window Inventory");
    EXPECT_EQ(w->display.GetName(), "popup window Inventory display");
    int cw = 0, lh = 0;
    char_size(w, &cw, &lh);
    // The height leaves half a row spare below the text. With rows of 15 pixels, 20 rows give 300
    // + 7 = 307, since the division drops the remainder.
    EXPECT_EQ(w->GetClientSize(), wxSize(40 * cw, 20 * lh + lh / 2));
    EXPECT_EQ(w->display.GetSize(), w->GetClientSize());
    EXPECT_EQ(w->display.scrollbar_enabled, 0);
    EXPECT_EQ(w->display.textctrl.wrap_enabled, 0);
    EXPECT_EQ(w->display.scroll_locked, 1);
    EXPECT_EQ(w->display.bordered, 0);
    EXPECT_EQ(w->display.textctrl.top_anchored, 1);
    EXPECT_STREQ(w->refresh_command, "inventory");
    EXPECT_EQ(bar_names(), std::vector<std::string>{"inv"});
    EXPECT_TRUE(popups().buttons->IsShown());
    EXPECT_EQ(popups().buttons->toggle, 1);
    wxMenuItem* item = menu_item("inv");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->IsCheckable());
    EXPECT_FALSE(item->IsChecked());
    EXPECT_EQ(item->GetId(), 12446);
    // The "not connected" placeholder has to go as soon as the first popup is added, and the reset
    // item takes a place in the menu.
    EXPECT_EQ(windows_menu()->FindItem(MENU_NOT_CONNECTED_ID), nullptr);
    ASSERT_NE(windows_menu()->FindItem(RESET_ID), nullptr);
    EXPECT_EQ(windows_menu()->FindItem(RESET_ID)->GetItemLabel(), "&Reset Window Positions");
    EXPECT_EQ(mw->find_popup_display("inv"), &w->display);
    EXPECT_EQ(mw->find_popup_display("Inv"), nullptr) << "names are compared exactly";
}

TEST_F(PopupTest, OpeningSendsOpenAndRefreshAndClosingTheFrameSendsClose) {
    connect_and_log_in();
    create(INVENTORY);
    voro_popup_window* w = window("inv");
    voro_popup_button* b = popups().buttons;
    mw->toggle_popup_window(1);
    // The server hears of the opening before it gets the refresh command. Closing sends a single
    // line and no refresh.
    EXPECT_EQ(sent(), "tvlwindow open inv\ninventory\n");
    EXPECT_TRUE(w->IsShown());
    EXPECT_EQ(b->button_state, BUTTON_PRESSED);
    EXPECT_TRUE(menu_item("inv")->IsChecked());

    w->Close();  // as the frame's close box
    EXPECT_EQ(sent(), "tvlwindow close inv\n");
    EXPECT_FALSE(w->IsShown());
    EXPECT_EQ(b->button_state, BUTTON_NORMAL);
    EXPECT_FALSE(menu_item("inv")->IsChecked());
    EXPECT_EQ(window("inv"), w) << "closing keeps the window for the next open";

    // The bar button's own click toggles the same way.
    b->toggle_state();
    EXPECT_EQ(sent(), "tvlwindow open inv\ninventory\n");
    b->toggle_state();
    EXPECT_EQ(sent(), "tvlwindow close inv\n");
}

TEST_F(PopupTest, ControlNumbersCountTheBarNewestFirstThenTheMenuOnlyList) {
    connect_and_log_in();
    // The menu-only popup is defined first and still gets the last number, 4, because numbering
    // goes through the whole bar (c, b, a) before the other list.
    create("first\nF\n10 5\nrf\nmenuonly");
    create("a\nA\n10 5\nra\n");
    create("b\nB\n10 5\nrb\n");
    create("c\nC\n10 5\nrc\n");
    EXPECT_EQ(bar_names(), (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_FALSE(popups().menu_only_buttons->IsShown());
    struct {
        int n;
        const char* sent;
    } rows[] = {
        {1, "tvlwindow open c\nrc\n"},  {3, "tvlwindow open a\nra\n"},
        {4, "tvlwindow open first\nrf\n"}, {2, "tvlwindow open b\nrb\n"},
        {1, "tvlwindow close c\n"},      {5, ""},
        {0, ""},                         {-3, ""},
        {10, ""},
    };
    // The rows depend on one another: number 1 opens c in the first row and closes it again in the
    // fifth. Numbers outside 1 to 4 send nothing.
    for (const auto& r : rows) {
        mw->toggle_popup_window(r.n);
        EXPECT_EQ(sent(), r.sent) << "Control " << r.n;
    }
    // Window c was left closed by the table above, so a toggle that wrongly went through would
    // both send a line and show the window.
    mw->logged_in = 0;
    mw->toggle_popup_window(1);
    EXPECT_EQ(sent(), "") << "popups toggle only while logged in";
    EXPECT_FALSE(window("c")->IsShown());
}

// A definition with an empty name made a menu item with an empty label,
// which the toolkit refuses.
TEST_F(PopupTest, DefinitionWithoutANameCreatesNothing) {
    create("\nNameless\n10 10\nr\n");
    EXPECT_EQ(popups().count(), 0);
    EXPECT_EQ(mw->popup_menu_count, 0);
    EXPECT_NE(windows_menu()->FindItem(MENU_NOT_CONNECTED_ID), nullptr);
}

TEST_F(PopupTest, SecondDefinitionOfANameIsIgnored) {
    create(INVENTORY);
    voro_popup_window* w = window("inv");
    wxSize size = w->GetClientSize();
    // Every field but the name differs from the first definition, and so does the kind of popup,
    // so anything taken over from the second one shows in a check below.
    create("inv\nOther\n5 5\nother\nmenuonly");
    EXPECT_EQ(window("inv"), w);
    EXPECT_EQ(w->GetTitle(), "Inventory");
    EXPECT_EQ(w->GetClientSize(), size);
    EXPECT_STREQ(w->refresh_command, "inventory");
    EXPECT_EQ(bar_names().size(), 1u);
    EXPECT_EQ(popups().menu_only_buttons, nullptr);
    EXPECT_EQ(mw->popup_menu_count, 1);
}

TEST_F(PopupTest, SeventeenthPopupGetsAButtonButNoMenuItem) {
    for (int i = 1; i <= 18; i++)
        create("p" + std::to_string(i) + "\nP\n10 2\nr\n");
    EXPECT_EQ(bar_names().size(), 18u);
    EXPECT_EQ(mw->popup_menu_count, 16);
    EXPECT_NE(menu_item("p16"), nullptr);
    EXPECT_EQ(menu_item("p17"), nullptr);
    EXPECT_EQ(menu_item("p18"), nullptr);
    // Newest item on top, then the separator and the reset item.
    wxMenuItemList& items = windows_menu()->GetMenuItems();
    // The 18 items are 16 popups, the separator and the reset item. It is a coincidence that 18
    // popups were created too.
    ASSERT_EQ(items.size(), 18u);
    EXPECT_EQ(items[0]->GetItemLabelText(), "p16");
    EXPECT_EQ(items[15]->GetItemLabelText(), "p1");
    EXPECT_TRUE(items[16]->IsSeparator());
    EXPECT_EQ(items[17]->GetId(), RESET_ID);
}

TEST_F(PopupTest, MenuItemsToggleTheirWindowAndResetRestoresTheTextSize) {
    connect_and_log_in();
    create("a\nA\n10 5\nra\n");
    create("b\nB\n20 3\nrb\nmenuonly");
    // The id is taken from the item itself, so this test does not depend on how ids are handed
    // out.
    mw->popup_menu_select(menu_item("b")->GetId());
    EXPECT_EQ(sent(), "tvlwindow open b\nrb\n");
    EXPECT_TRUE(menu_item("b")->IsChecked());
    EXPECT_TRUE(window("b")->IsShown());

    // Window a is moved and resized while b is only moved, so the reset has to undo both kinds of
    // change.
    window("a")->Move(300, 200);
    window("a")->SetSize(500, 400);
    window("b")->Move(100, 100);
    popups().save_positions();
    popup_data saved = TvConfig::GetPopupData("a");
    EXPECT_EQ(saved.x, 300);
    EXPECT_EQ(saved.width, 500);

    // The reset is sent as the menu command event that a click would produce, so the main window's
    // event table is tested along with the handler.
    wxCommandEvent reset(wxEVT_MENU, RESET_ID);
    mw->ProcessWindowEvent(reset);
    for (const char* name : {"a", "b"}) {
        popup_data r = TvConfig::GetPopupData(name);
        EXPECT_EQ(window(name)->GetPosition(), wxPoint(0, 0)) << name;
        // A stored record of zeros stands for no stored geometry. The checks below show that the
        // size then comes from the text size of the definition again.
        EXPECT_EQ(r.x, 0);
        EXPECT_EQ(r.y, 0);
        EXPECT_EQ(r.width, 0);
        EXPECT_EQ(r.height, 0);
    }
    int cw = 0, lh = 0;
    char_size(window("a"), &cw, &lh);
    // The 10 columns and 5 rows of the definition count again, and not the 500 by 400 pixels that
    // were saved a moment ago.
    EXPECT_EQ(window("a")->GetClientSize(), wxSize(10 * cw, 5 * lh + lh / 2));
    EXPECT_EQ(window("b")->GetClientSize(), wxSize(20 * cw, 3 * lh + lh / 2));
}

TEST_F(PopupTest, NamesWithMenuMarkupShowAsTheyAreAndStillToggle) {
    connect_and_log_in();
    // In a wxWidgets menu label "&" marks a mnemonic and a tab starts the accelerator text, so
    // neither name can be used as a label unchanged. The tab is shown as a space.
    create("a&b\nAB\n10 5\nrab\n");
    create("tab\there\nT\n10 5\nrt\n");
    ASSERT_NE(menu_item("a&b"), nullptr);
    ASSERT_NE(menu_item("tab here"), nullptr);
    mw->popup_menu_select(menu_item("a&b")->GetId());
    EXPECT_EQ(sent(), "tvlwindow open a&b\nrab\n");
    EXPECT_TRUE(menu_item("a&b")->IsChecked());
    mw->popup_menu_select(menu_item("tab here")->GetId());
    // The command carries the name with its real tab, so the label must not be used to find or
    // name the window.
    EXPECT_EQ(sent(), "tvlwindow open tab\there\nrt\n");
    EXPECT_TRUE(menu_item("tab here")->IsChecked());
}

TEST_F(PopupTest, StoredGeometryIsUsedAndOffScreenPositionsMoveOnOpen) {
    connect_and_log_in();
    popup_data stored = TvConfig::GetPopupData("inv");
    stored.x = 5000;
    stored.y = -40;
    stored.width = 333;
    stored.height = 222;
    // The record has to be saved before the popup is defined, because create is where the stored
    // size gets applied.
    TvConfig::SavePopupData(stored);
    create(INVENTORY);
    voro_popup_window* w = window("inv");
    // A stored pixel size wins over the 40 by 20 characters of the definition, which are still
    // written to the record for a later reset.
    EXPECT_EQ(w->GetSize(), wxSize(333, 222));
    EXPECT_EQ(TvConfig::GetPopupData("inv").text_width, 40);
    EXPECT_EQ(TvConfig::GetPopupData("inv").text_height, 20);
    mw->toggle_popup_window(1);
    // Here x = 5000 lies beyond the 1280 pixel screen and y = -40 above it, so both are replaced
    // by 50.
    EXPECT_EQ(w->GetPosition(), wxPoint(50, 50));

    stored = TvConfig::GetPopupData("who");
    stored.x = 700;
    // Only 1024 - 1010 = 14 pixels would remain visible. The two axes are corrected separately: y
    // becomes 50 while x stays at 700.
    stored.y = 1010;  // less than 20 pixels of the screen left
    TvConfig::SavePopupData(stored);
    create("who\nWho\n30 10\nwho\n");
    // Number 1 is now "who", because the newest popup comes first on the bar.
    mw->toggle_popup_window(1);
    EXPECT_EQ(window("who")->GetPosition(), wxPoint(700, 50));
}

TEST_F(PopupTest, HugeOrNegativeSizesNeverMakeAWindowLargerThanTheScreen) {
    // The payloads cover the largest int, where multiplying by the character size would overflow,
    // negative sizes, a single oversized dimension and text in place of numbers.
    const char* payloads[] = {
        "a\nA\n2147483647 2147483647\nr\n", "b\nB\n-5 -7\nr\n", "c\nC\n100000 3\nr\n",
        "d\nD\nx y\nr\n",
    };
    for (const char* p : payloads)
        create(p);
    for (const char* name : {"a", "b", "c", "d"}) {
        wxSize s = window(name)->GetSize();
        EXPECT_LE(s.x, 1280) << name;
        EXPECT_LE(s.y, 1024) << name;
        EXPECT_GE(s.x, 1) << name;
    }
    int cw = 0, lh = 0;
    char_size(window("b"), &cw, &lh);
    EXPECT_EQ(window("b")->GetClientSize(), wxSize(cw, lh + lh / 2)) << "at least one character";

    popup_data stored = TvConfig::GetPopupData("e");
    stored.width = 9000;
    stored.height = 9000;
    TvConfig::SavePopupData(stored);
    create("e\nE\n1 1\nr\n");
    // The screen limit applies to stored geometry as well as to sizes from a definition.
    EXPECT_EQ(window("e")->GetSize(), wxSize(1280, 1024));
}

TEST_F(PopupTest, DivertRefillsThePopupAndUnknownNamesAreAnswered) {
    create(INVENTORY);
    voro_popup_window* w = window("inv");
    // The first append gives the popup some old content, so that the divert can be seen to replace
    // it and not add to it.
    feed(";sappend;inv;eappend;old line\n;tunappend;");
    EXPECT_EQ(text_of(&w->display), "old line\n");
    feed(";sdivert;inv;edivert;new line 1\nnew line 2\n");
    EXPECT_EQ(w->display.suspended, 1) << "the old text stays on screen while the new arrives";
    // Text after the closing tag belongs to the main output again, even when it arrives in the
    // same piece of data.
    feed(";tundivert;after\n");
    EXPECT_EQ(w->display.suspended, 0);
    EXPECT_EQ(text_of(&w->display), "new line 1\nnew line 2\n");
    EXPECT_EQ(w->display.following, 1);
    std::string main_text = display_text();
    EXPECT_NE(main_text.find("after"), std::string::npos);
    EXPECT_EQ(main_text.find("new line"), std::string::npos);

    // With an unknown name the output is not redirected, so the text that follows the tag ends up
    // in the main window together with the message.
    feed(";sappend;nobody;eappend;stray\n");
    main_text = display_text();
    EXPECT_NE(main_text.find("Sorry, no popup window by that name has been defined.\n"), std::string::npos);
    EXPECT_NE(main_text.find("stray"), std::string::npos);
}

TEST_F(PopupTest, DisconnectClearsPopupsAndTheMenu) {
    connect_and_log_in();
    create(INVENTORY);
    create("who\nWho\n30 10\nwho\nmenuonly");
    mw->toggle_popup_window(1);
    // Nothing in this test saves the new position, so finding x = 120 afterwards shows that the
    // disconnect saved it before the window went.
    window("inv")->Move(120, 130);
    mw->socket_disconnect("Gone.");
    EXPECT_EQ(popups().buttons, nullptr);
    EXPECT_EQ(popups().menu_only_buttons, nullptr);
    EXPECT_EQ(mw->find_popup_display("inv"), nullptr);
    EXPECT_EQ(mw->popup_menu_count, 0);
    // The popup items, the separator and the reset item are all gone, and a disabled placeholder
    // is the single entry left.
    EXPECT_EQ(windows_menu()->GetMenuItemCount(), 1u);
    wxMenuItem* item = windows_menu()->FindItem(MENU_NOT_CONNECTED_ID);
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->IsEnabled());
    EXPECT_EQ(TvConfig::GetPopupData("inv").x, 120) << "positions are kept";
    run_events();
}

// An append that a disconnect cut short left the main window writing into
// the display of a window already destroyed.
TEST_F(PopupTest, AppendCutByADisconnectDoesNotWriteIntoAGoneDisplay) {
    connect_and_log_in();
    create(INVENTORY);
    // The closing tag is left out, so the main window is still writing to the popup's display when
    // the connection ends.
    feed(";sappend;inv;eappend;half");
    mw->socket_disconnect("Gone.");
    run_events();
    // The output has to point back at the main display once the popup is gone, or the text fed
    // next would go to the wrong place.
    EXPECT_EQ(mw->output_display, mw->main_display);
    feed("later text\n");
    EXPECT_NE(display_text().find("later text"), std::string::npos);
}

// A refresh command from the server that is a client command ending the
// connection destroyed the button while it was still opening its window.
TEST_F(PopupTest, RefreshCommandThatDisconnectsIsSurvived) {
    connect_and_log_in();
    // The refresh line is run as client input, so opening the popup ends the connection in the
    // middle of toggle_popup_window and removes every popup.
    create("inv\nInventory\n40 20\n//disconnect\n");
    mw->toggle_popup_window(1);
    EXPECT_EQ(popups().buttons, nullptr);
    EXPECT_EQ(global_socket_fd, -1);
    run_events();
}

TEST_F(PopupTest, BarButtonsAreSquaresInARowAndFollowThePreference) {
    for (const char* p : {"a\nA\n1 1\nr\n", "b\nB\n1 1\nr\n", "c\nC\n1 1\nr\nmenuonly"})
        create(p);
    popups().SetSize(100, 600, 500, 46);
    int i = 0;
    // The squares start 4 pixels inside the bar and follow at a step of 39 + 4 = 43, so they stand
    // at x = 104 and 147. The menu-only popup takes no place in the row.
    for (voro_popup_button* b = popups().buttons; b; b = b->next, i++)
        EXPECT_EQ(b->GetRect(), wxRect(100 + 4 + i * 43, 604, 39, 39)) << b->name;
    // A bar only 3 pixels high has no room for a button, and the side must then stop at 1 and not
    // become zero or negative.
    popups().SetSize(0, 0, 50, 3);
    EXPECT_EQ(popups().buttons->GetSize(), wxSize(1, 1));

    // The flag is set by hand, so the preference is tested as if logged in, without a connection.
    mw->logged_in = 1;
    TvConfig::SetPopupDisplay(0);
    EXPECT_FALSE(popups().buttons->IsShown());
    TvConfig::SetPopupDisplay(1);
    EXPECT_TRUE(popups().buttons->IsShown());
    // Turning the preference on shows the buttons of the bar but must leave the menu-only ones
    // hidden.
    EXPECT_FALSE(popups().menu_only_buttons->IsShown());
    create("d\nD\n1 1\nr\n");
    EXPECT_TRUE(popups().buttons->IsShown());
}

TEST_F(PopupTest, SaveTimerKeepsPopupsOpenAndExitClosesThemKeepingPositions) {
    connect_and_log_in();
    create(INVENTORY);
    mw->toggle_popup_window(1);
    // Drops the lines sent by opening, so that the check after the timer sees only what saving
    // sends.
    sent();
    window("inv")->Move(210, 220);
    // The handler is called directly with an event made here, so the test need not wait for the
    // real interval.
    wxTimerEvent tick(mw->save_timer);
    mw->SaveTimer(tick);
    EXPECT_TRUE(window("inv")->IsShown());
    EXPECT_EQ(TvConfig::GetPopupData("inv").x, 210);
    EXPECT_EQ(sent(), "") << "saving sends nothing";

    // The window moves again after the timer has saved, so the value 230 read below can come only
    // from the shutdown itself.
    window("inv")->Move(230, 240);
    global_shutdown_flag = 2;
    mw->socket_handler();  // the countdown reaches 1: the window shuts down
    EXPECT_EQ(popups().buttons, nullptr);
    EXPECT_EQ(TvConfig::GetPopupData("inv").x, 230);
    // Cleared so that the fixture's later cleanup does not use a pointer to a window that no
    // longer exists.
    mw = nullptr;  // destroyed by the shutdown
    run_events();
    // The flag is a global, and a value left behind would carry the shutdown over into the tests
    // that follow.
    global_shutdown_flag = 0;
}

TEST_F(PopupTest, FontAndThemeChangesReachEveryPopup) {
    create(INVENTORY);
    create("who\nWho\n30 10\nwho\nmenuonly");
    // The menu-only popup is the one measured, because its button stays hidden and lives in the
    // second list, which a change that walks only the bar would miss.
    voro_popup_window* w = window("who");
    int before = 0, lh = 0;
    char_size(w, &before, &lh);
    int size = global_font_size;
    mw->zoom_in();
    mw->zoom_in();
    int after = 0;
    char_size(w, &after, &lh);
    EXPECT_GT(after, before);
    // Each zoom in is matched by a zoom out, so the global font size is back where it was for the
    // tests that follow.
    mw->zoom_out();
    mw->zoom_out();
    EXPECT_EQ(global_font_size, size);
    mw->global_change_theme(0);
    mw->button_font_resync();
    // The button must still hold the same window after the theme and font changes, which rules out
    // that they rebuilt the popup.
    EXPECT_EQ(popups().menu_only_buttons->window, w);
}

}  // namespace
